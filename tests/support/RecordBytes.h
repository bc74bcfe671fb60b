// Writes record-format byte strings field by field, so a fixture reads like the layout it stands for.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class RecordBytes {
public:
    RecordBytes& U32(uint32_t v);
    RecordBytes& I32(int32_t v);
    RecordBytes& I16(int16_t v);
    RecordBytes& U8(uint8_t v);
    RecordBytes& F64(double v);
    // A stored string: its length with the NUL, then the text and the NUL (nothing for "").
    RecordBytes& Str(const std::string& text);
    RecordBytes& Raw(const std::string& bytes);
    RecordBytes& Append(const RecordBytes& other);

    const std::string& Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};

struct FileCloser {
    void operator()(FILE* fp) const {
        if (fp) std::fclose(fp);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// An anonymous file holding bytes, positioned at its start.
FilePtr MemoryFile(const std::string& bytes);
// An empty anonymous file to write into.
FilePtr ScratchFile();
// Everything in the file, from its start.
std::string FileBytes(FILE* fp);
