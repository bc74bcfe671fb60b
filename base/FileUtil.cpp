/*
 * Edits Shift-JIS path text and asks the platform layer about project files. The functions that
 * edit a char buffer read it into a string with ReadBuffer, work on the string, and store the
 * result with WriteBuffer, which writes nothing when it does not fit. Separators are looked for
 * character by character, since the second byte of a double-byte character can equal a backslash.
 * Conversions between relative and absolute paths work from the platform's current project folder.
 */
#include "base/FileUtil.h"

#include <cctype>
#include <cstring>

#include "base/StrUtil.h"
#include "platform/Files.h"

namespace {

// The extension that a numbered name carries over: longer ones are refused rather than cut, so a
// numbered name never silently loses part of its extension.
constexpr size_t NUMBERED_NAME_EXTENSION_MAX = 31;

// Looks at no more than MAX_PATH bytes, so text without a terminator in that range is refused
// instead of being read further.
bool ReadBuffer(const char* buffer, std::string& out) {
    if (!buffer) return false;
    size_t len = strnlen(buffer, MAX_PATH);
    if (len >= MAX_PATH) return false;
    out.assign(buffer, len);
    return true;
}

bool WriteBuffer(char* buffer, const std::string& text, size_t size = MAX_PATH) {
    // Equality is refused too, because the terminating zero needs a byte: a size of 32 takes at
    // most 31 bytes of text. Testing before the copy is what leaves the buffer unchanged on
    // failure.
    if (!buffer || text.size() >= size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool IsSeparatorByte(char c) { return c == '\\' || c == '/'; }

// Components of a path split on separator characters (not on trail bytes); empty ones dropped.
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < path.size();) {
        size_t step = SjisCharBytes(path, i);
        if (step == 1 && IsSeparatorByte(path[i])) {
            if (!current.empty()) parts.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next
            // component is gathered.
            current.clear();
        } else {
            current.append(path.substr(i, step));
        }
        i += step;
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

// Walks from the start, because the last byte alone does not tell whether it is a separator or the
// second byte of a character. In the latter case last stops one byte short of the end and the
// final test fails.
bool EndsWithSeparator(std::string_view path) {
    if (path.empty()) return false;
    size_t last = 0;
    for (size_t i = 0; i < path.size();) {
        last = i;
        i += SjisCharBytes(path, i);
    }
    return IsSeparatorByte(path[last]) && last == path.size() - 1;
}

bool HasDriveLetter(std::string_view path) {
    // The cast is needed: a Shift-JIS lead byte is negative where char is signed, and isalpha is
    // undefined for such values.
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool IsAbsolutePath(std::string_view path) {
    return (!path.empty() && IsSeparatorByte(path[0])) || HasDriveLetter(path);
}

// "." and ".." resolved, separators made single backslashes; a trailing separator stays.
std::string NormalizeAbsolute(std::string_view path) {
    std::vector<std::string> kept;
    for (std::string& part : SplitPath(path)) {
        if (part == ".") continue;
        if (part == "..") {
            // A ".." at the root has nothing to remove and is dropped, so "\a\..\..\b" gives "\b".
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(std::move(part));
    }
    std::string out;
    for (const std::string& part : kept) out += "\\" + part;
    if (out.empty() || EndsWithSeparator(path)) out += "\\";
    return out;
}

bool FullPath(std::string& path) {
    if (IsAbsolutePath(path)) return true;
    std::string cwd;
    if (!platform::GetCurrentProjectFolder(cwd)) return false;
    // Only a relative path is normalized here: "data\..\a.txt" in the folder "\game" becomes
    // "\game\a.txt".
    path = NormalizeAbsolute(cwd + "\\" + path);
    return true;
}

bool RelativePath(std::string& path) {
    if (!IsAbsolutePath(path)) return true;
    std::string cwd;
    if (!platform::GetCurrentProjectFolder(cwd)) return false;
    // A drive letter names another file system: no relative path leads there.
    if (HasDriveLetter(path)) return false;
    std::vector<std::string> from = SplitPath(cwd);
    std::vector<std::string> to = SplitPath(path);
    size_t common = 0;
    while (common < from.size() && common < to.size() && SjisFoldAscii(from[common]) == SjisFoldAscii(to[common]))
        ++common;
    // One ".." for each folder component that is not shared, then the rest of the path. From
    // "\game\data", "\game\save\a.dat" shares one component and becomes "..\save\a.dat"; from
    // "\game", "\game\a.dat" becomes ".\a.dat".
    std::string out;
    if (common == from.size()) out = ".";
    for (size_t i = common; i < from.size(); ++i) out += (i == common ? ".." : "\\..");
    for (size_t i = common; i < to.size(); ++i) out += "\\" + to[i];
    path = std::move(out);
    return true;
}

void StripFolderText(std::string& path) {
    // Also keeps size() - 1 below from wrapping around on an empty path.
    if (path.size() < 2) return;
    size_t sep = FindLastSjisSeparator(path, path.size() - 1);
    if (sep != std::string::npos) path.erase(0, sep + 1);
}

void StripFileNameText(std::string& path) {
    size_t sep = FindLastSjisSeparator(path);
    if (sep == std::string::npos)
        path.clear();
    else
        path.resize(sep + 1);
}

// A dot byte is never the second byte of a double-byte character, so a plain search is exact.
bool ReplaceExtensionText(std::string& path, const char* ext) {
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    // ext comes without its dot: "a.b.txt" with "dat" gives "a.b.dat".
    if (ext) {
        path.resize(dot + 1);
        path += ext;
    } else {
        path.resize(dot);
    }
    return true;
}

bool FindVersioned(std::string& out, const std::string& path, const char* ext, int n) {
    if (n < 0) return false;
    std::string base = path;
    // The result is not needed: a path without a dot serves as the base unchanged.
    ReplaceExtensionText(base, ext);
    for (int k = n; k >= 0; --k) {
        std::string candidate;
        // For "a.txt", ext "bak" and n = 2 this tries "a.bak_002", "a.bak_001" and "a.bak_000", so
        // the highest number that exists wins.
        StrFormat(candidate, "%s_%03d", base.c_str(), k);
        if (FileExists(candidate.c_str())) {
            out = std::move(candidate);
            return true;
        }
    }
    return false;
}

// Characters of a name for wildcard matching: double-byte characters whole, letters folded.
std::vector<std::string_view> Units(const std::string& folded) {
    // The views point into folded, so that string must outlive them; WildcardMatch keeps fp and fn
    // for this reason.
    std::vector<std::string_view> units;
    std::string_view text(folded);
    for (size_t i = 0; i < text.size();) {
        size_t step = SjisCharBytes(text, i);
        units.push_back(text.substr(i, step));
        i += step;
    }
    return units;
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    std::string fp = SjisFoldAscii(pattern), fn = SjisFoldAscii(name);
    std::vector<std::string_view> p = Units(fp), s = Units(fn);
    // star is the place of the latest "*" and mark the name position where its match ends. On a
    // mismatch that star takes in one more character and matching resumes behind it. "*ab" against
    // "aab" fails at the second "a", moves mark to 1 and then matches.
    size_t pi = 0, si = 0, star = std::string::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == "?" || p[pi] == s[si])) {
            ++pi;
            ++si;
        } else if (pi < p.size() && p[pi] == "*") {
            star = pi++;
            mark = si;
        } else if (star != std::string::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == "*") ++pi;
    // Pattern characters left over after the trailing stars mean that the name was too short.
    return pi == p.size();
}

// As the Windows search does: "*.*" and other patterns ending in ".*" also match names without
// any dot.
bool MatchesSearch(const std::string& pattern, const std::string& name) {
    if (WildcardMatch(pattern, name)) return true;
    // For "*.*" and "README" the first match fails for want of a dot; the pattern cut to "*" then
    // matches.
    return pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
           name.find('.') == std::string::npos && WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
}

void SplitFileTime(uint64_t t, FILETIME* out) {
    if (!out) return;
    out->dwLowDateTime = static_cast<uint32_t>(t);
    out->dwHighDateTime = static_cast<uint32_t>(t >> 32);
}

}  // namespace

int FileExists(const char* path) { return path && platform::ProjectPathExists(path) ? 1 : 0; }

int GetFileTimes(const char* path, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    platform::ProjectFileTimes times;
    if (!path || !platform::GetProjectFileTimes(path, times)) return 0;
    SplitFileTime(times.creation, creation);
    SplitFileTime(times.lastAccess, lastAccess);
    SplitFileTime(times.lastWrite, lastWrite);
    return 1;
}

int DeleteFolderTree(const char* path) { return path && platform::DeleteProjectFolderTree(path) ? 1 : 0; }

int ListFiles(std::vector<std::string>& out, const char* folder, const char* ext) {
    if (!folder || !ext) return 0;
    std::string prefix = folder;
    // Tested by character, so a folder name ending in a double-byte character whose second byte
    // is 0x5C still gets its separator.
    size_t sep = FindLastSjisSeparator(prefix);
    if (sep == std::string::npos || sep + 1 != prefix.size()) prefix += "\\";
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListProjectFolder(prefix, entries)) return 0;
    // ext enters the pattern as it is, so "*" gives "*.*", which MatchesSearch also matches to
    // names without a dot.
    std::string pattern = std::string("*.") + ext;
    int found = 0;
    for (const platform::FolderEntry& entry : entries) {
        if (!MatchesSearch(pattern, entry.sjisName)) continue;
        out.push_back(prefix + entry.sjisName);
        found = 1;
    }
    return found;
}

int MakeFullPath(char* path) {
    std::string text;
    if (!ReadBuffer(path, text) || !FullPath(text)) return 0;
    return WriteBuffer(path, text) ? 1 : 0;
}

int MakeFullPath(std::string& path) { return FullPath(path) ? 1 : 0; }

int MakeCleanFullPath(std::string& path) {
    if (!FullPath(path)) return 0;
    // FullPath leaves an absolute path untouched, so it is normalized here; a path that was
    // relative is already in this form and comes out the same.
    path = NormalizeAbsolute(path);
    return 1;
}

int MakeRelativePath(char* path) {
    std::string text;
    if (!ReadBuffer(path, text) || !RelativePath(text)) return 0;
    return WriteBuffer(path, text) ? 1 : 0;
}

int MakeRelativePath(std::string& path) { return RelativePath(path) ? 1 : 0; }

void StripFolder(char* path) {
    std::string text;
    if (!ReadBuffer(path, text)) return;
    StripFolderText(text);
    WriteBuffer(path, text);
}

void StripFolder(std::string& path) { StripFolderText(path); }

void StripFileName(char* path) {
    std::string text;
    if (!ReadBuffer(path, text)) return;
    StripFileNameText(text);
    WriteBuffer(path, text);
}

int ReplaceExtension(char* out, const char* path, const char* ext) {
    std::string text;
    if (!ReadBuffer(path, text)) return 0;
    std::string replaced = text;
    if (!ReplaceExtensionText(replaced, ext) || !WriteBuffer(out, replaced)) {
        // The source was copied into text first, so out may be the same buffer as path. A null or
        // overlong path returns earlier and leaves out alone.
        WriteBuffer(out, text);
        return 0;
    }
    return 1;
}

int RemoveExtension(char* path) {
    std::string text;
    if (!ReadBuffer(path, text) || !ReplaceExtensionText(text, nullptr)) return 0;
    return WriteBuffer(path, text) ? 1 : 0;
}

int RemoveExtension(std::string& path) { return ReplaceExtensionText(path, nullptr) ? 1 : 0; }

int GetExtension(char* out, const char* path, size_t outSize) {
    std::string text;
    if (!ReadBuffer(path, text)) return 0;
    size_t dot = text.rfind('.');
    if (dot == std::string::npos) return 0;
    return WriteBuffer(out, text.substr(dot + 1), outSize) ? 1 : 0;
}

int MakeNumberedName(char* out, const char* path, int n) {
    std::string text;
    if (!ReadBuffer(path, text)) return 0;
    size_t dot = text.rfind('.');
    // The subtraction counts the bytes after the dot: "a.txt" has size 5 and its dot at 1, which
    // leaves 3.
    if (dot == std::string::npos || text.size() - dot - 1 > NUMBERED_NAME_EXTENSION_MAX) return 0;
    std::string numbered;
    StrFormat(numbered, "%s (%d).%s", text.substr(0, dot).c_str(), n, text.c_str() + dot + 1);
    return WriteBuffer(out, numbered) ? 1 : 0;
}

int FindVersionedFile(char* out, const char* path, const char* ext, int n) {
    // The result is gathered in found, so out is written only after a file was found.
    std::string text, found;
    if (!ReadBuffer(path, text) || !FindVersioned(found, text, ext, n)) return 0;
    return WriteBuffer(out, found) ? 1 : 0;
}

int FindVersionedFile(std::string& out, const std::string& path, const char* ext, int n) {
    return FindVersioned(out, path, ext, n) ? 1 : 0;
}
