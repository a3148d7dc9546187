#pragma once
// An RGBA8 picture made in code for an image, with an id the renderer can cache it under.

#include <cstdint>
#include <memory>
#include <vector>

struct UiTexture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // straight RGBA8, rows from the top
    std::uint64_t id = 0;

    // nullptr (with a logged error) when rgba does not hold width * height * 4 bytes
    static std::shared_ptr<const UiTexture> Create(int width, int height, std::vector<std::uint8_t> rgba);
    static std::uint64_t NewId();  // a fresh picture id, shared with text labels
};
