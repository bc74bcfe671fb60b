// The bridge between the game's paths and the Linux file system, and the one safe writer.
//
// Game paths are Shift-JIS bytes with backslashes (slashes are accepted too), relative to the
// current (game) folder or absolute, in any letter case, because projects are made on Windows.
// Every file access of the game goes through these functions.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_RWops;

namespace platform {

// A project path -> a real Linux path in UTF-8. Existing components are matched
// case-insensitively (an exact match wins); components that do not exist are kept as given
// (converted), so a new file keeps the exact case the player gives. A leading separator makes the
// path absolute. The path ends at its first zero byte, as a C string would.
std::string ResolveProjectPath(std::string_view sjisPath);

// fopen of the resolved path (modes as fopen). Null on failure; a write mode on a read-only file
// fails, and a read-only mode on anything but a regular file (OpenRealFileForRead).
FILE* OpenProjectFile(std::string_view sjisPath, const char* mode);
// Opens an already resolved path for reading in binary mode, only when it names a regular file: a
// named pipe, device or folder in a file's place is refused without waiting. Null on failure.
FILE* OpenRealFileForRead(const std::string& realPath);
// The same as a stream for the picture and music libraries; closing the stream closes the file.
SDL_RWops* OpenRealFileStream(const std::string& realPath);
// Opens an already resolved path for writing in binary mode, only when a regular file or nothing is
// there: a named pipe, device, folder or symbolic link in the file's place is refused without
// waiting. create: the file is made or emptied; otherwise it must exist and every write goes to its end.
FILE* OpenRealFileForWrite(const std::string& realPath, bool create);
// The same refusals; the file is made when missing and every write goes to its end.
FILE* OpenRealFileForAppend(const std::string& realPath);
// A trace file named by a switch (path null or empty: none), appended to as OpenRealFileForAppend
// does; a refusal is said on standard error as "WHAT: cannot write PATH".
FILE* OpenTraceFile(const char* path, const char* what);
// PLAYER_FRAME_COUNT=FILE: one more frame shown, a game or a dialog frame. The file holds the count
// so far as a line, rewritten in place, for a test that waits on the player's progress. Any thread.
void TraceShownFrame();

bool ProjectPathExists(std::string_view sjisPath);   // file or folder
bool IsProjectFolder(std::string_view sjisPath);     // an existing folder
bool IsReadableProjectFile(std::string_view sjisPath);  // a file (not a folder) this process may read
bool IsProjectFile(std::string_view sjisPath);          // a regular file, readable or not
// Nothing is there: the one failure to look at a path that says nothing was lost.
bool IsProjectPathMissing(std::string_view sjisPath);

// One level, like CreateDirectoryA: false if it exists or cannot be made.
bool CreateProjectFolder(std::string_view sjisPath);
// Removes an empty folder (a symbolic link is removed itself).
bool RemoveProjectFolder(std::string_view sjisPath);
// Deletes a file (or a symbolic link itself). A read-only file is refused, as on Windows.
bool DeleteProjectFile(std::string_view sjisPath);
// Renames a file or folder; false if the target exists.
bool RenameProjectPath(std::string_view sjisFrom, std::string_view sjisTo);

// Deletes a folder with everything in it. Symbolic links are removed themselves and never
// followed. The first failure (a read-only file, for one) ends the walk with false; what was
// deleted so far stays deleted.
bool DeleteProjectFolderTree(std::string_view sjisPath);

// The read-only mark: a file whose owner may not write it.
bool IsProjectFileReadOnly(std::string_view sjisPath);
// A symbolic link is refused: the file it names is left as it is.
bool SetProjectFileReadOnly(std::string_view sjisPath, bool readOnly);

// File times in Windows FILETIME units (100 ns since 1601-01-01 UTC). The creation time is the
// birth time where the file system keeps one, otherwise the last status change.
struct ProjectFileTimes {
    uint64_t creation = 0;
    uint64_t lastAccess = 0;
    uint64_t lastWrite = 0;
};
bool GetProjectFileTimes(std::string_view sjisPath, ProjectFileTimes& out);

// One entry of a folder listing. Names without a CP932 form are left out: the game could not
// name them.
struct FolderEntry {
    std::string sjisName;
    bool bFolder = false;
    bool bReadOnly = false;
    uint64_t size = 0;
};
// The entries of a folder ("." and ".." left out), in the file system's order. False when the
// folder cannot be read.
bool ListProjectFolder(std::string_view sjisFolder, std::vector<FolderEntry>& out);

// Free bytes for the player on the file system holding the path.
bool GetProjectFreeSpace(std::string_view sjisPath, uint64_t& freeBytes);

// The current folder as an absolute project path: Shift-JIS with backslashes, starting with one.
// False when it cannot be read or has no CP932 form.
bool GetCurrentProjectFolder(std::string& sjisOut);

// The one safe writer: temporary file in the same folder, write(f) must return true, every write
// and the close checked, fflush+fsync, rename over the target. On any failure (a read-only target,
// a folder or a symbolic link in its place included) the old file is untouched, the temporary
// removed, and false returned.
bool WriteFileSafely(std::string_view sjisPath, const std::function<bool(FILE*)>& write);
// The same for a ready buffer.
bool WriteFileSafely(std::string_view sjisPath, const void* data, size_t size);
// Removes the temporary files that the safe writer left in a folder when its process was killed
// between writing and renaming: its own name pattern only, regular files only, and never one of
// a process that still runs. Returns how many went.
int RemoveLeftoverTempFiles(std::string_view sjisFolder);

// Forces what was written to a file, or a folder's entries, onto the disk.
bool SyncFileToDisk(FILE* f);
bool SyncProjectFolder(std::string_view sjisFolder);

// Reverse conversion for listings shown to the player: a real UTF-8 name -> Shift-JIS (CP932)
// bytes; false when the name has no CP932 form.
bool RealNameToSjis(std::string_view utf8Name, std::string& sjisOut);

// Forgets every cached folder listing (tests, and after outside changes of the game folder).
void ForgetFolderListings();

}  // namespace platform
