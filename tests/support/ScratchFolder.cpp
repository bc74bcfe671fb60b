/*
 * Gives a test a fresh temporary folder as its current directory, and on destruction returns to
 * the previous one and deletes the folder with its content. The current directory belongs to the
 * whole process, so nested objects must end in reverse order of creation.
 */
#include "support/ScratchFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {

ScratchFolder::ScratchFolder() {
    m_previous = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "scratchXXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable buffer that ends in NUL.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    m_path = buf.data();
    fs::current_path(m_path);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // The error_code overloads keep a failed cleanup from throwing out of the destructor.
    fs::current_path(m_previous, ec);
    // Tests may leave read-only folders behind; make everything writable before removing.
    for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Changing permissions follows links, so a link is skipped to leave its target alone. A
        // folder gets its rights before the iterator steps into it.
        if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(m_path, ec);
}

void ScratchFolder::WriteFile(const std::string& relPath, const std::string& contents) const {
    fs::path p = fs::path(m_path) / relPath;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << contents;
}

void ScratchFolder::MakeFolder(const std::string& relPath) const {
    fs::create_directories(fs::path(m_path) / relPath);
}

std::string ScratchFolder::ReadFile(const std::string& relPath) const {
    std::ifstream in(fs::path(m_path) / relPath, std::ios::binary);
    // A file that cannot be opened gives this marker, which differs from the "" of an empty file.
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testsupport
