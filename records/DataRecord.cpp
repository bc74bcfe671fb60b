/*
 * Moves records between memory and data files through descriptors, which hold the address and
 * width of the stored members. Opening a file sets the global nFileVersion; Load registers the
 * layout of that version, reads the field blocks and strings into temporaries, commits them
 * together and then returns to the layout of nDataVersion, the one Save writes. Because derived
 * records read more after this body, LoadFromFile also keeps a snapshot to go back to. Opening
 * another file for reading in the middle of a load would change the version that the rest of the
 * load goes by.
 */
#include "records/DataRecord.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/Log.h"
#include "platform/Files.h"

namespace {

// A body section read in full before any member changes, so a short or damaged file leaves the
// record as it was.
struct PendingBlocks {
    std::vector<unsigned char> bytes;
    int32_t count = 0;
};

bool ReadFieldBlocks(FILE* fp, const CheckedVector<FieldDesc>& fields, PendingBlocks& out) {
    int32_t n;
    if (!ReadI32(fp, n)) return false;
    // More blocks than registered is a file of another layout: refuse it before touching anything.
    if (n < 0 || n > static_cast<int32_t>(fields.size())) return false;
    // The total is bounded by the registration, not by the file: the read alone decides.
    size_t total = 0;
    // Fewer blocks than registered are accepted: the first n are read and the members after them
    // keep their values. With widths 1, 4 and 2 and n = 2, total is 5.
    for (int32_t i = 0; i < n; ++i) total += static_cast<size_t>(fields[i].count) * fields[i].size;
    out.bytes.resize(total);
    if (!ReadData(fp, out.bytes.data(), total)) return false;
    out.count = n;
    return true;
}

void CommitFieldBlocks(const CheckedVector<FieldDesc>& fields, const PendingBlocks& blocks) {
    size_t offset = 0;
    // The blocks lie back to back without padding, so the offsets come from the widths and not
    // from where the members sit in the object.
    for (int32_t i = 0; i < blocks.count; ++i) {
        size_t size = static_cast<size_t>(fields[i].count) * fields[i].size;
        std::memcpy(fields[i].member, blocks.bytes.data() + offset, size);
        offset += size;
    }
}

bool ReadStringSection(FILE* fp, const CheckedVector<StringDesc>& strings, std::vector<std::string>& out) {
    int32_t s;
    if (!ReadI32(fp, s)) return false;
    if (s < 0 || s > static_cast<int32_t>(strings.size())) return false;
    out.clear();
    out.reserve(s);
    for (int32_t i = 0; i < s; ++i) {
        int32_t length;
        if (!ReadI32(fp, length)) return false;
        // The writer always counts the terminating NUL: a length below 1 is damage.
        if (length < 1) return false;
        std::string text;
        // A length of 1 stands for an empty string with no bytes after it, not even the NUL;
        // SaveStrings writes it the same way.
        if (length != 1) {
            // Checked before the resize, so a damaged length cannot ask for more memory than the
            // file could fill.
            if (length > SMALL_READ_BYTES && length > DataBytesLeft(fp)) return false;
            text.resize(static_cast<size_t>(length));
            if (!ReadData(fp, text.data(), text.size())) return false;
            // Cuts off the stored terminator, and with it anything behind an earlier NUL.
            size_t nul = text.find('\0');
            if (nul != std::string::npos) text.resize(nul);
        }
        out.push_back(std::move(text));
    }
    return true;
}

void CommitStrings(const CheckedVector<StringDesc>& strings, std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) *strings[static_cast<int>(i)].string = std::move(texts[i]);
}

void RemoveCR(std::string& text) {
    std::erase(text, '\r');
}

}  // namespace

// Assigns the descriptors and no member values; those are copied by the derived class's own
// assignment. The descriptors cannot be copied as they are, since they would still point into
// source. If source has none registered, this record ends with none until it registers again.
cDataRecord& cDataRecord::operator=(const cDataRecord& source) {
    if (this == &source) return *this;
    RegisterFields(nDataVersion);
    const_cast<cDataRecord&>(source).VersionHook(nDataVersion);
    m_vFields.resize(source.m_vFields.size());
    for (size_t i = 0; i < m_vFields.size(); ++i)
        RebaseDescriptor(m_vFields[static_cast<int>(i)], source.m_vFields[static_cast<int>(i)], this);
    m_vStrings.resize(source.m_vStrings.size());
    for (size_t i = 0; i < m_vStrings.size(); ++i)
        RebaseDescriptor(m_vStrings[static_cast<int>(i)], source.m_vStrings[static_cast<int>(i)], this);
    return *this;
}

void RebaseDescriptor(FieldDesc& target, const FieldDesc& source, cDataRecord* targetOwner) {
    // A member 24 bytes into its owner ends up 24 bytes into targetOwner, which holds only if both
    // objects have the same class.
    auto distance = reinterpret_cast<const char*>(source.member) - reinterpret_cast<const char*>(source.owner);
    target.owner = targetOwner;
    target.member = reinterpret_cast<char*>(targetOwner) + distance;
    target.count = source.count;
    target.size = source.size;
}

void RebaseDescriptor(StringDesc& target, const StringDesc& source, cDataRecord* targetOwner) {
    auto distance = reinterpret_cast<const char*>(source.string) - reinterpret_cast<const char*>(source.owner);
    target.owner = targetOwner;
    target.string = reinterpret_cast<std::string*>(reinterpret_cast<char*>(targetOwner) + distance);
}

void cDataRecord::ClearFields() {
    m_vFields.clear();
    m_vStrings.clear();
}

// Clears just what the layout of nDataVersion registers; lists and other unregistered members of a
// derived record keep their contents.
void cDataRecord::ResetFields() {
    RegisterFields(nDataVersion);
    for (const FieldDesc& f : m_vFields) std::memset(f.member, 0, static_cast<size_t>(f.count) * f.size);
    for (const StringDesc& s : m_vStrings) s.string->clear();
}

// Pairs members by position up to the shorter list. The width comes from this record's descriptor,
// so both records must register the same widths in the same order. source is not const because it
// gets registered anew too.
void cDataRecord::CopyFields(cDataRecord& source) {
    RegisterFields(nDataVersion);
    source.RegisterFields(nDataVersion);
    size_t fields = std::min(m_vFields.size(), source.m_vFields.size());
    for (size_t i = 0; i < fields; ++i) {
        const FieldDesc& f = m_vFields[static_cast<int>(i)];
        std::memcpy(f.member, source.m_vFields[static_cast<int>(i)].member, static_cast<size_t>(f.count) * f.size);
    }
    size_t strings = std::min(m_vStrings.size(), source.m_vStrings.size());
    for (size_t i = 0; i < strings; ++i)
        *m_vStrings[static_cast<int>(i)].string = *source.m_vStrings[static_cast<int>(i)].string;
}

void cDataRecord::StripCR() {
    RegisterFields(nDataVersion);
    for (const StringDesc& s : m_vStrings) RemoveCR(*s.string);
}

int cDataRecord::Load(FILE* fp) {
    RegisterFields(nFileVersion);
    PendingBlocks blocks;
    std::vector<std::string> texts;
    // Both sections are read before either is committed, so a damaged string section leaves the
    // numbers unchanged as well.
    bool ok = ReadFieldBlocks(fp, m_vFields, blocks) && ReadStringSection(fp, m_vStrings, texts);
    if (ok) {
        CommitFieldBlocks(m_vFields, blocks);
        CommitStrings(m_vStrings, texts);
        if (bStripCR) {
            for (const StringDesc& s : m_vStrings) RemoveCR(*s.string);
        }
    }
    // Also done after a failed read, so the record does not stay on the file's older layout.
    RegisterFields(nDataVersion);
    return ok ? 1 : 0;
}

// Uses the descriptors as they stand: unlike Load, it does not register, so the caller must have
// done so.
int cDataRecord::LoadStrings(FILE* fp) {
    std::vector<std::string> texts;
    if (!ReadStringSection(fp, m_vStrings, texts)) return 0;
    CommitStrings(m_vStrings, texts);
    if (bStripCR) {
        for (const StringDesc& s : m_vStrings) RemoveCR(*s.string);
    }
    return 1;
}

int cDataRecord::Save(FILE* fp) {
    // Whatever version the record was loaded from, it is stored in the current layout, matching
    // the version word that WriteDataFile puts in front.
    RegisterFields(nDataVersion);
    if (!WriteI32(fp, static_cast<int32_t>(m_vFields.size()))) return 0;
    for (const FieldDesc& f : m_vFields) {
        if (!WriteData(fp, f.member, static_cast<size_t>(f.count) * f.size)) return 0;
    }
    return SaveStrings(fp);
}

int cDataRecord::SaveStrings(FILE* fp) {
    if (!WriteI32(fp, static_cast<int32_t>(m_vStrings.size()))) return 0;
    for (const StringDesc& s : m_vStrings) {
        std::string& text = *s.string;
        // Shortens the member itself, not a copy, so that the length written agrees with what a
        // reader keeps.
        size_t nul = text.find('\0');
        if (nul != std::string::npos) text.resize(nul);
        // "ab" is stored as length 3 and three bytes, an empty string as length 1 alone.
        if (!WriteI32(fp, static_cast<int32_t>(text.size() + 1))) return 0;
        if (!text.empty() && !WriteData(fp, text.c_str(), text.size() + 1)) return 0;
    }
    return 1;
}

// Leaves the read position where it was. A failed seek or tell gives 0, which makes the callers'
// size checks refuse the data.
long DataBytesLeft(FILE* fp) {
    long here = std::ftell(fp);
    if (here < 0 || std::fseek(fp, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(fp);
    if (std::fseek(fp, here, SEEK_SET) != 0 || end < here) return 0;
    return end - here;
}

bool ReadData(FILE* fp, void* data, size_t size) {
    // Size 0 succeeds without a call, as data may then be null: the buffer of a body with no
    // blocks is an empty vector.
    return size == 0 || std::fread(data, 1, size, fp) == size;
}

bool ReadI32(FILE* fp, int32_t& value) {
    unsigned char b[4];
    if (!ReadData(fp, b, 4)) return false;
    // The bytes are widened to unsigned before shifting, so a top byte of 128 or more does not
    // shift into the sign bit of an int.
    value = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                 static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool ReadU32(FILE* fp, uint32_t& value) {
    int32_t v;
    if (!ReadI32(fp, v)) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

bool WriteData(FILE* fp, const void* data, size_t size) {
    return size == 0 || std::fwrite(data, 1, size, fp) == size;
}

bool WriteI32(FILE* fp, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return WriteData(fp, b, 4);
}

bool WriteU32(FILE* fp, uint32_t value) { return WriteI32(fp, static_cast<int32_t>(value)); }

bool ReadListCount(FILE* fp, int32_t& count) {
    if (!ReadI32(fp, count)) return false;
    // Counts up to 4096 / 8 = 512 pass unmeasured, negative ones included, which the caller has to
    // handle. A count of 600 needs at least 4800 bytes left.
    if (count <= SMALL_READ_BYTES / MIN_BODY_BYTES) return true;
    return count <= DataBytesLeft(fp) / MIN_BODY_BYTES;
}

FILE* OpenDataFileForRead(std::string_view path) {
    if (path.empty()) path = "err";
    FILE* fp = platform::OpenProjectFile(path, "rb");
    if (!fp) return nullptr;
    uint32_t version;
    if (!ReadU32(fp, version)) {
        // Not even a version word: a damaged file, not a newer one.
        bFileTooNew = 0;
        std::fclose(fp);
        return nullptr;
    }
    // Set before the check for a newer file, so it holds the refused file's version after that
    // failure too.
    nFileVersion = version;
    if (nFileVersion > nDataVersion) {
        bFileTooNew = 1;
        std::fclose(fp);
        return nullptr;
    }
    bFileTooNew = 0;
    return fp;
}

FILE* OpenDataFileForWrite(std::string_view path) {
    if (g_bClosing) return nullptr;
    FILE* fp = platform::OpenProjectFile(path, "wb");
    if (!fp) return nullptr;
    if (!WriteU32(fp, nDataVersion)) {
        std::fclose(fp);
        return nullptr;
    }
    return fp;
}

void CloseDataFile(FILE* fp) {
    if (fp) std::fclose(fp);
}

int WriteDataFile(std::string_view path, const std::function<bool(FILE*)>& write) {
    // No data file is written while the program closes: a fatal error never leaves a half-made file.
    if (g_bClosing) return 0;
    return platform::WriteFileSafely(path, [&](FILE* fp) { return WriteU32(fp, nDataVersion) && write(fp); }) ? 1 : 0;
}

int cDataRecord::LoadFromFile(std::string_view path) {
    FILE* fp = OpenDataFileForRead(path);
    if (!fp) return 0;
    const uint32_t fileVersion = nFileVersion;
    // A derived record reads its lists after the base body; should the file fail there, the
    // record is put back from this copy of its current layout.
    std::unique_ptr<FILE, int (*)(FILE*)> snapshot(std::tmpfile(), &std::fclose);
    // Save writes a body without a version word. If the snapshot cannot be made, loading goes on
    // without a way back.
    if (snapshot && !Save(snapshot.get())) snapshot.reset();
    int ok = Load(fp);
    CloseDataFile(fp);
    if (!ok && snapshot) {
        std::rewind(snapshot.get());
        const int strip = bStripCR;
        // Stripping is off during the restore so that carriage returns the record held before come
        // back too.
        bStripCR = 0;
        // The snapshot is in the current layout. With the old version still set, Load would
        // register the wrong fields and derived records would upgrade values that are already
        // current.
        nFileVersion = nDataVersion;
        Load(snapshot.get());
        nFileVersion = fileVersion;
        bStripCR = strip;
    }
    return ok;
}

int cDataRecord::SaveToFile(std::string_view path) {
    return WriteDataFile(path, [this](FILE* fp) { return Save(fp) != 0; });
}

long StoredFieldOffset(cDataRecord& record, const void* member, std::string_view file) {
    auto word = [&](size_t at) {
        uint32_t value = 0;
        // Goes through unsigned char, since a plain char of 0x80 or more could be sign-extended
        // and spoil the higher bytes.
        for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(file[at + i])) << 8 * i;
        return value;
    };
    // The version word, then the count of field blocks stored.
    size_t at = 8;
    if (file.size() < at) return -1;
    const int64_t blocks = static_cast<int32_t>(word(4));
    // Registers the file's layout to walk its blocks: with widths 1 and 4 in front, the third
    // block starts at 8 + 1 + 4 = 13. A negative block count skips the walk and gives -1.
    record.RegisterFields(word(0));
    long found = -1;
    const CheckedVector<FieldDesc>& fields = record.Fields();
    for (int i = 0; i < blocks && i < static_cast<int>(fields.size()); ++i) {
        const size_t size = static_cast<size_t>(fields[i].count) * fields[i].size;
        if (fields[i].member == member) {
            if (at + size <= file.size()) found = static_cast<long>(at);
            break;
        }
        at += size;
    }
    // Puts the record back on the current layout, whether or not the member was found.
    record.RegisterFields(nDataVersion);
    return found;
}

void ReportLoadFailure(std::string_view path) {
    // A string_view need not end in a NUL, which %s relies on, hence the copy.
    const std::string text(path);
    if (bFileTooNew)
        ReportLogBox("%s の読み込みに失敗しました！\n実行ファイル(.exe)より上位のバージョンのファイルは使用できません。", text.c_str());
    else
        ReportLogBox("%s の読み込みに失敗しました！", text.c_str());
}
