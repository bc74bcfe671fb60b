/*
 * Pins down how the text of System.ini becomes the fields of a cSystemIni. A key list supplies the
 * key names and their default values: SetSystemIniDefaults puts the defaults in first, then
 * ReadSystemIniText, or LoadSystemIni for a file on disk, overwrites what the text names. Both
 * calls get the same list, so a field that still holds its default shows that the text did not set
 * it.
 */
#include "app/SystemIni.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/ChildProcess.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace system_ini_test {

namespace {

// INT_MIN can be the marker because no row expects it, whereas 0 and INT_MAX are real expected
// values.
constexpr int kKeep = INT_MIN;  // the case does not look at this value

// A row can stop after the last value it checks and fills the gaps before it with kKeep. A null
// freeStage skips the string check.
struct Case {
    const char* name;
    std::string ini;
    int result;
    int direct3D = kKeep, windowMode = kKeep, bpp = kKeep, vsync = kKeep;
    const char* freeStage = nullptr;
    int replayOnGiven = kKeep, replayOn = kKeep;
    int msgProgressGiven = kKeep, msgProgress = kKeep;
};

// Needed for the line limit: 10000 lines without Exit make the read return 1, 9999 make it return
// 0.
std::string Repeat(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

TEST(SystemIni, ReadsKeysByTheFileRules) {
    // 259 characters are the longest FreeStage that is taken. The table keeps a pointer into this
    // string, so it must outlive kCases.
    const std::string longest(259, 'x');
    // The result is 1 once the read meets Exit, a zero byte or the line limit, and 0 when the text
    // runs out first. Texts with a zero byte pass their length, 13 + 1 + 13 = 27 for the two
    // WindowMode lines, or the string would stop at that byte.
    const Case kCases[] = {
        {"plain", "WindowMode=1\nExit\n", 1, 2, 1, 0, 2},
        {"CR LF lines", "WindowMode=1\r\nBpp=16\r\nExit\r\n", 1, kKeep, 1, 16},
        {"no Exit line", "WindowMode=1\n", 0},
        {"Exit without its line feed", "WindowMode=1\nExit", 0},
        {"zero byte ends the file", std::string("WindowMode=1\n\0WindowMode=0\n", 27), 1, kKeep, 1},
        {"zero byte ends a value", std::string("Bpp=16\0", 7), 1, kKeep, kKeep, 16},
        {"value ended by the file", "Bpp=16", 0},
        {"space after = empties the value", "VSync= 1\nExit\n", 1, kKeep, kKeep, kKeep, 0},
        {"spaces in the key are dropped", "Win dow\tMode=1\nExit\n", 1, kKeep, 1},
        {"space before =", "Direct3D = 1\nExit\n", 1, 0},
        {"comment after the value", "Bpp=16 /16-bit\nExit\n", 1, kKeep, kKeep, 16},
        {"comment after a space", "Bpp=16 // note\nExit\n", 1, kKeep, kKeep, 16},
        {"Exit in the rest of a line", "Bpp=16 Exit\nWindowMode=1\n", 1, kKeep, 0, 16},
        {"letter case matters", "direct3d=1\nExit\n", 1, 2},
        {"lines after Exit are not read", "Exit\nWindowMode=1\n", 1, kKeep, 0},
        {"a key twice takes the last", "WindowMode=1\nWindowMode=0\nExit\n", 1, kKeep, 0},
        {"non-numeric value", "Bpp=abc\nExit\n", 1, kKeep, kKeep, 0},
        {"huge value saturates", "Bpp=99999999999\nExit\n", 1, kKeep, kKeep, INT_MAX},
        {"line without =", "WindowMode\nExit\n", 1, kKeep, 0},
        {"replay keys clamp", "Replay_On=5\nReplay_AutomaticMessageProgress=25\nExit\n", 1, kKeep, kKeep, kKeep,
         kKeep, nullptr, 1, 2, 1, 20},
        {"message progress 21 stays", "Replay_AutomaticMessageProgress=21\nExit\n", 1, kKeep, kKeep, kKeep, kKeep,
         nullptr, 0, kKeep, 1, 21},
        {"negative replay value is not given", "Replay_On=1\nReplay_On=-1\nExit\n", 1, kKeep, kKeep, kKeep, kKeep,
         nullptr, 0},
        {"FreeStage of one character is ignored", "FreeStage=a\nExit\n", 1, kKeep, kKeep, kKeep, kKeep, ""},
        {"FreeStage from a CR LF file", "FreeStage=data\\lvd7\\s\r\nExit\r\n", 1, kKeep, kKeep, kKeep, kKeep,
         "data\\lvd7\\s"},
        {"FreeStage of 259 characters", "FreeStage=" + longest + "\nExit\n", 1, kKeep, kKeep, kKeep, kKeep,
         longest.c_str()},
        {"FreeStage of 260 characters is ignored", "FreeStage=" + std::string(260, 'x') + "\nExit\n", 1, kKeep,
         kKeep, kKeep, kKeep, ""},
        {"key longer than its buffer", std::string(3000, 'B') + "=1\nExit\n", 1, 2, 0, 0},
        {"10000 lines end the read", Repeat("A=1\n", 10000), 1},
        {"9999 lines and no Exit", Repeat("A=1\n", 9999), 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        cSystemIni ini;
        // Defaults go in anew for every row: Direct3D starts at 2 and WindowMode at 0, which is
        // what rows with unknown or misspelt keys expect to find.
        SetSystemIniDefaults(ini, DefaultSystemIniEntries());
        EXPECT_EQ(ReadSystemIniText(c.ini, ini, DefaultSystemIniEntries()), c.result);
        if (c.direct3D != kKeep) { EXPECT_EQ(ini.m_nDirect3D, c.direct3D); }
        if (c.windowMode != kKeep) { EXPECT_EQ(ini.m_nWindowMode, c.windowMode); }
        if (c.bpp != kKeep) { EXPECT_EQ(ini.m_nBpp, c.bpp); }
        if (c.vsync != kKeep) { EXPECT_EQ(ini.m_nVSync, c.vsync); }
        if (c.freeStage) { EXPECT_EQ(ini.m_strFreeStage, c.freeStage); }
        if (c.replayOnGiven != kKeep) { EXPECT_EQ(ini.m_bReplayOnGiven, c.replayOnGiven); }
        if (c.replayOn != kKeep) { EXPECT_EQ(ini.m_nReplayOn, c.replayOn); }
        if (c.msgProgressGiven != kKeep) { EXPECT_EQ(ini.m_bReplayMsgProgressGiven, c.msgProgressGiven); }
        if (c.msgProgress != kKeep) { EXPECT_EQ(ini.m_nReplayMsgProgress, c.msgProgress); }
    }
}

TEST(SystemIni, DefaultsComeFromTheKeyList) {
    std::vector<SystemIniEntry> keys = DefaultSystemIniEntries();
    keys[SYSINI_WINDOWMODE].m_nValue = 1;
    keys[SYSINI_FREESTAGE].m_strValue = "data\\lvd7\\first";
    keys[SYSINI_WINDOWMODE].m_strKey = "Window";  // the project may name its keys
    cSystemIni ini;
    // Set beforehand to show what SetSystemIniDefaults leaves alone: an old value of m_nReplayOn
    // can remain behind a cleared given-flag.
    ini.m_bReplayOnGiven = 1;
    ini.m_nReplayOn = 2;
    SetSystemIniDefaults(ini, keys);
    EXPECT_EQ(ini.m_nWindowMode, 1);
    EXPECT_EQ(ini.m_nDirect3D, 2);
    EXPECT_EQ(ini.m_nShowFps, 1);
    EXPECT_EQ(ini.m_nMidiDirectMusic, 1);
    EXPECT_EQ(ini.m_strFreeStage, "data\\lvd7\\first");
    EXPECT_EQ(ini.m_bReplayOnGiven, 0);
    EXPECT_EQ(ini.m_nReplayOn, 2);  // only the given-flag is cleared

    // With the key renamed, Window=0 replaces the default of 1 and the later WindowMode=1 matches
    // no key; were it still recognised, the result would be 1.
    EXPECT_EQ(ReadSystemIniText("Window=0\nWindowMode=1\nExit\n", ini, keys), 1);
    EXPECT_EQ(ini.m_nWindowMode, 0);
}

TEST(SystemIni, LoadsFromAFileAndFailsWithoutOne) {
    testsupport::TempFolder folder;
    cSystemIni ini;
    SetSystemIniDefaults(ini, DefaultSystemIniEntries());
    // No file has been written yet, so the load gives 0, the same result as a text that ends
    // without Exit.
    EXPECT_EQ(LoadSystemIni((folder / "System.ini").c_str(), ini, DefaultSystemIniEntries()), 0);
    testsupport::WriteTextFile(folder / "System.ini", "ShowFps=2\r\nExit\r\n");
    EXPECT_EQ(LoadSystemIni((folder / "System.ini").c_str(), ini, DefaultSystemIniEntries()), 1);
    EXPECT_EQ(ini.m_nShowFps, 2);
}

}  // namespace

}  // namespace system_ini_test
