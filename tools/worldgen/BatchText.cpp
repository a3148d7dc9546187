#include "tools/worldgen/BatchText.h"

#include "tools/worldgen/PieceWriter.h"
#include "tools/worldgen/RoadNetwork.h"
#include "tools/worldgen/Vegetation.h"

#include <cmath>
#include <vector>

namespace {

constexpr float kRoadThickness = 0.3f;
constexpr float kRoadLift = 0.06f;  // the drawn road's top above the carved ground
const char* const kRoadColour = "[0.47, 0.38, 0.27]";

std::string N(double v, int decimals) { return PieceWriter::Number(v, decimals); }

// A drawn stretch of road between two centreline points: its middle and its heading.
struct Stretch {
    Vec3 middle;
    float yaw;
    int rise;  // whole degrees up along it
};

}  // namespace

std::string BatchText::Forest(const Vegetation& vegetation, const WorldArea& area)
{
    const auto& kinds = Vegetation::Kinds();
    std::vector<std::string> lists(kinds.size());
    for (const Plant& p : vegetation.plants) {
        if (!area.Holds(p.position.x, p.position.z)) continue;
        std::string& l = lists[size_t(p.kind)];
        l += (l.empty() ? "[" : ", [") + N(p.position.x, 2) + ", " + N(p.position.y, 2) + ", " + N(p.position.z, 2) +
             ", " + N(p.yaw, 0) + ", " + N(p.scale, 2) + "]";
    }
    std::string out;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (lists[k].empty()) continue;
        out += (out.empty() ? "  {\"mesh\": " : ",\n  {\"mesh\": ") + kinds[k].mesh +
               ", \"castShadows\": " + (kinds[k].castShadows ? "true" : "false") +
               ", \"tintVariation\": " + N(kinds[k].tintVariation, 2) + ",\n   \"instances\": [" + lists[k] + "]}";
    }
    return out;
}

std::string BatchText::Road(const RoadNetwork& roads, const WorldArea& area)
{
    // A box placed, tilted by its stretch's rise (a positive tilt lowers the +Z end, so a rising
    // stretch tilts the other way) and turned about the vertical by its instance, so the strip
    // follows the road up and down hills; every stretch in the area is one kind.
    std::vector<Stretch> stretches;
    for (const auto& road : roads.roads)
        for (std::size_t i = 0; i + 1 < road.size(); ++i) {
            const Vec3 a = road[i], b = road[i + 1], m = (a + b) * 0.5f;
            const Vec3 d = b - a;
            const float run = std::hypot(d.x, d.z);
            if (!area.Holds(m.x, m.z) || run < 1e-3f) continue;
            const int rise = int(std::lround(glm::degrees(std::atan2(d.y, run))));
            stretches.push_back({m, glm::degrees(std::atan2(d.x, d.z)), rise});
        }
    if (stretches.empty()) return "";
    std::string out = "  {\"mesh\": {\"kind\": \"box\", \"size\": [" + N(RoadNetwork::kHalfWidth * 2 + 0.4, 2) + ", " +
                      N(kRoadThickness, 2) + ", " + N(RoadNetwork::kStep + 0.5, 2) + "], \"colour\": " + kRoadColour +
                      "}, \"castShadows\": false, \"lods\": false,\n   \"instances\": [";
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        const Stretch& s = stretches[i];
        out += std::string(i ? ", [" : "[") + N(s.middle.x, 2) + ", " +
               N(s.middle.y + kRoadLift - kRoadThickness * 0.5f, 2) + ", " + N(s.middle.z, 2) + ", " + N(s.yaw, 1) +
               ", 1, " + std::to_string(-s.rise) + "]";
    }
    return out + "]}";
}
