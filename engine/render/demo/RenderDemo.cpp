// A window onto a small low-poly forest: terrain, instanced trees with shadows, fog and the sky.
// Usage: render_demo [--screenshot PATH] [--frames N] [--trees N] [--map] [--sky clear|overcast|rain|evening]
//                    [--aa 0|2|4] [--shadows 0|512|1024|2048] [--post] [--gl]

#include "engine/core/Log.h"
#include "engine/render/FrameLimiter.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Window.h"
#include "engine/render/demo/DemoForest.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage(const std::string& why)
{
    // Returning the exit code lets main write return Usage(...). Code 2 stands for bad arguments,
    // 1 for a failure while running.
    Log::Error("render_demo: " + why);
    Log::Info(
        "usage: render_demo [--screenshot PATH] [--frames N] [--trees N] [--map] [--sky clear|overcast|rain|evening] "
        "[--aa 0|2|4] [--shadows 0|512|1024|2048] [--post] [--gl]");
    return 2;
}

bool ParseInt(const char* text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Refuses empty text, trailing characters such as "12x", and values beyond a million either
    // way. That range also catches strtol's overflow results and makes the cast to int lossless.
    // On failure out keeps its value.
    if (!end || *end || end == text || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string screenshot, skyName = "clear";
    // A negative frame count means run until the window is closed.
    int frames = -1, trees = 4000, aa = 2, shadows = 2048;
    bool map = false, post = false, core = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that lacks its value matches none of the branches that need one and ends as an
        // unknown option.
        const bool hasValue = i + 1 < argc;
        if (a == "--screenshot" && hasValue) screenshot = argv[++i];
        else if (a == "--frames" && hasValue) {
            if (!ParseInt(argv[++i], frames) || frames < 1) return Usage("--frames needs a positive number");
        } else if (a == "--trees" && hasValue) {
            if (!ParseInt(argv[++i], trees) || trees < 0) return Usage("--trees needs a number");
        } else if (a == "--aa" && hasValue) {
            // Only the number's form is checked here and for --shadows; SetQuality has the last
            // word on the values.
            if (!ParseInt(argv[++i], aa)) return Usage("--aa needs 0, 2 or 4");
        } else if (a == "--shadows" && hasValue) {
            if (!ParseInt(argv[++i], shadows)) return Usage("--shadows needs 0, 512, 1024 or 2048");
        } else if (a == "--sky" && hasValue) skyName = argv[++i];
        else if (a == "--map") map = true;
        else if (a == "--post") post = true;
        else if (a == "--gl") core = true;
        else return Usage("unknown option '" + a + "'");
    }
    // A screenshot is written after the loop, so without a frame count the loop needs an end of
    // its own.
    if (!screenshot.empty() && frames < 0) frames = 3;

    WindowOptions wo;
    wo.title = "Mushroom Forest - render demo";
    wo.api = core ? GlApi::GlCore : GlApi::Auto;
    std::string error;
    auto window = Window::Open(wo, &error);
    if (!window) return Log::Error("render_demo: " + error), 1;
    // Declared after the window, so it is destroyed first, while the GL context still exists.
    auto renderer = GlRenderer::Create(*window, &error);
    if (!renderer) return Log::Error("render_demo: " + error), 1;

    QualitySettings q;
    q.antiAliasing = aa;
    q.shadows = shadows > 0 ? ShadowQuality::Hard : ShadowQuality::None;
    // With shadows off the resolution stays a usable size instead of 0.
    q.shadowResolution = shadows > 0 ? shadows : 1024;
    if (!renderer->SetQuality(q)) return 2;

    DemoForestOptions options;
    options.trees = trees;
    DemoForest forest = DemoForest::Build(*renderer, options);
    // Build has already set up the clear sky, so only the other names change anything.
    if (skyName != "clear") {
        Sky sky;
        float light = 1.0f;
        if (skyName == "overcast") sky = Sky::Overcast(), light = 0.55f;
        else if (skyName == "rain") sky = Sky::Rain(), light = 0.35f;
        else if (skyName == "evening") sky = Sky::Evening(), light = 0.8f;
        else return Usage("unknown sky '" + skyName + "'");
        renderer->SetSky(sky);
        renderer->RefreshAmbientFromSky();
        // Copied, altered and set back, so fields not named here keep what Build gave them. The
        // map camera below is changed the same way.
        DirectionalLight sun = *renderer->GetLight(forest.sun);
        sun.intensity = light;
        if (skyName == "evening") sun.direction = {-0.75f, -0.22f, -0.6f}, sun.colour = {1.0f, 0.78f, 0.55f, 1};
        renderer->SetLight(forest.sun, sun);
        Fog fog = renderer->GetFog();
        // Build copied the clear sky's horizon into the fog, so the colour has to be replaced
        // along with the sky. Rain also pulls the fog in from 30 to 230 down to 10 to 120.
        fog.colour = sky.horizon;
        if (skyName == "rain") fog.start = 10, fog.end = 120;
        renderer->SetFog(fog);
    }
    if (map) {
        Camera c = *renderer->GetCamera(forest.mapCamera);
        c.enabled = true;
        renderer->SetCamera(forest.mapCamera, c);
    }
    if (post) renderer->SetPostProcess({true, 1.08f, 1.12f, {1.0f, 0.98f, 0.94f, 1}, 0.35f});
    Log::Info("render_demo: " + std::to_string(forest.treeCount) + " trees");

    FrameLimiter limiter;
    // The window swaps without waiting for the display, so the limiter alone holds the loop to 60
    // frames a second.
    limiter.SetTargetFrameRate(60);
    float yaw = 12;
    for (int frame = 0; frames < 0 || frame < frames; ++frame) {
        window->PollEvents();
        if (window->QuitRequested()) break;
        // The view turns only in an open-ended run, by 3 degrees a second at full rate. With a
        // fixed frame count the camera stays where Build put it, so screenshots share one view.
        if (frames < 0) {
            yaw += 0.05f;
            Camera c = *renderer->GetCamera(forest.camera);
            c.rotation = QuatEuler(-8, yaw, 0);
            renderer->SetCamera(forest.camera, c);
        }
        // The overlay is submitted anew for each frame, ahead of the RenderFrame call that it
        // belongs to.
        forest.DrawOverlay(*renderer, 40);
        renderer->RenderFrame();
        window->Present();
        limiter.Wait();
    }
    const FrameStats& s = renderer->Stats();
    Log::Info("render_demo: " + std::to_string(s.drawCalls) + " draw calls, " + std::to_string(s.triangles) +
              " triangles, " + std::to_string(s.instances) + " instances");
    // The renderer and its window are still alive here, even when the loop ended early on a quit
    // request.
    if (!screenshot.empty()) {
        if (!renderer->Screenshot(screenshot)) return 1;
        Log::Info("render_demo: wrote " + screenshot);
    }
    return 0;
}
