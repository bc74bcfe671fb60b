// The open and save file dialogs (a file browser drawn with the dialogs over the game screen, so
// they work in full screen as well), showing a file in the file manager, and the quit question.
// Paths are project paths: Shift-JIS, backslashes, relative to the game folder.
#pragma once
#include <string>
#include <vector>

#include "platform/Win.h"

// One filter entry: the text shown and the pattern ('*' and '?', case-insensitive).
struct FileFilter {
    std::string name;
    std::string pattern;
};

// 1 when a file was chosen (path holds it), 0 when cancelled (path is empty). With outList the
// chosen path is also appended there. With multiSelect, Ctrl-click marks several files of one
// folder: path then holds the folder (no trailing backslash) and outList gets "folder\name" for
// each, in list order; the list is not emptied first.
int OpenFileDialog(HWND owner, std::string& path, const char* initialFolder, const char* title,
                   const FileFilter& filter, const char* defaultExtension, int multiSelect,
                   std::vector<std::string>* outList);
// path in: the proposed name (emptied first unless keep is set); out: the chosen one. The
// extension is added when the name lacks it; an existing file needs the user's yes to be chosen.
int SaveFileDialog(HWND owner, std::string& path, const char* initialFolder, const char* title,
                   const FileFilter& filter, const char* defaultExtension, int keep);
int NoOpFileDlgHook(HWND, unsigned, platform::WPARAM, platform::LPARAM);

// Opens the file manager on the folder that holds the file, with the file selected where the
// file manager can do that.
void ShowInExplorer(const std::string& path, HWND owner);
// 1 when the user answers Yes.
int ConfirmQuit(HWND owner, int english);

// Whether a file name matches a pattern of '*' and '?' (ASCII letters compared case-insensitively).
bool MatchFilePattern(const std::string& name, const std::string& pattern);
// A file name or path the user typed: not empty, no wildcard, drive colon or control character.
// Folders are parted with either slash; "." and ".." go where they say.
bool IsUsableTypedPath(const std::string& name);
