// Sound fixtures written from code: RIFF WAVE files chunk by chunk, standard MIDI files event by
// event, and Ogg Vorbis tunes encoded here (libvorbisenc is linked into the test support only).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::string;

Bytes Le16(uint16_t v);
Bytes Le32(uint32_t v);
Bytes Be16(uint16_t v);
Bytes Be32(uint32_t v);

// A chunk: id, then the size it claims (the body's own size unless given), the body, and a pad
// byte after an odd body unless told not to.
Bytes RiffChunk(const std::string& id, const Bytes& body, int64_t claimedSize = -1, bool pad = true);
// "RIFF", the size of what follows, the form type, the chunks.
Bytes RiffFile(const std::string& form, const Bytes& chunks);

// A format block of 14 (no bits field), 16, 18 (with the extra-size field) or more bytes.
struct WaveFormat {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 8;
    uint32_t size = 16;
    uint16_t extraSize = 0;
};
Bytes FmtBody(const WaveFormat& f);
// frames of a loud square wave in the format's sample layout.
Bytes SquareWave(const WaveFormat& f, uint32_t frames);
// A plain file: "fmt " then "data".
Bytes WaveFile(const WaveFormat& f, uint32_t frames);

// Standard MIDI files.
Bytes VarLen(uint32_t value);
Bytes SmfHeader(uint16_t format, uint16_t tracks, uint16_t division);
// "MTrk", the length of the events, the events (each delta + event bytes, as given).
Bytes SmfTrack(const Bytes& events);
Bytes Event(uint32_t delta, const Bytes& event);
Bytes NoteOn(uint8_t channel, uint8_t key, uint8_t velocity);
Bytes NoteOff(uint8_t channel, uint8_t key);
Bytes Tempo(uint32_t microsecondsPerQuarter);
Bytes MetaText(const std::string& text);
Bytes EndOfTrack();
// One track of one note held for the given ticks, at division 96 and 120 quarters a minute.
Bytes OneNoteSong(uint32_t heldTicks);

// A sine tone as Ogg Vorbis, mono at 44100 Hz; false when the encoder fails.
bool WriteOggTone(const std::string& path, double seconds, double frequency);

}  // namespace testsupport
