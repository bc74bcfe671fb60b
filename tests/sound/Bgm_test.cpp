/*
 * Drives cBgm against a backend that writes down each call, so choice of player, order of calls,
 * volumes and refusals are checked as exact text without any sound. The fixture installs the fake
 * and a trace file first; a test then initialises the manager with two slot tables, registers
 * files and plays slots. Two tests use the global g_Bgm instead, reached through the application
 * window and its requests, with database, option and save data as shared state. The manager must
 * be released before the backend is taken away.
 */
#include "sound/Bgm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "LogCapture.h"
#include "app/AppWindow.h"
#include "app/SceneManager.h"
#include "base/Log.h"
#include "platform/MessageBox.h"
#include "platform/WindowQueue.h"
#include "records/Database.h"
#include "sound/MusicBackend.h"
#include "sound/SoundTrace.h"
#include "support/ChildProcess.h"
#include "support/SoundFixtures.h"
#include "sysdata/OptionData.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace testsupport {

namespace {

// The mixer's music as the players use it, written down call by call. Files load when their name
// is in the set of the kind asked for.
class FakeMusic : public cMusicBackend {
public:
    bool DeviceOpen() override { return device; }
    bool HasOggDecoder() override { return oggDecoder; }
    bool HasMidiSynth() override { return midiSynth; }
    // The call is noted before the file is looked up, so failed attempts appear in the list too.
    // The handle is the one-based position in names, which keeps it apart from null; loading the
    // same file twice gives two handles.
    void* Load(const std::string& file, bool midi) override {
        calls.push_back(std::string("load ") + (midi ? "mid " : "ogg ") + file);
        if (!(midi ? midiFiles : oggFiles).count(file)) return nullptr;
        names.push_back(file);
        return reinterpret_cast<void*>(names.size());
    }
    // A null handle leaves no entry, as in Pause and Halt, so expected lists show just the calls
    // that concern a loaded song.
    void Free(void* music) override {
        if (music) calls.push_back("free " + Name(music));
    }
    // There is no null check here: the handle must come from a successful Load, or Name would
    // index outside the list.
    bool Play(void* music, bool loop) override {
        calls.push_back("play " + Name(music) + (loop ? " loop" : ""));
        return true;
    }
    void SetVolume(double gain) override {
        char text[32];
        std::snprintf(text, sizeof text, "volume %.2f", gain);
        calls.push_back(text);
    }
    void Pause(void* music) override {
        if (music) calls.push_back("pause " + Name(music));
    }
    void Halt(void* music) override {
        if (music) calls.push_back("halt " + Name(music));
    }
    // Handle 1 is entry 0. Entries are not removed by Free, so a freed handle can still be named.
    std::string Name(void* music) const { return names[reinterpret_cast<size_t>(music) - 1]; }
    // Hands over the calls and empties the list, so each expectation covers what happened since
    // the previous Take.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    bool device = true, oggDecoder = true, midiSynth = true;
    // Names match exactly, case included. The .dat entry stands for an ogg whose extension says
    // nothing about its kind.
    std::set<std::string> oggFiles = {"bgm\\a.ogg", "bgm\\b.OGG", "bgm\\tune.dat"};
    std::set<std::string> midiFiles = {"bgm\\c.mid"};
    std::vector<std::string> names;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

class BgmTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMusicBackendForTest(&music);
        SetSoundTraceForTest(folder / "trace.txt");
    }
    void TearDown() override {
        // The release may still halt and free songs, so it has to run while the fake is installed.
        bgm.Release();
        SetMusicBackendForTest(nullptr);
        SetSoundTraceForTest("");
        // A responder can refer to a local variable of the test that set it, so it must not
        // outlive that test.
        platform::SetMessageBoxResponder(nullptr);
    }
    // Registration writes into these two tables, so they start empty, and calls made during
    // initialisation are thrown away. A failed ASSERT here leaves just this helper, not the test
    // that called it.
    void Init() {
        for (int i = 0; i < BGM_SLOTS; ++i) ogg[i] = {}, midi[i] = {};
        ASSERT_EQ(bgm.Init(BGM_CHANNELS, ogg, midi, BGM_SLOTS, 0), 1);
        music.Take();
    }

    TempFolder folder;
    LogCapture log;
    FakeMusic music;
    cBgm bgm;
    BgmOggEntry ogg[BGM_SLOTS];
    BgmMidiEntry midi[BGM_SLOTS];
};

TEST_F(BgmTest, RegistrationTakesTheKindFromTheExtension) {
    Init();
    struct Case {
        const char* file;
        int result, kind;
        const char* oggFile;
        const char* midiFile;
        int volume;
    };
    const Case kCases[] = {
        {"bgm\\a.ogg", 1, BGM_KIND_OGG, "bgm\\a.ogg", "", 40},
        {"bgm\\b.OGG", 1, BGM_KIND_OGG, "bgm\\b.OGG", "", 40},
        {"bgm\\c.mid", 1, BGM_KIND_MIDI, "", "bgm\\c.mid", 40},
        {"bgm\\c.MID", 1, BGM_KIND_MIDI, "", "bgm\\c.mid", 40},  // played under the name ending in mid
        {"bgm\\d.wav", 0, BGM_KIND_OTHER, "bgm\\d.wav", "bgm\\d.wav", 40},
        {"bgm\\none", 0, BGM_KIND_OTHER, "", "", 0},  // no extension: no file, no volume
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        // Both tables are cleared for each case; otherwise a name left by the case before could
        // pass for one written now, or spoil an expected empty one.
        ogg[2] = {};
        midi[2] = {};
        EXPECT_EQ(bgm.Register(2, c.file, 40), c.result);
        EXPECT_EQ(bgm.SlotKind(2), c.kind);
        EXPECT_EQ(ogg[2].strFile, c.oggFile);
        EXPECT_EQ(midi[2].strFile, c.midiFile);
        // Midi volumes are kept in their own table; for the other kinds the ogg table is the one
        // checked.
        EXPECT_EQ((c.kind == BGM_KIND_MIDI ? midi[2].nVolume : ogg[2].nVolume), c.volume);
    }
    // BGM_SLOTS is one past the last slot and must be refused.
    EXPECT_EQ(bgm.Register(BGM_SLOTS, "bgm\\a.ogg", 40), 0);
}

TEST_F(BgmTest, TheSlotThatPlaysGoesOnUnlessForced) {
    Init();
    bgm.Register(0, "bgm\\a.ogg", 100);
    // The second argument is the slot, the third asks for looping and the last forces a restart.
    EXPECT_EQ(bgm.Play(0, 0, 1, 0, 0), 1);
    EXPECT_EQ(music.Take(), (Calls{"load ogg bgm\\a.ogg", "volume 1.00", "play bgm\\a.ogg loop"}));
    EXPECT_EQ(bgm.Play(0, 0, 1, 0, 0), 1);
    EXPECT_EQ(music.Take(), Calls{});
    // Forcing gives up the old song completely, halt then free, before the file is loaded anew.
    EXPECT_EQ(bgm.Play(0, 0, 1, 0, 1), 1);
    EXPECT_EQ(music.Take(), (Calls{"halt bgm\\a.ogg", "free bgm\\a.ogg", "load ogg bgm\\a.ogg", "volume 1.00",
                                   "play bgm\\a.ogg loop"}));
    // After a stop (a screen without music) the same music plays again.
    bgm.Stop();
    EXPECT_EQ(bgm.CurrentSlot(), -1);
    music.Take();
    EXPECT_EQ(bgm.Play(0, 0, 1, 0, 0), 1);
    EXPECT_EQ(music.Take().back(), "play bgm\\a.ogg loop");
    // The four Play calls leave three lines besides the stop: the unforced repeat started nothing
    // and so is not traced.
    EXPECT_EQ(ReadTextFile(folder / "trace.txt"),
              "-1 bgm 0 bgm\\a.ogg\n-1 bgm 0 bgm\\a.ogg\n-1 bgm stop\n-1 bgm 0 bgm\\a.ogg\n");
}

TEST_F(BgmTest, AnUnknownKindTriesOggThenMidi) {
    Init();
    bgm.Register(1, "bgm\\tune.dat", 50);
    // The ogg attempt succeeds, so no midi load follows it.
    EXPECT_EQ(bgm.Play(0, 1, 0, 0, 0), 1);
    EXPECT_EQ(bgm.ChannelState(0), BGM_OGG_PLAYING);
    EXPECT_EQ(music.Take(), (Calls{"load ogg bgm\\tune.dat", "volume 0.50", "play bgm\\tune.dat"}));

    // Neither player takes a wav: no music, no slot, both players stopped.
    bgm.Register(3, "bgm\\d.wav", 50);
    EXPECT_EQ(bgm.Play(0, 3, 0, 0, 0), 0);
    EXPECT_EQ(bgm.CurrentSlot(), -1);
    EXPECT_EQ(bgm.ChannelState(0), BGM_SILENT);
    // The old song is gone before the new file is tried, so a failure ends in silence. No midi
    // load is listed: the midi player turns the file down before it reaches the backend.
    EXPECT_EQ(music.Take(), (Calls{"halt bgm\\tune.dat", "free bgm\\tune.dat", "load ogg bgm\\d.wav"}));
}

TEST_F(BgmTest, MidiStopsTheOggAndOggStopsTheMidi) {
    Init();
    bgm.Register(0, "bgm\\a.ogg", 100);
    bgm.Register(6, "bgm\\c.MID", 100);
    bgm.Play(0, 0, 1, 0, 0);
    music.Take();
    EXPECT_EQ(bgm.Play(0, 6, 1, 0, 1), 1);
    EXPECT_EQ(bgm.ChannelState(0), BGM_MIDI_PLAYING);
    // The new player starts first and the other is halted afterwards, without a free. The same
    // order holds on the way back, which is why the last call there is the midi's halt.
    EXPECT_EQ(music.Take(), (Calls{"load mid bgm\\c.mid", "volume 1.00", "play bgm\\c.mid loop", "halt bgm\\a.ogg"}));
    EXPECT_EQ(bgm.Play(0, 0, 1, 0, 0), 1);
    EXPECT_EQ(music.Take().back(), "halt bgm\\c.mid");
}

// Volume 71 is 89 percent (step 5) of a record volume of 80.
TEST_F(BgmTest, RegisteredVolumesReachBothPlayers) {
    Init();
    g_OptionData.m_nBgmVolume = 5;
    g_Database.m_vBgm.resize(3);
    g_Database.m_vBgm[1].m_strFile = "bgm\\a.ogg";
    g_Database.m_vBgm[1].m_nVolume = 80;
    g_Database.m_vBgm[2].m_strFile = "bgm\\c.mid";
    g_Database.m_vBgm[2].m_nVolume = 80;
    g_Bgm.Init(BGM_CHANNELS, ogg, midi, BGM_SLOTS, 0);
    // The slots take the record's volume already scaled by the option, in whichever table fits the
    // file.
    g_AppWindow.PlayBgmByIndex(1, 1);
    g_AppWindow.PlayBgmByIndex(2, 2);
    EXPECT_EQ(ogg[1].nVolume, 71);
    EXPECT_EQ(midi[2].nVolume, 71);
    music.Take();
    g_Bgm.Play(0, 1, 0, 0, 0);
    // Index 1 is the volume call, which comes right after the load.
    EXPECT_EQ(music.Take()[1], "volume 0.71");
    g_Bgm.Play(0, 2, 0, 0, 0);
    // The midi volume counts down from full: 71 percent of 127 is about 90, and 90 - 127 is -37.
    EXPECT_EQ(g_Bgm.GgsPlayer().m_nMasterVolume, -37);
    EXPECT_EQ(music.Take()[1], "volume 0.71");  // (-37 + 127) / 127
    // A song at 100 after one at 50 plays at full volume: the mixer's volume is one for all.
    g_Bgm.Register(3, "bgm\\a.ogg", 50);
    g_Bgm.Register(4, "bgm\\a.ogg", 100);
    g_Bgm.Play(0, 3, 0, 0, 0);
    g_Bgm.Play(0, 4, 0, 0, 0);
    Calls calls = music.Take();
    const auto half = std::find(calls.begin(), calls.end(), "volume 0.50");
    // The search begins at the 0.50 entry, so an earlier 1.00 does not count. If 0.50 is missing,
    // the range is empty and the check fails.
    EXPECT_NE(std::find(half, calls.end(), "volume 1.00"), calls.end());
    // The global manager was given this fixture's tables, so it must let go of them before the
    // fixture is destroyed.
    g_Bgm.Release();
}

TEST_F(BgmTest, WithoutTheOggDecoderOrADeviceRequestsDoNothing) {
    std::vector<std::string> boxes;
    platform::SetMessageBoxResponder([&](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return 1;
    });
    music.oggDecoder = false;
    // Init is called directly because the fixture's helper insists on success. The failure shows
    // one message, and the requests after it return 0.
    EXPECT_EQ(bgm.Init(BGM_CHANNELS, ogg, midi, BGM_SLOTS, 0), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"oggの初期化に失敗！"});
    EXPECT_EQ(bgm.Register(0, "bgm\\a.ogg", 100), 0);
    EXPECT_EQ(bgm.Play(0, 0, 1, 0, 1), 0);
    bgm.Stop();
    bgm.Release();

    music.oggDecoder = true;
    music.device = false;  // a silent game asks nobody anything
    EXPECT_EQ(bgm.Init(BGM_CHANNELS, ogg, midi, BGM_SLOTS, 0), 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(bgm.Play(0, 0, 1, 0, 1), 0);
    // Nothing has been taken since the test began, so the empty list covers both halves: no load,
    // play or halt reached the backend.
    EXPECT_EQ(music.Take(), Calls{});
    bgm.Release();
    // Released, the manager does nothing and says so with 1.
    EXPECT_EQ(bgm.Play(0, 0, 1, 0, 1), 1);
}

TEST_F(BgmTest, TheBuiltInPlayerTakesOverWhenAskedOrWithoutSynth) {
    // The variable must be set before Init for the choice to follow it, and it is removed right
    // after the check so that the next Init and later tests do not see it.
    setenv("PLAYER_BUILTIN_MIDI", "1", 1);
    Init();
    EXPECT_EQ(bgm.OutsideMidi(), 0);
    unsetenv("PLAYER_BUILTIN_MIDI");
    bgm.Release();
    Init();
    EXPECT_EQ(bgm.OutsideMidi(), 1);
    bgm.Release();
    music.midiSynth = false;
    Init();
    EXPECT_EQ(bgm.OutsideMidi(), 0);
    // A missing file is no music: the slot is free again.
    bgm.Register(2, folder / "missing.mid", 100);
    // Registering succeeds on the name alone; the absence of the file shows when the slot is
    // played.
    EXPECT_EQ(bgm.Play(0, 2, 1, 0, 0), 0);
    EXPECT_EQ(bgm.CurrentSlot(), -1);
}

// The window thread's requests: screen music plays with force 0 unless its sender forced it,
// stage music always restarts with the loop value the stage left in the progress.
TEST_F(BgmTest, WindowRequestsScreenAndStageMusic) {
    platform::ResetWindowQueueForTest();
    // With the test's own thread as the window thread, a request has taken effect by the time it
    // returns, so the calls can be taken straight after it.
    platform::InitWindowThread();
    platform::SetWindowProc(MainWndProc);
    g_hWnd = MainWindowHandle();
    g_OptionData.m_nBgmVolume = 7;
    g_Database.m_vBgm.resize(3);
    g_Database.m_vBgm[1].m_strFile = "bgm\\a.ogg";
    g_Database.m_vBgm[1].m_nVolume = 100;
    g_Database.m_vBgm[2].m_strFile = "bgm\\c.mid";
    g_Database.m_vBgm[2].m_nVolume = 100;
    // No screen has music except screen 0, which gets record 1; record number 0 means none.
    g_SystemData.m_vScreenBgm.assign(SCREEN_BGM_COUNT, 0);
    g_SystemData.m_vScreenBgmLoop.assign(SCREEN_BGM_COUNT, 1);
    g_SystemData.m_vScreenBgm[0] = 1;
    g_Bgm.Init(BGM_CHANNELS, ogg, midi, BGM_SLOTS, 0);
    music.Take();

    RequestBgm(1, 1, 0, 0);
    EXPECT_EQ(music.Take().back(), "play bgm\\a.ogg loop");
    // This asks for screen 0, whose record 1 already plays from the request above, so nothing is
    // restarted.
    MainWndProc(WM_USER_BGM, 0, 0);
    EXPECT_EQ(music.Take(), Calls{});
    RequestBgm(1, 1, 0, 1);  // forced: the options' new music volume is heard at once
    EXPECT_EQ(music.Take().back(), "play bgm\\a.ogg loop");
    MainWndProc(WM_USER_BGM, 1, 0);  // a screen without music
    EXPECT_EQ(g_Bgm.CurrentSlot(), -1);
    music.Take();
    MainWndProc(WM_USER_BGM, 0, 0);
    EXPECT_EQ(music.Take().back(), "play bgm\\a.ogg loop");

    RequestStageBgm(2, 0);
    EXPECT_EQ(g_SaveData.m_nBgm, 2);
    EXPECT_EQ(g_SaveData.m_nBgmOption, 0);
    // Changing from ogg to midi starts the midi first, so the ogg's halt closes the list.
    EXPECT_EQ(music.Take().back(), "halt bgm\\a.ogg");
    EXPECT_EQ(g_Bgm.ChannelState(0), BGM_MIDI_PLAYING);
    RequestStageBgm(2, 1);
    // The same song is asked for again and still starts over, this time looping because the option
    // is 1. A midi that restarts is paused and freed rather than halted.
    EXPECT_EQ(music.Take(), (Calls{"pause bgm\\c.mid", "free bgm\\c.mid", "load mid bgm\\c.mid", "volume 1.00",
                                   "play bgm\\c.mid loop"}));
    // Number 0 stops the music: the midi is halted and no slot stays current.
    RequestStageBgm(0, 1);
    EXPECT_EQ(g_SaveData.m_nBgm, 0);
    EXPECT_EQ(g_Bgm.CurrentSlot(), -1);
    EXPECT_EQ(music.Take(), Calls{"halt bgm\\c.mid"});

    // The manager, the window handle and the queue are global, so all three are put back for later
    // tests.
    g_Bgm.Release();
    g_hWnd = nullptr;
    platform::ResetWindowQueueForTest();
}

}  // namespace

}  // namespace testsupport
