// Calls of the play into work that is still to come: drawing. Each stands where the play makes it
// and does nothing (or reports "nothing happened") until its behaviour is built.
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"

