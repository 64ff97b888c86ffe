/*
 * Decodes a PNG with libpng into one byte per pixel, with its palette and header facts beside it.
 * The header is read first, then the row format is settled, then whole rows are read and copied
 * into a tightly packed pixel array.
 */
#include "tests/support/png_read.hpp"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace testing_support {

PngImage read_png(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a decoding error by jumping back here with a
    // nonzero value, which becomes an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("cannot decode " + path);
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    PngImage image;
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.colour_type = png_get_color_type(png, info);
    image.bit_depth = png_get_bit_depth(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    // The palette array belongs to libpng and goes with the read struct, so its entries are copied
    // out now.
    if (png_get_PLTE(png, info, &palette, &entries))
        for (int i = 0; i < entries; ++i)
            image.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
    if (image.bit_depth < 8)
        png_set_packing(png);  // one byte per pixel, values unscaled
    // Row size must be asked for after this call, which applies the packing: five pixels of 4 bits
    // take 3 bytes in the file but 5 in the unpacked row.
    png_read_update_info(png, info);
    const size_t row_bytes = png_get_rowbytes(png, info);
    std::vector<std::uint8_t> rows(row_bytes * image.height);
    std::vector<png_bytep> row_pointers(image.height);
    for (int y = 0; y < image.height; ++y)
        row_pointers[y] = rows.data() + y * row_bytes;
    png_read_image(png, row_pointers.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    // Rows are stepped by row_bytes and pixels by width; one byte is taken at offset x, which is
    // the whole pixel only for one-channel images of at most 8 bits.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels[y * image.width + x] = rows[y * row_bytes + x];
    return image;
}

}  // namespace testing_support
