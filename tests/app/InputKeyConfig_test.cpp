#include "app/KeyConfig.h"

#include <gtest/gtest.h>

#include <string>

#include "InputFake.h"
#include "KeyConfigBytes.h"
#include "LogCapture.h"
#include "RecordBytes.h"
#include "ScratchFolder.h"

namespace {

using Binding = testsupport::KeyBindingBytes;
using testsupport::KeyConfigFile;

constexpr int KB = KEYCONFIG_DEVICE_KEYBOARD;
// The defaults, but the space bar as button 1.
constexpr Binding kSpaceIsButton1[12] = {{KB, 37}, {KB, 39}, {KB, 38}, {KB, 40}, {KB, 32}, {KB, 'X'},
                                         {KB, 'C'}, {KB, 'V'}, {KB, 'A'}, {KB, 'S'}, {KB, 'D'}, {KB, 'F'}};

class KeyConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_KeyConfig;
        g_KeyConfig = cKeyConfig{};
        ResetKeyConfigReportsForTest();
    }
    void TearDown() override { g_KeyConfig = saved; }

    int Load(const std::string& bytes) {
        folder.WriteFile("user_data/KeyConfig.dat", bytes);
        return LoadKeyConfig(KEYCONFIG_FILE, g_KeyConfig);
    }

    cKeyConfig saved;
    testsupport::ScratchFolder folder;
    FakeInput input;
};

}  // namespace

TEST_F(KeyConfigTest, FullFileIsReadRawAndPollsThroughTheBindings) {
    ASSERT_EQ(Load(KeyConfigFile(kSpaceIsButton1, 12, 1, 1).Bytes()), 1);
    EXPECT_EQ(g_KeyConfig.Bindings[4].nDevice, KB);
    EXPECT_EQ(g_KeyConfig.Bindings[4].nCode, 32);
    EXPECT_EQ(g_KeyConfig.bEnabled, 1);

    CheckedVector<cInputState> states(1);
    input.Hold(platform::VK_SPACE);
    input.Hold(platform::VK_LEFT);
    input.Hold(platform::VK_RIGHT);
    input.Hold(platform::VK_UP);
    input.Hold(platform::VK_DOWN);
    input.Hold('F');
    EXPECT_EQ(PollWithKeyConfig(states), 1);
    EXPECT_EQ(states[0].m_wButtons, 0x81);
    // Left wins over right and up over down, unlike the fixed keys.
    EXPECT_EQ(states[0].m_wDirection, KEY_BIT_LEFT | KEY_BIT_UP);
    EXPECT_EQ(states[0].m_nDirectionCode, 1);
    // Right and down once left and up are let go; at rest once all are.
    input.Hold(platform::VK_LEFT, false);
    input.Hold(platform::VK_UP, false);
    EXPECT_EQ(PollWithKeyConfig(states), 1);
    EXPECT_EQ(states[0].m_wDirection, KEY_BIT_RIGHT | KEY_BIT_DOWN);
    EXPECT_EQ(states[0].m_nDirectionCode, 9);
    input.Hold(platform::VK_RIGHT, false);
    input.Hold(platform::VK_DOWN, false);
    EXPECT_EQ(PollWithKeyConfig(states), 1);
    EXPECT_EQ(states[0].m_wDirection, 0);
    EXPECT_EQ(states[0].m_nDirectionCode, 5);
}

TEST_F(KeyConfigTest, ShortFileLeavesTheRestAsItWasAndMissingFileGivesDefaults) {
    const std::string full = KeyConfigFile(kSpaceIsButton1, 12, 1, 1).Bytes();
    ASSERT_EQ(full.size(), KEYCONFIG_FILE_SIZE);
    // Cut after binding 4: bindings 0-4 are read, the rest (the switch included) stays zero.
    ASSERT_EQ(Load(full.substr(0, 40)), 1);
    EXPECT_EQ(g_KeyConfig.Bindings[4].nCode, 32);
    EXPECT_EQ(g_KeyConfig.Bindings[5].nDevice, 0);
    EXPECT_EQ(g_KeyConfig.Bindings[5].nCode, 0);
    EXPECT_EQ(g_KeyConfig.nBindings, 0);
    EXPECT_EQ(g_KeyConfig.bEnabled, 0);
    CheckedVector<cInputState> states(1);
    EXPECT_EQ(PollWithKeyConfig(states), 0);

    // Over a filled record the unread tail keeps its values.
    cKeyConfig record;
    KeyConfigDefaults(record);
    RecordBytes head;
    head.I32(KB).I16(32);
    folder.WriteFile("user_data/KeyConfig.dat", head.Bytes());
    ASSERT_EQ(LoadKeyConfig(KEYCONFIG_FILE, record), 1);
    EXPECT_EQ(record.Bindings[0].nCode, 32);
    EXPECT_EQ(record.Bindings[1].nCode, 39);
    EXPECT_EQ(record.nBindings, 12);

    // Missing: nothing is read and start-up takes the defaults.
    cKeyConfig untouched;
    EXPECT_EQ(LoadKeyConfig("user_data\\NoSuch.dat", untouched), 0);
    EXPECT_EQ(untouched.nPlayers, 0);
    cKeyConfig d;
    KeyConfigDefaults(d);
    const int16_t kCodes[12] = {37, 39, 38, 40, 90, 88, 67, 86, 65, 83, 68, 70};
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(d.Bindings[k].nDevice, KB);
        EXPECT_EQ(d.Bindings[k].nCode, kCodes[k]);
    }
    EXPECT_EQ(d.nBindings, 12);
    EXPECT_EQ(d.nPlayers, 1);
    EXPECT_EQ(d.bEnabled, 0);
    // The file is exactly the record's bytes, the unused pair written as zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.ToBytes().data()), 8),
              RecordBytes().I32(KB).I16(37).U8(0).U8(0).Bytes());
}

TEST_F(KeyConfigTest, BadBindingsReadAsReleasedAndAreLoggedOnce) {
    LogCapture log;
    Binding b[12] = {{KB, 37}, {KB, 39}, {KB, 38}, {KB, 40},
                     {5, 16},        // no input state 5
                     {-1, 16},       // nor -1
                     {KB, 300},      // no such key
                     {KB, -1},
                     {KB, 'Z'}, {KB, 'Z'}, {KB, 'Z'}, {KB, 'Z'}};
    ASSERT_EQ(Load(KeyConfigFile(b, 12, 1, 1).Bytes()), 1);
    CheckedVector<cInputState> states(1);
    states[0].m_wButtons = 0xFFFF;
    input.Hold('Z');
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(PollWithKeyConfig(states), 1);
        EXPECT_EQ(states[0].m_wButtons, 0xF0);
    }
    const std::string text = log.Contents();
    size_t lines = 0;
    for (size_t at = 0; (at = text.find("KeyConfig.dat", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 4u) << text;
    EXPECT_EQ(text.find("err V["), std::string::npos) << "a bad device is no fatal error";
}

TEST_F(KeyConfigTest, JoystickBindingsAndOversizedCounts) {
    // Pad codes of state 0's joystick; more bindings and players than the record holds are clamped.
    Binding b[12] = {{0, 256}, {0, 512}, {0, 1024}, {0, 2048}, {0, 4}, {0, 0x300},
                     {KB, 'Z'}, {KB, 'Z'}, {KB, 'Z'}, {KB, 'Z'}, {KB, 'Z'}, {KB, 'Z'}};
    ASSERT_EQ(Load(KeyConfigFile(b, 99, 3, 1).Bytes()), 1);
    input.joysticks.attached[0] = platform::JoystickReading{65535, 0, 0x4 | 0x100, platform::JOY_POVCENTERED};
    CheckedVector<cInputState> states(2);
    InitJoysticks(60, states);
    states[1].m_wButtons = 0x77;
    EXPECT_EQ(PollWithKeyConfig(states), 1);
    EXPECT_EQ(states[0].m_wDirection, KEY_BIT_RIGHT | KEY_BIT_UP);
    EXPECT_EQ(states[0].m_nDirectionCode, 3);
    // Pad button 3 (0x4) and pad button 9 (0x100, outside the pad map) read through the state's
    // button word: only the first is there.
    EXPECT_EQ(states[0].m_wButtons, 0x01);
    EXPECT_EQ(states[1].m_wButtons, 0) << "joystick-only poll of a state without a joystick";
}
