/*
 * Builds a standard MIDI file in memory. The MidiTrack methods turn musical calls into complete
 * event byte strings with absolute ticks and append them to the track in any order. EncodeMidi
 * then sorts each track by time, replaces the absolute ticks by the distance from the previous
 * event and wraps the result in a track chunk.
 */
#include "res/MidiFile.h"

#include <algorithm>
#include <cmath>

namespace res {
namespace {

constexpr uint16_t SMF_FORMAT_MULTI_TRACK = 1;
constexpr uint8_t META = 0xFF;
constexpr uint8_t META_TRACK_NAME = 0x03;
constexpr uint8_t META_END_OF_TRACK = 0x2F;
constexpr uint8_t META_TEMPO = 0x51;
constexpr uint8_t META_TIME_SIGNATURE = 0x58;

// Appends the lowest given number of bytes of v, highest first, as MIDI files store numbers.
void PutBE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Splits v into groups of 7 bits, lowest first, then writes them in reverse with the top bit set
// on all but the last. 200 is 1 * 128 + 72 and becomes 81 48 in hex. Zero still gives one byte,
// and five groups are enough for 32 bits.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n > 1) out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

// A data byte with its top bit set would be read as a status byte, so values are limited to 0-127.
uint8_t Data7(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 127)); }
uint8_t Status(int kind, int channel) { return static_cast<uint8_t>(kind | (channel & 0x0F)); }

}  // namespace

void MidiTrack::Name(const std::string& name) {
    std::vector<uint8_t> bytes{META, META_TRACK_NAME};
    PutVarLen(bytes, static_cast<uint32_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    Add(0, std::move(bytes));
}

void MidiTrack::Tempo(uint32_t tick, double beatsPerMinute) {
    // The file stores the length of a beat, not the tempo: 120 beats per minute give 500000
    // microseconds. The field has three bytes, so the result must stay below 16777216, which means
    // a tempo above about 3.6.
    const uint32_t microsPerBeat = static_cast<uint32_t>(std::lround(60000000.0 / beatsPerMinute));
    std::vector<uint8_t> bytes{META, META_TEMPO, 3};
    PutBE(bytes, microsPerBeat, 3);
    Add(tick, std::move(bytes));
}

// The denominator is given as a power of two: 6/8 is numerator 6 and power 3.
void MidiTrack::TimeSignature(uint32_t tick, int numerator, int denominatorPower) {
    // 24 clocks per metronome click, 8 thirty-seconds per quarter note.
    Add(tick, {META, META_TIME_SIGNATURE, 4, Data7(numerator), Data7(denominatorPower), 24, 8});
}

void MidiTrack::Program(uint32_t tick, int channel, int program) {
    Add(tick, {Status(0xC0, channel), Data7(program)});
}

void MidiTrack::Control(uint32_t tick, int channel, int controller, int value) {
    Add(tick, {Status(0xB0, channel), Data7(controller), Data7(value)});
}

// The length must be at least 1, since EncodeMidi puts note offs before other events of the same
// tick.
void MidiTrack::Note(uint32_t tick, uint32_t length, int channel, int key, int velocity) {
    Add(tick, {Status(0x90, channel), Data7(key), Data7(velocity)});
    Add(tick + length, {Status(0x80, channel), Data7(key), 0});
}

std::vector<uint8_t> EncodeMidi(uint16_t division, const std::vector<MidiTrack>& tracks) {
    std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
    PutBE(out, 6, 4);
    PutBE(out, SMF_FORMAT_MULTI_TRACK, 2);
    PutBE(out, static_cast<uint32_t>(tracks.size()), 2);
    PutBE(out, division, 2);
    for (const MidiTrack& track : tracks) {
        std::vector<const MidiEvent*> order;
        // Pointers are sorted instead of the events, so the caller's track stays as it is and no
        // bytes are copied.
        for (const MidiEvent& e : track.events) order.push_back(&e);
        // A note that ends where the next one of the same key starts must end first.
        std::stable_sort(order.begin(), order.end(), [](const MidiEvent* a, const MidiEvent* b) {
            if (a->tick != b->tick) return a->tick < b->tick;
            const bool aOff = (a->bytes[0] & 0xF0) == 0x80, bOff = (b->bytes[0] & 0xF0) == 0x80;
            return aOff && !bOff;
        });
        std::vector<uint8_t> body;
        uint32_t now = 0;
        for (const MidiEvent* e : order) {
            PutVarLen(body, e->tick - now);
            now = e->tick;
            body.insert(body.end(), e->bytes.begin(), e->bytes.end());
        }
        // An endTick before the last event is raised to that event's tick; the unsigned
        // subtraction would otherwise wrap to a huge delay.
        PutVarLen(body, std::max(track.endTick, now) - now);
        body.insert(body.end(), {META, META_END_OF_TRACK, 0});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        // The chunk length counts the body only, which is why the body is built apart and appended
        // afterwards.
        PutBE(out, static_cast<uint32_t>(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

}  // namespace res
