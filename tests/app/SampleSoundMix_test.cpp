// The sample's sound effects over its music, as the mixer adds them. Gate 1 is played from the title
// to its time-out (shots, hits and jumps on the way, then the warning ticks and the miss sound over
// the stage music), and the castle from its lord's greeting to its clear; at every moment of each
// play the peak of the music that plays and the peaks of every effect that sounds add up to less than
// full scale, so no sample of the mix can clip. In the lord's fight the shots and hits are heard well
// over the music.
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
#include "res/SampleStory.h"
#include "support/DiskAudio.h"
#include "support/PlayerRun.h"
#include "support/SampleCastle.h"
#include "support/SampleGame.h"
#include "support/ScratchFolder.h"
#include "support/SoundFileReader.h"
#include "support/TestProject.h"
#include "sysdata/OptionData.h"
#include "sysdata/SaveData.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace sample_sound_mix_test {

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
// The castle's music; the hero's shot (database sound k sounds in slot k + 17) and the hit it lands.
constexpr const char* kCastleMusic = "bgm\\Stage2.mid";
constexpr int kShotSlot = 17 + res::SAMPLE_SOUND_SHOT, kHitSlot = 7, kStageClearSlot = 15;

struct Effect {
    int peak = 0;
    double seconds = 0.0;
};

// The WAVE file of each sound slot: the system sounds, then database sound k in slot k + 17.
std::vector<std::string> SlotFiles() {
    std::vector<std::string> slots = res::SampleSystemSoundFiles();
    const std::vector<res::SampleNamedFile> db = res::SampleDatabaseSounds();
    for (size_t k = 1; k < db.size(); ++k) slots.push_back(db[k].file);
    return slots;
}
std::string SlotFile(int slot) { return SlotFiles().at(static_cast<size_t>(slot)); }

// Each sound slot's WAVE as written: its peak and its length.
std::map<int, Effect> EffectsBySlot(const std::map<std::string, std::vector<uint8_t>>& files) {
    const std::vector<std::string> slots = SlotFiles();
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

// Every sound file the writer makes, by its project path.
std::map<std::string, std::vector<uint8_t>> SampleSoundFiles() {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const res::SampleFile& f : res::MakeSampleSounds()) files[f.path] = f.bytes;
    return files;
}

// Each music the play names, heard through the mixer at the default volumes.
std::map<std::string, AudioLevel> MusicHeard(const PlayerRun& run, const ScratchFolder& game,
                                             const std::map<std::string, std::vector<uint8_t>>& files) {
    const int volume = VolumeForBgmStep(cOptionData().m_nBgmVolume) * cDbBgm().m_nVolume / 100;
    std::map<std::string, AudioLevel> music;
    for (const auto& [frame, line] : run.sounds) {
        std::istringstream in(line);
        std::string kind, slot, file;
        in >> kind >> slot >> file;
        if (kind != "bgm" || file.empty() || music.count(file)) continue;
        SCOPED_TRACE(file);
        EXPECT_TRUE(files.count(file));
        if (!files.count(file)) continue;
        const std::vector<uint8_t>& bytes = files.at(file);
        const std::string name = file.substr(file.find('\\') + 1), path = game.Path() + "/heard_" + name;
        game.WriteFile("heard_" + name, std::string(bytes.begin(), bytes.end()));
        const std::vector<int16_t> heard = MusicOnDisk(path, path + ".raw", volume, kMusicSeconds);
        EXPECT_FALSE(heard.empty()) << "no music reached the device";
        music[file] = LevelOf(heard);
        ::testing::Test::RecordProperty(name + "_peak", music[file].peak);
        ::testing::Test::RecordProperty(name + "_rms", static_cast<int>(music[file].rms));
    }
    return music;
}

struct LoudestMoment {
    double sum = 0.0;   // the music's peak and the peaks of the effects sounding
    double when = 0.0;  // seconds
    int atOnce = 0, mostAtOnce = 0, musicThen = 0;
};

// The options can turn the effects up to full volume: they count at it. The play as a list of
// changes: a music starting or stopping, an effect starting (a slot that starts again cuts itself
// off) and ending. The loudest moment is at some effect's start, with every effect then sounding and
// the music then playing.
LoudestMoment Loudest(const PlayerRun& run, const std::map<int, Effect>& effects,
                      const std::map<std::string, AudioLevel>& musicHeard) {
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
            music.push_back({at, slot == "stop" || file.empty() ? 0 : musicHeard.at(file).peak});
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
    LoudestMoment loudest;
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
        loudest.mostAtOnce = std::max(loudest.mostAtOnce, count);
        if (sum > loudest.sum) {
            loudest.sum = sum;
            loudest.when = s.from;
            loudest.atOnce = count;
            loudest.musicThen = playing;
        }
    }
    return loudest;
}

void ExpectBelowFullScale(const LoudestMoment& loudest) {
    EXPECT_LT(loudest.sum, kFullScale) << "at " << loudest.when << " s, " << loudest.atOnce
                                       << " effects over music peaking at " << loudest.musicThen << "; at most "
                                       << loudest.mostAtOnce << " effects at once";
}

// How loud a short sound is heard: the RMS of its loudest twentieth of a second.
double LoudestTwentieth(const std::vector<uint8_t>& wave) {
    const std::vector<int16_t> samples = ReadWave(wave).samples;
    const size_t window = kWaveRate / 20;
    double sum = 0.0, loudest = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
        if (i >= window) sum -= static_cast<double>(samples[i - window]) * samples[i - window];
        loudest = std::max(loudest, sum);
    }
    return std::sqrt(loudest / static_cast<double>(window));
}

TEST(SampleSoundMix, NoMomentOfGateOneToItsTimeOutAddsUpToFullScale) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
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

    const std::map<std::string, std::vector<uint8_t>> files = SampleSoundFiles();
    const std::map<int, Effect> effects = EffectsBySlot(files);
    constexpr int kHeroDownSlot = 9, kTimeWarningSlot = 14;
    EXPECT_FALSE(run.Effects(kFrames - 1200, kFrames).empty());
    const std::vector<int> late = run.Effects(0, kFrames);
    EXPECT_NE(std::find(late.begin(), late.end(), kTimeWarningSlot), late.end()) << run.soundText;
    EXPECT_NE(std::find(late.begin(), late.end(), kHeroDownSlot), late.end()) << run.soundText;

    const std::map<std::string, AudioLevel> music = MusicHeard(run, game, files);
    ASSERT_FALSE(music.empty());
    const LoudestMoment loudest = Loudest(run, effects, music);
    ASSERT_GT(loudest.mostAtOnce, 0);
    RecordProperty("loudest", static_cast<int>(loudest.sum));
    RecordProperty("most_effects_at_once", loudest.mostAtOnce);
    ExpectBelowFullScale(loudest);
}

// The castle's fight, from the lord's greeting through twenty hits to its fall, the crown's word and
// the clear with its extra lives: at the default volumes the hero's shot and the hit it lands, at
// their loudest twentieth of a second, stand well over the castle's music (its level over a whole
// pass), and no moment of the play, the effects at full volume, adds up to full scale.
TEST(SampleSoundMix, TheLordsFightIsHeardWellOverItsMusicAndNoMomentAddsUpToFullScale) {
    constexpr double kEffectsOverMusicDb = 6.0;
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    ASSERT_TRUE(WriteTestCastleSlot(0));
    KeyScript keys;
    FellTheCastlesLord(keys);
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    options.env.push_back({"PLAYER_SEED", "12345"});
    const PlayerRun run = RunPlayer(game, CASTLE_CROWN_WORD + 300, keys, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.soundText);
    const std::vector<int> fight = run.Effects(CASTLE_GREETING + 1, CASTLE_LORD_FALLS);
    ASSERT_GE(std::count(fight.begin(), fight.end(), kShotSlot), res::SAMPLE_LORD_HP);
    ASSERT_GE(std::count(fight.begin(), fight.end(), kHitSlot), res::SAMPLE_LORD_HP - 1);
    const std::vector<int> play = run.Effects(0, CASTLE_CROWN_WORD + 300);
    ASSERT_EQ(std::count(play.begin(), play.end(), kStageClearSlot), 1);

    const std::map<std::string, std::vector<uint8_t>> files = SampleSoundFiles();
    const std::map<std::string, AudioLevel> music = MusicHeard(run, game, files);
    ASSERT_EQ(music.count(kCastleMusic), 1u);
    const double musicRms = music.at(kCastleMusic).rms;
    const double effectGain = std::pow(10.0, VolumeForSeStep(cOptionData().m_nSeVolume) / 2000.0);
    for (int slot : {kShotSlot, kHitSlot}) {
        SCOPED_TRACE(slot);
        const double over = 20.0 * std::log10(LoudestTwentieth(files.at(SlotFile(slot))) * effectGain / musicRms);
        RecordProperty("slot_" + std::to_string(slot) + "_over_music_db", std::to_string(over));
        EXPECT_GE(over, kEffectsOverMusicDb);
    }
    const LoudestMoment loudest = Loudest(run, EffectsBySlot(files), music);
    RecordProperty("loudest", static_cast<int>(loudest.sum));
    RecordProperty("most_effects_at_once", loudest.mostAtOnce);
    ExpectBelowFullScale(loudest);
}

}  // namespace

}  // namespace sample_sound_mix_test
