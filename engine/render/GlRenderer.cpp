/*
 * Runs a finished FramePlan through OpenGL, desktop core or ES 3, and can read the resulting
 * picture back. Draw sizes the targets, fills the shadow map, draws the cameras into a scene
 * target, resolves and grades that, lays the overlay on top and copies the final target to the
 * window. Meshes, textures and batches are uploaded when a draw first needs them, and version
 * numbers tell when a copy is stale. The draw helpers share a record of what is bound (boundMesh,
 * boundMaterial, usingFaceted, currentPass), so code that changes GL bindings between draws has to
 * keep that record true.
 */
#include "engine/render/GlRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/Window.h"

#if defined(__ANDROID__)
#include <GLES3/gl3.h>  // the NDK's own; the desktop resolves through epoxy
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Shader bodies are shared; each context gets the header its language needs.
const char* EsVertexHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
// ES gives fragment shaders no default precision for float or for sampler2DShadow, so without
// these lines the mesh fragment shader would not compile there. uShadowMatrix is declared in both
// mesh stages, and ES wants the same precision on both sides.
const char* EsFragmentHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
// The version line has to be the first thing in a shader, which is why BuildProgram puts a header
// before the defines and the body.
const char* CoreHeader = "#version 330 core\n";

// Bits of uFlags. MeshFragment tests them as plain numbers (1, 2, 4, 8, 16, 32), so a change here
// must be made there too. A lit, textured, fogged material sends 1 + 4 + 16 = 21.
enum MaterialFlag { Lit = 1, VertexColour = 2, Textured = 4, Shadowed = 8, Fogged = 16, Ground = 32 };

// FACETED meshes carry each triangle's normal and colour on its last (provoking) vertex.
const char* MeshVertex = R"(
#ifdef FACETED
#define FACE flat
#else
#define FACE
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aUv;
layout(location = 4) in mat4 aWorld;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform vec3 uCameraPosition;
FACE out vec3 vNormal;
FACE out vec4 vColour;
out vec2 vUv;
out vec4 vShadow;
out vec3 vWorld;
out float vDistance;
void main()
{
    // A copy's tint rides in its matrix's bottom row, which an affine placement leaves at 0 0 0 1.
    vec3 tint = vec3(aWorld[0][3], aWorld[1][3], aWorld[2][3]);
    mat4 place = aWorld;
    place[0][3] = 0.0;
    place[1][3] = 0.0;
    place[2][3] = 0.0;
    vec4 world = place * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // The cofactor matrix is the inverse transpose up to scale: right for non-uniform scale, and cheap.
    mat3 m = mat3(place);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vec3 n = normalize(cofactor * aNormal);
    vNormal = n;
    vColour = vec4(aColour.rgb * (1.0 + tint), aColour.a);
    vUv = aUv;
    vShadow = uShadowMatrix * world;
    vDistance = length(world.xyz - uCameraPosition);
    gl_Position = uViewProjection * world;
}
)";

// The steps build on one another: base colour, normal turned towards the viewer on back faces,
// ground pattern, light, then fog over the lit result. With Ground set, vUv holds forest and road
// weights instead of picture coordinates. Fog rises linearly: with a range of 50 to 250, a point
// 100 away is a quarter fogged, so the end must lie beyond the start. Shadows fade out over the
// last 15 percent of uShadowReach, from 85 to 100 for a reach of 100.
const char* MeshFragment = R"(
#ifdef FACETED
#define FACE flat
#else
#define FACE
#endif
FACE in vec3 vNormal;
FACE in vec4 vColour;
in vec2 vUv;
in vec4 vShadow;
in vec3 vWorld;
in float vDistance;
uniform vec4 uColour;
uniform int uFlags;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform float uShadowReach;
uniform float uShadowStrength;
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
uniform float uShadowTexel;
uniform vec3 uSunDirection;
uniform vec3 uSunColour;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColour;
uniform vec2 uFogRange;
out vec4 fragColour;
// The sun's view is orthographic, so the lookup can be pushed off the surface along its normal here:
// further the more the surface turns from the sun, where one texel of the map spans most of it. Nine
// filtered taps a texel apart give the edge a soft rim instead of the map's stair steps.
float Sunlit(vec3 n, float facing)
{
    vec3 p = vShadow.xyz + mat3(uShadowMatrix) * n * (uNormalOffset * (0.4 + 1.6 * (1.0 - facing)));
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float sum = 0.0;
    for (int i = -1; i <= 1; ++i)
        for (int k = -1; k <= 1; ++k) sum += texture(uShadowMap, p + vec3(float(i), float(k), 0.0) * uShadowTexel);
    float lit = mix(sum / 9.0, 1.0, smoothstep(uShadowReach * 0.85, uShadowReach, vDistance));
    return mix(1.0, lit, uShadowStrength);
}
// The forest floor: four grey patterns (grass, moss, needles, earth) at two scales near, one broad
// one for patches, each coloured here and blended by the forest, the road's nearness and the slope.
vec3 Ground(vec3 tint, vec3 n)
{
    vec2 p = vWorld.xz;
    vec4 a = texture(uTexture, p * 0.37);
    vec4 b = texture(uTexture, p * 0.089 + vec2(0.37, 0.61));
    vec4 m = texture(uTexture, p * 0.0137 + vec2(0.71, 0.13));
    vec4 d = a * 0.55 + b * 0.45;
    float forest = clamp(vUv.x, 0.0, 1.0), road = clamp(vUv.y, 0.0, 1.0);
    vec3 grass = tint * (0.5 + 0.75 * d.r) * mix(vec3(1.0), vec3(1.08, 1.02, 0.8), smoothstep(0.5, 0.75, m.r));
    vec3 moss = vec3(0.17, 0.33, 0.10) * (0.55 + 0.9 * d.g);
    vec3 needles = vec3(0.34, 0.23, 0.14) * (0.55 + 0.9 * d.b);
    vec3 earth = vec3(0.36, 0.29, 0.21) * (0.6 + 0.8 * d.a);
    vec3 dirt = vec3(0.46, 0.39, 0.29) * (0.72 + 0.55 * a.a);
    vec3 c = grass;
    c = mix(c, needles, smoothstep(0.2, 0.6, forest + (m.b - 0.5) * 0.6 + (d.b - 0.5) * 0.3));
    c = mix(c, moss, smoothstep(0.55, 0.8, m.g + forest * 0.25 + (d.g - 0.5) * 0.5) * smoothstep(0.15, 0.5, forest));
    c = mix(c, earth, smoothstep(0.72, 0.9, m.a * 0.8 + 0.1 + (1.0 - n.y) * 1.5 + (d.a - 0.5) * 0.3));
    return mix(c, dirt, smoothstep(0.45, 0.8, road + (d.a - 0.5) * 0.35));
}
void main()
{
    vec4 c = uColour;
    if ((uFlags & 2) != 0) c *= vColour;
    if ((uFlags & 4) != 0) c *= texture(uTexture, vUv);
    vec3 rgb = c.rgb;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    if ((uFlags & 32) != 0) rgb = Ground(rgb, n);
    if ((uFlags & 1) != 0) {
        float facing = dot(n, uSunDirection);
        float diffuse = max(facing, 0.0);
        if ((uFlags & 8) != 0 && diffuse > 0.0) diffuse *= Sunlit(n, facing);
        // Sky from above, the ground's bounce from below, and a little less in the shade of a slope.
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) * (0.85 + 0.15 * max(facing, 0.0));
        rgb *= ambient + uSunColour * diffuse;
    }
    if ((uFlags & 16) != 0) {
        float f = clamp((vDistance - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        rgb = mix(rgb, uFogColour, f);
    }
    fragColour = vec4(rgb, c.a);
}
)";

// Falling streaks: six vertices a drop, nothing in buffers. Each vertex finds its drop from its
// number and places it from the time and the box's centre, as StreakField does on the CPU (keep the
// two in step), then turns the quad's face to the camera.
const char* StreakVertex = R"(
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform vec3 uCameraPosition;
uniform vec3 uCentre;
uniform vec3 uBoxSize;
uniform vec3 uWind;
uniform vec4 uStreak;  // time, speed, speed spread, length
uniform float uHalfWidth;
uniform uint uSeedKey;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec4 vShadow;
out vec3 vWorld;
out float vDistance;
uint Hash(uint x)
{
    x ^= x >> 16u;
    x *= 0x7feb352du;
    x ^= x >> 15u;
    x *= 0x846ca68bu;
    x ^= x >> 16u;
    return x;
}
float Unit(uint x) { return float(Hash(x) >> 8u) / 16777216.0; }
float Wrap(float x, float size) { return x - size * floor(x / size + 0.5); }
void main()
{
    uint i = uint(gl_VertexID / 6);
    int k = gl_VertexID % 6;
    int corner = k < 3 ? k : (k == 3 ? 0 : k - 1);  // two triangles: 0 1 2, 0 2 3
    uint d = Hash(uSeedKey + i);
    float t = uStreak.x;
    float own = uStreak.y * (1.0 + uStreak.z * (2.0 * Unit(d ^ 0x68bc21ebu) - 1.0));
    vec3 v = vec3(uWind.x, uWind.y - own, uWind.z);
    float y = (Unit(d) - 0.5) * uBoxSize.y + v.y * t - uCentre.y;
    float fall = floor(y / uBoxSize.y + 0.5);
    uint at = Hash(d + uint(int(fall)) * 0x9E3779B9u);
    vec3 low = vec3(Wrap((Unit(at) - 0.5) * uBoxSize.x + v.x * t - uCentre.x, uBoxSize.x), y - fall * uBoxSize.y,
                    Wrap((Unit(at ^ 0x2c1b3c6du) - 0.5) * uBoxSize.z + v.z * t - uCentre.z, uBoxSize.z));
    low += uCentre;
    float speedNow = length(v);
    vec3 along = speedNow > 1e-6 ? v / speedNow : vec3(0.0, -1.0, 0.0);
    vec3 across = cross(along, low - uCameraPosition);
    float l = length(across);
    across = l > 1e-6 ? across * (uHalfWidth / l) : vec3(uHalfWidth, 0.0, 0.0);
    bool upper = corner >= 2;
    float side = (corner == 1 || corner == 2) ? 1.0 : -1.0;
    vec3 world = (upper ? low - along * uStreak.w : low) + across * side;
    vNormal = vec3(0.0, 1.0, 0.0);
    vColour = vec4(1.0, 1.0, 1.0, upper ? 0.0 : 1.0);
    vUv = vec2(0.0);
    vShadow = uShadowMatrix * vec4(world, 1.0);
    vWorld = world;
    vDistance = length(world - uCameraPosition);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Takes the copy's matrix at the same location as MeshVertex, so BindInstances serves both passes
// unchanged. It must clear the same three tint slots, or tinted copies would get a wrong w and
// cast misshapen shadows.
const char* ShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aWorld;
uniform mat4 uViewProjection;
void main()
{
    mat4 place = aWorld;  // less the tint in its bottom row
    place[0][3] = 0.0;
    place[1][3] = 0.0;
    place[2][3] = 0.0;
    gl_Position = uViewProjection * place * vec4(aPosition, 1.0);
}
)";

// The shadow framebuffer has no colour attachment, so this colour goes nowhere; the depth written
// by the rasteriser is the result.
const char* ShadowFragment = R"(
out vec4 fragColour;
void main() { fragColour = vec4(1.0); }
)";

// One oversized triangle made from the vertex number alone. Numbers 0, 1 and 2 give (-1, -1), (3,
// -1) and (-1, 3), which covers the whole -1 to 1 square without a diagonal seam and needs no
// buffer.
const char* FullScreenVertex = R"(
out vec2 vNdc;
void main()
{
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each pixel's view direction comes from unprojecting its near and far points and taking the
// difference. Below the horizon the ground colour is reached at dir.y = -0.2. Billows divides by
// 0.9375, the sum of its weights 0.5 + 0.25 + 0.125 + 0.0625, to stay within 0 to 1. A cover of
// 0.4 puts the cloud edge at 0.6, so noise from 0.52 to 0.78 goes from clear to cloud. uSun.x is
// the cosine of the disc's angular radius, and a value of 1 or more leaves the disc out.
const char* SkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunColour;
uniform vec3 uSunDirection;
uniform vec2 uSun;
uniform vec3 uCloudColour;
uniform float uCloudCover;
out vec4 fragColour;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p)
{
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), u.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
// Four octaves of value noise, 0..1 around a mean of one half.
float Billows(vec2 p)
{
    float v = 0.0, w = 0.5;
    for (int k = 0; k < 4; ++k) {
        v += w * Noise(p);
        p = p * 2.03 + vec2(17.0, 9.0);
        w *= 0.5;
    }
    return v / 0.9375;
}
void main()
{
    vec4 a = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.55)) : mix(uHorizon, uGround, pow(min(-dir.y * 5.0, 1.0), 0.7));
    float d = max(dot(dir, uSunDirection), 0.0);
    float cloud = 0.0;
    if (uCloudCover > 0.0 && dir.y > 0.0) {
        // A flat deck overhead: its texture stretches towards the horizon, where it fades into the haze.
        float n = Billows(dir.xz / (dir.y + 0.12) * 1.6);
        float edge = 1.0 - clamp(uCloudCover, 0.0, 1.0);
        cloud = smoothstep(edge - 0.08, edge + 0.18, n) * smoothstep(0.0, 0.15, dir.y);
        cloud = uCloudCover >= 1.0 ? max(cloud, 0.85 * smoothstep(0.0, 0.15, dir.y)) : cloud;
        vec3 shade = uCloudColour * (0.82 + 0.3 * n);
        c = mix(c, mix(shade, uHorizon, 1.0 - smoothstep(0.0, 0.3, dir.y)), cloud * 0.92);
    }
    c += (1.0 - cloud) * uSunColour * uSun.y * (0.25 * pow(d, 6.0) + 0.5 * pow(d, 60.0));
    if (uSun.x < 1.0) c = mix(c, uSunColour * 1.15, (1.0 - cloud) * smoothstep(uSun.x - 0.00015, uSun.x + 0.00015, d));
    fragColour = vec4(c, 1.0);
}
)";

// uGrade holds contrast, saturation and vignette in that order. Contrast pivots on mid grey, so
// 0.5 stays 0.5 whatever the setting. The vignette measure is 0 at the centre and 1 in the
// corners, since a corner's length of 1.414 times 0.7071 is 1; darkening begins at 0.45.
const char* PostFragment = R"(
in vec2 vNdc;
uniform sampler2D uScene;
uniform vec3 uGrade;
uniform vec3 uTint;
out vec4 fragColour;
void main()
{
    vec2 uv = vNdc * 0.5 + 0.5;
    vec3 c = texture(uScene, uv).rgb;
    c = (c - 0.5) * uGrade.x + 0.5;
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(grey), c, uGrade.y) * uTint;
    float edge = length(vNdc) * 0.7071;
    c *= 1.0 - uGrade.z * smoothstep(0.45, 1.0, edge);
    fragColour = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

// Positions are output pixels with the origin at the bottom left: in an output 1920 wide, x = 960
// lands at 0 in clip space. The four inputs must match the nine-float vertex laid out in Init.
const char* OverlayVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aTextured;
uniform vec2 uOutputSize;
out vec2 vUv;
out vec4 vColour;
out float vTextured;
void main()
{
    vUv = aUv;
    vColour = aColour;
    vTextured = aTextured;
    gl_Position = vec4(aPosition / uOutputSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// vTextured is the same at all four corners of a quad, so interpolation leaves it at 0 or 1 and
// the test at 0.5 is clear of rounding.
const char* OverlayFragment = R"(
in vec2 vUv;
in vec4 vColour;
in float vTextured;
uniform sampler2D uTexture;
out vec4 fragColour;
void main()
{
    vec4 c = vColour;
    if (vTextured > 0.5) c *= texture(uTexture, vUv);
    fragColour = c;
}
)";

// Returns 0 on failure, a name GL does not give to a real shader, so callers can test the result
// directly. error is written without a null check and must point to a string; a compiler log
// longer than the buffer is cut short.
unsigned Compile(GLenum type, const std::string& source, std::string* error)
{
    const unsigned shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Lays a vertex out as twelve floats: position 0 to 2, normal 3 to 5, colour 6 to 9, uv 10 to 11.
// MeshFor's stride and the offsets in ShareFacetedVertices depend on this order. An optional array
// is either empty, giving an upward normal, a default colour or a zero uv, or has an entry for
// every position.
void AppendVertex(std::vector<float>& out, const MeshData& d, std::size_t i)
{
    const Vec3 p = d.positions[i];
    const Vec3 n = d.normals.empty() ? Vec3(0, 1, 0) : d.normals[i];
    const Color c = d.colours.empty() ? Color{} : d.colours[i];
    const Vec2 uv = d.uvs.empty() ? Vec2(0) : d.uvs[i];
    out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a, uv.x, uv.y});
}

// Exact comparison on purpose: corners that differ even slightly must keep smooth interpolation,
// because the faceted path would flatten them to one colour.
bool SameColour(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Flat-shaded: every triangle's three corners carry the same normal and colour.
bool Faceted(const MeshData& d)
{
    // Without normals AppendVertex fills in straight up for all vertices, which says nothing about
    // the faces, so such a mesh takes the smooth path.
    if (d.normals.empty()) return false;
    // Indices are read in threes, so their number must be a multiple of three. The first corner is
    // compared with the other two, and one differing triangle sends the whole mesh down the smooth
    // path.
    for (std::size_t i = 0; i < d.indices.size(); i += 3) {
        const std::uint32_t a = d.indices[i], b = d.indices[i + 1], c = d.indices[i + 2];
        if (d.normals[a] != d.normals[b] || d.normals[a] != d.normals[c]) return false;
        if (!d.colours.empty() && (!SameColour(d.colours[a], d.colours[b]) || !SameColour(d.colours[a], d.colours[c])))
            return false;
    }
    // Also reached with normals but no triangles; sharing then produces empty buffers.
    return true;
}

// A faceted mesh repeats each corner once per triangle. The GPU only needs the face's normal and colour
// on the triangle's last (provoking) vertex, so corners at the same place are shared and each triangle
// claims one of its own as provoking, rotated to the end (which keeps the winding). That halves or
// better the vertices to shade, which is what a software rasteriser and a phone are both short of.
void ShareFacetedVertices(const MeshData& d, std::vector<float>& vertices, std::vector<std::uint32_t>& indices)
{
    // What has to match for two corners to become one vertex. Normal and colour are left out
    // because flat shading reads them from the provoking vertex alone; uv stays in because it is
    // still interpolated. Comparing bytes treats 0.0 and -0.0 as different, which costs an extra
    // vertex but leaves the picture unchanged.
    struct Key {
        float v[5];
        bool operator==(const Key& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
    };
    // Hashes the very bytes that operator== compares, so equal keys get equal hashes. If one of
    // the two changes, for instance to treat both zeros alike, the other must follow.
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            std::size_t h = 1469598103934665603ull;
            const auto* bytes = reinterpret_cast<const unsigned char*>(k.v);
            for (std::size_t i = 0; i < sizeof k.v; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
            return h;
        }
    };
    // Finds the first vertex made for a place and uv. Copies made later for crowded corners are
    // not entered here, so they stay with the triangle they were made for.
    std::unordered_map<Key, std::uint32_t, KeyHash> shared;
    // One flag per vertex written: true once a triangle uses it as its provoking vertex. Its size
    // doubles as the next vertex number, so every AppendVertex here is paired with a push_back.
    std::vector<bool> claimed;
    auto vertexOf = [&](std::uint32_t i) {
        const Vec2 uv = d.uvs.empty() ? Vec2(0) : d.uvs[i];
        const Key key{{d.positions[i].x, d.positions[i].y, d.positions[i].z, uv.x, uv.y}};
        auto [it, added] = shared.try_emplace(key, static_cast<std::uint32_t>(claimed.size()));
        if (added) {
            AppendVertex(vertices, d, i);
            claimed.push_back(false);
        }
        return it->second;
    };
    indices.reserve(d.indices.size());
    for (std::size_t t = 0; t < d.indices.size(); t += 3) {
        std::uint32_t corner[3] = {vertexOf(d.indices[t]), vertexOf(d.indices[t + 1]), vertexOf(d.indices[t + 2])};
        // Looks for a free corner from the last one backwards, so a triangle whose last corner is
        // free keeps its order. Two triangles a b c and a c d forming a square claim c and d,
        // which makes four vertices instead of six. As every triangle claims one of its own, the
        // result has at least as many vertices as triangles.
        int k = 2;
        while (k >= 0 && claimed[corner[k]]) --k;
        if (k < 0) {  // every corner already provokes another face: give this one a copy of its own
            k = 2;
            // Take the new number before the push_back below; afterwards size() would point one
            // past the copy.
            corner[2] = static_cast<std::uint32_t>(claimed.size());
            AppendVertex(vertices, d, d.indices[t + 2]);
            claimed.push_back(false);
        }
        // From here on no other triangle may write its normal and colour into this vertex.
        claimed[corner[k]] = true;
        // Fetched after the appends above, since growing the vector can move its storage. The
        // vertex may have been created by another triangle with that one's normal, so this face's
        // values are written over it.
        float* v = vertices.data() + static_cast<std::size_t>(corner[k]) * 12;
        // Any corner would do as the source, because Faceted has found all three to carry the same
        // normal and colour.
        const Vec3 n = d.normals[d.indices[t]];
        const Color c = d.colours.empty() ? Color{} : d.colours[d.indices[t]];
        v[3] = n.x, v[4] = n.y, v[5] = n.z;
        v[6] = c.r, v[7] = c.g, v[8] = c.b, v[9] = c.a;
        // Puts the claimed corner last by turning the triangle, not swapping corners. With k = 0
        // the order 0 1 2 becomes 1 2 0, which winds the same way; a swap would flip the face and
        // have it culled.
        indices.insert(indices.end(), {corner[(k + 1) % 3], corner[(k + 2) % 3], corner[k]});
    }
}

// Alpha is dropped. DrawCamera uses scale to send the sun's colour times its intensity, or black
// when there is no sun.
void SetColour3(int location, Color c, float scale = 1)
{
    glUniform3f(location, c.r * scale, c.g * scale, c.b * scale);
}

}  // namespace

// Gives -1 for a name the linked program does not have, and GL ignores uniform writes to -1. That
// lets one block of code set up several programs even where a uniform was optimised away, but a
// misspelt name is just as silent.
int GlRenderer::Program::U(const char* name) const
{
    auto it = uniforms.find(name);
    return it == uniforms.end() ? -1 : it->second;
}

// The GL work is done in Init and not in the constructor, so a failure can come back as text and a
// null pointer. On failure r is destroyed on return, and its destructor frees whatever Init had
// made. A current GL context is needed throughout.
std::unique_ptr<GlRenderer> GlRenderer::Create(Window& window, std::string* error)
{
    std::unique_ptr<GlRenderer> r(new GlRenderer(window));
    std::string why;
    if (!r->Init(&why)) {
        if (error) *error = "GL renderer: " + why;
        return nullptr;
    }
    return r;
}

// A window can report a drawable size of 0, for example while minimised; the output size is held
// at 1 by 1 or more so that targets can be created.
GlRenderer::GlRenderer(Window& w) : window(w), gles(w.IsGles())
{
    SetOutputSize(std::max(w.DrawableWidth(), 1), std::max(w.DrawableHeight(), 1));
}

// Compiles and links one program, then records where its uniforms are. defines goes between header
// and body, which is how the same mesh source yields both a smooth and a faceted program.
bool GlRenderer::BuildProgram(Program& program, const char* vertex, const char* fragment, std::string* error,
                              const char* defines)
{
    const std::string vs = std::string(gles ? EsVertexHeader : CoreHeader) + defines + vertex;
    const std::string fs = std::string(gles ? EsFragmentHeader : CoreHeader) + defines + fragment;
    const unsigned v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return false;
    const unsigned f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    // Stored before the link is checked, so after a failed link the destructor still finds the
    // program and deletes it.
    program.id = glCreateProgram();
    glAttachShader(program.id, v);
    glAttachShader(program.id, f);
    glLinkProgram(program.id);
    // An attached shader is merely marked for deletion here and goes when the program does, so it
    // can be released whether or not the link worked.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program.id, sizeof log, nullptr, log);
        *error = std::string("shader link: ") + log;
        return false;
    }
    // Lists the uniforms that survived linking, so U can answer from the table during a frame
    // without asking the driver. Names longer than the buffer would be cut and not found.
    GLint count = 0;
    glGetProgramiv(program.id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program.id, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        program.uniforms[name] = glGetUniformLocation(program.id, name);
    }
    return true;
}

// Runs once from Create. The programs come first, since the sampler setup below needs them linked.
bool GlRenderer::Init(std::string* error)
{
    if (!BuildProgram(meshProgram, MeshVertex, MeshFragment, error) ||
        !BuildProgram(facetedProgram, MeshVertex, MeshFragment, error, "#define FACETED\n") ||
        !BuildProgram(streakProgram, StreakVertex, MeshFragment, error) ||
        !BuildProgram(shadowProgram, ShadowVertex, ShadowFragment, error) ||
        !BuildProgram(skyProgram, FullScreenVertex, SkyFragment, error) ||
        !BuildProgram(postProgram, FullScreenVertex, PostFragment, error) ||
        !BuildProgram(overlayProgram, OverlayVertex, OverlayFragment, error))
        return false;
    // Unit 0 carries the material's texture and unit 1 the shadow map. A sampler setting stays
    // with its program, so once is enough. The two must differ: GL refuses a draw in which
    // samplers of different types point at the same unit.
    for (const Program* p : {&meshProgram, &facetedProgram, &streakProgram}) {
        glUseProgram(p->id);
        glUniform1i(p->U("uTexture"), 0);
        glUniform1i(p->U("uShadowMap"), 1);
    }
    glUseProgram(postProgram.id);
    // The graded scene gets unit 2, which keeps it off the units used for materials and shadows.
    glUniform1i(postProgram.U("uScene"), 2);
    glUseProgram(overlayProgram.id);
    glUniform1i(overlayProgram.U("uTexture"), 0);

    // The cap PrepareTargets puts on the anti-aliasing a plan asks for.
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);

    // A single white pixel stands in wherever there is no texture, as multiplying by it changes
    // nothing. The filters are set because the default minifying filter expects mipmaps, without
    // which the texture would count as incomplete.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The core profile draws nothing without a vertex array bound, even when the shader reads no
    // attributes. The sky, the post pass and the streaks use this empty one.
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &streamBuffer);

    glGenVertexArrays(1, &overlayVao);
    glGenBuffers(1, &overlayVbo);
    glGenBuffers(1, &overlayIbo);
    // The vertex array remembers both the attribute layout and the index buffer bound while it is
    // active. DrawOverlay relies on that: it binds this array and uploads indices without binding
    // overlayIbo again.
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
    // Nine floats a vertex: position 2, uv 2, colour 4, textured flag 1. DrawOverlay writes them
    // in this order and divides by nine to count vertices.
    const GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    glBindVertexArray(0);

    PrepareShadowMap(512);  // something valid stays bound to the shadow sampler even with shadows off
    // GL holds an error until it is asked for, so this one check covers all the calls above, and
    // would also pick up an error left over from before Init.
    const GLenum e = glGetError();
    if (e != GL_NO_ERROR) {
        *error = "GL error " + std::to_string(e) + " while setting up";
        return false;
    }
    return true;
}

// The context these names belong to must still be current. The checks on programs matter little to
// GL, which ignores name 0 in its delete calls; that is also what lets a renderer with some
// targets unused be torn down here.
GlRenderer::~GlRenderer()
{
    for (auto& [id, m] : gpuMeshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : gpuTextures) glDeleteTextures(1, &t.texture);
    for (auto& [id, b] : gpuBatches) glDeleteBuffers(1, &b.vbo);
    for (Program* p :
         {&meshProgram, &facetedProgram, &streakProgram, &shadowProgram, &skyProgram, &postProgram, &overlayProgram})
        if (p->id) glDeleteProgram(p->id);
    DeleteTarget(finalTarget);
    DeleteTarget(sceneTarget);
    DeleteTarget(msaaTarget);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTexture);
    glDeleteTextures(1, &whiteTexture);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &overlayVao);
    glDeleteBuffers(1, &overlayVbo);
    glDeleteBuffers(1, &overlayIbo);
    glDeleteBuffers(1, &streamBuffer);
}

// Drops the GPU copy of a mesh. Finding none is normal, since a mesh that was not drawn was not
// uploaded either.
void GlRenderer::Released(MeshId id)
{
    auto it = gpuMeshes.find(id.value);
    if (it == gpuMeshes.end()) return;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    gpuMeshes.erase(it);
}

// Like meshes, textures get their GPU copy on first use, so there may be nothing to delete.
void GlRenderer::Released(TextureId id)
{
    auto it = gpuTextures.find(id.value);
    if (it == gpuTextures.end()) return;
    glDeleteTextures(1, &it->second.texture);
    gpuTextures.erase(it);
}

// Frees the batch's own instance buffer. A batch drawn so far in several ranges at a time has
// none, because those draws go through the shared streamBuffer.
void GlRenderer::Released(BatchId id)
{
    auto it = gpuBatches.find(id.value);
    if (it == gpuBatches.end()) return;
    glDeleteBuffers(1, &it->second.vbo);
    gpuBatches.erase(it);
}

// ---- resources, uploaded on first use and again after every change

const GlRenderer::GpuMesh* GlRenderer::MeshFor(MeshId id)
{
    // A null result means the id is not known; DrawItems then skips the draw.
    const MeshEntry* entry = FindMesh(id);
    if (!entry) return nullptr;
    // The first use creates a blank record here. Later uses return at the version check below, so
    // an unchanged mesh costs two lookups.
    GpuMesh& g = gpuMeshes[id.value];
    if (g.version == entry->version) return &g;
    // The names are made once and kept across versions; a changed mesh is uploaded again into the
    // same buffers.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    const MeshData& d = entry->data;
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    // Decided anew for each version, since edited normals or colours can move a mesh between the
    // two paths. DrawItems reads the flag to pick the matching program; drawing shared vertices
    // with the smooth program would blend unrelated normals.
    g.faceted = Faceted(d);
    if (g.faceted) ShareFacetedVertices(d, vertices, indices);
    else {
        vertices.reserve(d.positions.size() * 12);
        for (std::size_t i = 0; i < d.positions.size(); ++i) AppendVertex(vertices, d, i);
        indices = d.indices;
    }
    // Must be bound before the index buffer, as the vertex array records that binding. The vertex
    // buffer is recorded later, by the glVertexAttribPointer calls.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    // Twelve floats, split 3, 3, 4, 2 as AppendVertex writes them. The offsets come out as 0, 3, 6
    // and 10 floats.
    const GLsizei stride = 12 * sizeof(float);
    const int sizes[4] = {3, 3, 4, 2};
    std::size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(sizes[a]);
    }
    // Locations 4 to 7 are the four columns of aWorld and step once per copy, not per vertex. The
    // divisor belongs to the vertex array, so it is set once here; where the columns come from is
    // settled by BindInstances at each draw.
    for (GLuint a = 4; a < 8; ++a) glVertexAttribDivisor(a, 1);
    glBindVertexArray(0);
    // The upload has replaced whatever vertex array was bound, so DrawItems must be made to bind
    // again.
    boundMesh = 0;
    g.indexCount = static_cast<int>(indices.size());
    g.version = entry->version;
    return &g;
}

// An unknown id gives the white texture, so the surface shows its plain colour. An upload happens
// on whichever texture unit is active and leaves the texture bound there, which is why callers
// keep unit 0 active.
unsigned GlRenderer::TextureFor(TextureId id)
{
    const TextureEntry* entry = FindTexture(id);
    if (!entry) return whiteTexture;
    GpuTexture& g = gpuTextures[id.value];
    if (g.version == entry->version) return g.texture;
    if (!g.texture) glGenTextures(1, &g.texture);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, entry->width, entry->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 entry->rgba.data());
    const GLint filter = entry->smooth ? GL_LINEAR : GL_NEAREST;
    const GLint wrap = entry->tiling ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // Tiling textures get mipmaps, rebuilt after every upload so that the small levels match the
    // new picture. The others must not use a mipmap filter, as they have no smaller levels. A
    // tiling texture without smooth is still blended when shrunk; smooth then decides just how it
    // looks enlarged.
    if (entry->tiling) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, entry->tiling ? GL_LINEAR_MIPMAP_LINEAR : filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = entry->version;
    // The bind above displaced the current material's texture. Clearing the record makes DrawItems
    // set the next material up in full.
    boundMaterial = 0;
    return g.texture;
}

// ---- targets

void GlRenderer::DeleteTarget(Target& t)
{
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.colourTexture) glDeleteTextures(1, &t.colourTexture);
    if (t.colourBuffer) glDeleteRenderbuffers(1, &t.colourBuffer);
    if (t.depthBuffer) glDeleteRenderbuffers(1, &t.depthBuffer);
    // Zeroing matters beyond tidiness: Draw tests msaaTarget.fbo to see whether multisampling is
    // on, and PrepareTargets skips targets whose fbo is 0.
    t = {};
}

// Rebuilds all targets when size, sample count or post-processing changes, and otherwise returns
// at once. Everything is deleted first, so a target the new settings have no use for is left
// empty.
void GlRenderer::PrepareTargets(const FramePlan& plan)
{
    // A plan asking for 8 samples on hardware that allows 4 gets 4. The capped number is the one
    // compared and stored; comparing the requested one would rebuild the targets every frame.
    const int samples = std::min(plan.antiAliasing, maxSamples);
    const bool post = plan.post.enabled;
    if (plan.outputWidth == targetWidth && plan.outputHeight == targetHeight && samples == targetSamples &&
        post == targetPost)
        return;
    DeleteTarget(finalTarget);
    DeleteTarget(sceneTarget);
    DeleteTarget(msaaTarget);
    const int w = plan.outputWidth, h = plan.outputHeight;
    auto colourTarget = [&](Target& t, bool depth) {
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glGenTextures(1, &t.colourTexture);
        glBindTexture(GL_TEXTURE_2D, t.colourTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colourTexture, 0);
        if (depth) {
            glGenRenderbuffers(1, &t.depthBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depthBuffer);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depthBuffer);
        }
    };
    // The 3D cameras draw into the multisampled target, else the scene target (post-processing reads
    // it), else straight into the final target; the overlay always goes into the final one.
    colourTarget(finalTarget, samples == 0 && !post);
    // Depth goes to the target the cameras draw into. Without multisampling that is the scene
    // target when post-processing is on and the final one when it is off; with multisampling both
    // go without, and msaaTarget has the depth.
    if (post) colourTarget(sceneTarget, samples == 0);
    // Renderbuffers suffice here because the multisampled picture is resolved by a blit and not
    // sampled by a shader. Colour is RGBA8 like the other targets, since ES wants matching formats
    // for a resolve, and colour and depth must have the same sample count.
    if (samples > 0) {
        glGenFramebuffers(1, &msaaTarget.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaTarget.fbo);
        glGenRenderbuffers(1, &msaaTarget.colourBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaTarget.colourBuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaTarget.colourBuffer);
        glGenRenderbuffers(1, &msaaTarget.depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaTarget.depthBuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaTarget.depthBuffer);
    }
    // Checked once per rebuild, not per frame. An incomplete target is logged and the frame goes
    // on.
    for (Target* t : {&finalTarget, &sceneTarget, &msaaTarget}) {
        if (!t->fbo) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("GlRenderer: framebuffer incomplete (" + std::to_string(status) + ")");
    }
    targetWidth = w;
    targetHeight = h;
    targetSamples = samples;
    targetPost = post;
}

// Makes the depth texture for the given size, or returns at once if it already has that size. It
// leaves shadowFbo bound, so callers must bind the framebuffer they want afterwards.
void GlRenderer::PrepareShadowMap(int resolution)
{
    if (resolution == shadowResolution) return;
    // The framebuffer is made once and kept; a new size replaces just the texture hung on it.
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // With comparison switched on, linear filtering blends the outcomes of neighbouring depth
    // tests and not the depths themselves, so each of the nine taps in Sunlit is already softened.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Needed for reading through sampler2DShadow. With LEQUAL a lookup gives 1, lit, where the
    // point is no farther from the sun than the stored depth, and 0 where something lies in front
    // of it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    // Nothing but depth is attached, so colour writing and reading are turned off; some desktop
    // drivers would otherwise call the framebuffer incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    shadowResolution = resolution;
}

// ---- the frame

void GlRenderer::BeginFrame()
{
    // Follows the window's size, except when it reports 0; the last usable size is then kept.
    const int w = window.DrawableWidth(), h = window.DrawableHeight();
    if (w > 0 && h > 0 && (w != OutputWidth() || h != OutputHeight())) SetOutputSize(w, h);
}

// The order is fixed by what each step reads: shadows before the cameras that sample them, the
// multisample resolve before the post pass, and the overlay last so that it is neither graded nor
// multisampled.
void GlRenderer::Draw(const FramePlan& plan)
{
    // Other work may have changed the bindings since the last frame, so the record starts empty
    // and the first draw binds everything.
    issuedDraws = 0;
    boundMaterial = 0;
    boundMesh = 0;
    PrepareTargets(plan);
    if (plan.shadow.active) DrawShadows(plan);

    const bool msaa = msaaTarget.fbo != 0;
    // Mirrors the choice in PrepareTargets about which target owns the depth buffer; the two must
    // agree.
    const unsigned sceneFbo = msaa ? msaaTarget.fbo : (plan.post.enabled ? sceneTarget.fbo : finalTarget.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    // Whatever no camera covers is black, as on a phone with letterboxing.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, plan.outputWidth, plan.outputHeight);
    glClearColor(0, 0, 0, 1);
    // glClear obeys the depth mask, so with writing off the depth buffer would keep its old
    // contents.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    for (const CameraPass& pass : plan.cameras) DrawCamera(plan, pass);
    // The scissor would also cut the blits below down to the last camera's rectangle.
    glDisable(GL_SCISSOR_TEST);

    // Averages the samples into the target the next step reads. A multisample resolve cannot
    // scale, so both rectangles are the same.
    if (msaa) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaTarget.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, plan.post.enabled ? sceneTarget.fbo : finalTarget.fbo);
        glBlitFramebuffer(0, 0, plan.outputWidth, plan.outputHeight, 0, 0, plan.outputWidth, plan.outputHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (plan.post.enabled) DrawPost(plan);
    glBindFramebuffer(GL_FRAMEBUFFER, finalTarget.fbo);
    glViewport(0, 0, plan.outputWidth, plan.outputHeight);
    if (!plan.overlay.empty()) DrawOverlay(plan);

    // Copies to the window's framebuffer, stretching if the window's size differs from the plan's.
    // finalTarget keeps its picture, which is what ReadFrame returns.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, finalTarget.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, plan.outputWidth, plan.outputHeight, 0, 0, window.DrawableWidth(), window.DrawableHeight(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    haveFrame = true;

    const GLenum e = glGetError();
    // Reported once per renderer, as an error that comes back every frame would flood the log.
    if (e != GL_NO_ERROR && !reportedGlError) {
        reportedGlError = true;
        Log::Error("GlRenderer: GL error " + std::to_string(e) + " during a frame");
    }
}

// Draws the casters into the depth map from the sun's view, then stores the matrix and texel size
// that DrawCamera passes to the mesh shaders. It must therefore run before the cameras.
void GlRenderer::DrawShadows(const FramePlan& plan)
{
    PrepareShadowMap(plan.shadow.resolution);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowResolution, shadowResolution);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Pushes the stored depths slightly away from the sun, more on steep faces, so that a lit
    // surface does not shadow itself through rounding. Turned off again below, since the camera
    // passes should draw at true depth.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadowProgram.id);
    glUniformMatrix4fv(shadowProgram.U("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(plan.shadow.lightViewProjection));
    // The flag makes DrawItems leave program, material and culling alone, so the state set above
    // holds for every mesh caster.
    DrawItems(plan, plan.shadow.casters, true);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // From clip space to the map's texture coordinates and depth range.
    const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    // The bias halves and then shifts, taking -1 to 0 and 1 to 1 on each axis, so Sunlit can use
    // the result directly as texture position and depth to compare.
    shadowMatrix = bias * plan.shadow.lightViewProjection;
    shadowTexelWorld = plan.shadow.texel;
}

// Draws one camera into its own rectangle: clear, sky, opaque items, then blended ones. It expects
// Draw to have bound the scene framebuffer and enabled the scissor test.
void GlRenderer::DrawCamera(const FramePlan& plan, const CameraPass& pass)
{
    const Rect& r = pass.pixelRect;
    const auto x = static_cast<GLint>(r.x), y = static_cast<GLint>(r.y);
    const auto w = static_cast<GLsizei>(r.w), h = static_cast<GLsizei>(r.h);
    glViewport(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor, so this is what keeps a small camera
    // from wiping the whole picture.
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    const Color cc = pass.camera.clear == ClearMode::Sky ? plan.sky.horizon : pass.camera.clearColour;
    glClearColor(cc.r, cc.g, cc.b, 1);
    switch (pass.camera.clear) {
    case ClearMode::Sky:
    case ClearMode::Colour: glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); break;
    case ClearMode::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
    case ClearMode::Nothing: break;
    }
    const Mat4 viewProjection = pass.projection * pass.view;
    // light.direction is the way the light travels, so it is negated to point at the sun. Without
    // a sun any direction serves, as its colour is sent as black.
    const Vec3 towardsSun = plan.sun ? -plan.light.direction : Vec3(0, 1, 0);

    if (pass.drawSky) {
        // The sky goes first and neither tests nor writes depth, so everything drawn later covers
        // it whatever its distance.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(skyProgram.id);
        glUniformMatrix4fv(skyProgram.U("uInverseViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(glm::inverse(viewProjection)));
        SetColour3(skyProgram.U("uZenith"), plan.sky.zenith);
        SetColour3(skyProgram.U("uHorizon"), plan.sky.horizon);
        SetColour3(skyProgram.U("uGround"), plan.sky.ground);
        SetColour3(skyProgram.U("uSunColour"), plan.sky.sunColour, plan.sun ? 1.0f : 0.0f);
        glUniform3f(skyProgram.U("uSunDirection"), towardsSun.x, towardsSun.y, towardsSun.z);
        // The shader draws the disc when this is below 1. A size of 1 degree gives about 0.99985;
        // the 2 used when there is no sun or no size is beyond any cosine and switches the disc
        // off.
        const float cosSize = plan.sun && plan.sky.sunSize > 0 ? std::cos(glm::radians(plan.sky.sunSize)) : 2.0f;
        glUniform2f(skyProgram.U("uSun"), cosSize, plan.sky.sunGlow);
        SetColour3(skyProgram.U("uCloudColour"), plan.sky.cloudColour);
        glUniform1f(skyProgram.U("uCloudCover"), plan.sky.cloudCover);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++issuedDraws;
        // Has to be back on before the opaque items, which rely on depth to hide one another.
        glDepthMask(GL_TRUE);
    }

    // Uniforms belong to a program, so all three get the same values. meshProgram comes last on
    // purpose: it is left in use, which is what usingFaceted = false below records.
    for (const Program* p : {&streakProgram, &facetedProgram, &meshProgram}) {
        glUseProgram(p->id);
        glUniformMatrix4fv(p->U("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3f(p->U("uCameraPosition"), pass.camera.position.x, pass.camera.position.y, pass.camera.position.z);
        glUniformMatrix4fv(p->U("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowMatrix));
        // One and a half texels in world units, which Sunlit scales by 0.4 facing the sun up to 2
        // edge-on. With texels of 0.05 that moves the lookup between 0.03 and 0.15 units off the
        // surface.
        glUniform1f(p->U("uNormalOffset"), shadowTexelWorld * 1.5f);
        // One texel in map coordinates, the spacing of Sunlit's nine taps: 1/2048 for a map of
        // 2048.
        glUniform1f(p->U("uShadowTexel"), 1.0f / static_cast<float>(std::max(shadowResolution, 1)));
        glUniform1f(p->U("uShadowReach"), plan.shadow.reach);
        glUniform1f(p->U("uShadowStrength"), std::clamp(plan.sky.sunShadow, 0.0f, 1.0f));
        glUniform3f(p->U("uSunDirection"), towardsSun.x, towardsSun.y, towardsSun.z);
        SetColour3(p->U("uSunColour"), plan.light.colour, plan.sun ? plan.light.intensity : 0.0f);
        SetColour3(p->U("uAmbientSky"), plan.ambient.sky);
        SetColour3(p->U("uAmbientGround"), plan.ambient.ground);
        SetColour3(p->U("uFogColour"), plan.fog.colour);
        glUniform2f(p->U("uFogRange"), plan.fog.start, plan.fog.end);
    }
    usingFaceted = false;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // Unit 0 must be the active one again, because TextureFor uploads and binds on the active unit
    // and would otherwise displace the shadow map.
    glActiveTexture(GL_TEXTURE0);
    boundMaterial = 0;
    // Lets DrawItems and DrawStreaks see this camera's fog and shadow settings. It points into the
    // plan and is cleared before returning; while it is null, as in the shadow pass, neither fog
    // nor shadows are applied.
    currentPass = &pass;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    DrawItems(plan, pass.opaque, false);
    if (!pass.blended.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces are still hidden by opaque ones but write no depth themselves, so one
        // cannot cut out another drawn after it. Their far-to-near order does the rest.
        glDepthMask(GL_FALSE);
        DrawItems(plan, pass.blended, false);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    currentPass = nullptr;
}

// Supplies aWorld for one draw. The mesh's vertex array must be bound already, since the attribute
// switches and pointers set here are recorded in it.
void GlRenderer::BindInstances(const FramePlan& plan, const DrawItem& item)
{
    if (!item.batch) {
        // With its array switched off an attribute takes one constant value, so all vertices read
        // the same matrix, a column per location. The switch-off is needed at each draw because
        // the same mesh may just have been drawn as a batch.
        for (GLuint c = 0; c < 4; ++c) {
            glDisableVertexAttribArray(4 + c);
            glVertexAttrib4fv(4 + c, glm::value_ptr(item.world[static_cast<int>(c)]));
        }
        return;
    }
    const BatchEntry* batch = FindBatch(item.batch);
    std::size_t offset = 0;
    if (item.rangeCount == 1) {
        // One run: draw straight from the batch's own buffer.
        GpuBatch& g = gpuBatches[item.batch.value];
        if (!g.vbo) glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // The buffer holds all the batch's matrices and is filled again only when the batch
        // changes, so moving the camera costs no upload here.
        if (g.version != batch->version) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch->instances.size() * sizeof(Mat4)),
                         batch->instances.data(), GL_STATIC_DRAW);
            g.version = batch->version;
        }
        // The run is picked by shifting the attribute pointers, as ES 3.0 has no draw call that
        // starts at a given instance. A run beginning at copy 10 starts 640 bytes in, at 64 bytes
        // a matrix.
        offset = static_cast<std::size_t>(plan.ranges[static_cast<std::size_t>(item.firstRange)].first) * sizeof(Mat4);
    } else {
        // Several separate runs are copied end to end so that one call can draw them: ranges of 4
        // and 3 copies become 7 matrices in a row, starting at offset 0.
        gathered.clear();
        for (int i = 0; i < item.rangeCount; ++i) {
            const InstanceRange& range = plan.ranges[static_cast<std::size_t>(item.firstRange + i)];
            gathered.insert(gathered.end(), batch->instances.begin() + range.first,
                            batch->instances.begin() + range.first + range.count);
        }
        glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
        // Every such draw replaces the buffer's storage, and GL keeps the old contents alive for
        // draws still waiting on them, so sharing one buffer between batches works.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gathered.size() * sizeof(Mat4)), gathered.data(),
                     GL_STREAM_DRAW);
    }
    // A mat4 attribute takes four locations, each a Vec4; within a matrix the columns lie 16 bytes
    // apart, and the next copy's follow after a whole Mat4.
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(4 + c);
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              reinterpret_cast<void*>(offset + c * sizeof(Vec4)));
    }
}

// Draws a list in the order given and changes state just where it differs from the previous item.
// This pays off because the opaque list is sorted by material, then mesh.
void GlRenderer::DrawItems(const FramePlan& plan, const std::vector<DrawItem>& items, bool shadowPass)
{
    for (const DrawItem& item : items) {
        if (item.streaks) {
            DrawStreaks(plan, item);
            continue;
        }
        // Fetched before anything is bound for this item, as an upload inside MeshFor unbinds the
        // vertex array and resets boundMesh.
        const GpuMesh* mesh = MeshFor(item.mesh);
        const Material* material = GetMaterial(item.material);
        if (!mesh || !material) continue;
        // The shadow pass has a single program for both kinds of mesh, because flat shading makes
        // no difference to depth.
        if (!shadowPass && mesh->faceted != usingFaceted) {
            usingFaceted = mesh->faceted;
            glUseProgram(usingFaceted ? facetedProgram.id : meshProgram.id);
            boundMaterial = 0;  // material uniforms belong to each program
        }
        const Program& program = usingFaceted ? facetedProgram : meshProgram;
        if (!shadowPass && item.material.value != boundMaterial) {
            int flags = 0;
            if (material->lit) flags |= Lit;
            if (material->vertexColour) flags |= VertexColour;
            // Ground wins over the material's own texture, since both would need unit 0. If there
            // is no ground texture the material falls back to its own, and if that is unknown too,
            // to plain colour.
            if (material->ground && GroundTexture()) flags |= Ground;
            else if (material->texture && FindTexture(material->texture)) flags |= Textured;
            // Shadows dim the sun's share of the light, so they need a lit material, one that
            // accepts them and a camera that shows them.
            if (material->lit && material->receiveShadows && currentPass && currentPass->receiveShadows)
                flags |= Shadowed;
            if (plan.fog.enabled && currentPass && currentPass->camera.fog) flags |= Fogged;
            glUniform1i(program.U("uFlags"), flags);
            const Color c = material->colour;
            glUniform4f(program.U("uColour"), c.r, c.g, c.b, c.a);
            const unsigned texture = (flags & Ground)     ? TextureFor(GroundTexture())
                                     : (flags & Textured) ? TextureFor(material->texture)
                                                          : whiteTexture;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture);
            if (material->doubleSided) glDisable(GL_CULL_FACE);
            else {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
            }
            // Set after TextureFor, which resets boundMaterial to 0 when it uploads; recorded any
            // earlier, the value would be lost and the next item would repeat this setup.
            boundMaterial = item.material.value;
        }
        if (item.mesh.value != boundMesh) {
            glBindVertexArray(mesh->vao);
            boundMesh = item.mesh.value;
        }
        // Needed for every item, even when the mesh is the same as before, because the placement
        // differs.
        BindInstances(plan, item);
        // item.instances must equal the number of matrices BindInstances has just laid out, or
        // copies would be missed or read from beyond them.
        if (item.batch)
            glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr, item.instances);
        else glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++issuedDraws;
    }
    // Leaves no mesh's vertex array bound, so later buffer binds cannot alter its recorded index
    // buffer.
    glBindVertexArray(0);
    boundMesh = 0;
}

// Unlit, vertex alpha, fogged with the scene, both faces; the program is the mesh programs' neighbour,
// so the next mesh draw binds its own again.
void GlRenderer::DrawStreaks(const FramePlan& plan, const DrawItem& item)
{
    const StreakField* f = GetStreaks(item.streaks);
    if (!f || f->count <= 0) return;
    const Program& p = streakProgram;
    glUseProgram(p.id);
    int flags = VertexColour;
    if (plan.fog.enabled && currentPass && currentPass->camera.fog) flags |= Fogged;
    glUniform1i(p.U("uFlags"), flags);
    glUniform4f(p.U("uColour"), f->colour.r, f->colour.g, f->colour.b, f->colour.a);
    glUniform3f(p.U("uCentre"), f->centre.x, f->centre.y, f->centre.z);
    // The shader divides by the box's size to wrap the drops, so a flat or empty box is widened to
    // a hundredth of a unit.
    const Vec3 size = glm::max(f->boxSize, Vec3(0.01f));
    glUniform3f(p.U("uBoxSize"), size.x, size.y, size.z);
    glUniform3f(p.U("uWind"), f->wind.x, f->wind.y, f->wind.z);
    glUniform4f(p.U("uStreak"), f->time, f->speed, f->speedSpread, f->length);
    glUniform1f(p.U("uHalfWidth"), f->width * 0.5f);
    // Seeds the hash that scatters the drops. It goes out as an unsigned integer, since a float
    // could not carry all 32 bits.
    glUniform1ui(p.U("uSeedKey"), f->SeedKey());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    // StreakVertex works out drop and corner from the vertex number, so 500 drops need 3000
    // vertices and no buffer.
    glDrawArrays(GL_TRIANGLES, 0, f->count * 6);
    ++issuedDraws;
    glBindVertexArray(0);
    // Everything this draw displaced is marked unknown, and the mesh program named by usingFaceted
    // goes back into use. DrawItems switches programs only when that flag changes, so without this
    // the next mesh would be drawn with the streak shader.
    boundMesh = 0;
    boundMaterial = 0;
    glUseProgram(usingFaceted ? facetedProgram.id : meshProgram.id);
}

// Grades the scene into the final target. Two targets are needed because a shader may not read the
// texture it is drawing into. No clear is needed, as the triangle covers every pixel with blending
// off.
void GlRenderer::DrawPost(const FramePlan& plan)
{
    glBindFramebuffer(GL_FRAMEBUFFER, finalTarget.fbo);
    glViewport(0, 0, plan.outputWidth, plan.outputHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(postProgram.id);
    glUniform3f(postProgram.U("uGrade"), plan.post.contrast, plan.post.saturation, plan.post.vignette);
    SetColour3(postProgram.U("uTint"), plan.post.tint);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, sceneTarget.colourTexture);
    // Back to unit 0, where TextureFor and DrawOverlay expect to bind.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++issuedDraws;
    glBindVertexArray(0);
}

// Quads arrive already cut to their clip rectangle; their uvs are cut to match.
void GlRenderer::DrawOverlay(const FramePlan& plan)
{
    // Gathers all quads into one vertex and one index list, then draws them run by run. The vertex
    // list is a member so that its storage is reused from frame to frame.
    overlayVertices.clear();
    std::vector<std::uint32_t> indices;
    indices.reserve(plan.quads.size() * 6);
    for (const Quad2D& q : plan.quads) {
        const Rect& v = q.clip;
        // Finds the uv for a cut edge from where it lies in the whole quad. If a quad from x = 100
        // and 200 wide, showing uv 0 to 1, is cut at 150, its left edge gets 0.25. A quad without
        // width takes uv.x, which avoids dividing by zero.
        auto u = [&](float x) { return q.rect.w != 0 ? q.uv.x + (x - q.rect.x) / q.rect.w * q.uv.w : q.uv.x; };
        // Screen y grows upwards, picture rows downwards: the quad's top edge shows uv.y.
        auto t = [&](float y) {
            return q.rect.h != 0 ? q.uv.y + (q.rect.y + q.rect.h - y) / q.rect.h * q.uv.h : q.uv.y;
        };
        const float textured = q.texture ? 1.0f : 0.0f;
        // Number of this quad's first vertex: vertices are nine floats long, so the third quad
        // starts at 72 / 9 = 8.
        const auto base = static_cast<std::uint32_t>(overlayVertices.size() / 9);
        const Rect& r = q.rotation != 0 ? q.rect : v;  // a turned quad is drawn whole
        for (Vec2 p : {Vec2(r.x, r.y), Vec2(r.x + r.w, r.y), Vec2(r.x + r.w, r.y + r.h), Vec2(r.x, r.y + r.h)}) {
            // Just the position is turned; the uvs below come from the unturned corner, so the
            // picture turns with its quad.
            const Vec2 at = q.rotation != 0 ? q.Turned(p) : p;
            overlayVertices.insert(overlayVertices.end(), {at.x, at.y, u(p.x), t(p.y), q.colour.r, q.colour.g,
                                                           q.colour.b, q.colour.a, textured});
        }
        // Six indices for every quad, in quad order. The draw loop below counts on that to find a
        // run's start.
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(overlayProgram.id);
    glUniform2f(overlayProgram.U("uOutputSize"), static_cast<float>(plan.outputWidth),
                static_cast<float>(plan.outputHeight));
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayVertices.size() * sizeof(float)),
                 overlayVertices.data(), GL_STREAM_DRAW);
    // Goes to overlayIbo, which came along with overlayVao when that was bound.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    // Runs are drawn in plan order, so later quads cover earlier ones; depth testing is off. A run
    // whose first quad is number 3 starts 3 * 6 * 4 = 72 bytes into the indices.
    for (const OverlayRun& run : plan.overlay) {
        glBindTexture(GL_TEXTURE_2D, run.texture ? TextureFor(run.texture) : whiteTexture);
        glDrawElements(GL_TRIANGLES, run.quadCount * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::size_t>(run.firstQuad) * 6 * sizeof(std::uint32_t)));
        ++issuedDraws;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

// Reads the last drawn frame from finalTarget, not from the window, so it has the plan's size and
// is not affected by other windows. Before the first Draw it logs an error, returns false and
// leaves out untouched.
bool GlRenderer::ReadFrame(Image& out)
{
    if (!haveFrame || !finalTarget.fbo) {
        Log::Error("GlRenderer: no frame to read back");
        return false;
    }
    // The targets' size belongs to the picture being read; the output size may have changed since
    // it was drawn.
    out.width = targetWidth;
    out.height = targetHeight;
    out.rgba.assign(static_cast<std::size_t>(targetWidth) * static_cast<std::size_t>(targetHeight) * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, finalTarget.fbo);
    // Rows are to follow each other without padding, which the row arithmetic below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, targetWidth, targetHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL gives the bottom row first; pictures are stored top row first.
    const std::size_t row = static_cast<std::size_t>(targetWidth) * 4;
    std::vector<std::uint8_t> swap(row);
    // Swaps rows in pairs from the outside in. With five rows, 0 and 4 change places, then 1 and
    // 3, and the middle one stays where it is.
    for (int y = 0; y < targetHeight / 2; ++y) {
        std::uint8_t* a = out.rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = out.rgba.data() + static_cast<std::size_t>(targetHeight - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // Blending can leave other alpha values in the target, and a saved picture would show them as
    // see-through patches.
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // the picture is opaque
    return true;
}
