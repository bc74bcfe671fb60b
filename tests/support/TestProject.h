// The sample project written into the current (scratch) folder for tests, and stage files made
// from the sample stage with a change.
#pragma once
#include <functional>
#include <string>

class cStageData;

namespace testsupport {

// default\ and data\ with every project file and the sample stage; false when a write failed.
bool WriteTestProject();
// The sample stage, changed by change, saved at path; false when the write failed.
bool WriteTestStage(const std::string& path, const std::function<void(cStageData&)>& change = {});

}  // namespace testsupport
