// Writes a progress file (story slot or Challenge.dat) as a player of a given data version would:
// the integers and strings that version stores, in file order, the saved time, then the lists that
// version stores. Members are named, so a fixture reads like the layout it stands for; members not
// set are 0 and strings not set are empty.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "StageBytes.h"
#include "sysdata/SaveData.h"

// One integer of the record body in file order: the version from which files hold it and the
// member it is read into.
struct SaveFileInt {
    const char* name;
    uint32_t from;
    int32_t cSaveData::*member;
};
// Every file holds a fourth integer; only from version 916 does it mean m_nAfterClear.
extern const std::vector<SaveFileInt> SaveFileInts;

struct SaveFileString {
    const char* name;
    uint32_t from;
    std::string cSaveData::*member;
};
extern const std::vector<SaveFileString> SaveFileStrings;

// One carried hero: its five values, then the embedded character definition as a file of the
// progress file's version holds it (members by number as stagebytes::CharaEntry takes them).
struct SaveFileCarried {
    int32_t hp = 0, sp = 0, time = 0, lives = 0, bgm = 0;
    stagebytes::Members chara;
    std::string name;
};

struct SaveFileResult {
    std::string stageFile;
    std::string name;  // from 759, with the three variation values
    int32_t variation = 0, variationVar = 0, variationValue = 0;
    int32_t value = 0;
};

class SaveFile {
public:
    explicit SaveFile(uint32_t version) : m_version(version) {}

    // A body member by name; an unknown name throws.
    SaveFile& Set(const std::string& member, int32_t value);
    SaveFile& SetString(const std::string& member, const std::string& text);

    // year, month, day of week, day, hour, minute, second, milliseconds
    std::array<uint16_t, 8> saved{};
    std::vector<int32_t> carryHeld;  // from 501
    std::vector<SaveFileCarried> carried;
    std::vector<SaveFileResult> results;
    std::vector<std::pair<int32_t, int32_t>> challenge;  // cleared flag, best score
    std::vector<int32_t> stageCleared;
    std::vector<int32_t> variables;
    std::vector<int32_t> varSnapshot;  // from 915

    std::string Bytes() const;

private:
    uint32_t m_version;
    std::map<std::string, int32_t> m_ints;
    std::map<std::string, std::string> m_strings;
};
