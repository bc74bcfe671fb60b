/*
 * Turns settings text into the fields of a cSystemIni, one byte at a time. LoadSystemIni and
 * ReadSystemIniText wrap a file or a string as a byte source for ReadSystemIni, which cuts it into
 * keys and values and passes each pair to Apply. The caller's key list supplies the names, and an
 * entry's position there selects the field; the replay keys are named here instead. Reading
 * changes only the keys it meets, so SetSystemIniDefaults has to run first, and a failed read
 * keeps whatever was stored before it stopped.
 */
#include "app/SystemIni.h"

#include <climits>
#include <cstdio>
#include <memory>

#include "platform/Files.h"

cSystemIni g_SystemIni;

namespace {

constexpr int kEnd = -1;

// C atoi on the value; out-of-range numbers saturate instead of wrapping.
int AtoI(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 on each digit prevents overflow on long input yet keeps
        // -2147483648 exact: 99999999999 ends as 2147483647, and "12ab" as 12.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Null marks a position without an int field, such as SYSINI_FREESTAGE; both callers rely on that
// to skip it.
int* IntMember(cSystemIni& ini, size_t position) {
    switch (position) {
    case SYSINI_DIRECT3D: return &ini.m_nDirect3D;
    case SYSINI_WINDOWMODE: return &ini.m_nWindowMode;
    case SYSINI_BPP: return &ini.m_nBpp;
    case SYSINI_VSYNC: return &ini.m_nVSync;
    case SYSINI_D3D_FONTCACHE: return &ini.m_nD3DFontCache;
    case SYSINI_DD_FONTCACHE: return &ini.m_nDDFontCache;
    case SYSINI_DD_VIDEOSTRETCH: return &ini.m_nDDVideoStretch;
    case SYSINI_SHOWFPS: return &ini.m_nShowFps;
    case SYSINI_ENGLISH: return &ini.m_nEnglish;
    case SYSINI_MIDI_DIRECTMUSIC: return &ini.m_nMidiDirectMusic;
    default: return nullptr;
    }
}

struct ReplayKey {
    const char* name;
    int cSystemIni::*given;
    int cSystemIni::*value;
    int limit;        // values above it ...
    int replacement;  // ... become this
};

// With limit 2 a 3 becomes 2, but the last row keeps 21 and turns 22 into 20.
const ReplayKey kReplayKeys[] = {
    {"Replay_On", &cSystemIni::m_bReplayOnGiven, &cSystemIni::m_nReplayOn, 2, 2},
    {"Replay_AutomaticSave", &cSystemIni::m_bReplayAutoSaveGiven, &cSystemIni::m_nReplayAutoSave, 2, 2},
    {"Replay_PlaybackOrder", &cSystemIni::m_bReplayOrderGiven, &cSystemIni::m_nReplayOrder, 2, 2},
    {"Replay_AutomaticMessageProgress", &cSystemIni::m_bReplayMsgProgressGiven,
     &cSystemIni::m_nReplayMsgProgress, 21, 20},
};

void Apply(const std::string& key, std::string value, cSystemIni& ini, const std::vector<SystemIniEntry>& keys) {
    // A short key list leaves the later settings untouched, and entries beyond SYSINI_KEY_COUNT
    // are ignored.
    size_t count = keys.size() < SYSINI_KEY_COUNT ? keys.size() : static_cast<size_t>(SYSINI_KEY_COUNT);
    for (size_t i = 0; i < count; ++i) {
        if (keys[i].m_strKey != key) continue;
        if (i == SYSINI_FREESTAGE) {
            // A file saved with CR LF would otherwise leave a CR in the stage name, which never exists.
            std::string stage = value;
            while (!stage.empty() && stage.back() == '\r') stage.pop_back();
            // A name of unsuitable length is dropped, not cut, so the earlier one stays.
            if (stage.size() >= 2 && stage.size() < SYSINI_STAGE_BUFFER) ini.m_strFreeStage = stage;
        } else if (int* member = IntMember(ini, i)) {
            *member = AtoI(value);
        }
    }
    for (const ReplayKey& replay : kReplayKeys) {
        if (key != replay.name) continue;
        int v = AtoI(value);
        // A negative number withdraws the setting: the flag is cleared and the stored value is
        // left alone.
        if (v < 0) {
            ini.*replay.given = 0;
            continue;
        }
        ini.*replay.given = 1;
        ini.*replay.value = v > replay.limit ? replay.replacement : v;
    }
}

}  // namespace

void SetSystemIniDefaults(cSystemIni& ini, const std::vector<SystemIniEntry>& keys) {
    auto intDefault = [&](size_t i) { return i < keys.size() ? keys[i].m_nValue : 0; };
    for (size_t i = 0; i < SYSINI_KEY_COUNT; ++i) {
        if (int* member = IntMember(ini, i)) *member = intDefault(i);
    }
    ini.m_strFreeStage.clear();
    if (SYSINI_FREESTAGE < keys.size() && !keys[SYSINI_FREESTAGE].m_strValue.empty()) {
        const std::string& text = keys[SYSINI_FREESTAGE].m_strValue;
        ini.m_strFreeStage = text.substr(0, SYSINI_STAGE_BUFFER - 1);
    }
    // Only the flags are reset; a replay value means something only while its flag is 1.
    for (const ReplayKey& replay : kReplayKeys) ini.*replay.given = 0;
}

int ReadSystemIni(const std::function<int()>& nextByte, cSystemIni& ini, const std::vector<SystemIniEntry>& keys) {
    const size_t limit = SYSINI_TEXT_BUFFER - 1;
    std::string key;
    // A pass is not always a whole line: a value stops at a blank or '/', and the next pass reads
    // the remainder as a key. After "A=32 note" the pass for "note" finds no '=' and is skipped.
    // Using up all passes counts as success.
    for (int line = 0; line < SYSINI_MAX_LINES; ++line) {
        key.clear();
        int c;
        for (;;) {
            c = nextByte();
            // Only a line feed ends the "Exit" line: a file cut off before it counts as incomplete.
            if (c == kEnd) return 0;
            if (c == 0) return 1;
            if (c == '=' || c == '\n') break;
            if (c == ' ' || c == '\t' || c == '\r') continue;
            // Bytes over the limit are still consumed, so they can't turn into another key.
            if (key.size() < limit) key += static_cast<char>(c);
        }
        if (c == '\n') {
            if (key == "Exit") return 1;
            continue;  // a line without '=' is skipped
        }
        std::string value;
        for (;;) {
            c = nextByte();
            // A blank right after '=' gives an empty value, so "A= 5" stores 0 in an int field.
            if (c == kEnd || c == 0 || c == ' ' || c == '\t' || c == '/' || c == '\n') break;
            if (value.size() < limit) value += static_cast<char>(c);
        }
        // Stored before the end checks, so a last value cut off by the end of the file still
        // counts.
        Apply(key, value, ini, keys);
        if (c == 0) return 1;
        if (c == kEnd) return 0;  // the value ended with the file: no "Exit" line follows
    }
    return 1;
}

int ReadSystemIniText(std::string_view text, cSystemIni& ini, const std::vector<SystemIniEntry>& keys) {
    size_t pos = 0;
    return ReadSystemIni([&]() -> int {
        // The unsigned cast keeps a 0xFF byte at 255; as a negative char it would equal kEnd.
        return pos < text.size() ? static_cast<unsigned char>(text[pos++]) : kEnd;
    }, ini, keys);
}

int LoadSystemIni(const char* fileName, cSystemIni& ini, const std::vector<SystemIniEntry>& keys) {
    // The pointer closes the file on return and skips fclose when opening failed, in which case
    // ini is unchanged.
    std::unique_ptr<FILE, int (*)(FILE*)> file(platform::OpenProjectFile(fileName, "rb"), &std::fclose);
    if (!file) return 0;
    FILE* f = file.get();
    return ReadSystemIni([f]() -> int { return std::fgetc(f); }, ini, keys);
}
