// Makes the desktop icon from the program's own screen: draws the frame as the
// program does at start, takes the top-left corner (the start of the title
// line, the "Save" of the command legend, the light cyan rule and the yellow
// "Num" heading on the red background) and scales it with nearest neighbour.
//
//   make_icon SIZE OUTPUT.png
//
// writes a SIZE x SIZE palette PNG (the screen's 16 colours, pixel values the
// colour numbers), the same form as the program's screenshots.
#include "graphics/graphics.hpp"
#include "screen/screen.hpp"
#include "graphics/surface.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The corner of the screen the icon shows, in screen pixels.
constexpr int crop_left = 0, crop_top = 0, crop_size = 32;

// The SIZE x SIZE picture: each pixel the colour number of the screen pixel
// its centre falls on.
std::vector<png_byte> scaled_corner(const gfx::Surface& screen, int size)
{
    std::vector<png_byte> pixels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[static_cast<size_t>(y) * size + x] =
                screen.at(crop_left + x * crop_size / size, crop_top + y * crop_size / size);
    return pixels;
}

bool write_icon(const gfx::Surface& screen, int size, const char* path)
{
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "make_icon: cannot create %s: %s\n", path, std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        std::fprintf(stderr, "make_icon: out of memory\n");
        return false;
    }
    std::vector<png_byte> pixels = scaled_corner(screen, size);
    std::vector<png_bytep> rows(static_cast<size_t>(size));
    for (int y = 0; y < size; ++y)
        rows[static_cast<size_t>(y)] = pixels.data() + static_cast<size_t>(y) * size;

    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(path);
        std::fprintf(stderr, "make_icon: cannot write %s\n", path);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[gfx::colour_count];
    for (int c = 0; c < gfx::colour_count; ++c)
        palette[c] = {screen.palette()[c].r, screen.palette()[c].g, screen.palette()[c].b};
    png_set_PLTE(png, info, palette, gfx::colour_count);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        std::remove(path);
        std::fprintf(stderr, "make_icon: cannot write %s: %s\n", path, std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon SIZE OUTPUT.png\n");
        return 2;
    }
    char* end = nullptr;
    const long size = std::strtol(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || size < 1 || size > 1024) {
        std::fprintf(stderr, "make_icon: bad size '%s'\n", argv[1]);
        return 2;
    }

    initgr();
    setscr();
    return write_icon(gfx::screen(), static_cast<int>(size), argv[2]) ? 0 : 1;
}
