// The sound tests' surroundings: the mixer open on SDL's dummy driver (or the one the test names),
// a fresh report log, a scratch folder for fixture files, and the sound trace in that folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LogCapture.h"
#include "sound/SoundEffects.h"
#include "sound/SoundTrace.h"
#include "support/ChildProcess.h"
#include "support/SoundFixtures.h"

class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSoundTraceForTest(folder / "trace.txt");
        ASSERT_EQ(DS_Init(nullptr, 22050, 8, 1), 1);
    }
    void TearDown() override {
        DS_Release();
        SoundTable.clear();
        SetSoundTraceForTest("");
    }

    std::string Write(const std::string& name, const testsupport::Bytes& bytes) {
        const std::string path = folder / name;
        testsupport::WriteTextFile(path, bytes);
        return path;
    }
    std::string Trace() const { return testsupport::ReadTextFile(folder / "trace.txt"); }

    testsupport::TempFolder folder;
    LogCapture log;
};
