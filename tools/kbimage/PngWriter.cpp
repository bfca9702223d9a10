/*
 * Converts the image to 8-bit RGBA and streams it row by row through libpng into a file opened for
 * binary writing, with row filtering off, compression level 9 and the image's dots-per-metre
 * stored as pHYs. libpng errors jump back to the setjmp branch, which frees the write and info
 * structs, while the unique_ptr closes the file on every return path.
 */
#include "PngWriter.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool WriteUnfilteredPng(const QImage& image, const QString& path) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) return false;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by longjmp to this point, so it must be set before any call that can
    // fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgba.width()),
                 static_cast<png_uint_32>(rgba.height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // The picture tells 2x artwork from 1x by this resolution.
    png_set_pHYs(png, info, static_cast<png_uint_32>(rgba.dotsPerMeterX()),
                 static_cast<png_uint_32>(rgba.dotsPerMeterY()), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // Each RGBA8888 scan line is width times four bytes in R, G, B, A order, matching the IHDR
    // layout, so rows pass straight through.
    for (int y = 0; y < rgba.height(); ++y) png_write_row(png, rgba.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Flushing here makes buffered write errors show in the result before the deleter closes the
    // file.
    return std::fflush(file.get()) == 0;
}
