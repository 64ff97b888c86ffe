// Build-time generator: reads a gzip'd PSF1 console font with a Unicode table
// and writes the C++ table of the 8 x 8 glyphs for the 256 codes of code page
// 866, in code order.
//
//   psf2cp866 FONT.psf.gz OUTPUT.cpp
//
// Codes 0x20-0x7E and 0x80-0xFF take the character iconv gives for CP866.
// Codes 0x01-0x1F and 0x7F are control codes to iconv; the VGA character set
// shows them as the usual pictures (smileys, card suits, arrows, the house),
// which is what a PC screen draws for them (the font lists the two pointers
// of 0x10 and 0x11 as U+25B6 and U+25C0). Code 0 is blank.

#include <zlib.h>
#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int glyph_height = 8;

// What the VGA character set shows for the control codes 0x01-0x1F.
constexpr std::array<char32_t, 32> control_pictures = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25B6, 0x25C0, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t house = 0x2302;  // what code 0x7F shows

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "psf2cp866: %s\n", what.c_str());
    std::exit(1);
}

std::vector<unsigned char> read_gzip(const char* path)
{
    gzFile in = gzopen(path, "rb");
    if (!in)
        fail(std::string("cannot open ") + path + ": " + std::strerror(errno));
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    int got;
    while ((got = gzread(in, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    int err = 0;
    const char* msg = gzerror(in, &err);
    if (got < 0 || err != Z_OK)
        fail(std::string("cannot read ") + path + ": " + msg);
    gzclose(in);
    return bytes;
}

// The Unicode character iconv gives for one CP866 byte.
char32_t cp866_to_unicode(iconv_t cd, unsigned char byte)
{
    char in[1] = {static_cast<char>(byte)};
    char32_t out = 0;
    char* inp = in;
    size_t inleft = 1;
    char* outp = reinterpret_cast<char*>(&out);
    size_t outleft = sizeof out;
    if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1))
        fail("iconv has no character for CP866 byte " + std::to_string(byte));
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        fail("usage: psf2cp866 FONT.psf.gz OUTPUT.cpp");

    const std::vector<unsigned char> psf = read_gzip(argv[1]);
    if (psf.size() < 4 || psf[0] != 0x36 || psf[1] != 0x04)
        fail(std::string(argv[1]) + " is not a PSF1 font");
    const unsigned mode = psf[2];
    const unsigned height = psf[3];
    const size_t glyphs = (mode & 0x01) ? 512 : 256;
    if (height != glyph_height)
        fail("the font's glyphs are " + std::to_string(height) + " rows high, not 8");
    if (!(mode & 0x02))
        fail("the font has no Unicode table");
    const size_t table_at = 4 + glyphs * height;
    if (psf.size() < table_at)
        fail("the font file is cut short");

    // Unicode table: per glyph, 16-bit little-endian code points ending in
    // 0xFFFF; 0xFFFE starts sequences, which are not single characters.
    std::map<char32_t, size_t> glyph_of;
    size_t at = table_at;
    for (size_t g = 0; g < glyphs; ++g) {
        bool in_sequence = false;
        for (;;) {
            if (at + 2 > psf.size())
                fail("the font's Unicode table is cut short");
            const char32_t u = psf[at] | (psf[at + 1] << 8);
            at += 2;
            if (u == 0xFFFF)
                break;
            if (u == 0xFFFE)
                in_sequence = true;
            else if (!in_sequence)
                glyph_of.emplace(u, g);
        }
    }

    iconv_t cd = iconv_open("UTF-32LE", "CP866");
    if (cd == reinterpret_cast<iconv_t>(-1))
        fail(std::string("iconv cannot convert CP866: ") + std::strerror(errno));

    const char* font_name = std::strrchr(argv[1], '/');
    font_name = font_name ? font_name + 1 : argv[1];
    std::string out =
        "// Generated at build time by psf2cp866 from the console font\n"
        "// " + std::string(font_name) + ": 8 x 8 glyphs for code page 866, in code order;\n"
        "// a row's most significant bit is its leftmost pixel.\n"
        "#include \"graphics/font.hpp\"\n\n"
        "namespace gfx {\n\nconst GlyphTable font8x8 = {{\n";
    for (int code = 0; code < 256; ++code) {
        char32_t u;
        if (code < 0x20)
            u = control_pictures[code];
        else if (code == 0x7F)
            u = house;
        else
            u = cp866_to_unicode(cd, static_cast<unsigned char>(code));

        std::array<unsigned char, glyph_height> rows{};
        if (code != 0) {
            auto found = glyph_of.find(u);
            if (found == glyph_of.end()) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(u));
                fail("the font has no glyph for " + std::string(hex) + " (code " +
                     std::to_string(code) + ")");
            }
            std::memcpy(rows.data(), &psf[4 + found->second * height], glyph_height);
        }
        char line[96];
        std::snprintf(line, sizeof line,
                      "    {0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X},"
                      "  // 0x%02X\n",
                      rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7],
                      code);
        out += line;
    }
    out += "}};\n\n}  // namespace gfx\n";
    iconv_close(cd);

    std::ofstream file(argv[2], std::ios::binary);
    file << out;
    file.close();
    if (!file)
        fail(std::string("cannot write ") + argv[2]);
    return 0;
}
