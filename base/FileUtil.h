// Files, folders, paths and file names of the game: Shift-JIS paths with backslashes, relative to
// the game folder. A backslash byte that is the second byte of a double-byte character is part of
// that character, never a separator.
//
// Buffer forms work in place on buffers of MAX_PATH bytes; a result that would not fit is refused
// (result 0, buffer as it was). String forms have no such limit.
#pragma once
#include <string>
#include <vector>

#include "platform/Win.h"

// 1 when the path names an existing file or folder.
int FileExists(const char* path);
// Reads the three times of an existing file; each out pointer may be null. 0 when it cannot be
// opened for reading.
int GetFileTimes(const char* path, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
// Deletes a folder with all its files and sub-folders; 0 at the first failure (a read-only file
// stops the walk; what was deleted stays deleted). Symbolic links are removed, never followed.
int DeleteFolderTree(const char* path);
// Appends folder\name of every entry matching "*.ext" in the folder (ext may hold wildcards), in
// the file system's order; the vector is not cleared. 1, or 0 when nothing matches.
int ListFiles(std::vector<std::string>& out, const char* folder, const char* ext);

// A relative path becomes absolute against the current folder (backslashes, starting with one);
// an absolute path stays. 0 when the current folder cannot be read.
int MakeFullPath(char* path);
int MakeFullPath(std::string& path);
// As MakeFullPath, with "." and ".." resolved and separators made single backslashes in an
// absolute path too; a trailing separator stays.
int MakeCleanFullPath(std::string& path);
// An absolute path becomes relative to the current folder (".\" below it, "..\" above); a
// relative path stays. 0 when the current folder cannot be read.
int MakeRelativePath(char* path);
int MakeRelativePath(std::string& path);

// Keeps what follows the last separator (one in the last position does not count).
void StripFolder(char* path);
void StripFolder(std::string& path);
// Keeps the folder part with its trailing backslash; empty without a separator.
void StripFileName(char* path);

// out = path with the text after its last dot replaced by ext (ext null: the dot removed too).
// 0 when there is no dot; out then holds the unchanged path.
int ReplaceExtension(char* out, const char* path, const char* ext);
// Drops the last dot and what follows; 0 when there is no dot.
int RemoveExtension(char* path);
int RemoveExtension(std::string& path);
// out = what follows the last dot; 0 (out untouched) when there is no dot.
int GetExtension(char* out, const char* path, size_t outSize = MAX_PATH);
// name.ext -> "name (n).ext"; 0 when the path has no dot.
int MakeNumberedName(char* out, const char* path, int n);
// The first existing "base_%03d" for n, n-1, ... 0, base being the path with ext as its extension.
// 0 when none exists or n < 0 (out untouched).
int FindVersionedFile(char* out, const char* path, const char* ext, int n);
int FindVersionedFile(std::string& out, const std::string& path, const char* ext, int n);
