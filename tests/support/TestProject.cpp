#include "TestProject.h"

#include <memory>

#include "records/StageData.h"
#include "res/SampleProject.h"

namespace testsupport {

bool WriteTestProject() { return res::WriteSampleProject(); }

bool WriteTestStage(const std::string& path, const std::function<void(cStageData&)>& change) {
    auto stage = std::make_unique<cStageData>();
    res::MakeSampleStage(*stage);
    if (change) change(*stage);
    return stage->SaveToFile(path) != 0;
}

}  // namespace testsupport
