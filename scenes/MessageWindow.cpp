/*
 * Shows texts, pictures and icons over the running play, and holds the game for those that are
 * modal. ShowMessageWindow puts a window in the play's list; its Init replaces the '#' sequences,
 * measures the text and draws it once on a surface of its own. UpdateMessageWindows then calls
 * Update on the windows at every draw, which counts down the time, refreshes changed values,
 * places the window and copies the surface to the target. A nonzero Update marks the window as
 * ended, and an unfrozen draw erases it. The surfaces lie in two global lists, and the window's
 * destructor takes its own out again.
 */
#include "scenes/MessageWindow.h"

#include <algorithm>
#include <cctype>

#include "actors/Chara.h"
#include "actors/GraphicSource.h"
#include "app/SystemReport.h"
#include "base/Log.h"
#include "base/NumberText.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "gfx/Restore.h"
#include "records/BlockData.h"
#include "scenes/ScenePlay.h"
#include "scenes/StatusBar.h"
#include "sysdata/SaveData.h"

// A text window keeps a pointer to its element of this list, so elements must stay where they are
// while other windows come and go.
CheckedList<DDSURFACEDATA> g_lstMessageSurfaces;
CheckedList<DDSURFACEINFO> g_lstMessageSurfaceInfo;

namespace {

constexpr int CHAR_DOTS = 16;
constexpr int LINE_DOTS = 16;
constexpr int CHOICE_VALUE_MAX = 999999;
constexpr int CHOICE_VAR_MAX = 1000;
constexpr int CURSOR_SRC_X = 64, CURSOR_SRC_Y = 0;
constexpr int ICON_SRC_X = 0, ICON_SRC_Y = 48;
constexpr int NOTICE_RISE_FRAMES = 30;
// A message surface goes to system memory when less than a fifth of the video memory is free.
constexpr int VIDEO_FREE_PARTS = 5;

// The lead bytes of two-byte Shift_JIS characters.
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The first of order found among the letters; 0 when none.
char FirstOf(const std::string& letters, const char* order) {
    // The sequence of order decides, not that of letters: "VC" searched with "CSVF" gives 'C'.
    for (const char* o = order; *o; ++o) {
        if (letters.find(*o) != std::string::npos) return *o;
    }
    return 0;
}

// Reads a run of digits (with a leading minus when allowed) as a number clamped to the int range.
bool ReadNumber(const std::string& s, size_t& i, int64_t& value, bool sign) {
    // The position i moves only on success, so a caller can go on from the old place when there is
    // no number.
    size_t j = i;
    bool negative = false;
    if (sign && j < s.size() && s[j] == '-') {
        negative = true;
        ++j;
    }
    if (j >= s.size() || !IsDigit(s[j])) return false;
    int64_t v = 0;
    while (j < s.size() && IsDigit(s[j])) {
        // Once v has 11 digits, further ones are skipped but not added. It stays below
        // 100000000000, which cannot overflow, and is still too large for any range the callers
        // check.
        if (v < 10000000000LL) v = v * 10 + (s[j] - '0');
        ++j;
    }
    value = negative ? -v : v;
    i = j;
    return true;
}

// The limits apply to the 64-bit value before it is narrowed, so a huge number ends at hi instead
// of wrapping.
int Clamp(int64_t v, int lo, int hi) { return static_cast<int>(std::clamp<int64_t>(v, lo, hi)); }

}  // namespace

cFont& MessageFont() { return Fonts[1]; }

cMessageWindow::cMessageWindow(const cMessageArgs& args) { Init(args, 0); }

cMessageWindow::~cMessageWindow() {
    if (m_pSurface) DDRemoveSurfaceFromList(g_lstMessageSurfaces, g_lstMessageSurfaceInfo, m_pSurface);
}

// Keeps the present surface, so the new text must measure the same as the old one;
// ShowMessageWindow checks this before it calls.
void cMessageWindow::Reinit(const cMessageArgs& args) { Init(args, 1); }

void cMessageWindow::Init(const cMessageArgs& args, int reinit) {
    m_Args = args;
    // Only a window that waits for the key can offer a choice.
    if (m_Args.m_nDisplayMode != MESSAGE_UNTIL_KEY) m_Args.m_bChoices = 0;
    m_strShown = m_Args.m_strText;
    // Clearing these also restarts the opening of a reused window and lets it take a new stored
    // position.
    m_dOpening = 0;
    m_bStored = 0;
    m_bEnded = 0;
    if (m_Args.m_bShowVars || m_Args.m_bChoices)
        ParseText(m_strShown, m_Args.m_bShowVars, m_Args.m_bChoices, m_Args.m_pChoices, 0);
    // Pictures and icons are copied straight from their sheets in Update and need no surface.
    if (m_Args.m_nKind != MESSAGE_KIND_TEXT) {
        m_nWidth = m_nHeight = ICON_DOTS;
        return;
    }
    const SIZE s = MeasureText(m_strShown);
    m_nWidth = s.cx;
    m_nHeight = s.cy;
    // A reused window without a surface still has to get one here. When that fails the closing
    // path was already requested and there is nothing to draw on.
    if (!reinit || !m_pSurface) {
        if (!PrepareSurface(static_cast<int>(g_lstMessageSurfaces.size()))) return;
    }
    Draw(m_pSurface);
}

// Rewrites text in one pass. A sequence is '#', letters, a number, optionally '_' with options,
// and optionally a '.' that ends it. "#C5_4Z." reads save variable 5 and formats it with width 4
// and the zeros flag; "#R-5_S3." is a choice of value -5 with kind 3 and variable 3. The pen
// position x, y follows the output so that each choice knows where its cursor goes. Without list,
// choices are still replaced but not recorded, which keeps the resulting text the same.
void cMessageWindow::ParseText(std::string& text, int showVars, int choices, ChoiceList* list, int measuring) {
    std::string out;
    out.reserve(text.size());
    int x = 0, y = 0;
    cScenePlay* play = g_pScenePlay;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            out += c;
            x = 0;
            y += LINE_DOTS;
            ++i;
            continue;
        }
        if (c != '#') {
            // A two-byte character is copied whole and counts as one step of the pen; a lead byte
            // at the very end of the text is copied alone.
            const size_t n = IsLead(static_cast<unsigned char>(c)) && i + 1 < text.size() ? 2 : 1;
            out.append(text, i, n);
            x += CHAR_DOTS;
            i += n;
            continue;
        }
        size_t j = i + 1;
        std::string letters;
        while (j < text.size() && IsLetter(text[j])) letters += Upper(text[j++]);
        std::string replacement;
        bool done = false;
        // Letters starting with R are only ever a choice: when choices are off or the number is
        // missing, the sequence stays as text.
        if (!letters.empty() && letters[0] == 'R') {
            int64_t value = 0;
            if (choices && ReadNumber(text, j, value, true)) {
                cChoiceItem item;
                item.m_nX = x;
                item.m_nY = y;
                item.m_nValue = Clamp(value, -CHOICE_VALUE_MAX, CHOICE_VALUE_MAX);
                if (j < text.size() && text[j] == '_') {
                    ++j;
                    std::string kind;
                    while (j < text.size() && IsLetter(text[j])) kind += Upper(text[j++]);
                    int64_t var = 0;
                    // Without a number var stays 0, which the clamps below raise to 1.
                    const bool hasVar = ReadNumber(text, j, var, false);
                    switch (FirstOf(kind, "CSVFD")) {
                        case 'C': item.m_nKind = 2; item.m_nVar = Clamp(var, 1, CHOICE_VAR_MAX); break;
                        case 'S': item.m_nKind = 3; item.m_nVar = Clamp(var, 1, CHOICE_VAR_MAX); break;
                        case 'V': {
                            const cChara* owner = play ? play->m_pCurOwner : nullptr;
                            // Without a current owner the standard number of variables sets the
                            // limit. The max keeps the upper limit from falling below the lower
                            // one, which std::clamp does not allow.
                            const int count = owner ? static_cast<int>(owner->m_vVars.size()) : CHARA_VARS;
                            item.m_nKind = 4;
                            item.m_nVar = Clamp(var, 1, std::max(1, count - 1));
                            break;
                        }
                        case 'F': item.m_nKind = 5; item.m_nVar = Clamp(var, 1, 2); break;
                        case 'D': item.m_nKind = 1; break;
                        default: break;
                    }
                    (void)hasVar;
                }
                if (list) list->push_back(item);
                // The blank leaves room for the cursor, which Update draws over it at the item's
                // position.
                replacement = " ";
                done = true;
            }
        } else if (showVars) {
            const char kind = FirstOf(letters, "CSVF");
            int64_t n = 0;
            if (kind && ReadNumber(text, j, n, false)) {
                int width = 0, zeros = 0, plus = 0;
                if (j < text.size() && text[j] == '_') {
                    ++j;
                    while (j < text.size()) {
                        const char o = Upper(text[j]);
                        // Each digit replaces the one before, so the width is a single digit:
                        // "_12" gives 2. Options may come in any order and end at the first other
                        // character.
                        if (IsDigit(o)) width = o - '0';
                        else if (o == 'Z') zeros = 1;
                        else if (o == 'P') plus = 1;
                        else break;
                        ++j;
                    }
                }
                bool found = false;
                int32_t value = 0;
                // With measuring set, V and F become "?" without a look at the current owner or
                // flow. Update passes it for its live refresh.
                if (measuring && (kind == 'V' || kind == 'F')) {
                    replacement = "?";
                    done = true;
                } else if (kind == 'C') {
                    // Number 0 and numbers past the end are not found, which leaves the sequence
                    // in the text as it was written.
                    found = n >= 1 && n < static_cast<int64_t>(g_SaveData.m_vVariables.size());
                    if (found) value = g_SaveData.m_vVariables[static_cast<int>(n)];
                } else if (kind == 'S') {
                    found = play && n >= 1 && n < PLAY_STAGE_VARS;
                    if (found) value = play->m_StageVars[static_cast<size_t>(n)];
                } else if (kind == 'V') {
                    const cChara* owner = play ? play->m_pCurOwner : nullptr;
                    found = owner && n >= 1 && n < static_cast<int64_t>(owner->m_vVars.size());
                    if (found) value = owner->m_vVars[static_cast<int>(n)];
                } else if (kind == 'F') {
                    // Numbers 1 and 2 stand for elements 0 and 1.
                    found = play && play->m_pCurFlowVars && (n == 1 || n == 2);
                    if (found) value = play->m_pCurFlowVars[n - 1];
                }
                if (found) {
                    FormatNumberPadded(replacement, value, width, zeros, plus);
                    done = true;
                }
            }
        }
        if (!done) {
            // Not a sequence: the '#' stays as one character.
            out += '#';
            x += CHAR_DOTS;
            // Only the '#' is passed over; the letters behind it are read again as ordinary text.
            ++i;
            continue;
        }
        // One full stop belongs to the sequence, so a digit can follow a value directly: "#C5.0"
        // shows variable 5 and then a 0.
        if (j < text.size() && text[j] == '.') ++j;
        out += replacement;
        x += CHAR_DOTS * static_cast<int>(replacement.size());
        i = j;
    }
    text.swap(out);
}

SIZE cMessageWindow::MeasureText(const std::string& text) {
    // The 2 extra dots each way are a margin of one dot on every side, as Draw starts the text at
    // (1, 1).
    SIZE s = MessageFont().MeasureExtent(text.c_str());
    s.cx += 2;
    s.cy += 2;
    return s;
}

// An index inside the list puts the surface at that place, any other appends it. Returns 0 after a
// failure, with m_pSurface null and the closing path requested, so callers must stop using the
// surface.
int cMessageWindow::PrepareSurface(int index) {
    int total = 0, free = 0;
    GetVideoMemoryMB(&total, &free);
    // With 64 MB in total, 12 free gives 60 < 64 and system memory, while 13 gives 65 and video
    // memory. Only DirectDraw makes this choice.
    const int memory = lpDDCon && free * VIDEO_FREE_PARTS < total ? DDMEMORY_SYSTEM : DDMEMORY_VIDEO;
    bool ok;
    if (index >= 0 && static_cast<size_t>(index) < g_lstMessageSurfaces.size()) {
        ok = DDInsertSurfaceInList(g_lstMessageSurfaces, g_lstMessageSurfaceInfo, index, m_nWidth, m_nHeight, 1,
                                   memory, 0, 0);
        m_pSurface = &*g_lstMessageSurfaces.NodeAt(index);
    } else {
        ok = DDCreateSurfaceInList(g_lstMessageSurfaces, g_lstMessageSurfaceInfo, m_nWidth, m_nHeight, 1, memory, 0,
                                   0);
        m_pSurface = &g_lstMessageSurfaces.back();
    }
    if (ok) return 1;
    DDRemoveSurfaceFromList(g_lstMessageSurfaces, g_lstMessageSurfaceInfo, m_pSurface);
    m_pSurface = nullptr;
    RequestClose();
    return 0;
}

void cMessageWindow::Draw(DDSURFACEDATA* surface) {
    m_bRedraw = 0;
    if (!surface) return;
    if (!(lpDDCon && g_nDDBpp == 8)) DDClear(surface, 0);
    if (m_Args.m_bFramed) MessageFont().DrawTextBox(surface, 1, 1, 0, 0, m_strShown.c_str(), 0);
    else MessageFont().DrawText(surface, 1, 1, m_strShown.c_str(), 0);
}

// Works out the window's top left corner on the screen. Mode 0 centres it on the screen, 7 and 8
// take a screen position for its corner or its centre, 9 and 10 do the same with a stage position,
// and the remaining modes go by a character. Returns 0, leaving the outputs alone, when that
// character does not exist.
int cMessageWindow::Place(int* a, int* b) {
    const int w = m_nWidth, h = m_nHeight;
    const int ox = m_Args.m_nOffsetX, oy = m_Args.m_nOffsetY;
    const int u = m_Args.m_nUnit == 0 ? BLOCK_DOTS : 1;
    // A position in blocks means the middle of the block in the centred modes, hence the half
    // block; a position in dots is taken as it is.
    const int half = m_Args.m_nUnit == 0 ? HALF_BLOCK_DOTS : 0;
    const int X = m_Args.m_nX * u, Y = m_Args.m_nY * u;
    const int mode = m_Args.m_nPosMode;
    switch (mode) {
        case 0:
            *a = ox - w / 2 + SCREEN_CENTRE_X;
            *b = oy - h / 2 + SCREEN_CENTRE_Y;
            return 1;
        case 7:
            *a = X + ox;
            *b = Y + oy;
            return 1;
        case 8:
            *a = X + half + ox - w / 2;
            *b = Y + half + oy - h / 2;
            return 1;
        case 9:
        case 10: {
            // Stage positions do not count the border cells around the map, but the camera does,
            // so the border is added before the camera is subtracted.
            const int bx = g_pScenePlay ? g_pScenePlay->m_ScrollX.m_nBorder * BLOCK_DOTS : 0;
            const int by = g_pScenePlay ? g_pScenePlay->m_ScrollY.m_nBorder * BLOCK_DOTS : 0;
            *a = X + bx - CameraX() + ox;
            *b = Y + by - CameraY() + oy;
            if (mode == 10) {
                *a += half - w / 2;
                *b += half - h / 2;
            }
            return 1;
        }
        default: break;
    }
    const cChara* c = FindCharaById(m_Args.m_nCharaId);
    if (!c) return 0;
    // The window is centred across the character's box: left 100, box width 32 and window width 34
    // give 100 + 16 - 17 = 99. The mode then picks below, the middle or above.
    const int left = c->m_rcScreen[0], top = c->m_rcScreen[1], bottom = c->m_rcScreen[3];
    *a = left + c->m_nBoxW / 2 - w / 2 + ox;
    if (mode == 2 || mode == 5) *b = bottom + 1 + oy;
    else if (mode == 3 || mode == 6) *b = top + c->m_nBoxH / 2 - h / 2 + oy;
    else *b = top - h + oy;
    return 1;
}

// Returns 1 when the window is finished: its time ran out, a text window's character is gone, or a
// new surface failed. The steps build on each other: the text settles the size, the size the
// place, and the place where everything is drawn.
int cMessageWindow::Update(DDSURFACEDATA* target, int pause) {
    if (m_Args.m_nDisplayMode == MESSAGE_FOR_TIME && (m_Args.m_bStopsGame || !pause)) {
        // The count drops before the test, so a time of 30 is shown for 30 updates and ends on the
        // 31st. A pause holds it, unless the window itself stops the game.
        if (--m_Args.m_nDisplayTime < 0) return 1;
    }
    cScenePlay* play = g_pScenePlay;
    const int n = m_Args.m_nUpdateInterval;
    // The test for n > 0 must come before the remainder, which would otherwise divide by zero.
    if (m_Args.m_bLiveUpdate && n > 0 && play && play->m_nFrameCount % n == 0 && m_Args.m_nKind == MESSAGE_KIND_TEXT &&
        m_Args.m_bShowVars) {
        std::string fresh = m_Args.m_strText;
        // Starts from the original text, since the shown one has lost its sequences. The null list
        // keeps the choices from being recorded a second time.
        ParseText(fresh, 1, m_Args.m_bChoices, nullptr, 1);
        if (fresh != m_strShown) {
            m_strShown.swap(fresh);
            const SIZE s = MeasureText(m_strShown);
            if (s.cx != m_nWidth || s.cy != m_nHeight || !m_pSurface) {
                // The old place in the list is counted before the surface is removed, so that the
                // replacement goes back to it. Without a surface the count ends at the list's
                // size, which appends.
                int index = 0;
                for (auto it = g_lstMessageSurfaces.begin(); it != g_lstMessageSurfaces.end() && &*it != m_pSurface; ++it)
                    ++index;
                if (m_pSurface) DDRemoveSurfaceFromList(g_lstMessageSurfaces, g_lstMessageSurfaceInfo, m_pSurface);
                m_pSurface = nullptr;
                m_nWidth = s.cx;
                m_nHeight = s.cy;
                if (!PrepareSurface(index)) return 1;
            }
            m_bRedraw = 1;
        }
    }
    int a = m_nScreenX, b = m_nScreenY;
    // A text ends with its character, but a picture or icon stays at its last position until its
    // time is up.
    if (!Place(&a, &b)) {
        if (m_Args.m_nKind == MESSAGE_KIND_TEXT) return 1;
        a = m_nScreenX;
        b = m_nScreenY;
    }
    const int mode = m_Args.m_nPosMode;
    const bool screenPlaced = mode == 0 || mode == 7 || mode == 8;
    // Two cases need a stored position. A screen position that is not kept is tied to the map: 100
    // with the camera at 500 stores 600, and at camera 520 it is drawn at 80. A stage or character
    // position that is kept stays at the screen point it first had. In the other two cases the
    // result of Place is used as it comes.
    if (screenPlaced != (m_Args.m_bKeepPosition != 0)) {
        if (screenPlaced) {
            if (!m_bStored) {
                m_nStoredX = a + CameraX();
                m_nStoredY = b + CameraY();
                m_bStored = 1;
            }
            a = m_nStoredX - CameraX();
            b = m_nStoredY - CameraY();
        } else {
            if (!m_bStored) {
                m_nStoredX = a;
                m_nStoredY = b;
                m_bStored = 1;
            }
            a = m_nStoredX;
            b = m_nStoredY;
        }
    }
    // The stored position is not touched by these limits, so a window pushed back on the screen
    // returns to its own place once that is visible. The right and bottom limits come last and win
    // for a window too large to fit.
    if (m_Args.m_bKeepOnScreen) {
        if (a < 0) a = 0;
        if (a + m_nWidth >= SCREEN_WIDTH - 1) a = SCREEN_WIDTH - m_nWidth;
        if (b < STATUS_BAR_HEIGHT) b = STATUS_BAR_HEIGHT;
        if (b + m_nHeight >= SCREEN_HEIGHT - 1) b = SCREEN_HEIGHT - m_nHeight;
    }
    m_nScreenX = a;
    m_nScreenY = b;
    if (m_Args.m_nKind == MESSAGE_KIND_PICTURE || m_Args.m_nKind == MESSAGE_KIND_ICON) {
        // A notice of 30 frames climbs a dot every fourth update: at time 29 the rise is 1 / 4 =
        // 0, at time 0 it is 30 / 4 = 7. The rise is left out of m_nScreenY, so it does not add
        // up.
        const int rise = (NOTICE_RISE_FRAMES - m_Args.m_nDisplayTime) / 4;
        if (m_Args.m_nKind == MESSAGE_KIND_PICTURE)
            DrawObjectGraphic(target, a, b - rise, m_Args.m_nGraphicKind, m_Args.m_nGraphic, m_Args.m_nGraphicCell);
        else
            DDBltFast(target, a, b - rise, ICON_DOTS, ICON_DOTS, &SurfaceSlots[SLOT_ACCESSORY], ICON_SRC_X, ICON_SRC_Y,
                      DDBLT_FLAG_KEY);
        return 0;
    }
    // A reset Direct3D device gives the surface back empty.
    if (lpDTCon && m_pSurface && m_pSurface->bLost) {
        m_pSurface->bLost = 0;
        m_bRedraw = 1;
    }
    if (m_bRedraw) Draw(m_pSurface);
    // An empty text draws nothing, yet its window has already run its countdown above; RunGameWait
    // relies on such a window.
    if (m_strShown.empty()) return 0;
    const bool opening = m_Args.m_nDisplayMode == MESSAGE_UNTIL_KEY && !m_Args.m_bNoOpening;
    if (opening && m_dOpening < MESSAGE_OPENING_FRAMES) {
        m_dOpening += 1;
        if (m_dOpening < MESSAGE_OPENING_FRAMES) {
            if (m_Args.m_bFramed) {
                // The frame grows from the centre by a twentieth of the full size per update. At
                // step 5 a window 200 dots wide shows a frame of 50, set in by (200 - 50) / 2 =
                // 75. A window without a frame shows nothing until the opening is over.
                const double f = m_dOpening * 0.05;
                const int w = DoubleToInt(m_nWidth * f), h = DoubleToInt(m_nHeight * f);
                MessageFont().DrawWindow(target, a + (m_nWidth - w) / 2, b + (m_nHeight - h) / 2, w, h);
            }
            return 0;
        }
    }
    if (m_pSurface) DDBltFast(target, a, b, m_nWidth, m_nHeight, m_pSurface, 0, 0, DDBLT_FLAG_KEY);
    const ChoiceList* list = m_Args.m_pChoices;
    // The list is null outside a modal choice, and the selection is checked against it because the
    // text decides how many items there are.
    if (m_Args.m_bChoices && list && m_nSelected >= 0 && static_cast<size_t>(m_nSelected) < list->size()) {
        const cChoiceItem& item = (*list)[m_nSelected];
        DDBltFast(target, a + item.m_nX, b + item.m_nY, ICON_DOTS, ICON_DOTS, &SurfaceSlots[SLOT_ACCESSORY], CURSOR_SRC_X,
                  CURSOR_SRC_Y, DDBLT_FLAG_KEY);
    }
    return 0;
}

int RestoreMessageSurfaces() {
    // Windows are marked while bLost still tells which surfaces lost their picture, so this comes
    // before the restoring. The next Update draws their text again.
    if (g_pScenePlay) {
        for (const auto& w : g_pScenePlay->m_MessageWindows) {
            if (w->m_pSurface && w->m_pSurface->bLost) w->m_bRedraw = 1;
        }
    }
    for (DDSURFACEDATA& sd : g_lstMessageSurfaces) {
        if (!DDRestoreDescriptor(&sd)) return 0;
    }
    return 1;
}

// ---- the play's list --------------------------------------------------------------------------

void cScenePlay::UpdateMessageWindows(DDSURFACEDATA* target, int bFreeze) {
    // A frozen draw runs while the game thread may hold a window: removal waits for the next unfrozen draw.
    for (auto it = m_MessageWindows.begin(); it != m_MessageWindows.end();) {
        cMessageWindow& w = **it;
        // An ended window is not updated again, so during a freeze it stays in the list without
        // being drawn.
        if (!w.m_bEnded && w.Update(target, bFreeze)) w.m_bEnded = 1;
        if (w.m_bEnded && !bFreeze) it = m_MessageWindows.erase(it);
        else ++it;
    }
}

void cScenePlay::ClearMessageWindows() { m_MessageWindows.clear(); }

// Gives the first match, as an index for CloseMessageWindow or the replace argument of
// ShowMessageWindow. It holds only until the list changes.
int FindMessageWindowById(int id) {
    if (!g_pScenePlay) return -1;
    int index = 0;
    for (const auto& w : g_pScenePlay->m_MessageWindows) {
        if (w->m_Args.m_bIdFlag && w->m_Args.m_nId == id) return index;
        ++index;
    }
    return -1;
}

void CloseMessageWindow(int index) {
    // Also takes the -1 of a failed search, which closes nothing.
    if (!g_pScenePlay || index < 0 || static_cast<size_t>(index) >= g_pScenePlay->m_MessageWindows.size()) return;
    g_pScenePlay->m_MessageWindows.erase(std::next(g_pScenePlay->m_MessageWindows.begin(), index));
}

namespace {

// Looks the window up by address and never reads through the pointer, so a window that has already
// left the list does no harm. A play must exist.
void RemoveWindow(const cMessageWindow* window) {
    auto& list = g_pScenePlay->m_MessageWindows;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == window) {
            list.erase(it);
            return;
        }
    }
}

}  // namespace

// Returns 0 at once for a window that is not modal. A modal one returns the result of the wait and
// writes chosen only when that is nonzero.
int ShowMessageWindow(const cMessageArgs& args, int replace, int32_t* chosen) {
    cScenePlay* play = g_pScenePlay;
    if (!play || play->m_bCloseRequested) return 0;
    cMessageArgs a = args;
    // The modal wait owns the choice list while the window shows.
    ChoiceList choices;
    a.m_pChoices = a.m_bModal && a.m_bChoices ? &choices : nullptr;
    auto& list = play->m_MessageWindows;
    cMessageWindow* window;
    if (replace >= 0 && static_cast<size_t>(replace) < list.size()) {
        auto node = std::next(list.begin(), replace);
        std::string text = a.m_strText;
        // A trial run to learn the new size, with no list so that choices are recorded only once,
        // by the window itself. An equal size lets the old window keep its surface; otherwise a
        // new window takes its place in the list.
        if (a.m_bShowVars || a.m_bChoices) cMessageWindow::ParseText(text, a.m_bShowVars, a.m_bChoices, nullptr, 0);
        const SIZE s = cMessageWindow::MeasureText(text);
        if (a.m_nKind == MESSAGE_KIND_TEXT && s.cx == (*node)->m_nWidth && s.cy == (*node)->m_nHeight) {
            (*node)->Reinit(a);
        } else {
            *node = std::make_unique<cMessageWindow>(a);
        }
        window = node->get();
    } else {
        list.push_back(std::make_unique<cMessageWindow>(a));
        window = list.back().get();
    }
    if (!a.m_bModal) return 0;
    if (a.m_bOpenSound) PlaySe(SE_MESSAGE_OPEN);
    int32_t value = 0;
    const int made = RunMessageModal(MODAL_MESSAGE, a.m_bWaitKey, a.m_nModalFrames, a.m_bNoDelay, a.m_pChoices, &value);
    if (made && chosen) *chosen = value;
    // The window must go before this returns, as its arguments point to the local choice list.
    RemoveWindow(window);
    return made;
}

void RunGameWait(int frames) {
    cScenePlay* play = g_pScenePlay;
    if (!play) return;
    cMessageArgs a;
    a.m_nDisplayMode = MESSAGE_FOR_TIME;
    a.m_nDisplayTime = frames;
    // Lets the window's own countdown run on while the game is paused.
    a.m_bStopsGame = 1;
    play->m_MessageWindows.push_back(std::make_unique<cMessageWindow>(a));
    const cMessageWindow* window = play->m_MessageWindows.back().get();
    int32_t unused = 0;
    RunMessageModal(MODAL_GAME_WAIT, 0, frames, 1, nullptr, &unused);
    RemoveWindow(window);
}

void cChara::ShowPickupText(int kind, int16_t graphic, int16_t cell) {
    if (!g_pScenePlay) return;
    cMessageArgs args;
    args.m_nKind = MESSAGE_KIND_PICTURE;
    args.m_nGraphicKind = kind;
    args.m_nGraphic = graphic;
    args.m_nGraphicCell = cell;
    // Mode 4 puts the picture above the character. As the position is kept, it stays where it
    // first appeared even if the character moves on or disappears.
    args.m_nPosMode = 4;
    args.m_bKeepPosition = 1;
    args.m_nDisplayMode = MESSAGE_FOR_TIME;
    args.m_nDisplayTime = NOTICE_RISE_FRAMES;
    args.m_nCharaId = m_nId;
    g_pScenePlay->m_MessageWindows.push_back(std::make_unique<cMessageWindow>(args));
}
