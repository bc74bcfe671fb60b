// Calls of the play into work that is still to come stand here, each doing nothing (or reporting
// "nothing happened") until its behaviour is built.
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"

