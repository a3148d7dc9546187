/*
 * Decodes the atlas picture and its JSON sprite list into one read-only UiAtlas, and keeps the
 * atlas in use in a single shared slot. Parse takes the picture first, because the list is checked
 * against its real size, and gives up at the first error with the reason in why. A finished atlas
 * serves images once it is passed to Use; the UI's layout pass then looks sprites up through
 * Current and Find.
 */
#include "engine/ui/UiAtlas.h"

#include "engine/core/DataReader.h"
#include "engine/core/FieldCodecs.h"
#include "engine/ui/UiTexture.h"

#include <nlohmann/json.hpp>
#include <stb_image.h>

namespace {
std::shared_ptr<const UiAtlas>& Slot()
{
    static std::shared_ptr<const UiAtlas> atlas;
    return atlas;
}
}  // namespace

std::shared_ptr<const UiAtlas> UiAtlas::Parse(const std::string& png, const std::string& json, std::string& why)
{
    auto atlas = std::make_shared<UiAtlas>();
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &w, &h, &n, 4);
    if (!pixels) {
        why = std::string("picture: ") + (stbi_failure_reason() ? stbi_failure_reason() : "not a PNG");
        return nullptr;
    }
    atlas->width = w;
    atlas->height = h;
    atlas->rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);

    Json doc;
    if (!ParseData(json, doc, why)) return nullptr;
    DataReader r(doc, why);
    int width = 0, height = 0;
    if (!r.IsObject("an object") || !r.Only({"density", "width", "height", "sprites"}) ||
        !r.Need("density", atlas->density, 0.1f, 8) || !r.Need("width", width, 1, 16384) ||
        !r.Need("height", height, 1, 16384))
        return nullptr;
    if (width != w || height != h)
        return r.Fail("the list is for a " + std::to_string(width) + " x " + std::to_string(height) +
                      " picture, the picture is " + std::to_string(w) + " x " + std::to_string(h)),
               nullptr;
    const Json* list = codec::Member(doc, "sprites");
    if (!list) return r.Fail("sprites", "needs an object of sprites by name"), nullptr;
    for (const auto& [name, value] : list->items()) {
        DataReader s(value, why, "sprites." + name);
        int x = 0, y = 0, sw = 0, sh = 0;
        std::vector<float> slice;
        // x and y are read before w and h because they set the limits: in a 256 wide picture, x =
        // 200 leaves w at most 56.
        if (!s.IsObject("an object") || !s.Only({"x", "y", "w", "h", "slice"}) || !s.Need("x", x, 0, w - 1) ||
            !s.Need("y", y, 0, h - 1) || !s.Need("w", sw, 1, w - x) || !s.Need("h", sh, 1, h - y) ||
            !s.Read("slice", slice))
            return nullptr;
        if (!slice.empty() && slice.size() != 4) return s.Fail("slice", "takes four borders"), nullptr;
        UiSprite sprite;
        sprite.uv = {float(x) / w, float(y) / h, float(sw) / w, float(sh) / h};
        sprite.size = Vec2(float(sw), float(sh)) / atlas->density;
        for (size_t i = 0; i < slice.size(); ++i) {
            // Written as a negated test so that NaN is refused too.
            if (!(slice[i] >= 0)) return s.Fail("slice", "borders are 0 or more"), nullptr;
            sprite.border[i] = slice[i];
        }
        // Borders are in reference pixels, so density converts them: 6 + 6 at density 2 covers 24
        // atlas pixels, too much for a sprite 20 wide.
        if ((sprite.border[0] + sprite.border[2]) * atlas->density > float(sw) ||
            (sprite.border[1] + sprite.border[3]) * atlas->density > float(sh))
            return s.Fail("slice", "the borders are wider than the sprite"), nullptr;
        atlas->sprites.emplace(name, sprite);
    }
    // A fresh id per parse keeps a reloaded atlas from matching a texture cached for the old one.
    atlas->id = UiTexture::NewId();
    return atlas;
}

// The slot shares ownership; a pointer from Current may dangle once another atlas replaces it.
void UiAtlas::Use(std::shared_ptr<const UiAtlas> atlas) { Slot() = std::move(atlas); }
const UiAtlas* UiAtlas::Current() { return Slot().get(); }

const UiSprite* UiAtlas::Find(const std::string& name) const
{
    auto it = sprites.find(name);
    return it == sprites.end() ? nullptr : &it->second;
}
