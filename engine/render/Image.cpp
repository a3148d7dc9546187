/*
 * Fills, reads and saves an RGBA8 picture whose rows are stored top first while callers count y
 * from the bottom. Fill and PixelAt both flip the row, and Resize goes through Fill. WritePng
 * streams the encoder's output to a file and reports the first failure.
 */
#include "engine/render/Image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

std::uint8_t Image::ToByte(float v)
{
    // Clamped before the cast, as a value above 1 would not fit a byte. 0.5 gives 127.5, which
    // rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void Image::Resize(int w, int h, Color fill)
{
    // Negative sizes become 0 and leave an empty picture.
    width = std::max(w, 0);
    height = std::max(h, 0);
    rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    Fill(0, 0, width, height, fill);
}

void Image::Fill(int x, int y, int w, int h, Color colour)
{
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // With x = -2 and w = 5 the columns filled are 0 to 2.
    const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    const std::uint8_t px[4] = {ToByte(colour.r), ToByte(colour.g), ToByte(colour.b), ToByte(colour.a)};
    for (int row = y0; row < y1; ++row) {
        // In a picture 4 rows high, y = 0 lands in stored row 3.
        std::uint8_t* line =
            rgba.data() + static_cast<std::size_t>(height - 1 - row) * static_cast<std::size_t>(width) * 4;
        for (int col = x0; col < x1; ++col) std::copy(px, px + 4, line + static_cast<std::size_t>(col) * 4);
    }
}

std::uint32_t Image::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::uint8_t* p =
        rgba.data() +
        (static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool Image::WritePng(const std::string& path, std::string* error) const
{
    // The fields are public, so the buffer may not match the size; the encoder would then read
    // past its end.
    if (Empty() || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        if (error) *error = "no picture to write";
        return false;
    }
    // Written through our own file so that every write and the close are checked: a full disk
    // fails the call instead of leaving a cut-off file behind a success.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot write PNG to '" + path + "': " + std::strerror(errno);
        return false;
    }
    struct Out {
        FILE* file;
        int failure = 0;  // errno of the first failed write
    } out{file};
    auto write = [](void* context, void* data, int size) {
        auto* o = static_cast<Out*>(context);
        // After one failure the later chunks are skipped, so the first cause is the one reported.
        if (!o->failure && std::fwrite(data, 1, std::size_t(size), o->file) != std::size_t(size))
            o->failure = errno ? errno : EIO;
    };
    bool encoded = stbi_write_png_to_func(write, &out, width, height, 4, rgba.data(), width * 4) != 0;
    // Closing flushes what is still buffered, so a full disk may show only here.
    if (std::fclose(file) != 0 && !out.failure) out.failure = errno ? errno : EIO;
    if (!encoded || out.failure) {
        if (error)
            *error = "cannot write PNG to '" + path + "'" +
                     (out.failure ? std::string(": ") + std::strerror(out.failure) : "");
        return false;
    }
    return true;
}
