// The sample's sound effects over its music, as the mixer adds them. Gate 1 is played from the title
// to its time-out (shots, hits and jumps on the way, then the warning ticks and the miss sound over
// the stage music); at every moment of the play the peak of the music that plays and the peaks of
// every effect that sounds add up to less than full scale, so no sample of the mix can clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppWindow.h"
#include "records/DbBgm.h"
#include "res/SampleProject.h"
#include "res/SampleSounds.h"
#include "support/DiskAudio.h"
#include "support/PlayerRun.h"
#include "support/ScratchFolder.h"
#include "support/SoundFileReader.h"
#include "support/TestProject.h"
#include "sysdata/OptionData.h"
#include "sysdata/SaveData.h"

namespace {

using namespace testsupport;

constexpr int kFramesPerSecond = 60, kWaveRate = 22050;
constexpr int kFullScale = 32767;
constexpr int kFlagMeadow = 1;
// Long enough for one pass of any of the sample's pieces.
constexpr double kMusicSeconds = 22.0;
// SDL's rate conversion of an effect may overshoot its peak a little.
constexpr double kResampleOvershoot = 1.06;
constexpr int kFrames = 7700;

struct Effect {
    int peak = 0;
    double seconds = 0.0;
};

// Each sound slot's WAVE as written: its peak and its length.
std::map<int, Effect> EffectsBySlot(const std::map<std::string, std::vector<uint8_t>>& files) {
    std::vector<std::string> slots = res::SampleSystemSoundFiles();
    const std::vector<res::SampleNamedFile> db = res::SampleDatabaseSounds();
    for (size_t k = 1; k < db.size(); ++k) slots.push_back(db[k].file);
    std::map<int, Effect> effects;
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        const WaveRead w = ReadWave(files.at(slots[slot]));
        Effect e;
        for (int16_t s : w.samples) e.peak = std::max(e.peak, std::abs(static_cast<int>(s)));
        e.seconds = static_cast<double>(w.samples.size()) / kWaveRate;
        effects[static_cast<int>(slot)] = e;
    }
    return effects;
}

TEST(SampleSoundMix, NoMomentOfGateOneToItsTimeOutAddsUpToFullScale) {
    ScratchFolder game;
    ASSERT_EQ(res::WriteSampleGame(), "");
    // Continued on the gate after the meadow: the gate starts at once.
    ASSERT_TRUE(WriteTestStorySlot(0, [](cSaveData& s) {
        s.m_vStageCleared[kFlagMeadow] = 1;
        s.m_nMapX = res::SAMPLE_WORLD_GATE_X;
        s.m_nMapY = res::SAMPLE_WORLD_GATE_Y;
    }));
    KeyScript keys;
    keys.Press(20, VK_DOWN_KEY).Press(35, KEY_OK).Press(55, KEY_OK);
    // Past the spring and the walker, shooting; then jumping and shooting on the spot until the time
    // is up.
    keys.Hold(200, VK_RIGHT_KEY, 120).Repeat(200, KEY_CANCEL, 20, 12);
    keys.Repeat(400, KEY_OK, 180, 40).Repeat(410, KEY_CANCEL, 600, 12);
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    options.env.push_back({"PLAYER_SEED", "12345"});
    const PlayerRun run = RunPlayer(game, kFrames, keys, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::map<std::string, std::vector<uint8_t>> files;
    for (const res::SampleFile& f : res::MakeSampleSounds()) files[f.path] = f.bytes;
    const std::map<int, Effect> effects = EffectsBySlot(files);
    constexpr int kHeroDownSlot = 9, kTimeWarningSlot = 14;
    EXPECT_FALSE(run.Effects(kFrames - 1200, kFrames).empty());
    const std::vector<int> late = run.Effects(0, kFrames);
    EXPECT_NE(std::find(late.begin(), late.end(), kTimeWarningSlot), late.end()) << run.soundText;
    EXPECT_NE(std::find(late.begin(), late.end(), kHeroDownSlot), late.end()) << run.soundText;

    // Each music the play names, heard through the mixer at the default volumes.
    const int volume = VolumeForBgmStep(cOptionData().m_nBgmVolume) * cDbBgm().m_nVolume / 100;
    std::map<std::string, int> musicPeak;
    for (const auto& [frame, line] : run.sounds) {
        std::istringstream in(line);
        std::string kind, slot, file;
        in >> kind >> slot >> file;
        if (kind != "bgm" || file.empty() || musicPeak.count(file)) continue;
        SCOPED_TRACE(file);
        ASSERT_TRUE(files.count(file));
        const std::string name = file.substr(file.find('\\') + 1), path = game.Path() + "/heard_" + name;
        game.WriteFile("heard_" + name, std::string(files[file].begin(), files[file].end()));
        const std::vector<int16_t> heard = MusicOnDisk(path, path + ".raw", volume, kMusicSeconds);
        ASSERT_FALSE(heard.empty()) << "no music reached the device";
        musicPeak[file] = LevelOf(heard).peak;
        RecordProperty(name + "_peak", musicPeak[file]);
    }
    ASSERT_FALSE(musicPeak.empty());

    // The options can turn the effects up to full volume: they count at it. The play as a list of
    // changes: a music starting or stopping, an effect starting (a slot that
    // starts again cuts itself off) and ending.
    struct Sounding {
        double from, to;
        double peak;
    };
    std::vector<Sounding> sounding;
    std::map<int, size_t> lastOfSlot;
    std::vector<std::pair<double, int>> music;  // from, peak
    for (const auto& [frame, line] : run.sounds) {
        const double at = static_cast<double>(frame) / kFramesPerSecond;
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "bgm") {
            std::string slot, file;
            in >> slot >> file;
            music.push_back({at, slot == "stop" || file.empty() ? 0 : musicPeak[file]});
        } else if (kind == "se") {
            int slot = -1;
            in >> slot;
            if (!effects.count(slot)) continue;
            if (lastOfSlot.count(slot)) {
                Sounding& before = sounding[lastOfSlot[slot]];
                before.to = std::min(before.to, at);
            }
            lastOfSlot[slot] = sounding.size();
            sounding.push_back({at, at + effects.at(slot).seconds, effects.at(slot).peak * kResampleOvershoot});
        }
    }
    ASSERT_FALSE(sounding.empty());
    // The loudest moment: at some effect's start, with every effect then sounding and the music then
    // playing.
    double loudest = 0.0, when = 0.0;
    int atOnce = 0, mostAtOnce = 0, musicThen = 0;
    for (const Sounding& s : sounding) {
        double sum = 0.0;
        int count = 0;
        for (const Sounding& o : sounding) {
            if (o.from <= s.from && s.from < o.to) {
                sum += o.peak;
                ++count;
            }
        }
        int playing = 0;
        for (const auto& [from, peak] : music)
            if (from <= s.from) playing = peak;
        sum += playing;
        mostAtOnce = std::max(mostAtOnce, count);
        if (sum > loudest) loudest = sum, when = s.from, atOnce = count, musicThen = playing;
    }
    RecordProperty("loudest", static_cast<int>(loudest));
    RecordProperty("most_effects_at_once", mostAtOnce);
    EXPECT_LT(loudest, kFullScale) << "at " << when << " s, " << atOnce << " effects over music peaking at "
                                   << musicThen << "; at most " << mostAtOnce << " effects at once";
}

}  // namespace
