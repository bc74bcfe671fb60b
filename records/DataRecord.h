// The record base of every stored structure and the one data-file format: a u32 version word, then
// the top record's body (field blocks, strings, then whatever the derived record adds).
#pragma once
#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/Checked.h"

static_assert(std::endian::native == std::endian::little,
              "field blocks are the members' memory images and the files are little-endian");

// The program's data version; 0 until start-up sets DATA_VERSION.
extern uint32_t nDataVersion;
// Version word of the data file opened last for reading; kept after the close.
extern uint32_t nFileVersion;
// 1 when the last open for reading refused a file newer than nDataVersion.
extern int bFileTooNew;
// When set, every string a record loads loses its carriage returns.
extern int bStripCR;

constexpr uint32_t DATA_VERSION = 1010;

class cDataRecord;

struct FieldDesc {
    cDataRecord* owner;
    void* member;
    int32_t count;
    int8_t size;
};

struct StringDesc {
    cDataRecord* owner;
    std::string* string;
};

class cDataRecord {
public:
    cDataRecord() = default;
    // Descriptors point into their own record: a copy starts with none and registers when used.
    cDataRecord(const cDataRecord&) {}
    cDataRecord& operator=(const cDataRecord& source);
    virtual ~cDataRecord() = default;

    virtual void VersionHook(uint32_t) {}
    virtual void RegisterFields(uint32_t) {}
    // Reads a body. 0 leaves the members as they were when the body itself was short or damaged;
    // a derived Load that fails after the base part may have changed them (LoadFromFile undoes it).
    virtual int Load(FILE* fp);
    // 0 when a write failed.
    virtual int Save(FILE* fp);

    int LoadStrings(FILE* fp);
    int SaveStrings(FILE* fp);

    void ClearFields();
    void ResetFields();
    void CopyFields(cDataRecord& source);
    void StripCR();

    int LoadFromFile(std::string_view path);
    int SaveToFile(std::string_view path);

    const CheckedVector<FieldDesc>& Fields() const { return m_vFields; }
    const CheckedVector<StringDesc>& Strings() const { return m_vStrings; }

protected:
    template <typename T>
    void AddField(T* member, int32_t count = 1) {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "stored members are numbers");
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8,
                      "stored widths are 1, 2, 4 and 8 bytes");
        static_assert(!std::is_same_v<T, long> && !std::is_same_v<T, unsigned long>,
                      "long is not a stored width: use a fixed-width type");
        m_vFields.push_back({this, member, count, static_cast<int8_t>(sizeof(T))});
    }
    void AddStringField(std::string* string, int n = 1) {
        for (int i = 0; i < n; ++i) m_vStrings.push_back({this, string});
    }

private:
    CheckedVector<FieldDesc> m_vFields;
    CheckedVector<StringDesc> m_vStrings;
};

// Moves a descriptor of one record onto the same member of another record of the same class.
void RebaseDescriptor(FieldDesc& target, const FieldDesc& source, cDataRecord* targetOwner);
void RebaseDescriptor(StringDesc& target, const StringDesc& source, cDataRecord* targetOwner);

// Positioned after the version word, or null (absent, unreadable, too short, or newer than us).
FILE* OpenDataFileForRead(std::string_view path);
// Truncates and writes the version word. Replaces files unsafely: prefer WriteDataFile.
FILE* OpenDataFileForWrite(std::string_view path);
void CloseDataFile(FILE* fp);
// Writes a whole data file (version word, then what write puts there) through the safe writer:
// the old file stays untouched unless every write succeeded. 0 while the program closes.
int WriteDataFile(std::string_view path, const std::function<bool(FILE*)>& write);

void ReportLoadFailure(std::string_view path);

// Where the stored bytes of one of record's members begin in the bytes of a data file whose top
// record it is, laid out as the file's version lays it out; -1 when the file holds no whole block of
// that member.
long StoredFieldOffset(cDataRecord& record, const void* member, std::string_view file);

// Checked reading and writing of the file format's pieces. Every read fails when the file ends
// first; counts and lengths are bounded by the bytes still in the file.
long DataBytesLeft(FILE* fp);
bool ReadData(FILE* fp, void* data, size_t size);
bool ReadI32(FILE* fp, int32_t& value);
bool ReadU32(FILE* fp, uint32_t& value);
bool WriteData(FILE* fp, const void* data, size_t size);
bool WriteI32(FILE* fp, int32_t value);
bool WriteU32(FILE* fp, uint32_t value);

// Lengths and counts up to this size are not measured against the file (measuring costs a seek):
// a damaged one costs no more than this before its short read fails.
constexpr long SMALL_READ_BYTES = 4096;
// The smallest record body: the two counts of an empty field and string section.
constexpr long MIN_BODY_BYTES = 8;

// Reads a list count and refuses one that needs more element bodies than the file still holds.
bool ReadListCount(FILE* fp, int32_t& count);

// Keep form: a count of 0 or less leaves the list; otherwise it takes count elements, the old ones
// loaded over in place and new ones starting from the default element. The list changes only when
// every element was read.
template <typename List, typename T>
bool ReadListKeep(FILE* fp, List& list, const T& defaultElement) {
    int32_t count;
    if (!ReadListCount(fp, count)) return false;
    if (count <= 0) return true;
    // Grown one element at a time, so a damaged count allocates no more than the file holds.
    List loaded;
    auto old = list.begin();
    for (int32_t i = 0; i < count; ++i) {
        if (old != list.end()) loaded.push_back(*old++);
        else loaded.push_back(defaultElement);
        if (!loaded.back().Load(fp)) return false;
    }
    list.swap(loaded);
    return true;
}

// Replace form: the list becomes count elements, each a default element loaded from the file. A
// negative count is a damaged file. The list changes only when every element was read.
template <typename List, typename T>
bool ReadListReplace(FILE* fp, List& list, const T& defaultElement) {
    int32_t count;
    if (!ReadListCount(fp, count) || count < 0) return false;
    List loaded;
    for (int32_t i = 0; i < count; ++i) {
        loaded.push_back(defaultElement);
        if (!loaded.back().Load(fp)) return false;
    }
    list.swap(loaded);
    return true;
}

template <typename List>
bool WriteList(FILE* fp, List& list) {
    if (!WriteI32(fp, static_cast<int32_t>(list.size()))) return false;
    for (auto& element : list) {
        if (!element.Save(fp)) return false;
    }
    return true;
}
