#include "platform/Files.h"

#include <SDL2/SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/Text.h"

namespace platform {

namespace {

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Windows compares names without regard to case over the whole of its character set; these are
// the letters that Shift-JIS can hold (Latin, Latin-1, Greek, Cyrillic, full-width Latin, Roman
// numerals).
char32_t FoldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
    if (c >= 0x2160 && c <= 0x216F) return c + 16;
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The comparison key of a UTF-8 name; bytes that are not valid UTF-8 are kept as they are.
std::string FoldKey(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    size_t i = 0;
    while (i < name.size()) {
        unsigned char b = static_cast<unsigned char>(name[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        bool valid = extra >= 0 && i + extra < name.size();
        char32_t c = extra <= 0 ? b : (b & (0x3F >> extra));
        for (int k = 1; valid && k <= extra; ++k) {
            unsigned char t = static_cast<unsigned char>(name[i + k]);
            if ((t & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (t & 0x3F);
        }
        if (!valid) {
            key += static_cast<char>(b);
            ++i;
            continue;
        }
        AppendUtf8(key, FoldCase(c));
        i += static_cast<size_t>(extra) + 1;
    }
    return key;
}

// The syscall form of a real path: the current folder is "".
const char* SysPath(const std::string& real) { return real.empty() ? "." : real.c_str(); }

std::string JoinReal(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string ParentOf(const std::string& real) {
    size_t pos = real.find_last_of('/');
    if (pos == std::string::npos) return std::string();
    if (pos == 0) return "/";
    return real.substr(0, pos);
}

std::string NameOf(const std::string& real) {
    size_t pos = real.find_last_of('/');
    return pos == std::string::npos ? real : real.substr(pos + 1);
}

// Folder listings, checked against the folder's identity and change time at every use, so
// changes made by the player or from outside are seen; our own changes also drop the entry.
class ListingCache {
public:
    // The real name of `name` in `folder`: exact match first, then the first case-insensitive
    // match in name order. False on a miss or when the folder cannot be read.
    bool Find(const std::string& folder, const std::string& name, std::string& realName) {
        struct stat st;
        if (stat(SysPath(folder), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        std::lock_guard lock(m_mutex);
        auto it = m_listings.find(folder);
        if (it == m_listings.end() || !it->second.SameAs(st)) {
            Listing listing;
            if (!listing.Read(folder, st)) {
                if (it != m_listings.end()) m_listings.erase(it);
                return false;
            }
            if (m_listings.size() >= kMaxFolders) m_listings.clear();
            it = m_listings.insert_or_assign(folder, std::move(listing)).first;
        }
        const Listing& listing = it->second;
        if (listing.exact.count(name)) {
            realName = name;
            return true;
        }
        auto f = listing.folded.find(FoldKey(name));
        if (f == listing.folded.end()) return false;
        realName = f->second;
        return true;
    }

    void Forget(const std::string& folder) {
        std::lock_guard lock(m_mutex);
        m_listings.erase(folder);
    }

    void ForgetAll() {
        std::lock_guard lock(m_mutex);
        m_listings.clear();
    }

private:
    // A bound on memory for games that walk many folders; the listings are cheap to read again.
    static constexpr size_t kMaxFolders = 256;

    struct Listing {
        dev_t dev = 0;
        ino_t ino = 0;
        timespec mtime{};
        std::unordered_set<std::string> exact;
        std::unordered_map<std::string, std::string> folded;

        bool SameAs(const struct stat& st) const {
            return dev == st.st_dev && ino == st.st_ino && mtime.tv_sec == st.st_mtim.tv_sec &&
                   mtime.tv_nsec == st.st_mtim.tv_nsec;
        }

        bool Read(const std::string& folder, const struct stat& st) {
            DIR* dir = opendir(SysPath(folder));
            if (!dir) return false;
            dev = st.st_dev;
            ino = st.st_ino;
            mtime = st.st_mtim;
            while (dirent* e = readdir(dir)) {
                std::string name = e->d_name;
                if (name == "." || name == "..") continue;
                std::string key = FoldKey(name);
                auto f = folded.find(key);
                if (f == folded.end())
                    folded.emplace(std::move(key), name);
                else if (name < f->second)
                    f->second = name;  // the same choice whatever order the folder lists in
                exact.insert(std::move(name));
            }
            closedir(dir);
            return true;
        }
    };

    std::mutex m_mutex;
    std::unordered_map<std::string, Listing> m_listings;
};

ListingCache& Cache() {
    static ListingCache cache;
    return cache;
}

void ForgetParentOf(const std::string& real) { Cache().Forget(ParentOf(real)); }

bool IsWriteMode(const char* mode) {
    for (const char* p = mode; *p; ++p)
        if (*p == 'w' || *p == 'a' || *p == '+') return true;
    return false;
}

uint64_t ToFileTime(int64_t sec, uint32_t nsec) {
    // Seconds from 1601-01-01 to 1970-01-01.
    constexpr int64_t kEpochDelta = 11644473600LL;
    int64_t t = (sec + kEpochDelta) * 10000000LL + nsec / 100;
    return t < 0 ? 0 : static_cast<uint64_t>(t);
}

// Deletes everything inside the open folder fd without following any link.
bool DeleteContents(int fd, int depth) {
    // Deeper than any real game folder; a bound so that a crafted tree cannot exhaust descriptors.
    constexpr int kMaxDepth = 128;
    if (depth > kMaxDepth) return false;
    int listFd = dup(fd);
    if (listFd < 0) return false;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return false;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    closedir(dir);
    for (const std::string& name : names) {
        struct stat st;
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISDIR(st.st_mode)) {
            int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) return false;
            bool ok = DeleteContents(sub, depth + 1);
            close(sub);
            if (!ok || unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) return false;
        } else {
            if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return false;
            if (unlinkat(fd, name.c_str(), 0) != 0) return false;
        }
    }
    return true;
}

// Removes the temporary file unless the rename took it.
struct TempFileGuard {
    std::string path;
    bool armed = false;
    ~TempFileGuard() {
        if (armed) unlink(path.c_str());
    }
};

std::atomic<unsigned> g_tempCounter{0};

// The safe writer's temporary name: ".<target name>.tmp<process id>_<counter>".
constexpr std::string_view kTempMark = ".tmp";

std::string TempNameFor(const std::string& stem) {
    return "." + stem + std::string(kTempMark) + std::to_string(getpid()) + "_" +
           std::to_string(g_tempCounter.fetch_add(1));
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// True for a name the safe writer makes, with the id of the process that made it.
bool IsTempName(std::string_view name, long& pid) {
    if (name.size() < 2 || name[0] != '.') return false;
    size_t underscore = name.rfind('_');
    size_t mark = name.rfind(kTempMark, underscore);
    if (underscore == std::string_view::npos || mark == std::string_view::npos || mark < 2) return false;
    std::string_view pidText = name.substr(mark + kTempMark.size(), underscore - mark - kTempMark.size());
    if (!AllDigits(pidText) || !AllDigits(name.substr(underscore + 1))) return false;
    pid = std::stol(std::string(pidText));
    return pid > 0;
}

bool ProcessIsAlive(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// Opening a named pipe for reading waits for a writer that may never come: only a regular file is
// opened, and the open itself never waits, should a pipe take the file's place in between.
int OpenRegularFileForRead(const std::string& real) {
    struct stat st;
    if (real.empty() || stat(real.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    int fd = open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

FILE* OpenRealFileForRead(const std::string& realPath) {
    int fd = OpenRegularFileForRead(realPath);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

SDL_RWops* OpenRealFileStream(const std::string& realPath) {
    FILE* f = OpenRealFileForRead(realPath);
    if (!f) return nullptr;
    SDL_RWops* rw = SDL_RWFromFP(f, SDL_TRUE);
    if (!rw) std::fclose(f);
    return rw;
}

namespace {

// The writer behind OpenRealFileForWrite and OpenRealFileForAppend: make creates a missing file,
// empty empties the file once it is known to be one, and without empty every write goes to the end.
FILE* OpenRealFileForWriting(const std::string& realPath, bool make, bool empty) {
    struct stat st;
    if (realPath.empty()) return nullptr;
    // A symbolic link is no file of ours: writing through it would change whatever it names.
    if (lstat(realPath.c_str(), &st) == 0) {
        // Opening a pipe's write end waits for a reader, and a device may do anything.
        if (!S_ISREG(st.st_mode)) {
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return nullptr;
        }
    } else if (errno != ENOENT || !make) {
        return nullptr;
    }
    // Should a pipe or a link take the file's place in between, the open still neither waits nor
    // follows it, and nothing is emptied before the file is known to be one.
    const int flags =
        O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | (make ? O_CREAT : 0) | (empty ? 0 : O_APPEND);
    const int fd = open(realPath.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    const int now = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || now < 0 || fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0 ||
        (empty && ftruncate(fd, 0) != 0)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    FILE* f = fdopen(fd, empty ? "wb" : "ab");
    if (!f) close(fd);
    return f;
}

}  // namespace

FILE* OpenRealFileForWrite(const std::string& realPath, bool create) {
    return OpenRealFileForWriting(realPath, create, create);
}

FILE* OpenRealFileForAppend(const std::string& realPath) { return OpenRealFileForWriting(realPath, true, false); }

FILE* OpenTraceFile(const char* path, const char* what) {
    if (!path || !*path) return nullptr;
    FILE* file = OpenRealFileForAppend(path);
    if (!file) std::fprintf(stderr, "%s: cannot write %s\n", what, path);
    return file;
}

void TraceShownFrame() {
    static std::mutex mutex;
    static FILE* const trace = [] {
        const char* path = std::getenv("PLAYER_FRAME_COUNT");
        if (!path || !*path) return static_cast<FILE*>(nullptr);
        // Rewritten in place, so not opened for appending.
        FILE* file = OpenRealFileForWrite(path, true);
        if (!file) std::fprintf(stderr, "frame count: cannot write %s\n", path);
        return file;
    }();
    static unsigned long long shown = 0;
    if (!trace) return;
    std::lock_guard lock(mutex);
    // One width for every count: a reader never sees the tail of a longer one.
    char line[24];
    const int length = std::snprintf(line, sizeof line, "%020llu\n", ++shown);
    [[maybe_unused]] const ssize_t written = pwrite(fileno(trace), line, static_cast<size_t>(length), 0);
}

std::string ResolveProjectPath(std::string_view sjisPath) {
    size_t end = sjisPath.find('\0');
    if (end != std::string_view::npos) sjisPath = sjisPath.substr(0, end);

    std::vector<std::string_view> parts;
    bool absolute = false;
    size_t start = 0;
    for (size_t i = 0; i < sjisPath.size();) {
        unsigned char c = static_cast<unsigned char>(sjisPath[i]);
        if (IsLead(c) && i + 1 < sjisPath.size() && IsTrail(static_cast<unsigned char>(sjisPath[i + 1]))) {
            i += 2;
            continue;
        }
        if (c == '\\' || c == '/') {
            if (i == 0) absolute = true;
            if (i > start) parts.push_back(sjisPath.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    if (start < sjisPath.size()) parts.push_back(sjisPath.substr(start));

    std::string real = absolute ? "/" : "";
    // Once a component is missing, nothing below it can exist: the rest is kept as given.
    bool mayExist = true;
    for (std::string_view part : parts) {
        std::string name = SjisToUtf8(part);
        if (part != "." && part != ".." && mayExist) {
            std::string found;
            if (Cache().Find(real, name, found))
                name = std::move(found);
            else
                mayExist = false;
        }
        real = JoinReal(real, name);
    }
    return real;
}

FILE* OpenProjectFile(std::string_view sjisPath, const char* mode) {
    if (!mode) return nullptr;
    std::string real = ResolveProjectPath(sjisPath);
    if (real.empty()) return nullptr;
    struct stat st;
    // The read-only mark binds every writer, the super-user too, as it does on Windows.
    if (IsWriteMode(mode) && stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        errno = EACCES;
        return nullptr;
    }
    if (!IsWriteMode(mode)) return OpenRealFileForRead(real);
    FILE* f = std::fopen(real.c_str(), mode);
    if (f) ForgetParentOf(real);
    return f;
}

namespace {

// stat of a project path: 0, or the errno of the failure (EINVAL for a path that names nothing).
int StatProjectPath(std::string_view sjisPath, struct stat& st) {
    std::string real = ResolveProjectPath(sjisPath);
    if (real.empty()) return EINVAL;
    return stat(real.c_str(), &st) == 0 ? 0 : errno;
}

}  // namespace

bool ProjectPathExists(std::string_view sjisPath) {
    struct stat st;
    return StatProjectPath(sjisPath, st) == 0;
}

bool IsProjectFolder(std::string_view sjisPath) {
    struct stat st;
    return StatProjectPath(sjisPath, st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateProjectFolder(std::string_view sjisPath) {
    std::string real = ResolveProjectPath(sjisPath);
    if (real.empty()) return false;
    bool ok = mkdir(real.c_str(), 0777) == 0;
    ForgetParentOf(real);
    return ok;
}

bool RemoveProjectFolder(std::string_view sjisPath) {
    std::string real = ResolveProjectPath(sjisPath);
    struct stat st;
    if (real.empty() || lstat(real.c_str(), &st) != 0) return false;
    bool ok = S_ISLNK(st.st_mode) ? unlink(real.c_str()) == 0 : rmdir(real.c_str()) == 0;
    Cache().ForgetAll();
    return ok;
}

bool DeleteProjectFile(std::string_view sjisPath) {
    std::string real = ResolveProjectPath(sjisPath);
    struct stat st;
    if (real.empty() || lstat(real.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return false;
    bool ok = unlink(real.c_str()) == 0;
    ForgetParentOf(real);
    return ok;
}

bool RenameProjectPath(std::string_view sjisFrom, std::string_view sjisTo) {
    std::string from = ResolveProjectPath(sjisFrom);
    std::string to = ResolveProjectPath(sjisTo);
    struct stat st;
    if (from.empty() || to.empty() || lstat(to.c_str(), &st) == 0) return false;
    bool ok = rename(from.c_str(), to.c_str()) == 0;
    Cache().ForgetAll();
    return ok;
}

bool DeleteProjectFolderTree(std::string_view sjisPath) {
    std::string real = ResolveProjectPath(sjisPath);
    struct stat st;
    if (real.empty() || lstat(real.c_str(), &st) != 0) return false;
    bool ok = false;
    if (S_ISLNK(st.st_mode)) {
        // A link to a folder goes, the folder it names stays.
        ok = unlink(real.c_str()) == 0;
    } else if (S_ISDIR(st.st_mode)) {
        int fd = open(real.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ok = DeleteContents(fd, 0);
            close(fd);
            ok = ok && rmdir(real.c_str()) == 0;
        }
    }
    Cache().ForgetAll();
    return ok;
}

bool IsProjectFileReadOnly(std::string_view sjisPath) {
    std::string real = ResolveProjectPath(sjisPath);
    struct stat st;
    return !real.empty() && stat(real.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR);
}

bool SetProjectFileReadOnly(std::string_view sjisPath, bool readOnly) {
    std::string real = ResolveProjectPath(sjisPath);
    struct stat st;
    // Through a symbolic link the mark of a file elsewhere would change.
    if (real.empty() || lstat(real.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return chmod(real.c_str(), mode) == 0;
}

bool GetProjectFileTimes(std::string_view sjisPath, ProjectFileTimes& out) {
    std::string real = ResolveProjectPath(sjisPath);
    if (real.empty()) return false;
    // Opened for reading like the game does, so a file it may not read gives no times.
    int fd = OpenRegularFileForRead(real);
    if (fd < 0) return false;
    struct statx sx;
    bool ok = statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0 && S_ISREG(sx.stx_mode);
    close(fd);
    if (!ok) return false;
    const statx_timestamp& birth = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    out.creation = ToFileTime(birth.tv_sec, birth.tv_nsec);
    out.lastAccess = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    out.lastWrite = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    return true;
}

bool ListProjectFolder(std::string_view sjisFolder, std::vector<FolderEntry>& out) {
    std::string real = ResolveProjectPath(sjisFolder);
    DIR* dir = opendir(SysPath(real));
    if (!dir) return false;
    int fd = dirfd(dir);
    while (dirent* e = readdir(dir)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry entry;
        if (!RealNameToSjis(name, entry.sjisName)) continue;
        struct stat st;
        if (fstatat(fd, e->d_name, &st, 0) != 0 && fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        entry.bFolder = S_ISDIR(st.st_mode);
        entry.bReadOnly = !entry.bFolder && !(st.st_mode & S_IWUSR);
        entry.size = entry.bFolder ? 0 : static_cast<uint64_t>(st.st_size);
        out.push_back(std::move(entry));
    }
    closedir(dir);
    return true;
}

bool GetProjectFreeSpace(std::string_view sjisPath, uint64_t& freeBytes) {
    std::string real = ResolveProjectPath(sjisPath);
    struct statvfs vs;
    if (statvfs(SysPath(real), &vs) != 0) return false;
    freeBytes = static_cast<uint64_t>(vs.f_bavail) * static_cast<uint64_t>(vs.f_frsize);
    return true;
}

bool GetCurrentProjectFolder(std::string& sjisOut) {
    std::vector<char> buf(PATH_MAX + 1);
    if (!getcwd(buf.data(), buf.size())) return false;
    std::string sjis;
    if (!RealNameToSjis(buf.data(), sjis)) return false;
    // 0x2F is never a trail byte, so every slash here is a separator.
    for (char& c : sjis)
        if (c == '/') c = '\\';
    sjisOut = std::move(sjis);
    return true;
}

bool WriteFileSafely(std::string_view sjisPath, const std::function<bool(FILE*)>& write) {
    std::string real = ResolveProjectPath(sjisPath);
    if (real.empty() || !write) return false;
    struct stat st;
    bool exists = lstat(real.c_str(), &st) == 0;
    // A symbolic link there is refused as a folder is: a save never changes a file elsewhere.
    if (exists && (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode) || !(st.st_mode & S_IWUSR))) return false;

    std::string folder = ParentOf(real);
    // Kept short enough for the file system's name limit whatever the target's length.
    std::string stem = NameOf(real).substr(0, 200);
    TempFileGuard guard;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        guard.path = JoinReal(folder, TempNameFor(stem));
        fd = open(guard.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    guard.armed = true;
    if (exists) fchmod(fd, st.st_mode & 07777);
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        return false;
    }
    bool ok;
    try {
        ok = write(f);
    } catch (...) {
        std::fclose(f);
        throw;
    }
    ok = ok && !std::ferror(f) && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    if (std::fclose(f) != 0) ok = false;
    if (!ok || rename(guard.path.c_str(), real.c_str()) != 0) return false;
    guard.armed = false;
    // Make the rename itself durable; a failure here no longer risks the data.
    int dirFd = open(SysPath(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    Cache().Forget(folder);
    return true;
}

bool WriteFileSafely(std::string_view sjisPath, const void* data, size_t size) {
    return WriteFileSafely(sjisPath, [&](FILE* f) { return size == 0 || std::fwrite(data, 1, size, f) == size; });
}

int RemoveLeftoverTempFiles(std::string_view sjisFolder) {
    std::string real = ResolveProjectPath(sjisFolder);
    DIR* dir = opendir(SysPath(real));
    if (!dir) return 0;
    int fd = dirfd(dir);
    std::vector<std::string> leftovers;
    while (dirent* e = readdir(dir)) {
        long pid = 0;
        struct stat st;
        // A copy that is still running may be writing this very file.
        if (!IsTempName(e->d_name, pid) || pid == getpid() || ProcessIsAlive(pid)) continue;
        if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            leftovers.push_back(e->d_name);
    }
    int removed = 0;
    for (const std::string& name : leftovers)
        if (unlinkat(fd, name.c_str(), 0) == 0) ++removed;
    closedir(dir);
    if (removed > 0) Cache().Forget(real);
    return removed;
}

bool IsReadableProjectFile(std::string_view sjisPath) {
    int fd = OpenRegularFileForRead(ResolveProjectPath(sjisPath));
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool IsProjectFile(std::string_view sjisPath) {
    struct stat st;
    return StatProjectPath(sjisPath, st) == 0 && S_ISREG(st.st_mode);
}

bool IsProjectPathMissing(std::string_view sjisPath) {
    struct stat st;
    const int error = StatProjectPath(sjisPath, st);
    return error == ENOENT || error == ENOTDIR;
}

bool SyncFileToDisk(FILE* f) { return f && std::fflush(f) == 0 && fsync(fileno(f)) == 0; }

bool SyncProjectFolder(std::string_view sjisFolder) {
    std::string real = ResolveProjectPath(sjisFolder);
    int fd = open(SysPath(real), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

bool RealNameToSjis(std::string_view utf8Name, std::string& sjisOut) {
    std::string out;
    if (!Utf8ToSjis(utf8Name, out)) return false;
    sjisOut = std::move(out);
    return true;
}

void ForgetFolderListings() { Cache().ForgetAll(); }

}  // namespace platform
