// One face at one size: the font file chosen for a Windows face name, glyphs rendered monochrome by
// FreeType and kept per character, and Shift-JIS text walked glyph by glyph. The cell height is the
// Windows font's ascent + descent, as a height passed to the font creation calls means.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// Coverage of one glyph, 0 or 255 per pixel; the box is placed relative to the pen on the baseline.
struct cGlyphBitmap {
    int nLeft = 0;     // from the pen position to the box's left edge
    int nTop = 0;      // from the baseline up to the box's top row
    int nWidth = 0;
    int nHeight = 0;
    int nAdvance = 0;  // pixels the pen moves on
    std::vector<uint8_t> coverage;
};

// The Shift-JIS code of the character at text[0]: lead << 8 | trail for a double-byte character,
// else the byte. bytes receives 1 or 2.
uint32_t SjisCodeAt(const char* text, int left, int* bytes);
// The Unicode character of a Shift-JIS code through code page 932; 0 for an undefined code and for
// control bytes.
uint32_t SjisCodePoint(uint32_t code);

// The font file (and face index in it) for a face name as the game data gives it (Shift-JIS):
// known Windows Japanese faces go through the alias table, others through fontconfig with lang ja.
// A face fontconfig does not have by that name, or without Japanese, gives way to the Japanese
// default, IPAGothic, else fontconfig's best Japanese face. Empty path when no font is installed.
struct cFontFile {
    std::string strPath;
    int nIndex = 0;
    std::string strFamily;
};
cFontFile MatchFontFile(const char* faceName);

class cFontFace {
public:
    // height: cell height in pixels; width: average character width, 0 for the face's own proportion.
    // Null when no font file can be opened.
    static std::unique_ptr<cFontFace> Create(const char* faceName, int height, int width);
    ~cFontFace();
    cFontFace(const cFontFace&) = delete;
    cFontFace& operator=(const cFontFace&) = delete;

    int Height() const { return m_nHeight; }
    int Ascent() const { return m_nAscent; }
    const cFontFile& File() const { return m_file; }

    // The glyph of a Shift-JIS code (see SjisCodeAt); never null. Undefined codes and missing glyphs
    // have no pixels.
    const cGlyphBitmap& Glyph(uint32_t sjisCode);
    // Width of the first bytes of a text drawn in one line (the advance sum).
    int Extent(const char* text, int bytes);

private:
    cFontFace() = default;
    cGlyphBitmap Render(uint32_t codePoint);

    cFontFile m_file;
    int m_nHeight = 0;
    int m_nAscent = 0;
    void* m_ftFace = nullptr;  // FT_Face
    std::mutex m_mutex;
    // Rendered glyphs by Shift-JIS code: an invisible speed-up, filled on first use.
    std::unordered_map<uint32_t, std::unique_ptr<cGlyphBitmap>> m_glyphs;
};
