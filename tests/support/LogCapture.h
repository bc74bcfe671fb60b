// Points the report log at a fresh temporary file for one test and reads it back.
#pragma once
#include <string>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::string Contents() const;  // the raw bytes of the report log
    const std::string& Path() const { return m_path; }

private:
    std::string m_dir;
    std::string m_path;
};

// Reads a whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
