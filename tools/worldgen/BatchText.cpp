#include "tools/worldgen/BatchText.h"

#include "tools/worldgen/PieceWriter.h"
#include "tools/worldgen/RoadNetwork.h"
#include "tools/worldgen/Vegetation.h"

#include <cmath>
#include <map>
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
};

}  // namespace

std::string BatchText::Forest(const Vegetation& vegetation, const WorldSquare& square)
{
    const auto& kinds = Vegetation::Kinds();
    std::vector<std::string> lists(kinds.size());
    for (const Plant& p : vegetation.plants) {
        if (!square.Holds(p.position.x, p.position.z)) continue;
        std::string& l = lists[size_t(p.kind)];
        l += (l.empty() ? "[" : ", [") + N(p.position.x, 2) + ", " + N(p.position.y, 2) + ", " + N(p.position.z, 2) +
             ", " + N(p.yaw, 0) + ", " + N(p.scale, 2) + "]";
    }
    std::string out;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (lists[k].empty()) continue;
        out += (out.empty() ? "  {\"mesh\": " : ",\n  {\"mesh\": ") + kinds[k].mesh +
               ", \"castShadows\": " + (kinds[k].castShadows ? "true" : "false") + ",\n   \"instances\": [" + lists[k] +
               "]}";
    }
    return out;
}

std::string BatchText::Road(const RoadNetwork& roads, const WorldSquare& square)
{
    // A box turned about its width by the stretch's tilt, then placed and turned about the vertical
    // by its instance, so the strip follows the road up and down hills.
    std::map<int, std::vector<Stretch>> byTilt;
    for (const auto& road : roads.roads)
        for (std::size_t i = 0; i + 1 < road.size(); ++i) {
            const Vec3 a = road[i], b = road[i + 1], m = (a + b) * 0.5f;
            const Vec3 d = b - a;
            const float run = std::hypot(d.x, d.z);
            if (!square.Holds(m.x, m.z) || run < 1e-3f) continue;
            const int rise = int(std::lround(glm::degrees(std::atan2(d.y, run))));
            byTilt[rise].push_back({m, glm::degrees(std::atan2(d.x, d.z))});
        }
    std::string out;
    for (const auto& [rise, stretches] : byTilt) {
        // A positive turn about +X lowers the +Z end, so a rising stretch turns the other way.
        out += std::string(out.empty() ? "" : ",\n") +
               "  {\"mesh\": {\"kind\": \"group\", \"parts\": [{\"kind\": \"box\", \"size\": [" +
               N(RoadNetwork::kHalfWidth * 2 + 0.4, 2) + ", " + N(kRoadThickness, 2) + ", " +
               N(RoadNetwork::kStep + 0.5, 2) + "], \"colour\": " + kRoadColour + ", \"rotation\": [" +
               std::to_string(-rise) + ", 0, 0]}]}, \"castShadows\": false,\n   \"instances\": [";
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            const Stretch& s = stretches[i];
            out += std::string(i ? ", [" : "[") + N(s.middle.x, 2) + ", " +
                   N(s.middle.y + kRoadLift - kRoadThickness * 0.5f, 2) + ", " + N(s.middle.z, 2) + ", " + N(s.yaw, 1) +
                   "]";
        }
        out += "]}";
    }
    return out;
}
