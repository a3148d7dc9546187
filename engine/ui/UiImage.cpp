/*
 * Registers UiImage's fields by name and builds UiTexture pictures from raw pixels, taking their
 * ids from the counter that atlases use too.
 */
#include "engine/ui/UiImage.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"

#include <atomic>

void UiImage::Describe(TypeInfo<UiImage>& t)
{
    t.Field("color", &UiImage::color)
        .Field("sprite", &UiImage::sprite)
        .Field("texture", &UiImage::texture)
        .Field("uvRect", &UiImage::uvRect)
        .Field("raycastTarget", &UiImage::raycastTarget);
}

std::uint64_t UiTexture::NewId()
{
    // Starts at 1, so the 0 of an unset id is not handed out; atomic, so two threads cannot get
    // the same one.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

std::shared_ptr<const UiTexture> UiTexture::Create(int width, int height, std::vector<std::uint8_t> rgba)
{
    // Four bytes per pixel: a 2 x 2 picture takes exactly 16.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        Log::Error("UI texture of " + std::to_string(width) + " x " + std::to_string(height) + " needs " +
                   std::to_string(std::max(0, width) * std::max(0, height) * 4) + " bytes, got " +
                   std::to_string(rgba.size()));
        return nullptr;
    }
    auto t = std::make_shared<UiTexture>();
    t->width = width;
    t->height = height;
    t->rgba = std::move(rgba);
    t->id = NewId();
    return t;
}
