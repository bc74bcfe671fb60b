/*
 * Gives a test its own folder with a report log in it, and removes the folder with everything
 * inside at the end.
 */
#include "LogCapture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/Log.h"

LogCapture::LogCapture() {
    char tmpl[] = "/tmp/player_log_XXXXXX";
    // mkdtemp writes the chosen name over the X's, so tmpl must be a writable array.
    m_dir = mkdtemp(tmpl);
    m_path = m_dir + "/Report_Game.txt";
    OpenReportLog(m_path.c_str());
}

LogCapture::~LogCapture() {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

std::string LogCapture::Contents() const { return ReadFileBytes(m_path); }

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
