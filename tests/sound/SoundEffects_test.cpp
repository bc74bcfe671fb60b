/*
 * Exercises the sound-effect table on a mixer device: building slots, playing them, setting
 * volumes and handling play requests sent to the window procedure. Each slot owns one or more
 * buffers with a mixer channel apiece, so the tests compare three views of a call: the table's own
 * fields, the channels SDL_mixer reports, and the trace of requested plays. The table has to be
 * created before anything is played, and the last test covers the same calls when no device could
 * be opened.
 */
#include "sound/SoundEffects.h"

#include <SDL_mixer.h>

#include <cstring>

#include "SoundTestEnv.h"
#include "app/App.h"
#include "app/AppWindow.h"
#include "records/Database.h"
#include "sysdata/OptionData.h"
#include "sysdata/SystemData.h"

namespace testsupport {

namespace {

// A minute of sound: it still plays when the test looks, however slowly the test runs.
const WaveFormat kLongFormat{1, 1, 4000, 8, 16, 0};
constexpr uint32_t kMinute = 60 * 4000;

// Counts occurrences of the text, so two plays of one slot in a trace count as two.
int TraceLines(const std::string& trace, const std::string& text) {
    int n = 0;
    for (size_t at = trace.find(text); at != std::string::npos; at = trace.find(text, at + 1)) ++n;
    return n;
}

// Callers pass the number with its trailing space, so "28 " cannot match a longer number. An
// unknown prefix marks the test as failed but does not stop it: the first step is returned,
// because the reference must refer to something.
const InitStep& StepNamed(const char* prefix) {
    for (const InitStep& step : InitApplicationSteps()) {
        if (std::strncmp(step.name, prefix, std::strlen(prefix)) == 0) return step;
    }
    ADD_FAILURE() << prefix;
    return InitApplicationSteps().front();
}

class SoundTableTest : public SoundDeviceTest {
protected:
    // Slots of long sounds, each with the given number of buffers.
    void MakeTable(int slots, int buffers, int volume) {
        const std::string file = Write("long.wav", WaveFile(kLongFormat, kMinute));
        CheckedVector<SoundNameEntry> names(static_cast<size_t>(slots));
        for (SoundNameEntry& name : names) {
            name.strFile = file;
            name.nBuffers = buffers;
        }
        // A failed ASSERT leaves only this helper, which is why it returns void; the calling test
        // goes on.
        ASSERT_EQ(DS_CreateSoundTable(SoundTable, names, volume), 1);
    }
};

TEST_F(SoundTableTest, ASlotRestartsAndDifferentSlotsMix) {
    MakeTable(2, 1, 0);
    PlaySoundSlot(0);
    PlaySoundSlot(0);
    // With one buffer the second play takes over the same channel, so one channel is busy although
    // the trace holds both requests.
    EXPECT_EQ(Mix_Playing(-1), 1);
    PlaySoundSlot(1);
    EXPECT_EQ(Mix_Playing(-1), 2);
    EXPECT_EQ(Trace(), "-1 se 0\n-1 se 0\n-1 se 1\n");
}

TEST_F(SoundTableTest, BuffersOfASlotTakeTurns) {
    MakeTable(1, 2, 0);
    SoundEntry& entry = SoundTable[0];
    DS_Play(&entry, 0);
    // nNext is the buffer the next play will use; it wraps to 0 after the last, so the second
    // sound does not cut off the first.
    EXPECT_EQ(entry.nNext, 1);
    DS_Play(&entry, 0);
    EXPECT_EQ(entry.nNext, 0);
    EXPECT_EQ(Mix_Playing(entry.vBuffers[0].nChannel) + Mix_Playing(entry.vBuffers[1].nChannel), 2);
}

TEST(SoundVolume, HundredthsOfADecibelBecomeGain) {
    // The gain is 10^(volume / 2000): -2000 gives 0.1 and -1300 gives 10^-0.65 = 0.224. Values
    // above 0 are held at full gain instead of amplifying.
    const std::pair<int, double> kCases[] = {{0, 1.0}, {-100, 0.891}, {-1300, 0.224}, {-2000, 0.1},
                                             {-10000, 0.0}, {-20000, 0.0}, {500, 1.0}};
    for (auto [volume, gain] : kCases) EXPECT_NEAR(DS_VolumeGain(volume), gain, 0.0005) << volume;
}

TEST_F(SoundTableTest, AVolumeStepReachesEveryBuffer) {
    MakeTable(2, 2, VolumeForSeStep(3));
    for (SoundEntry& entry : SoundTable) {
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(DS_GetVolume(&entry, i), -1300);
            EXPECT_EQ(Mix_Volume(entry.vBuffers[static_cast<size_t>(i)].nChannel, -1), 29);  // 0.224 of 128
        }
    }
    // What the options do with a new step: every buffer, absolute.
    for (SoundEntry& entry : SoundTable) {
        for (int i = 0; i < entry.nBuffers; ++i) DS_SetVolume(&entry, i, VolumeForSeStep(0), 0);
    }
    for (SoundEntry& entry : SoundTable) {
        for (const SoundBuffer& buffer : entry.vBuffers) EXPECT_EQ(Mix_Volume(buffer.nChannel, -1), 0);
    }
    SoundEntry& entry = SoundTable[0];
    struct Case {
        int volume, relative, result;
    };
    // The cases run in order on one buffer, and a relative one starts from the previous result:
    // -400 - 300 = -700, then -700 - 9500 = -10200, which is held at -10000. Absolute values are
    // held to the same range, -10000 to 0.
    const Case kCases[] = {{-400, 0, -400}, {-300, 1, -700}, {-9500, 1, -10000}, {200, 0, 0}, {-20000, 0, -10000}};
    for (const Case& c : kCases) {
        EXPECT_EQ(DS_SetVolume(&entry, 0, c.volume, c.relative), c.result);
        EXPECT_EQ(DS_GetVolume(&entry, 0), c.result);
    }
    EXPECT_EQ(DS_SetVolume(&entry, 2, -100, 0), 0);  // no such buffer
}

TEST_F(SoundTableTest, CursorSoundFollowsTheKeysItIsAskedFor) {
    MakeTable(1, 1, 0);
    struct Case {
        uint16_t keys;
        int flags;
        int plays;
    };
    // Flag 1 listens to key bits 1 and 2, flag 2 to bits 4 and 8. Each flag that finds a key plays
    // once, so keys 1 | 4 with both flags give two plays.
    const Case kCases[] = {{1, 1, 1}, {2, 1, 1}, {4, 1, 0}, {8, 2, 1}, {4, 2, 1}, {1, 2, 0}, {1 | 4, 3, 2}, {0, 3, 0}};
    for (const Case& c : kCases) {
        SetSoundTraceForTest(folder / "keys.txt");
        DS_PlayOnKeys(c.keys, c.flags, 0);
        EXPECT_EQ(TraceLines(ReadTextFile(folder / "keys.txt"), "se 0"), c.plays) << c.keys << " " << c.flags;
        // The next case reuses this name, and plays left over from this one would be counted
        // again.
        std::remove((folder / "keys.txt").c_str());
    }
    SetSoundTraceForTest(folder / "keys.txt");
    DS_PlayOnKeys(4, 2, 5);  // no such slot
    EXPECT_EQ(ReadTextFile(folder / "keys.txt"), "");
}

// Start-up names slots 0-17 after the system sounds and slot k + 17 after database sound k; the
// window thread plays what the game side asks for and ignores slots outside the table.
TEST_F(SoundDeviceTest, WindowRequestsPlayDatabaseSoundsInTheirSlots) {
    const std::string system = Write("system.wav", WaveFile(kLongFormat, 100));
    const std::string database = Write("db.wav", WaveFile(kLongFormat, kMinute));
    g_SystemData.m_vSystemSounds.assign(SYSTEM_SOUND_COUNT, system);
    g_Database.m_vSound.resize(3);
    g_Database.m_vSound[1].m_strFile = system;
    g_Database.m_vSound[2].m_strFile = database;
    g_OptionData.m_nSeVolume = 10;
    ASSERT_TRUE(StepNamed("28 ").run(0));
    ASSERT_TRUE(StepNamed("29 ").run(0));
    // The highest slot is 17 + 2 = 19, which makes 20 slots; slot 20 below is the first one
    // outside.
    ASSERT_EQ(SoundTable.size(), 20u);
    EXPECT_EQ(SoundTable[19].strName, database);
    for (int slot : {-1, 20, 1000}) MainWndProc(WM_USER_PLAY_SE, static_cast<platform::WPARAM>(slot), 0);
    EXPECT_EQ(Trace(), "");
    MainWndProc(WM_USER_PLAY_SE, 17 + 2, 0);
    EXPECT_EQ(Trace(), "-1 se 19\n");
    EXPECT_EQ(Mix_Playing(SoundTable[19].vBuffers[0].nChannel), 1);
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST(SoundWithoutDevice, EveryCallDoesNothingAndStartUpGoesOn) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    // The step reports success even though the device did not open, so start-up continues without
    // sound.
    ASSERT_TRUE(StepNamed("27 ").run(0));
    EXPECT_EQ(log.Contents(), "DSInit Err\r\n");
    EXPECT_FALSE(DS_IsOn());
    CheckedVector<SoundNameEntry> names(2);
    names[0].strFile = "missing.wav";
    CheckedVector<SoundEntry> table;
    // The table still gets its full size, so code that indexes slots keeps working without a
    // device.
    EXPECT_EQ(DS_CreateSoundTable(table, names, -1300), 1);
    EXPECT_EQ(table.size(), 2u);
    DS_Play(&table[0], 0);
    EXPECT_EQ(DS_SetVolume(&table[0], 0, -100, 0), 0);
    EXPECT_EQ(log.Contents(), "DSInit Err\r\n");  // nothing was loaded, so nothing failed
    DS_Release();
}

}  // namespace

}  // namespace testsupport
