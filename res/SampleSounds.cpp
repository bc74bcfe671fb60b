#include "res/SampleSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "res/MidiFile.h"
#include "res/OggFile.h"
#include "res/WaveFile.h"

namespace res {
namespace {

constexpr int SOUND_RATE = 22050;
constexpr double kPi = 3.14159265358979323846;
// Levels as fractions of full scale. The mixer adds every sound that plays: the music peaks at
// about a third, which leaves room for three effects at once at the full effect volume (more at the
// default one); the stages' music, under the shots and hits of a fight, peaks lower still.
constexpr double kEffectPeak = 0.2, kMusicPeak = 0.32;

// ---- Sound effects: a few tones and noises mixed into a short buffer. -----------------------

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Tone {
    double at = 0;          // start, seconds
    double length = 0.1;    // seconds
    double from = 440;      // frequency at the start, Hz (noise: how often it changes)
    double to = 0;          // at the end; 0: the same as from
    Wave wave = Wave::Square;
    double volume = 0.4;
    double fade = 1;        // 0 holds the volume to the end, 1 fades it out, 3 fades it fast
    double vibrato = 0;     // Hz
    double depth = 0;       // vibrato as a fraction of the frequency
};

// A fixed sequence of noise values, so the same sound always has the same bytes.
struct NoiseSource {
    uint32_t state = 0x1234567u;
    double Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
};

double WaveAt(Wave wave, double phase) {
    const double p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine: return std::sin(2 * kPi * p);
    case Wave::Square: return p < 0.5 ? 0.8 : -0.8;
    case Wave::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Wave::Saw: return 2 * p - 1;
    case Wave::Noise: return 0;
    }
    return 0;
}

void Render(std::vector<float>& buffer, const Tone& t, int rate) {
    const size_t first = static_cast<size_t>(t.at * rate);
    const size_t count = static_cast<size_t>(t.length * rate);
    if (buffer.size() < first + count) buffer.resize(first + count, 0.0f);
    const double to = t.to > 0 ? t.to : t.from;
    NoiseSource noise;
    double phase = 0, held = 0, sinceChange = 1e9;
    const double attack = 0.004 * rate;
    for (size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(count);
        double freq = t.from * std::pow(to / t.from, x);
        if (t.vibrato > 0) freq *= 1 + t.depth * std::sin(2 * kPi * t.vibrato * i / rate);
        double v;
        if (t.wave == Wave::Noise) {
            sinceChange += 1;
            if (sinceChange >= rate / freq) {
                held = noise.Next();
                sinceChange = 0;
            }
            v = held;
        } else {
            phase += freq / rate;
            v = WaveAt(t.wave, phase);
        }
        double env = t.fade > 0 ? std::pow(1 - x, t.fade) : 1.0;
        env *= std::min(1.0, i / attack);
        env *= std::min(1.0, (count - i) / attack);  // no click at the end
        buffer[first + i] += static_cast<float>(v * env * t.volume);
    }
}

// Every sound reaches the same peak, so none is lost under the others.
std::vector<int16_t> ToPcm16(const std::vector<float>& buffer, double peak) {
    double top = 1e-9;
    for (float s : buffer) top = std::max(top, static_cast<double>(std::fabs(s)));
    const double gain = peak / top;
    std::vector<int16_t> pcm(buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(buffer[i] * gain, -1.0, 1.0) * 32767.0));
    return pcm;
}

// Frequency of a note: A4 = 440 Hz, MIDI key numbers.
double KeyHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

struct SoundEffect {
    const char* name;   // Shift-JIS; system sounds have none of their own
    const char* file;
    std::vector<Tone> tones;
};

std::vector<Tone> Arpeggio(std::initializer_list<int> keys, double step, double last, Wave wave, double volume) {
    std::vector<Tone> tones;
    double at = 0;
    size_t i = 0;
    for (int key : keys) {
        const bool final = ++i == keys.size();
        tones.push_back({at, final ? last : step * 1.2, KeyHz(key), 0, wave, volume, final ? 1.5 : 0.5});
        at += step;
    }
    return tones;
}

const std::vector<SoundEffect>& SystemSounds() {
    using W = Wave;
    static const std::vector<SoundEffect> kSounds = {
        {"", "wave\\Cursor.wav", {{0, 0.05, 1200, 0, W::Square, 0.3, 0.5}}},
        {"", "wave\\Decide.wav", {{0, 0.07, 880, 0, W::Square, 0.35, 0.3}, {0.06, 0.12, 1320, 0, W::Square, 0.35}}},
        {"", "wave\\Cancel.wav", {{0, 0.07, 660, 0, W::Triangle, 0.5, 0.3}, {0.06, 0.12, 440, 0, W::Triangle, 0.5}}},
        {"", "wave\\Refuse.wav", {{0, 0.25, 120, 110, W::Square, 0.35, 0.3, 30, 0.1}}},
        {"", "wave\\Pause.wav", Arpeggio({84, 79, 84}, 0.08, 0.16, W::Sine, 0.5)},
        {"", "wave\\Save.wav", Arpeggio({72, 76, 79, 84}, 0.07, 0.25, W::Sine, 0.5)},
        {"", "wave\\Switch.wav", {{0, 0.06, 1500, 500, W::Triangle, 0.5}}},
        // A hit's tone carries it, held to its end, under a little noise: a loud noise would take the
        // peak and leave the tone faint.
        {"", "wave\\Hit.wav", {{0, 0.12, 400, 90, W::Square, 0.4, 0.5}, {0, 0.08, 4000, 0, W::Noise, 0.12, 2}}},
        {"", "wave\\NoDamage.wav", {{0, 0.1, 2400, 0, W::Sine, 0.5, 3}, {0, 0.1, 3600, 0, W::Sine, 0.2, 3}}},
        {"", "wave\\HeroDown.wav", {{0, 0.7, 800, 100, W::Square, 0.35, 0.5, 8, 0.05}}},
        {"", "wave\\EnemyDown.wav", {{0, 0.3, 3000, 500, W::Noise, 0.5}, {0, 0.15, 300, 60, W::Square, 0.3}}},
        {"", "wave\\Spring.wav", {{0, 0.3, 200, 1200, W::Sine, 0.5, 1, 18, 0.08}}},
        {"", "wave\\MessageOpen.wav", {{0, 0.08, 1318, 0, W::Sine, 0.4, 0.3}, {0.07, 0.1, 1760, 0, W::Sine, 0.4}}},
        {"", "wave\\MessageClose.wav", {{0, 0.08, 880, 660, W::Sine, 0.4}}},
        {"", "wave\\TimeWarning.wav", {{0, 0.1, 1500, 0, W::Square, 0.3, 0}}},
        {"", "wave\\StageClear.wav", [] {
             std::vector<Tone> t = Arpeggio({72, 76, 79, 84}, 0.11, 0.5, W::Square, 0.3);
             for (Tone low : Arpeggio({60, 64, 67, 72}, 0.11, 0.5, W::Triangle, 0.3)) t.push_back(low);
             return t;
         }()},
        {"", "wave\\ExtraLife.wav", Arpeggio({76, 79, 88, 84, 86, 91}, 0.06, 0.15, W::Square, 0.3)},
        {"", "wave\\Ranking.wav", {{0, 0.6, KeyHz(72), 0, W::Sine, 0.3}, {0, 0.6, KeyHz(76), 0, W::Sine, 0.3},
                                    {0, 0.6, KeyHz(79), 0, W::Sine, 0.3}, {0.1, 0.3, KeyHz(96), 0, W::Sine, 0.15, 2},
                                    {0.25, 0.3, KeyHz(100), 0, W::Sine, 0.15, 2}}},
    };
    return kSounds;
}

const std::vector<SoundEffect>& DatabaseSounds() {
    using W = Wave;
    static const std::vector<SoundEffect> kSounds = {
        {"なし", "", {}},
        {"ジャンプ", "wave\\Jump.wav", {{0, 0.15, 300, 750, W::Square, 0.3}}},
        // Its tone carries it, as a hit's does.
        {"ショット", "wave\\Shot.wav",
         {{0, 0.12, 1400, 300, W::Square, 0.3, 0.5}, {0, 0.05, 8000, 0, W::Noise, 0.06}}},
        {"コイン", "wave\\Coin.wav", {{0, 0.07, 988, 0, W::Square, 0.3, 0}, {0.06, 0.25, 1319, 0, W::Square, 0.3}}},
        {"召喚", "wave\\Summon.wav", {{0, 0.4, 400, 800, W::Sine, 0.5, 0.5, 12, 0.15}}},
        {"爆発", "wave\\Explosion.wav", {{0, 0.6, 1500, 200, W::Noise, 0.7}}},
        {"パワーアップ", "wave\\PowerUp.wav", {{0, 0.5, 300, 1200, W::Triangle, 0.5, 0.5, 10, 0.05}}},
    };
    return kSounds;
}

SampleFile EncodeSound(const SoundEffect& s) {
    std::vector<float> buffer;
    for (const Tone& t : s.tones) Render(buffer, t, SOUND_RATE);
    WaveSound wave;
    wave.sampleRate = SOUND_RATE;
    wave.channels = 1;
    wave.samples = ToPcm16(buffer, kEffectPeak);
    return SampleFile{s.file, EncodeWave(wave)};
}

// ---- Music: parts written as note lists, played as MIDI or rendered for the Ogg title. -------

constexpr uint16_t DIVISION = 480;        // ticks per quarter note
constexpr uint32_t EIGHTH = DIVISION / 2;
constexpr uint32_t BAR = 8 * EIGHTH;      // all in 4/4
constexpr int DRUM_CHANNEL = 9;

struct Part {
    const char* name;
    int channel;
    int program;
    int velocity;
    int pan;          // 0 left .. 127 right
    Wave wave;        // the voice in the rendered title music
    double volume;
    std::string score;  // "E5:2 r:1 C4+E4+G4:4 | ...": notes or chords with lengths in eighths
};

struct Song {
    const char* title;
    const char* file;
    double bpm;
    int changeBar;      // the tempo changes at the start of this bar (0-based)
    double laterBpm;
    int bars;
    std::vector<Part> parts;
    std::string drums;  // one bar of eighths: k kick, s snare, h hat, K kick + hat, S snare + hat, c crash
    // The channel volume of every part: the song's level, measured to peak near kMusicPeak at the
    // full music volume through either MIDI player (their synth's gain is high); a stage's song near
    // 0.18 of full scale, so that the effects of a fight stand well over it.
    int channelVolume = 100;
};

struct Note {
    uint32_t at;      // ticks
    uint32_t length;  // ticks
    int key;
};

int ParseKey(const std::string& name) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const int letter = name[0] - 'A';
    if (letter < 0 || letter > 6) return -1;
    int key = kSemitone[letter];
    size_t i = 1;
    if (i < name.size() && name[i] == '#') ++key, ++i;
    else if (i < name.size() && name[i] == 'b') --key, ++i;
    return key + 12 * (std::atoi(name.c_str() + i) + 1);
}

std::vector<Note> ParseScore(const std::string& score) {
    std::vector<Note> notes;
    std::istringstream in(score);
    std::string token;
    uint32_t at = 0;
    while (in >> token) {
        const size_t colon = token.find(':');
        if (colon == std::string::npos) continue;  // a bar line
        const uint32_t length = static_cast<uint32_t>(std::atoi(token.c_str() + colon + 1)) * EIGHTH;
        std::istringstream chord(token.substr(0, colon));
        std::string name;
        while (std::getline(chord, name, '+'))
            if (name != "r") notes.push_back({at, length, ParseKey(name)});
        at += length;
    }
    return notes;
}

std::vector<Note> DrumNotes(const Song& song) {
    std::vector<Note> notes;
    for (int bar = 0; bar < song.bars; ++bar) {
        for (size_t step = 0; step < song.drums.size(); ++step) {
            const uint32_t at = bar * BAR + static_cast<uint32_t>(step) * EIGHTH;
            const char c = bar == 0 && step == 0 ? 'c' : song.drums[step];
            if (c == 'k' || c == 'K' || c == 'c') notes.push_back({at, EIGHTH / 2, 36});
            if (c == 's' || c == 'S') notes.push_back({at, EIGHTH / 2, 38});
            if (c == 'h' || c == 'K' || c == 'S') notes.push_back({at, EIGHTH / 2, 42});
            if (c == 'c') notes.push_back({at, 2 * EIGHTH, 49});
        }
    }
    return notes;
}

std::vector<uint8_t> SongToMidi(const Song& song) {
    std::vector<MidiTrack> tracks;
    const uint32_t end = static_cast<uint32_t>(song.bars) * BAR;
    MidiTrack conductor;
    conductor.Name(song.title);
    conductor.TimeSignature(0, 4, 2);
    conductor.Tempo(0, song.bpm);
    conductor.Tempo(static_cast<uint32_t>(song.changeBar) * BAR, song.laterBpm);
    conductor.endTick = end;
    tracks.push_back(conductor);
    auto addPart = [&](const char* name, int channel, int program, int velocity, int pan, const std::vector<Note>& notes) {
        MidiTrack t;
        t.Name(name);
        if (program >= 0) t.Program(0, channel, program);
        t.Control(0, channel, 7, song.channelVolume);
        t.Control(0, channel, 10, pan);
        // Notes end a little early, so a repeated key is heard twice.
        for (const Note& n : notes) t.Note(n.at, n.length - n.length / 8, channel, n.key, velocity);
        t.endTick = end;
        tracks.push_back(t);
    };
    for (const Part& p : song.parts) addPart(p.name, p.channel, p.program, p.velocity, p.pan, ParseScore(p.score));
    if (!song.drums.empty()) addPart("Drums", DRUM_CHANNEL, -1, 90, 64, DrumNotes(song));
    return EncodeMidi(DIVISION, tracks);
}

// The title music as sound: each part in its own plain voice, the drums as short noises.
std::vector<float> RenderSong(const Song& song, int rate) {
    const double secondsPerTick = 60.0 / song.bpm / DIVISION;
    const size_t total = static_cast<size_t>(song.bars * BAR * secondsPerTick * rate);
    std::vector<float> buffer(total, 0.0f);
    for (const Part& p : song.parts) {
        for (const Note& n : ParseScore(p.score)) {
            Tone t{n.at * secondsPerTick, n.length * secondsPerTick * 0.9, KeyHz(n.key), 0, p.wave, p.volume, 0.6};
            Render(buffer, t, rate);
        }
    }
    for (const Note& n : DrumNotes(song)) {
        const double at = n.at * secondsPerTick;
        if (n.key == 36) Render(buffer, {at, 0.15, 150, 45, Wave::Sine, 0.6, 1.5}, rate);
        if (n.key == 38) Render(buffer, {at, 0.12, 6000, 0, Wave::Noise, 0.25, 2}, rate);
        if (n.key == 42) Render(buffer, {at, 0.04, 11000, 0, Wave::Noise, 0.1, 2}, rate);
        if (n.key == 49) Render(buffer, {at, 0.6, 9000, 0, Wave::Noise, 0.12, 1}, rate);
    }
    // Tails past the end would be cut off at the loop point: the piece is exactly its bars long.
    buffer.resize(total);
    double top = 1e-9;
    for (float s : buffer) top = std::max(top, static_cast<double>(std::fabs(s)));
    for (float& s : buffer) s = static_cast<float>(s * kMusicPeak / top);
    return buffer;
}

const Song& TitleSong() {
    static const Song kSong = {
        "Title", "bgm\\Title.ogg", 120, 0, 120, 4,
        {{"Melody", 0, 80, 100, 64, Wave::Square, 0.22,
          "E5:1 G5:1 C6:2 B5:1 C6:1 G5:2 | A5:1 C6:1 E6:2 D6:1 C6:1 A5:2 | F5:1 A5:1 C6:2 D6:1 C6:1 A5:2 |"
          " G5:1 B5:1 D6:2 B5:2 G5:2"},
         {"Harmony", 1, 46, 70, 40, Wave::Triangle, 0.2,
          "C5:1 E5:1 G5:1 E5:1 C5:1 E5:1 G5:1 E5:1 | A4:1 C5:1 E5:1 C5:1 A4:1 C5:1 E5:1 C5:1 |"
          " F4:1 A4:1 C5:1 A4:1 F4:1 A4:1 C5:1 A4:1 | G4:1 B4:1 D5:1 B4:1 G4:1 B4:1 D5:1 B4:1"},
         {"Bass", 2, 33, 100, 64, Wave::Triangle, 0.45,
          "C3:2 C4:2 C3:2 C4:2 | A2:2 A3:2 A2:2 A3:2 | F2:2 F3:2 F2:2 F3:2 | G2:2 G3:2 G2:2 G3:2"}},
        "KhShKhSh"};
    return kSong;
}

// Eighth-note bass pulses on the given roots, one root per half bar.
std::string PulseBass(std::initializer_list<const char*> roots) {
    std::string score;
    for (const char* root : roots) {
        const std::string low = std::string(root) + "2", high = std::string(root) + "3";
        score += low + ":1 " + low + ":1 " + high + ":1 " + low + ":1 ";
    }
    return score;
}

std::vector<Song> MidiSongs() {
    using W = Wave;
    return {
        {"World Map", "bgm\\WorldMap.mid", 100, 7, 92, 8,
         {{"Flute", 0, 73, 96, 72, W::Sine, 0.3,
           "A5:2 C6:2 A5:2 F5:2 | D5:2 F5:2 A5:3 r:1 | Bb5:2 A5:1 G5:1 F5:2 D5:2 | E5:2 G5:2 C6:3 r:1 |"
           " C6:2 A5:1 C6:1 F6:2 C6:2 | D6:2 C6:1 A5:1 F5:3 r:1 | Bb5:2 D6:2 C6:2 E5:2 | F5:6 r:2"},
          {"Harp", 1, 46, 70, 40, W::Triangle, 0.2,
           "F4:1 A4:1 C5:1 A4:1 F4:1 A4:1 C5:1 A4:1 | D4:1 F4:1 A4:1 F4:1 D4:1 F4:1 A4:1 F4:1 |"
           " Bb3:1 D4:1 F4:1 D4:1 Bb3:1 D4:1 F4:1 D4:1 | C4:1 E4:1 G4:1 E4:1 C4:1 E4:1 G4:1 E4:1 |"
           " F4:1 A4:1 C5:1 A4:1 F4:1 A4:1 C5:1 A4:1 | D4:1 F4:1 A4:1 F4:1 D4:1 F4:1 A4:1 F4:1 |"
           " Bb3:1 D4:1 F4:1 D4:1 C4:1 E4:1 G4:1 E4:1 | F4+A4+C5:8"},
          {"Bass", 2, 32, 96, 64, W::Triangle, 0.4,
           "F2:4 C3:4 | D2:4 A2:4 | Bb1:4 F2:4 | C2:4 G2:4 | F2:4 C3:4 | D2:4 A2:4 | Bb1:2 F2:2 C2:2 G2:2 | F2:8"}},
         "K.h.S.h.", 63},
        {"Menu", "bgm\\Menu.mid", 96, 3, 90, 4,
         {{"Music Box", 0, 10, 100, 80, W::Sine, 0.3, "F#5:2 A5:2 D6:2 A5:2 | G5:2 B5:2 E6:2 B5:2 | A5:2 C#6:2 E6:2 G6:2 | F#6:4 D6:4"},
          {"Vibraphone", 1, 11, 64, 48, W::Sine, 0.2, "D4+F#4+A4:8 | G4+B4+D5:8 | A4+C#5+E5:8 | D4+F#4+A4:8"},
          {"Bass", 2, 33, 90, 64, W::Triangle, 0.4, "D3:4 A2:4 | G2:4 D3:4 | A2:4 E3:4 | D3:8"}},
         "", 70},
        {"Stage 1", "bgm\\Stage1.mid", 150, 4, 160, 8,
         {{"Lead", 0, 80, 100, 72, W::Square, 0.2,
           "G5:1 G5:1 B5:1 D6:1 r:1 B5:1 D6:2 | E6:1 D6:1 B5:1 G5:1 E5:2 G5:2 | C6:1 C6:1 E6:1 C6:1 G5:2 E5:2 |"
           " D5:1 F#5:1 A5:1 D6:1 C6:2 A5:2 | B5:1 D6:1 G6:2 F#6:1 E6:1 D6:2 | E6:1 G6:1 E6:1 B5:1 G5:2 B5:2 |"
           " C6:2 E6:2 D6:2 F#6:2 | G6:2 D6:1 B5:1 G5:4"},
          {"Brass", 1, 62, 72, 44, W::Triangle, 0.15,
           "G4+B4+D5:2 r:2 G4+B4+D5:2 r:2 | E4+G4+B4:2 r:2 E4+G4+B4:2 r:2 | C4+E4+G4:2 r:2 C4+E4+G4:2 r:2 |"
           " D4+F#4+A4:2 r:2 D4+F#4+A4:2 r:2 | G4+B4+D5:2 r:2 G4+B4+D5:2 r:2 | E4+G4+B4:2 r:2 E4+G4+B4:2 r:2 |"
           " C4+E4+G4:2 r:2 D4+F#4+A4:2 r:2 | G4+B4+D5:4 r:4"},
          {"Bass", 2, 38, 100, 64, W::Triangle, 0.4, PulseBass({"G", "G", "E", "E", "C", "C", "D", "D", "G", "G", "E", "E", "C", "C", "D", "D"})}},
         "KhShKhSh", 45},
        {"Stage 2", "bgm\\Stage2.mid", 140, 6, 132, 8,
         {{"Lead", 0, 81, 100, 72, W::Saw, 0.2,
           "A5:2 C6:1 E6:1 D6:2 C6:2 | C6:1 A5:1 F5:2 A5:2 C6:2 | B5:1 G5:1 D5:2 G5:2 B5:2 | G#5:2 B5:2 E6:3 r:1 |"
           " E6:1 D6:1 C6:1 B5:1 A5:2 E5:2 | F5:1 A5:1 C6:1 F6:1 E6:2 C6:2 | D6:2 F6:2 E6:2 G#5:2 | A5:6 r:2"},
          {"Strings", 1, 48, 64, 40, W::Sine, 0.15,
           "A3+C4+E4:8 | F3+A3+C4:8 | G3+B3+D4:8 | E3+G#3+B3:8 | A3+C4+E4:8 | F3+A3+C4:8 | D3+F3+A3:4 E3+G#3+B3:4 |"
           " A3+C4+E4:8"},
          {"Bass", 2, 34, 100, 64, W::Triangle, 0.4, PulseBass({"A", "A", "F", "F", "G", "G", "E", "E", "A", "A", "F", "F", "D", "E", "A", "A"})}},
         "KhhSKhSh", 34},
    };
}

SampleFile EncodeTitleMusic() {
    constexpr int MUSIC_RATE = 22050;
    const Song& song = TitleSong();
    OggSource source;
    source.sampleRate = MUSIC_RATE;
    source.channels = 1;
    source.samples = RenderSong(song, MUSIC_RATE);
    source.comments = {"TITLE=Sample Game Title"};
    return SampleFile{song.file, EncodeOggVorbis(source)};
}

}  // namespace

std::vector<std::string> SampleSystemSoundFiles() {
    std::vector<std::string> files;
    for (const SoundEffect& s : SystemSounds()) files.push_back(s.file);
    return files;
}

std::vector<SampleNamedFile> SampleDatabaseSounds() {
    std::vector<SampleNamedFile> list;
    for (const SoundEffect& s : DatabaseSounds()) list.push_back({s.name, s.file});
    return list;
}

std::vector<SampleNamedFile> SampleMusicList() {
    std::vector<SampleNamedFile> list{{"なし", ""}, {"タイトル", TitleSong().file}};
    static const char* const kNames[] = {"ワールドマップ", "メニュー", "ステージ1", "ステージ2"};
    const std::vector<Song> songs = MidiSongs();
    for (size_t i = 0; i < songs.size(); ++i) list.push_back({kNames[i], songs[i].file});
    return list;
}

std::vector<int32_t> SampleScreenMusic() {
    return {SAMPLE_BGM_TITLE, SAMPLE_BGM_WORLD_MAP, SAMPLE_BGM_MENU, SAMPLE_BGM_MENU, SAMPLE_BGM_MENU, SAMPLE_BGM_MENU};
}

std::vector<SampleFile> MakeSampleSounds() {
    // Encoding the title takes a moment, and every test game wants the same bytes.
    static const std::vector<SampleFile> kFiles = [] {
        std::vector<SampleFile> files;
        for (const SoundEffect& s : SystemSounds()) files.push_back(EncodeSound(s));
        for (const SoundEffect& s : DatabaseSounds())
            if (*s.file) files.push_back(EncodeSound(s));
        files.push_back(EncodeTitleMusic());
        for (const Song& song : MidiSongs()) files.push_back(SampleFile{song.file, SongToMidi(song)});
        return files;
    }();
    return kFiles;
}

}  // namespace res
