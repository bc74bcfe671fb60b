// A fresh empty folder that is the current folder for the life of the object, standing in for the
// game folder; removed with everything in it afterwards.
#pragma once
#include <string>

namespace testsupport {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's absolute real path.
    const std::string& Path() const { return m_path; }
    // Creates a file (and its folders) under the folder; path and contents as real UTF-8 bytes.
    void WriteFile(const std::string& relPath, const std::string& contents) const;
    void MakeFolder(const std::string& relPath) const;
    // The file's bytes, or "<missing>".
    std::string ReadFile(const std::string& relPath) const;

private:
    std::string m_path;
    std::string m_previous;
};

// A UTF-8 literal (u8"...") as plain bytes, for real file names in tests.
inline std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

}  // namespace testsupport
