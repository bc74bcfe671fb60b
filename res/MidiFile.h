// Writing standard MIDI files: format 1, one chunk per track, every event with its status byte
// (no running status), each track closed by its end-of-track event.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace res {

struct MidiEvent {
    uint32_t tick = 0;           // absolute time in ticks
    std::vector<uint8_t> bytes;  // the complete event: status and data; meta: FF, type, length, data
};

struct MidiTrack {
    std::vector<MidiEvent> events;  // any order: equal ticks keep the order they were added in
    uint32_t endTick = 0;           // the end-of-track event; at least the last event's tick

    void Add(uint32_t tick, std::vector<uint8_t> bytes) { events.push_back({tick, std::move(bytes)}); }
    void Name(const std::string& name);
    void Tempo(uint32_t tick, double beatsPerMinute);
    void TimeSignature(uint32_t tick, int numerator, int denominatorPower);
    void Program(uint32_t tick, int channel, int program);
    void Control(uint32_t tick, int channel, int controller, int value);
    // Note on at tick, note off length ticks later.
    void Note(uint32_t tick, uint32_t length, int channel, int key, int velocity);
};

// The whole file; division = ticks per quarter note.
std::vector<uint8_t> EncodeMidi(uint16_t division, const std::vector<MidiTrack>& tracks);

}  // namespace res
