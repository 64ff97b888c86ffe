#include "frontends/png_file.hpp"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace frontends {
namespace {

struct PngError {
    std::string* reason;
};

void on_png_error(png_structp png, png_const_charp message)
{
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    *error->reason = message;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Packs two 4-bit colour numbers into each byte of a row, left pixel high.
void pack_row(const std::uint8_t* pixels, png_byte* row)
{
    for (int x = 0; x < gfx::screen_width; x += 2)
        row[x / 2] = static_cast<png_byte>((pixels[x] << 4) | (pixels[x + 1] & 0x0F));
}

bool write_stream(const gfx::Surface& screen, FILE* out, std::string& reason)
{
    PngError error{&reason};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error,
                                              on_png_warning);
    if (!png) {
        reason = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    png_byte row[gfx::screen_width / 2];
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info)
            reason = "out of memory";
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, out);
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

bool write_to_fd(const gfx::Surface& screen, int fd, const std::string& path, std::string& reason)
{
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        reason = std::strerror(errno);
        close(fd);
        unlink(path.c_str());
        return false;
    }
    bool ok = write_stream(screen, out, reason);
    if (ok && std::fflush(out) != 0) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(out) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        unlink(path.c_str());
    return ok;
}

}  // namespace

bool write_png(const gfx::Surface& screen, const std::string& path, std::string& reason)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    return write_to_fd(screen, fd, path, reason);
}

bool write_numbered_png(const gfx::Surface& screen, std::string& path, std::string& reason)
{
    for (unsigned n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "catalogue-%03u.png", n);
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            path = name;
            return write_to_fd(screen, fd, path, reason);
        }
        if (errno != EEXIST) {
            reason = std::strerror(errno);
            return false;
        }
    }
}

}  // namespace frontends
