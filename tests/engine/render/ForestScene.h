/*
 * Generates the scene from formulas alone, so each run writes the same files. ForestHeight is the
 * single source of ground level: it fills the terrain grid and also sets the height of the trees,
 * rocks, camera, mushrooms and stone block, which keeps them all on the ground. WriteForestScene
 * saves the terrain first, then collects instance lists as JSON text, and finally splices those
 * lists into one scene document that refers to the terrain by its file name.
 */
#pragma once
// A small forest scene in data, written to a throwaway asset folder: rolling terrain, a forest piece of
// conifers, broadleaves and rocks, two mushrooms in front of the main camera (the red one to its
// right, the brown one to its left), a sun, sky and fog, and a post-processing volume.

#include "AssetDir.h"
#include "engine/data/TerrainData.h"

#include <cmath>
#include <string>

// The waves stay within 3.4 units either way. North of z = 0 a slope is added that starts at zero
// height and zero steepness, so there is no step at the join, and reaches about 13.5 at z = 95.
inline float ForestHeight(float x, float z)
{
    return 2.2f * std::sin(x * 0.07f) * std::cos(z * 0.05f) + 1.2f * std::sin(z * 0.11f + 1.0f) +
           (z > 0 ? z * z * 0.0015f : 0.0f);
}

inline void WriteForestScene(AssetDir& assets, const std::string& sceneName = "Forest")
{
    // The grid has 81 points 2 units apart, so it spans 160 units: x from -80 to 80 and z from -60
    // to 100. That is wider than the tree grid plus its jitter.
    TerrainData ground;
    ground.rows = ground.cols = 81;
    ground.cellSize = 2;
    ground.origin = {-80, 0, -60};
    // Heights are stored row by row, with z advancing per row and x per column. Swapping the loops
    // would mirror the ground against the objects placed with ForestHeight.
    for (int r = 0; r < ground.rows; ++r)
        for (int c = 0; c < ground.cols; ++c)
            ground.heights.push_back(ForestHeight(ground.origin.x + float(c) * 2, ground.origin.z + float(r) * 2));
    std::string error;
    std::filesystem::create_directories(assets.root / "terrain");
    ground.Save((assets.root / "terrain" / "forest_ground.terrain").string(), error);

    // Trees on a jittered grid, leaving a clearing around the view.
    std::string pines, broads, rocks;
    // Appends one instance as [x, y, z, yaw, scale], with a comma only between entries so the
    // joined list stays valid JSON. The base is sunk 0.2 below the ground so it does not hover on
    // a slope.
    auto add = [](std::string& list, float x, float z, float yaw, float scale) {
        if (!list.empty()) list += ", ";
        char buf[96];
        std::snprintf(buf, sizeof buf, "[%.2f, %.2f, %.2f, %.0f, %.2f]", x, ForestHeight(x, z) - 0.2f, z, yaw, scale);
        list += buf;
    };
    // The counter advances in the loop header, so cells skipped for the clearing still use up a
    // number and the jitter, yaw and scale of later cells do not depend on the clearing's size.
    int n = 0;
    for (float z = -50; z < 95; z += 7)
        for (float x = -75; x < 75; x += 7, ++n) {
            const float jx = x + 3.0f * std::sin(float(n) * 12.9898f), jz = z + 3.0f * std::cos(float(n) * 78.233f);
            // The clearing is a circle of radius 16 around (0, -5). The camera at (0, -20) is 15
            // from that centre, just inside it.
            if (std::hypot(jx, jz + 5) < 16) continue;
            const float scale = 0.8f + 0.4f * std::fabs(std::sin(float(n) * 3.7f));
            // Slow waves over the position choose the kind, so neighbouring trees tend to match
            // and form groves. The scale lies between 0.8 and 1.2.
            add(std::sin(jx * 0.05f) + std::cos(jz * 0.07f) > 0.2f ? broads : pines, jx, jz, float(n * 37 % 360),
                scale);
            // Every fifth cell outside the clearing also gets a rock beside its tree, scaled from
            // 0.6 to 1.2.
            if (n % 5 == 0) add(rocks, jx + 2.5f, jz - 1.5f, float(n * 53 % 360), 0.6f + 0.1f * float(n % 7));
        }

    // Eye height is 1.7 above the ground at the camera's own x and z, which must match the
    // position written in the scene.
    const float eye = ForestHeight(0, -20) + 1.7f;
    const std::string mushroom = R"({"kind": "group", "parts": [
        {"kind": "lathe", "segments": 10, "colour": [0.93, 0.9, 0.82], "profile": [[0, 0], [0.05, 0], [0.05, 0], [0.045, 0.12], [0.04, 0.2], [0, 0.2]]},
        {"kind": "lathe", "segments": 12, "colour": CAP, "profile": [[0, 0.17], [0.14, 0.17], [0.14, 0.17], [0.15, 0.2], [0.12, 0.26], [0.06, 0.3], [0, 0.31]]}]})";
    // Works on a copy of the template, so each mushroom replaces its own CAP marker. The template
    // is not valid JSON until that is done.
    auto cap = [&](const char* colour) {
        std::string m = mushroom;
        m.replace(m.find("CAP"), 3, colour);
        return m;
    };
    // Formats a position standing on the ground. The lift is for meshes centred on their origin:
    // the stone block is 1 high and is raised by 0.5.
    auto at = [](float x, float z, float lift = 0) {
        return "[" + std::to_string(x) + ", " + std::to_string(ForestHeight(x, z) + lift) + ", " + std::to_string(z) +
               "]";
    };

    // The mushrooms stand 5 and 6 units ahead of the camera, inside the clearing. Fog is complete
    // at 140, before the far plane at 150, so distant trees fade out before they are cut off.
    assets.Write("scenes/" + sceneName + ".json", R"({"objects": [
  {"name": "Render Settings", "components": [{"type": "RenderSettings", "fields": {"skybox": "ClearDay", "fogStart": 40, "fogEnd": 140}},
                                             {"type": "PostProcessVolume", "fields": {"contrast": 1.06, "saturation": 1.1, "vignette": 0.25}}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, )" +
                                                      std::to_string(eye) + R"(, -20], "rotation": [6, 0, 0],
   "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "farClipPlane": 150}}]},
  {"name": "Sun", "rotation": [45, -35, 0], "components": [{"type": "Light", "fields": {"intensity": 1.1, "shadows": "hard"}}]},
  {"name": "Ground", "components": [{"type": "TerrainRenderer", "fields": {"terrainData": "forest_ground", "lowHeight": -3, "highHeight": 10}}]},
  {"name": "Forest Piece", "components": [{"type": "ForestBatch", "fields": {"kinds": [
     {"mesh": {"kind": "conifer", "height": 9, "radius": 2.3}, "instances": [)" +
                                                      pines + R"(]},
     {"mesh": {"kind": "broadleaf", "height": 7.5, "radius": 2.6, "seed": 3, "foliage": [0.28, 0.5, 0.2], "foliageTip": [0.45, 0.64, 0.26]},
      "instances": [)" + broads + R"(]},
     {"mesh": {"kind": "rock", "radius": 0.9, "seed": 5, "colour": [0.42, 0.41, 0.39]}, "castShadows": false, "instances": [)" +
                                                      rocks + R"(]}]}}]},
  {"name": "Red Mushroom", "position": )" + at(1.2f, -15) +
                                                      R"(, "scale": [3, 3, 3],
   "components": [{"type": "MeshRenderer", "fields": {"mesh": )" +
                                                      cap("[0.8, 0.16, 0.1]") + R"(}}]},
  {"name": "Brown Mushroom", "position": )" + at(-1.5f, -14) +
                                                      R"(, "scale": [3.5, 3.5, 3.5],
   "components": [{"type": "MeshRenderer", "fields": {"mesh": )" +
                                                      cap("[0.55, 0.36, 0.18]") + R"(}}]},
  {"name": "Stone Block", "position": )" + at(-5, -4, 0.5f) +
                                                      R"(, "rotation": [0, 30, 0],
   "components": [{"type": "MeshRenderer", "fields": {"mesh": {"kind": "box", "size": [1.5, 1, 1]}, "material": {"colour": [0.6, 0.58, 0.55]}}}]}
]})");
}
