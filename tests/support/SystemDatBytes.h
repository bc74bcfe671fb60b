// Writes a data\System.dat as an editor of a given data version would: the fields that version
// stores, in file order, then the lists that version stores. Every field is named, so a fixture
// reads like the layout it stands for; fields not set are 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/RecordBytes.h"

class cSystemData;

struct SysDatStatusItem {
    int32_t show = 1, icon = 1, digits = 0, showValue = 0, lowThreshold = 0, lowPercent = 0;
    std::string label;
};

struct SysDatRankConfig {
    int32_t enable = 1;
    std::vector<uint8_t> lists{1, 1, 1, 1, 1};
};

struct SysDatMenuEntry {
    int32_t enable = 1;
    std::string label;
};

struct SysDatIniKey {
    int32_t type = 0;
    int32_t value = 0;
    std::string key;
    std::string text;
};

class SystemDatFile {
public:
    explicit SystemDatFile(uint32_t version);

    // A scalar field by its member name; an unknown name throws.
    SystemDatFile& Set(const std::string& member, int32_t value);
    // The file: version word, body, lists.
    std::string Bytes() const;
    // Only the fields of the body section, as that version registers them.
    int FieldCount() const;
    // Every field stored at this version takes the same value (bytes its low 8 bits).
    SystemDatFile& SetAllFields(int32_t value);
    // Field i of the body (counted over all versions) takes base + i: a layout check.
    SystemDatFile& SetDistinctFields(int32_t base);

    uint32_t version;
    std::string gameTitle;
    std::string optionHelp;
    std::vector<uint8_t> carryGroups;
    std::vector<uint8_t> carryResetOnMiss;
    std::vector<SysDatStatusItem> statusItems;
    std::vector<int32_t> startLives;
    std::vector<int32_t> infiniteLives;
    std::vector<SysDatRankConfig> rankConfigs;
    std::vector<std::string> texts;
    std::vector<std::string> systemSounds;
    std::vector<int32_t> screenBgm;
    std::vector<uint8_t> screenBgmLoop;
    std::vector<SysDatMenuEntry> titleMenu;
    std::vector<SysDatMenuEntry> saveMenu;
    std::vector<SysDatMenuEntry> optionMenu;
    std::vector<std::string> rankRegLabels;
    std::vector<std::string> replaySaveLabels;
    std::vector<std::string> replayOrderLabels;
    std::vector<SysDatIniKey> iniKeys;

private:
    std::map<std::string, int32_t> m_values;
};

// The whole data\System.dat of a new project, version word included, with the given game title.
std::string NewProjectSystemDat(const std::string& gameTitle = "");
// The same with its contents changed first (a list cut short, say).
std::string ChangedProjectSystemDat(const std::function<void(cSystemData&)>& change);
// A data\System.dat damaged to the version word and then zeros: no fields, no strings, and every
// list count 0.
std::string ZeroedSystemDat(uint32_t version, size_t zeroBytes);

// The settings records of the user's folder, body only after the version word.
std::string OptionDatBytes(uint32_t version, const std::map<std::string, int32_t>& values,
                           const std::string& fixedName = "aaa");
