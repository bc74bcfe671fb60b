/*
 * Sequences a MIDI image into a software synth and adds the sound to the mixer's output. The list
 * makes a player for a file; its constructor makes it the current one, and the mixer's callback
 * then renders that player through a sink around the shared synth. Window-side calls change only
 * the player's state under the lock, and the audio thread acts on it at its next buffer. The synth
 * has to exist before anything is heard or a song moves on.
 */
#include "sound/MidiStream.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <sstream>

#include "base/Log.h"
#include "sound/GgsPlayer.h"
#include "sound/MusicBackend.h"
#include "sound/SmfFile.h"
#include "sound/SoundEffects.h"

namespace {

constexpr uint32_t kDefaultTempo = 500000;  // 120 quarter notes a minute until the song says
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint16_t kSmpteDivision = 0x8000;

std::recursive_mutex g_lock;          // players and the output
cMidiStream* g_pCurrent = nullptr;    // the player the output renders
std::vector<float> g_mixBuffer;

// Separate from g_lock, which the audio callback takes: loading a soundfont under that one would
// hold up all sound.
std::mutex g_synthMakeMutex;
std::atomic<fluid_synth_t*> g_pSynth{nullptr};

// The first soundfont of the mixer's list that exists.
std::string SoundFontPath() {
    const char* list = Mix_GetSoundFonts();
    if (!list) return {};
    std::stringstream paths(list);
    std::string path;
    while (std::getline(paths, path, ';')) {
        if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
            SDL_RWclose(rw);
            return path;
        }
    }
    return {};
}

// Made once; loading the soundfont takes a while, so never on the audio thread.
bool EnsureSynth() {
    // A failure leaves the pointer null, so the next player that opens tries again.
    std::lock_guard lock(g_synthMakeMutex);
    if (g_pSynth.load()) return true;
    const std::string font = SoundFontPath();
    if (font.empty()) return false;
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) return false;
    fluid_settings_setnum(settings, "synth.sample-rate", DS_MIXER_RATE);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth || fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
        if (synth) delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return false;
    }
    // Published only after the soundfont is loaded, so the audio thread never meets a half-made
    // synth.
    g_pSynth = synth;
    return true;
}

class cFluidSink : public cMidiSink {
public:
    explicit cFluidSink(fluid_synth_t* synth) : m_pSynth(synth) {}

    // The high half of the status is the message, the low half the channel: 0x93 is a note-on for
    // channel 3, counted from 0.
    void ShortMessage(uint8_t status, uint8_t d1, uint8_t d2) override {
        const int ch = status & 0x0F;
        switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(m_pSynth, ch, d1); break;
        case 0x90: fluid_synth_noteon(m_pSynth, ch, d1, d2); break;
        case 0xA0: fluid_synth_key_pressure(m_pSynth, ch, d1, d2); break;
        case 0xB0: fluid_synth_cc(m_pSynth, ch, d1, d2); break;
        case 0xC0: fluid_synth_program_change(m_pSynth, ch, d1); break;
        case 0xD0: fluid_synth_channel_pressure(m_pSynth, ch, d1); break;
        // Two 7-bit halves, low one first: 0 and 64 make 8192, the centre of the bend.
        case 0xE0: fluid_synth_pitch_bend(m_pSynth, ch, d1 | d2 << 7); break;
        default: break;  // system messages have no meaning for the synth
        }
    }

    void LongMessage(uint8_t status, const uint8_t* data, size_t size) override {
        // The synth takes a SysEx without its framing bytes; an escape carries its own F0.
        if (status == kSysExEscape) {
            if (size == 0 || data[0] != kSysEx) return;
            ++data;
            --size;
        }
        // The closing F7 is framing as well: 7E 7F 09 01 F7 reaches the synth as 7E 7F 09 01.
        if (size > 0 && data[size - 1] == kSysExEscape) --size;
        if (size == 0) return;
        fluid_synth_sysex(m_pSynth, reinterpret_cast<const char*>(data), static_cast<int>(size), nullptr, nullptr,
                          nullptr, 0);
    }

    void AllNotesOff() override { fluid_synth_all_notes_off(m_pSynth, -1); }

    void Render(float* stereo, int frames) override {
        // Both channels go to the same buffer, from offsets 0 and 1 in steps of 2, which
        // interleaves left and right.
        fluid_synth_write_float(m_pSynth, frames, stereo, 0, 2, stereo, 1, 2);
    }

private:
    fluid_synth_t* m_pSynth;
};

void MidiMix(void*, Uint8* stream, int len) {
    fluid_synth_t* synth = g_pSynth.load();
    if (!synth) return;
    // Held through the whole render, so no player can be deleted meanwhile. Gain and Render lock
    // it again, hence the recursive mutex.
    std::lock_guard lock(g_lock);
    if (!g_pCurrent) return;
    // A frame is two 16-bit samples, so 4096 bytes are 1024 frames.
    const int frames = len / static_cast<int>(2 * sizeof(int16_t));
    g_mixBuffer.assign(static_cast<size_t>(frames) * 2, 0.0f);
    // The synth's gain is the volume, set as the mixer sets its own synth's: the two sound alike.
    const float gain = static_cast<float>(MixerMidiSynthGain(g_pCurrent->Gain()));
    if (fluid_synth_get_gain(synth) != gain) fluid_synth_set_gain(synth, gain);
    cFluidSink sink(synth);
    g_pCurrent->Render(sink, g_mixBuffer.data(), frames, DS_MIXER_RATE);
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    for (size_t i = 0; i < g_mixBuffer.size(); ++i) {
        // Added to what the mixer has already put there, so sound effects stay audible. The sum is
        // limited, as 30000 + 10000 would wrap around in 16 bits.
        const long v = out[i] + std::lround(g_mixBuffer[i] * 32767.0f);
        out[i] = static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
    }
}

uint16_t DivisionOf(const std::vector<uint8_t>& image) {
    // The header stores the division high byte first: 01 E0 is 480 ticks per quarter note.
    return static_cast<uint16_t>(image[12] << 8 | image[13]);
}

}  // namespace

cMidiStream::cMidiStream(const std::string& file) {
    m_nTempo = kDefaultTempo;
    ReadFile(file);
    if (HasImage()) Open();
}

cMidiStream::~cMidiStream() {
    // Waits for a running render to end before the player goes away.
    std::lock_guard lock(g_lock);
    if (g_pCurrent != this) return;
    g_pCurrent = nullptr;
    // Nothing renders the synth until the next song: its notes must not wait to sound then.
    if (fluid_synth_t* synth = g_pSynth.load()) fluid_synth_all_sounds_off(synth, -1);
}

void cMidiStream::Open() {
    // Done before g_lock is taken, because making the synth is slow. Without a synth the player
    // still becomes current, but the callback returns early and the song stands still.
    if (DS_IsOn() && !EnsureSynth()) ReportLogDebug("Midi %s Open %s", m_strName.c_str(), "音源が見つかりません");
    std::lock_guard lock(g_lock);
    Rewind();
    g_pCurrent = this;
}

void cMidiStream::Play(int loop) {
    std::lock_guard lock(g_lock);
    if (!HasImage()) return;
    // Set even for a song already playing, so a second Play changes the looping without a restart.
    m_bLoop = loop;
    if (m_nState == MIDI_PLAYING) return;
    // A paused song goes on where it was, a stopped one from its beginning.
    m_nState = MIDI_PLAYING;
}

void cMidiStream::Stop(int pause) {
    std::lock_guard lock(g_lock);
    if (!HasImage()) return;
    if (pause == 0) {
        Rewind();
        // The notes are let go by the next Render and not here, which leaves the sequencer's
        // messages to the synth to the audio thread.
        m_bSinkDirty = true;
    } else if (m_nState == MIDI_PLAYING) {
        m_nState = MIDI_PAUSED;
        m_bSinkDirty = true;
    }
}

void cMidiStream::SetVolume(int volume) {
    std::lock_guard lock(g_lock);
    m_nVolume = std::clamp(volume, 0, 100);
}

int cMidiStream::State() const {
    std::lock_guard lock(g_lock);
    return m_nState;
}

double cMidiStream::Gain() const {
    std::lock_guard lock(g_lock);
    return MidiMusicGain(m_nVolume);
}

// The caller holds g_lock, except that no one else knows the player yet during construction. Loop
// flag and volume survive, but the state becomes stopped, so a looping song must be set playing
// again afterwards.
void cMidiStream::Rewind() {
    m_nState = MIDI_STOPPED;
    m_nReadPos = SMF_IMAGE_HEADER;
    m_nTempo = kDefaultTempo;
    m_nCarry = 0;
    m_bTimed = false;
    m_nWait = 0;
}

// Turns ticks into whole samples and keeps the remainder for the next call, so rounding never adds
// up to drift. With division 480, tempo 500000 and rate 44100 a tick is 45.9375 samples: the first
// call gives 45, the second 46.
uint64_t cMidiStream::SamplesFor(uint32_t ticks, int rate) {
    const uint16_t division = DivisionOf(m_vImage);
    unsigned __int128 num, den;
    if (division & kSmpteDivision) {
        // Frames per second (negative in the high byte) times ticks per frame: no tempo.
        const int fps = -static_cast<int8_t>(division >> 8);
        const int perFrame = division & 0xFF;
        num = static_cast<unsigned __int128>(ticks) * static_cast<unsigned>(rate);
        den = static_cast<unsigned __int128>(std::max(fps * perFrame, 1));
    } else {
        // A 32-bit tick count times a 24-bit tempo times the rate can pass 64 bits, hence the
        // 128-bit type.
        num = static_cast<unsigned __int128>(ticks) * m_nTempo * static_cast<unsigned>(rate);
        den = static_cast<unsigned __int128>(std::max<unsigned>(division, 1)) * 1000000u;
    }
    // The carry is in units of 1 / den, and den depends on the division but not on the tempo, so
    // it stays valid across a tempo change.
    num += m_nCarry;
    m_nCarry = num % den;
    return static_cast<uint64_t>(num / den);
}

// Alternates between rendering up to the next event and handing that event to the sink, until the
// buffer is full. Events thus fall on their exact sample, whatever the buffer size.
void cMidiStream::Render(cMidiSink& sink, float* stereo, int frames, int rate) {
    std::lock_guard lock(g_lock);
    if (m_bSinkDirty) {
        sink.AllNotesOff();
        m_bSinkDirty = false;
    }
    int done = 0;
    int lastRewind = -1;
    while (done < frames) {
        if (m_nState != MIDI_PLAYING || !HasImage()) break;
        if (!m_bTimed) {
            SmfImageEvent e;
            // A copy of the position: this read only learns the delta, and the event is consumed
            // when its wait is over. An unreadable event waits 0 samples and then ends the song
            // below.
            size_t pos = m_nReadPos;
            m_nWait = ReadImageEvent(m_vImage, pos, e) ? SamplesFor(e.nDelta, rate) : 0;
            m_bTimed = true;
        }
        if (m_nWait > 0) {
            // A wait may span buffers: with 1000 samples to go and 512 frames asked for, 488
            // remain for the next call.
            const int step = static_cast<int>(std::min<uint64_t>(m_nWait, static_cast<uint64_t>(frames - done)));
            sink.Render(stereo + 2 * done, step);
            done += step;
            m_nWait -= static_cast<uint64_t>(step);
            continue;
        }
        SmfImageEvent e;
        const bool read = ReadImageEvent(m_vImage, m_nReadPos, e);
        m_bTimed = false;
        if (!read || (e.byStatus == kMeta && e.byMetaType == kMetaEndOfTrack && e.nBody == 0)) {
            sink.AllNotesOff();
            Rewind();
            if (!m_bLoop) break;
            m_nState = MIDI_PLAYING;
            // A song without length would loop for ever within one buffer: it goes on next time.
            if (lastRewind == done) break;
            lastRewind = done;
            continue;
        }
        if (e.byStatus == kMeta) {
            if (e.byMetaType == kMetaTempo && e.nBody >= 3) {
                // Three bytes, high one first: 07 A1 20 is 500000. It applies from the next delta
                // on, as waits are worked out one event at a time.
                m_nTempo = static_cast<uint32_t>(e.pBody[0]) << 16 | e.pBody[1] << 8 | e.pBody[2];
            }
        } else if (e.byStatus == kSysEx || e.byStatus == kSysExEscape) {
            sink.LongMessage(e.byStatus, e.pBody, e.nBody);
        } else {
            // Program change and channel pressure carry one data byte; the second is then passed
            // as 0.
            sink.ShortMessage(e.byStatus, e.pData[0], e.nData > 1 ? e.pData[1] : 0);
        }
    }
    // A paused or ended song still renders the rest of the buffer, so that released notes can fade
    // out.
    if (done < frames) sink.Render(stereo + 2 * done, frames - done);
}

void cMidiStreamList::Resize(int channels) {
    m_vPlayers.resize(static_cast<size_t>(std::max(channels, 0)));
    m_vChannelData.resize(static_cast<size_t>(std::max(channels, 0)), 0);
}

void cMidiStreamList::Clear() {
    m_vPlayers.clear();
    m_vChannelData.clear();
}

int cMidiStreamList::Play(int channel, const std::string& file, int loop, int volume) {
    StopAll(1);
    // The old player goes before the new one is made: while it is still the current one, its
    // destructor cuts its sounding notes. Made first, the new player would take its place and
    // those notes would ring into the new song.
    for (auto& player : m_vPlayers) player.reset();
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || file.compare(dot + 1, std::string::npos, "mid") != 0) return 0;
    if (channel < 0 || channel >= Channels()) return 0;
    auto& slot = m_vPlayers[static_cast<size_t>(channel)];
    slot = std::make_unique<cMidiStream>(file);
    if (!slot->HasImage()) return 0;
    // Set before Play, so the first buffer already has the right gain.
    slot->SetVolume(volume);
    slot->Play(loop);
    return 1;
}

void cMidiStreamList::StopAll(int pause) {
    for (auto& player : m_vPlayers) {
        if (player) player->Stop(pause);
    }
}

// The list keeps ownership; the pointer ends with the next Play or Clear.
cMidiStream* cMidiStreamList::Player(int channel) const {
    if (channel < 0 || channel >= Channels()) return nullptr;
    return m_vPlayers[static_cast<size_t>(channel)].get();
}

// The post-mix hook gets the finished mix of music and effects, which is why the callback adds to
// the stream instead of filling it.
void MidiOutputAttach() { Mix_SetPostMix(MidiMix, nullptr); }

void MidiOutputDetach() { Mix_SetPostMix(nullptr, nullptr); }
