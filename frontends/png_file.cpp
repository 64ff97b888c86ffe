// The PNG is made in memory, then written as any file of ours is (see
// files/write_file.hpp): an old shot stays whole until the new one is.
#include "frontends/png_file.hpp"

#include "files/write_file.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

namespace frontends {
namespace {

// What libpng reports through: the reason of a failure, and the bytes made.
// The callbacks run inside libpng's C code and leave it by longjmp, so they
// neither throw nor allocate there: the reason is copied into a fixed buffer
// and becomes a string only back in our code.
struct Encoding {
    char reason[256] = "";  // longer than any libpng message
    std::vector<char> bytes;
};

void on_png_error(png_structp png, png_const_charp message)
{
    auto* encoding = static_cast<Encoding*>(png_get_error_ptr(png));
    std::snprintf(encoding->reason, sizeof encoding->reason, "%s", message);
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Appends `size` bytes at `data`; false when there is no memory for them.
bool append(std::vector<char>& bytes, const png_byte* data, png_size_t size) noexcept
{
    try {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Raises the error outside any catch block: png_error leaves by longjmp,
// which must not cross a handler.
void on_png_bytes(png_structp png, png_bytep data, png_size_t size)
{
    if (!append(static_cast<Encoding*>(png_get_io_ptr(png))->bytes, data, size))
        png_error(png, "out of memory");
}

void on_png_flush(png_structp) {}

// Packs two 4-bit colour numbers into each byte of a row, left pixel high.
void pack_row(const std::uint8_t* pixels, png_byte* row)
{
    for (int x = 0; x < gfx::screen_width; x += 2)
        row[x / 2] = static_cast<png_byte>((pixels[x] << 4) | (pixels[x + 1] & 0x0F));
}

// The screen as PNG bytes into `encoding`; false with its reason set.
bool encode_into(const gfx::Surface& screen, Encoding& encoding)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, on_png_error,
                                              on_png_warning);
    if (!png) {
        std::snprintf(encoding.reason, sizeof encoding.reason, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    png_byte row[gfx::screen_width / 2];
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info)
            std::snprintf(encoding.reason, sizeof encoding.reason, "out of memory");
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &encoding, on_png_bytes, on_png_flush);
    png_set_IHDR(png, info, gfx::screen_width, gfx::screen_height, 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[gfx::colour_count];
    for (int i = 0; i < gfx::colour_count; ++i)
        palette[i] = {screen.palette()[i].r, screen.palette()[i].g, screen.palette()[i].b};
    png_set_PLTE(png, info, palette, gfx::colour_count);
    png_write_info(png, info);
    const std::uint8_t* pixels = screen.pixels().data();
    for (int y = 0; y < gfx::screen_height; ++y) {
        pack_row(pixels + y * gfx::screen_width, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The screen as PNG bytes into `encoding`; false with `reason` set.
bool encode(const gfx::Surface& screen, Encoding& encoding, std::string& reason)
{
    if (encode_into(screen, encoding))
        return true;
    reason = encoding.reason;
    return false;
}

void numbered_name(unsigned number, std::span<char> name)
{
    std::snprintf(name.data(), name.size(), "catalogue-%03u.png", number);
}

}  // namespace

bool write_png(const gfx::Surface& screen, const std::string& path, std::string& reason)
{
    Encoding encoding;
    if (!encode(screen, encoding, reason))
        return false;
    // What the user named that is no regular file (a device, a FIFO) is
    // written directly; a regular file is never written in place.
    constexpr files::Rules rules{.in_place_fallback = false, .into_non_regular = true};
    const files::Outcome written = files::replace_file(path.c_str(), encoding.bytes, rules);
    if (!written.ok)
        reason = written.reason();
    return written.ok;
}

bool write_numbered_png(const gfx::Surface& screen, std::string& path, std::string& reason)
{
    Encoding encoding;
    if (!encode(screen, encoding, reason))
        return false;
    char name[32];
    const files::Outcome written = files::create_first_free(numbered_name, name, encoding.bytes);
    if (!written.ok) {
        reason = written.reason();
        return false;
    }
    path = name;
    return true;
}

}  // namespace frontends
