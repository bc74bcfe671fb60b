/*
 * Lets the user pick a file in a modal list browser whose view is built in memory. OpenFileDialog
 * and SaveFileDialog both go through RunBrowser, which runs cFileBrowserDlg and copies its result
 * out when DoModal returns non-zero. Inside the dialog, OnCommand leads either to Enter, which
 * changes folder and refills the list, or to Choose, which checks the name and ends the dialog.
 * They share m_strFolder, kept as "" or with a trailing separator so that a name can be appended
 * directly, and m_vEntries, whose indexes are the row numbers of the list.
 */
#include "app/FileDialog.h"

#include <algorithm>
#include <cctype>

#include "app/Dlg.h"
#include "app/SystemIni.h"
#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/StrFormat.h"
#include "base/StrUtil.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "platform/DialogUi.h"
#include "platform/Files.h"

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

constexpr int ID_FILE_LIST = 1120;
constexpr int ID_FILE_NAME = 1152;
constexpr int ID_FOLDER_TEXT = 1091;
constexpr int ID_NAME_LABEL = 1090;
// Shared by the name box and IsUsableTypedPath, so that the box's line limit and the longest
// accepted name are both 259 bytes.
constexpr int kPathLength = 260;
constexpr int kBrowserWidth = 420;
constexpr int kBrowserHeight = 300;

// Searches by Shift-JIS characters instead of testing the last byte: in a name ending in 表 (0x95
// 0x5C) the last byte equals a backslash but is half of a character.
bool EndsWithSeparator(const std::string& path) {
    const size_t separator = FindLastSjisSeparator(path);
    return separator != std::string::npos && separator + 1 == path.size();
}

// Where a path leads, "." and ".." resolved: relative while it lies in the game folder (as the
// game names its own files, the game folder itself being ""), else absolute. A trailing backslash
// stays. When the current folder cannot be read the path is taken as it stands.
std::string Locate(const std::string& path) {
    std::string full = path, game;
    if (!MakeCleanFullPath(full) || !platform::GetCurrentProjectFolder(game)) return path;
    // The added backslash makes the prefix test stop at a folder boundary: with the game in
    // \home\g, the path \home\g2\a must not count as lying inside it.
    game += '\\';
    // The game folder may come with or without its trailing backslash; both spellings give "".
    if (full == game || full + '\\' == game) return "";
    if (full.compare(0, game.size(), game) == 0) return full.substr(game.size());
    return full;
}

// Adds the separator before resolving, because Locate keeps a trailing one. An empty folder gets
// none, since "\" would mean the top of the file system and not the game folder.
std::string AsFolder(std::string folder) {
    if (!folder.empty() && !EndsWithSeparator(folder)) folder += '\\';
    return Locate(folder);
}

// The browser: a list of the folder's subfolders and matching files, a name box, OK and Cancel.
class cFileBrowserDlg : public cDlg {
public:
    cFileBrowserDlg(bool save, bool multiSelect, const std::string& folder, const char* title,
                    const FileFilter& filter, const char* defaultExtension, const std::string& proposedName)
        : m_bSave(save), m_bMulti(multiSelect), m_strFolder(AsFolder(folder)), m_Filter(filter),
          m_strDefExt(defaultExtension ? defaultExtension : ""), m_strName(proposedName) {
        m_pOwner = nullptr;
        m_dwTemplateStyle = 0x90C000C0;
        platform::DlgView& v = m_View;
        // The message boxes in Choose use this caption as their title too.
        v.captionSjis = title ? title : "";
        v.hasCaption = true;
        v.width = kBrowserWidth;
        v.height = kBrowserHeight;
        auto add = [&](int id, platform::DlgItemKind kind, const char* text, int x, int y, int w, int h) {
            platform::DlgItem item;
            item.id = id;
            item.kind = kind;
            item.textSjis = text;
            item.x = x;
            item.y = y;
            item.w = w;
            item.h = h;
            v.items.push_back(item);
        };
        using K = platform::DlgItemKind;
        add(ID_FOLDER_TEXT, K::Static, "", 10, 8, 400, 16);
        add(ID_FILE_LIST, K::List, "", 10, 28, 400, 190);
        add(ID_NAME_LABEL, K::Static, InEnglish() ? "File name:" : "ファイル名：", 10, 230, 80, 16);
        add(ID_FILE_NAME, K::Edit, "", 90, 226, 320, 20);
        add(IDOK, K::DefaultButton, save ? (InEnglish() ? "Save" : "保存") : (InEnglish() ? "Open" : "開く"), 230, 262, 85,
            26);
        add(IDCANCEL, K::Button, InEnglish() ? "Cancel" : "キャンセル", 325, 262, 85, 26);
        // Saving starts in the name box, where a proposed name may wait; opening starts in the
        // list.
        v.focusId = save ? ID_FILE_NAME : ID_FILE_LIST;
    }

    LRESULT WndProc(HWND hWnd, uint32_t message, WPARAM wParam, LPARAM lParam) override {
        return ModalWndProc(hWnd, message, wParam, lParam);
    }

    // Binds the name box to m_strName before RefreshControls, so that a proposed name is in place
    // when the controls are refreshed, then lists the first folder.
    int OnInitDialog(WPARAM wParam, LPARAM lParam) override {
        cDlg::OnInitDialog(wParam, lParam);
        DlgEditParam param;
        param.id = ID_FILE_NAME;
        param.pText = &m_strName;
        param.maxLength = kPathLength;
        param.maxLineLength = kPathLength - 1;
        param.maxLines = 1;
        m_Edit.Init(this, param);
        AddControl(&m_Edit);
        RefreshControls();
        Fill();
        return 1;
    }

    // The low 16 bits of wParam hold the control's id and the next 16 the notification. For a file
    // row any list notification copies the name into the box and a double click also chooses it; a
    // folder row reacts to a double click alone.
    int OnCommand(WPARAM wParam, LPARAM lParam) override {
        cDlg::OnCommand(wParam, lParam);
        int id = static_cast<int>(wParam & 0xFFFF);
        int notify = static_cast<int>((wParam >> 16) & 0xFFFF);
        if (id == IDCANCEL) {
            End(0);
        } else if (id == IDOK) {
            Choose();
        } else if (id == ID_FILE_LIST) {
            platform::DlgItem* list = m_View.Find(ID_FILE_LIST);
            // Fill leaves selected at -1, so a notification without a chosen row ends here before
            // it can index m_vEntries.
            if (!list || list->selected < 0 || list->selected >= static_cast<int>(m_vEntries.size())) return 0;
            const Entry& entry = m_vEntries[static_cast<size_t>(list->selected)];
            if (entry.bFolder) {
                if (notify == platform::DLG_NOTIFY_DBLCLK) Enter(entry);
            } else {
                m_strName = entry.name;
                m_bListedName = true;
                m_Edit.Refresh();
                if (notify == platform::DLG_NOTIFY_DBLCLK) Choose();
            }
        } else if (id == ID_FILE_NAME && notify == EN_UPDATE) {
            // Once edited, the text counts as typed again and Choose puts it through
            // IsUsableTypedPath.
            m_bListedName = false;
        }
        return 0;
    }

    // Written by Choose just before End(1), and read by RunBrowser after a non-zero result. For a
    // single file it is the whole path.
    std::string m_strChosen;
    // Several files marked in a multi-select list: their names, in list order (m_strChosen then
    // holds their folder).
    std::vector<std::string> m_vChosenNames;

private:
    // One row of the list. bUp marks the ".." row, which also has bFolder set, so code that skips
    // folders skips it as well.
    struct Entry {
        std::string name;
        bool bFolder;
        bool bUp;
    };

    // Rebuilds m_vEntries and the list rows in the same order: "..", then folders, then files.
    // OnCommand and MarkedFiles use a row number as an index into m_vEntries, so the two must not
    // be changed apart.
    void Fill() {
        m_vEntries.clear();
        // The whole file system is open to the user, as in a desktop's own file dialog.
        std::string full = m_strFolder;
        // The ".." row is left out only at the top, "\". If the path cannot be made absolute the
        // row is kept, so there is still a way up.
        if (!MakeCleanFullPath(full) || full != "\\") m_vEntries.push_back({"..", true, true});
        std::vector<platform::FolderEntry> listing;
        platform::ForgetFolderListings();
        platform::ListProjectFolder(m_strFolder.empty() ? "." : m_strFolder, listing);
        std::vector<Entry> folders, files;
        for (const platform::FolderEntry& e : listing) {
            // Folders are listed whatever the pattern says, otherwise a filter such as "*.lvd7_*"
            // would hide the way to files deeper down.
            if (e.bFolder) folders.push_back({e.sjisName, true, false});
            else if (MatchFilePattern(e.sjisName, m_Filter.pattern)) files.push_back({e.sjisName, false, false});
        }
        // Names are compared by byte value, so "B" comes before "a".
        auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
        std::sort(folders.begin(), folders.end(), byName);
        std::sort(files.begin(), files.end(), byName);
        m_vEntries.insert(m_vEntries.end(), folders.begin(), folders.end());
        m_vEntries.insert(m_vEntries.end(), files.begin(), files.end());
        if (platform::DlgItem* list = m_View.Find(ID_FILE_LIST)) {
            list->rowsSjis.clear();
            for (const Entry& e : m_vEntries) list->rowsSjis.push_back(e.bFolder ? "[" + e.name + "]" : e.name);
            // Old row numbers belong to the previous folder's entries and would point at the wrong
            // names after a refill.
            list->selected = -1;
            list->multiSelect = m_bMulti;
            list->chosenRows.clear();
        }
        SetDlgItemString(m_View, ID_FOLDER_TEXT, ShownFolder() + "  (" + m_Filter.name + ")");
    }

    // The game folder is "" as a project path: it is shown, and named, as ".\\".
    std::string ShownFolder() const { return m_strFolder.empty() ? ".\\" : m_strFolder; }

    // From "data\lvd7\" the ".." row gives "data\lvd7\..", which AsFolder closes with a backslash
    // and resolves to "data\". The entry is a reference into m_vEntries, which Fill clears, so it
    // must be read before Fill and not afterwards.
    void Enter(const Entry& entry) {
        m_strFolder = AsFolder(m_strFolder + (entry.bUp ? std::string("..") : entry.name));
        Fill();
    }

    // The file rows marked in a multi-select list; folders do not count.
    std::vector<std::string> MarkedFiles() {
        std::vector<std::string> names;
        platform::DlgItem* list = m_View.Find(ID_FILE_LIST);
        // Without multi-select the result is empty, which sends Choose on to the name box.
        if (!m_bMulti || !list) return names;
        for (int row : list->chosenRows) {
            if (row < 0 || row >= static_cast<int>(m_vEntries.size())) continue;
            const Entry& entry = m_vEntries[static_cast<size_t>(row)];
            if (!entry.bFolder) names.push_back(entry.name);
        }
        return names;
    }

    // Settles what OK or a double click means: several marked files, a folder to go to, or one
    // file. The dialog closes only through End(1); the other returns leave it open so the user can
    // correct the choice.
    void Choose() {
        std::vector<std::string> marked = MarkedFiles();
        // With no file or just one marked, the name box decides.
        if (marked.size() > 1) {
            // One missing file refuses the whole selection, so the caller does not get part of it.
            for (const std::string& name : marked) {
                if (platform::ProjectPathExists(m_strFolder + name) && !platform::IsProjectFolder(m_strFolder + name))
                    continue;
                ShowMesBox(InEnglish() ? "The file was not found." : "ファイルが見つかりません。",
                           m_View.captionSjis.c_str(), MB_OK | MB_ICONWARNING);
                return;
            }
            const std::string folder = ShownFolder();
            // Cuts the final separator, which OpenFileDialog puts back before each name:
            // "data\lvd7\" becomes "data\lvd7" and ".\" becomes ".". ShownFolder is never empty,
            // so the subtraction cannot wrap.
            m_strChosen = folder.substr(0, folder.size() - 1);
            m_vChosenNames = marked;
            End(1);
            return;
        }
        // The box's text has to reach m_strName before it is tested; typed is a reference to that
        // same string.
        m_Edit.Commit();
        const std::string& typed = m_strName;
        // A listed name is the file system's own, whatever characters it lets a name hold.
        if (!m_bListedName && !IsUsableTypedPath(typed)) {
            ShowMesBox(InEnglish() ? "This file name cannot be used." : "このファイル名は使えません。",
                       m_View.captionSjis.c_str(), MB_OK | MB_ICONWARNING);
            return;
        }
        // A typed path is taken from the folder shown, or from the top with a leading separator.
        std::string path = Locate(typed[0] == '\\' || typed[0] == '/' ? typed : m_strFolder + typed);
        // A path that leads to a folder is browsed to, not chosen. Typing ".." in "data\lvd7\"
        // resolves to "data", and the list then shows "data\". An empty path is the game folder
        // itself.
        if (path.empty() || EndsWithSeparator(path) || platform::IsProjectFolder(path)) {
            m_strFolder = AsFolder(path);
            m_strName.clear();
            m_Edit.Refresh();
            Fill();
            return;
        }
        std::string name = path;
        StripFolder(name);
        // The pattern decides whether the extension is missing. With pattern "*.abc" and extension
        // "abc", "run" becomes "run.abc" while "run.ABC" stays, as case is ignored. Path and name
        // are extended together because the question below shows name.
        if (m_bSave && !MatchFilePattern(name, m_Filter.pattern) && !m_strDefExt.empty()) {
            name += "." + m_strDefExt;
            path += "." + m_strDefExt;
        }
        // Tested after the extension is added, so the answer is about the path that will be
        // returned.
        bool exists = platform::ProjectPathExists(path);
        if (!m_bSave) {
            if (!exists || platform::IsProjectFolder(path)) {
                ShowMesBox(InEnglish() ? "The file was not found." : "ファイルが見つかりません。",
                           m_View.captionSjis.c_str(), MB_OK | MB_ICONWARNING);
                return;
            }
        } else if (exists) {
            // The added extension can make the path that of an existing folder, which the folder
            // test above could not see. A folder cannot be replaced, so the dialog stays open.
            if (platform::IsProjectFolder(path)) return;
            std::string text;
            if (InEnglish()) StrFormat(text, "%s already exists.\nDo you want to replace it?", name.c_str());
            else StrFormat(text, "%s は既に存在します。\n上書きしますか？", name.c_str());
            if (ShowMesBox(text.c_str(), m_View.captionSjis.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) return;
        }
        m_strChosen = path;
        End(1);
    }

    bool m_bSave;
    bool m_bMulti;
    // Either "" for the game folder or a path ending in a separator; set it through AsFolder to
    // keep that so.
    std::string m_strFolder;
    FileFilter m_Filter;
    // Without the dot, which Choose adds; empty means no extension is added.
    std::string m_strDefExt;
    // The text behind m_Edit, which reaches it through the pointer given in OnInitDialog.
    std::string m_strName;
    bool m_bListedName = false;  // the name box holds a listed file's name as the list shows it
    cDlgEdit m_Edit;
    std::vector<Entry> m_vEntries;
};

// In 8-bit DirectDraw the dialog is shown with palette entry 0 black; the game's own colour comes
// back when it closes, whatever the user chose.
class cDialogPaletteEntry {
public:
    cDialogPaletteEntry() {
        DDGuard guard(DDMutex());
        if (!Applies()) return;
        const PALETTEENTRY black{0, 0, 0, 0};
        lpDDPalette->SetEntries(0, 1, &black);
    }
    // Tests Applies again, because the palette or the colour depth may have changed while the
    // dialog was up.
    ~cDialogPaletteEntry() {
        DDGuard guard(DDMutex());
        if (Applies()) lpDDPalette->SetEntries(0, 1, &PaletteBackup[0]);
    }
    // A copy would run the destructor a second time and bring the colour back while the dialog is
    // still shown.
    cDialogPaletteEntry(const cDialogPaletteEntry&) = delete;
    cDialogPaletteEntry& operator=(const cDialogPaletteEntry&) = delete;

private:
    // Both callers hold the DirectDraw lock while they test and then use the palette.
    static bool Applies() { return lpDDCon && lpDDPalette && g_nDDBpp == 8; }
};

int RunBrowser(bool save, bool multiSelect, std::string& path, std::vector<std::string>* names,
               const char* initialFolder, const char* title, const FileFilter& filter, const char* defaultExtension,
               const std::string& proposal) {
    // Declared before dlg, so it is destroyed after it and entry 0 stays black until the dialog is
    // gone.
    cDialogPaletteEntry paletteEntry;
    cFileBrowserDlg dlg(save, multiSelect, initialFolder ? initialFolder : "", title, filter, defaultExtension,
                        proposal);
    int result = dlg.DoModal(0);
    // On cancel neither path nor names is touched; the callers rely on that.
    if (result) path = dlg.m_strChosen;
    if (result && names) *names = dlg.m_vChosenNames;
    return result ? 1 : 0;
}

}  // namespace

// Walks both strings once and goes back only to the latest '*'. With "*.a" and "x.b.a" the star
// first takes "x", the first dot matches, 'b' fails against 'a', and the star grows to "x.b"
// before ".a" fits. Matching goes byte by byte.
bool MatchFilePattern(const std::string& name, const std::string& pattern) {
    size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    auto same = [](char a, char b) {
        // tolower needs a non-negative value, and Shift-JIS bytes above 0x7F are negative where
        // char is signed.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star starts by matching nothing; starP and starN remember where to resume if
            // that fails.
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            // Lets the last star take one more byte of the name and tries the rest of the pattern
            // again from there.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // What is left of the pattern may only be stars: "a*" matches "a", "a?" does not.
    return p == pattern.size();
}

bool IsUsableTypedPath(const std::string& name) {
    if (name.empty() || name.size() >= static_cast<size_t>(kPathLength)) return false;
    // Steps by whole characters, so a trail byte is not tested as if it were a character of its
    // own.
    for (size_t i = 0; i < name.size(); i += SjisCharBytes(name, i)) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (SjisCharBytes(name, i) == 2) continue;  // a trail byte may be 0x5C
        if (c < 0x20 || std::string_view(":*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

int OpenFileDialog(HWND, std::string& path, const char* initialFolder, const char* title, const FileFilter& filter,
                   const char* defaultExtension, int multiSelect, std::vector<std::string>* outList) {
    // Emptied first, since RunBrowser leaves path alone on cancel.
    path.clear();
    std::vector<std::string> names;
    if (!RunBrowser(false, multiSelect != 0, path, &names, initialFolder, title, filter, defaultExtension, ""))
        return 0;
    if (!outList) return 1;
    // No names means a single choice, whose path is already complete. Otherwise path is the
    // folder, and "data\lvd7" with "a" gives "data\lvd7\a".
    if (names.empty()) outList->push_back(path);
    for (const std::string& name : names) outList->push_back(path + "\\" + name);
    return 1;
}

int SaveFileDialog(HWND, std::string& path, const char* initialFolder, const char* title, const FileFilter& filter,
                   const char* defaultExtension, int keep) {
    if (!keep) path.clear();
    // Only the file name of path is proposed. Its folder is dropped and browsing starts in
    // initialFolder.
    std::string proposal = path;
    StripFolder(proposal);
    // Kept apart from path, so after a cancel with keep set path still holds the proposal; callers
    // must go by the return value.
    std::string chosen;
    if (!RunBrowser(true, false, chosen, nullptr, initialFolder, title, filter, defaultExtension, proposal)) return 0;
    path = chosen;
    return 1;
}

int NoOpFileDlgHook(HWND, unsigned, WPARAM, LPARAM) { return 0; }

void ShowInExplorer(const std::string& path, HWND) {
    const size_t separator = FindLastSjisSeparator(path);
    // A path that ends at a folder names no file to select.
    if (path.empty() || (separator != std::string::npos && separator + 1 == path.size())) {
        // An empty project path means the game folder, handed on as ".".
        platform::OpenFolderInFileManager(path.empty() ? "." : path);
        return;
    }
    platform::ShowFileInFileManager(path);
}

// The language comes from the caller, not from InEnglish(). Any answer other than Yes counts as
// no.
int ConfirmQuit(HWND, int english) {
    int answer = english ? ShowMesBox("Would you like to quit?\n", "End confirmation", MB_YESNO)
                         : ShowMesBox("終了しますか？\n", "終了確認", MB_YESNO);
    return answer == IDYES ? 1 : 0;
}
