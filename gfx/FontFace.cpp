#include "gfx/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <atomic>
#include <cstring>

#include "base/StrUtil.h"
#include "platform/Text.h"

namespace {

// Windows Japanese faces and the IPA faces made to their metrics.
struct FontAlias {
    const char8_t* szWindows;
    const char* szFamily;
};
const FontAlias kFontAliases[] = {
    {u8"ＭＳ ゴシック", "IPAGothic"},     {u8"MS Gothic", "IPAGothic"},
    {u8"ＭＳ Ｐゴシック", "IPAPGothic"},  {u8"MS PGothic", "IPAPGothic"},
    {u8"MS UI Gothic", "IPAPGothic"},       {u8"メイリオ", "IPAPGothic"},
    {u8"Meiryo", "IPAPGothic"},             {u8"Meiryo UI", "IPAPGothic"},
    {u8"ＭＳ 明朝", "IPAMincho"},         {u8"MS Mincho", "IPAMincho"},
    {u8"ＭＳ Ｐ明朝", "IPAPMincho"},      {u8"MS PMincho", "IPAPMincho"},
};
// What a Shift-JIS font request falls back to when the named face is not installed or has no
// Japanese, whatever other Japanese fonts the machine has: the glyph widths stay the same everywhere.
constexpr const char* kJapaneseDefault = "IPAGothic";

// Code page 932 decoded once per code: the character + 1, 0 while not looked up yet.
std::atomic<uint32_t> g_codePoints[65536];

uint32_t DecodeUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    if (n == 1 && p[0] < 0x80) return p[0];
    if (n == 2 && (p[0] & 0xE0) == 0xC0) return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    if (n == 3 && (p[0] & 0xF0) == 0xE0) return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    if (n == 4 && (p[0] & 0xF8) == 0xF0)
        return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
    return 0;
}

FT_Library FreeType() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

std::mutex& FreeTypeMutex() {
    static std::mutex m;
    return m;
}

bool HasJapanese(FcPattern* font) {
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch) return false;
    return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
}

std::string WithoutBlanks(std::string s) {
    std::erase(s, ' ');
    return s;
}

// Whether one of the font's names ("IPAGothic", "IPAゴシック") is the family, compared as fontconfig
// compares families: blanks and case do not count.
bool HasFamily(FcPattern* font, const std::string& family) {
    const std::string wanted = WithoutBlanks(family);
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        const std::string have = WithoutBlanks(reinterpret_cast<const char*>(name));
        if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(have.c_str()),
                               reinterpret_cast<const FcChar8*>(wanted.c_str())) == 0)
            return true;
    }
    return false;
}

// Fontconfig's best face for a family with lang ja; empty when it has no Japanese, or when
// installedOnly and it is another family's (fontconfig offers a stand-in for a family it lacks).
cFontFile MatchWithFontconfig(const std::string& family, bool installedOnly) {
    static std::once_flag once;
    std::call_once(once, [] { FcInit(); });
    cFontFile result;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return result;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult fr = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &fr);
    FcPatternDestroy(pattern);
    if (!font) return result;
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    int index = 0;
    if (HasJapanese(font) && (!installedOnly || HasFamily(font, family)) &&
        FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
        result.strPath = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) result.nIndex = index;
        if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch)
            result.strFamily = reinterpret_cast<const char*>(name);
    }
    FcPatternDestroy(font);
    return result;
}

}  // namespace

uint32_t SjisCodeAt(const char* text, int left, int* bytes) {
    const auto c = static_cast<unsigned char>(text[0]);
    if (left >= 2 && IsSjisLeadByte(c) && IsSjisTrailByte(static_cast<unsigned char>(text[1]))) {
        *bytes = 2;
        return static_cast<uint32_t>(c) << 8 | static_cast<unsigned char>(text[1]);
    }
    *bytes = 1;
    return c;
}

uint32_t SjisCodePoint(uint32_t code) {
    if (code < 0x20 || code == 0x7F || code > 0xFFFF) return 0;
    std::atomic<uint32_t>& slot = g_codePoints[code];
    const uint32_t known = slot.load(std::memory_order_relaxed);
    if (known != 0) return known - 1;
    char bytes[2];
    size_t n = 0;
    if (code > 0xFF) bytes[n++] = static_cast<char>(code >> 8);
    bytes[n++] = static_cast<char>(code & 0xFF);
    uint32_t u = DecodeUtf8(platform::SjisToUtf8(std::string_view(bytes, n)));
    if (u == 0xFFFD || u < 0x20) u = 0;
    slot.store(u + 1, std::memory_order_relaxed);
    return u;
}

cFontFile MatchFontFile(const char* faceName) {
    const std::string name = platform::SjisToUtf8(faceName ? faceName : "");
    std::string family = name;
    for (const FontAlias& a : kFontAliases) {
        if (name == reinterpret_cast<const char*>(a.szWindows)) {
            family = a.szFamily;
            break;
        }
    }
    cFontFile file;
    if (!family.empty()) file = MatchWithFontconfig(family, true);
    if (file.strPath.empty()) file = MatchWithFontconfig(kJapaneseDefault, true);
    // Without the default, fontconfig's best Japanese face: text is still drawn.
    if (file.strPath.empty()) file = MatchWithFontconfig(kJapaneseDefault, false);
    return file;
}

std::unique_ptr<cFontFace> cFontFace::Create(const char* faceName, int height, int width) {
    if (height <= 0) return nullptr;
    cFontFile file = MatchFontFile(faceName);
    if (file.strPath.empty()) return nullptr;
    std::lock_guard lock(FreeTypeMutex());
    FT_Library lib = FreeType();
    FT_Face face = nullptr;
    if (!lib || FT_New_Face(lib, file.strPath.c_str(), file.nIndex, &face) != 0) return nullptr;
    std::unique_ptr<cFontFace> f(new cFontFace());
    f->m_file = std::move(file);
    f->m_ftFace = face;
    f->m_nHeight = height;

    // A height names the cell, ascent + descent. The IPA faces carry the Windows faces' ascent and
    // descent in their horizontal header; their Windows descent is padded for clipping and would
    // shrink the glyphs.
    long asc = face->ascender, desc = -face->descender, avg = 0;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2) avg = os2->xAvgCharWidth;
    if (asc + desc <= 0 && os2) {
        asc = os2->usWinAscent;
        desc = os2->usWinDescent;
    }
    if (asc + desc <= 0) {
        asc = face->units_per_EM;
        desc = 0;
    }
    const long upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    const long cell = asc + desc;
    const FT_F26Dot6 charHeight = static_cast<FT_F26Dot6>(static_cast<long long>(height) * 64 * upem / cell);
    FT_F26Dot6 charWidth = charHeight;
    if (width > 0 && avg > 0) charWidth = static_cast<FT_F26Dot6>(static_cast<long long>(width) * 64 * upem / avg);
    if (FT_Set_Char_Size(face, charWidth, charHeight, 72, 72) != 0) return nullptr;
    f->m_nAscent = static_cast<int>((asc * height + cell / 2) / cell);
    return f;
}

cFontFace::~cFontFace() {
    if (m_ftFace) {
        std::lock_guard lock(FreeTypeMutex());
        FT_Done_Face(static_cast<FT_Face>(m_ftFace));
    }
}

cGlyphBitmap cFontFace::Render(uint32_t codePoint) {
    cGlyphBitmap g;
    auto face = static_cast<FT_Face>(m_ftFace);
    const FT_UInt index = codePoint ? FT_Get_Char_Index(face, codePoint) : 0;
    // The game's fonts are bitmap-style grid fonts, and text is composed on keyed surfaces: a
    // partly covered pixel would carry the transparent colour into the picture, and at 16 dots it
    // would close the one-pixel gaps between a dense kanji's strokes into a bar.
    const FT_Int32 load = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
    if (FT_Load_Glyph(face, index, load) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    g.nAdvance = static_cast<int>((slot->advance.x + 32) >> 6);
    // Undefined codes and characters the face lacks keep their advance but draw nothing.
    if (index == 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.nLeft = slot->bitmap_left;
    g.nTop = slot->bitmap_top;
    g.nWidth = static_cast<int>(bm.width);
    g.nHeight = static_cast<int>(bm.rows);
    g.coverage.assign(static_cast<size_t>(g.nWidth) * g.nHeight, 0);
    for (int y = 0; y < g.nHeight; ++y) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        uint8_t* out = g.coverage.data() + static_cast<size_t>(y) * g.nWidth;
        for (int x = 0; x < g.nWidth; ++x) {
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)  // a face's own grey bitmap strike
                out[x] = 2 * row[x] >= bm.num_grays - 1 ? 255 : 0;
        }
    }
    return g;
}

const cGlyphBitmap& cFontFace::Glyph(uint32_t sjisCode) {
    std::lock_guard lock(m_mutex);
    auto it = m_glyphs.find(sjisCode);
    if (it != m_glyphs.end()) return *it->second;
    const uint32_t cp = SjisCodePoint(sjisCode);
    cGlyphBitmap g;
    {
        std::lock_guard ftLock(FreeTypeMutex());
        g = Render(cp);
    }
    auto& slot = m_glyphs[sjisCode];
    slot = std::make_unique<cGlyphBitmap>(std::move(g));
    return *slot;
}

int cFontFace::Extent(const char* text, int bytes) {
    int width = 0;
    for (int i = 0; i < bytes;) {
        int n = 1;
        const uint32_t code = SjisCodeAt(text + i, bytes - i, &n);
        width += Glyph(code).nAdvance;
        i += n;
    }
    return width;
}
