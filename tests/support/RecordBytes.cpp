/*
 * Appends numbers, strings and raw bytes to one growing std::string, low byte first, and returns
 * the object from each writer so that calls chain in layout order. The helpers at the end put such
 * bytes into temporary files for code that works on a FILE, and read a file's content back.
 */
#include "RecordBytes.h"

#include <cstring>

RecordBytes& RecordBytes::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
}

RecordBytes& RecordBytes::I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }

// Going through uint16_t keeps the sign out of the shift: -2 becomes 0xFFFE and is stored as FE
// FF.
RecordBytes& RecordBytes::I16(int16_t v) {
    uint16_t u = static_cast<uint16_t>(v);
    m_bytes.push_back(static_cast<char>(u & 0xFF));
    m_bytes.push_back(static_cast<char>(u >> 8));
    return *this;
}

RecordBytes& RecordBytes::U8(uint8_t v) {
    m_bytes.push_back(static_cast<char>(v));
    return *this;
}

RecordBytes& RecordBytes::F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) m_bytes.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    return *this;
}

RecordBytes& RecordBytes::Str(const std::string& text) {
    // The length counts the NUL: "ab" writes 3 and then three bytes, while "" writes 1 with no
    // byte after it.
    I32(static_cast<int32_t>(text.size() + 1));
    if (!text.empty()) {
        m_bytes += text;
        m_bytes.push_back('\0');
    }
    return *this;
}

RecordBytes& RecordBytes::Raw(const std::string& bytes) {
    m_bytes += bytes;
    return *this;
}

RecordBytes& RecordBytes::Append(const RecordBytes& other) { return Raw(other.m_bytes); }

// Null when no temporary file could be made.
FilePtr MemoryFile(const std::string& bytes) {
    FilePtr fp(std::tmpfile());
    if (fp) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), fp.get());
        std::rewind(fp.get());
    }
    return fp;
}

FilePtr ScratchFile() { return FilePtr(std::tmpfile()); }

std::string FileBytes(FILE* fp) {
    std::fflush(fp);
    std::rewind(fp);
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0) out.append(buffer, n);
    return out;
}
