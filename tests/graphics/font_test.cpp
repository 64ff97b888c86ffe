// The glyphs the program draws, against references of their own: for every
// code of code page 866, the glyph that the console font FullCyrSlav-VGA8's
// own Unicode table gives for the character iconv decodes from that byte.
//
// iconv decodes 0x01-0x1F and 0x7F as control characters; a PC screen shows
// them as the pictures of the IBM PC character set (code page 437's
// graphic characters), which is what the program draws: those codes take the
// picture's character below. Code 0 is blank.
#include "graphics/font.hpp"

#include <gtest/gtest.h>

#include <iconv.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The IBM PC character set's pictures for the codes 0x01-0x1F, and 0x7F.
constexpr std::array<char32_t, 32> pc_pictures = {
    0,      U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'▶', U'◀', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};
constexpr char32_t pc_picture_7f = U'⌂';

std::string hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// A PSF1 font as its file says: the glyphs, and which glyph each character has.
struct PsfFont {
    int height = 0;
    std::vector<gfx::Glyph> glyphs;
    std::map<char32_t, std::size_t> glyph_of;
};

std::vector<std::uint8_t> gunzip(const char* path)
{
    std::vector<std::uint8_t> bytes;
    gzFile file = gzopen(path, "rb");
    if (!file) {
        ADD_FAILURE() << "cannot open " << path;
        return bytes;
    }
    std::uint8_t block[1 << 14];
    int got = 0;
    while ((got = gzread(file, block, sizeof block)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    EXPECT_EQ(got, 0) << "cannot read " << path;
    gzclose(file);
    return bytes;
}

// PSF1: magic 36 04, a mode byte (bit 0: 512 glyphs, bit 1: a Unicode table),
// the glyph height, the glyphs a byte per row, then per glyph its characters
// as 16-bit little-endian values up to FFFF (after FFFE: sequences of
// several characters, which no single code draws).
PsfFont read_psf1(const char* path)
{
    PsfFont font;
    const std::vector<std::uint8_t> file = gunzip(path);
    if (file.size() < 4 || file[0] != 0x36 || file[1] != 0x04) {
        ADD_FAILURE() << path << " is not a PSF1 font";
        return font;
    }
    const std::size_t count = file[2] & 1 ? 512 : 256;
    font.height = file[3];
    EXPECT_TRUE(file[2] & 2) << path << " has no Unicode table";
    if (font.height != gfx::glyph_height || file.size() < 4 + count * font.height) {
        ADD_FAILURE() << path << " has no 8-row glyphs";
        return font;
    }
    auto at = file.begin() + 4;
    for (std::size_t g = 0; g < count; ++g, at += font.height)
        std::copy(at, at + font.height, font.glyphs.emplace_back().begin());

    std::size_t glyph = 0;
    bool sequence = false;
    for (; at + 1 < file.end() && glyph < count; at += 2) {
        const char32_t value = at[0] | at[1] << 8;
        if (value == 0xFFFF) {
            ++glyph;
            sequence = false;
        } else if (value == 0xFFFE) {
            sequence = true;
        } else if (!sequence) {
            EXPECT_TRUE(font.glyph_of.emplace(value, glyph).second)
                << "U+" << hex(value, 4) << " has two glyphs in " << path;
        }
    }
    EXPECT_EQ(glyph, count) << "the Unicode table of " << path << " is cut short";
    return font;
}

// Decodes code page 866 bytes one at a time with iconv.
class Cp866Decoder {
public:
    Cp866Decoder() : cd_(iconv_open("UTF-32LE", "CP866")) {}
    ~Cp866Decoder()
    {
        if (usable())
            iconv_close(cd_);
    }
    Cp866Decoder(const Cp866Decoder&) = delete;
    Cp866Decoder& operator=(const Cp866Decoder&) = delete;
    bool usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    char32_t operator()(std::uint8_t code)
    {
        char in = static_cast<char>(code);
        unsigned char out[4] = {};
        char *in_at = &in, *out_at = reinterpret_cast<char*>(out);
        std::size_t in_left = 1, out_left = sizeof out;
        EXPECT_NE(iconv(cd_, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1))
            << "iconv cannot decode 0x" << hex(code, 2);
        return out[0] | out[1] << 8 | out[2] << 16 | char32_t(out[3]) << 24;
    }

private:
    iconv_t cd_;
};

// The character code `code` shows.
char32_t character_of(std::uint8_t code, Cp866Decoder& iconv_cp866)
{
    if (code < pc_pictures.size())
        return pc_pictures[code];
    if (code == 0x7F)
        return pc_picture_7f;
    return iconv_cp866(code);
}

std::string rows_text(const gfx::Glyph& glyph)
{
    std::string text;
    for (const std::uint8_t row : glyph)
        text += " " + hex(row, 2);
    return text;
}

TEST(Font, EveryCodeHasTheGlyphOfItsCharacterInTheConsoleFont)
{
    const PsfFont font = read_psf1(CATALOGUE_REFERENCE_FONT);
    ASSERT_FALSE(font.glyphs.empty());
    Cp866Decoder iconv_cp866;
    ASSERT_TRUE(iconv_cp866.usable()) << "iconv does not know CP866";
    std::string wrong;
    for (int code = 0; code < 256; ++code) {
        const char32_t character = character_of(static_cast<std::uint8_t>(code), iconv_cp866);
        gfx::Glyph want{};
        if (code != 0) {
            const auto found = font.glyph_of.find(character);
            if (found == font.glyph_of.end()) {
                ADD_FAILURE() << "the font has no glyph for U+" << hex(character, 4);
                continue;
            }
            want = font.glyphs[found->second];
        }
        if (gfx::font8x8[code] != want)
            wrong += "\n  0x" + hex(code, 2) + " U+" + hex(character, 4) + ": drawn" +
                     rows_text(gfx::font8x8[code]) + ", font" + rows_text(want);
    }
    EXPECT_TRUE(wrong.empty()) << "codes drawn with another glyph than their character's:" << wrong;
}

// Whatever the font: no letter looks like a piece of a box or a frame
// (0xB0-0xDF lie between the Cyrillic letters 0x80-0xAF and 0xE0-0xF7).
TEST(Font, CyrillicLettersDifferFromBoxDrawingPieces)
{
    std::string alike;
    for (int letter = 0x80; letter <= 0xF7; letter = letter == 0xAF ? 0xE0 : letter + 1)
        for (int piece = 0xB0; piece <= 0xDF; ++piece)
            if (gfx::font8x8[letter] == gfx::font8x8[piece])
                alike += " 0x" + hex(letter, 2) + "=0x" + hex(piece, 2);
    EXPECT_TRUE(alike.empty()) << "letters drawn as box pieces:" << alike;
}

}  // namespace
