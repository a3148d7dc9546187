// Scene loading and unloading at the world's scale: a 32k-object world with an 8k-object piece
// beside it (80 roots of 100 objects, 20 of them copies of a small template). Parse, build,
// unload, and the longest main-thread loading slice while a piece loads and wakes.
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/data/Document.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class Sprout : public Behaviour {
public:
    float height = 1;
    int woken = 0;
    static void Describe(TypeInfo<Sprout>& t) { t.Field("height", &Sprout::height); }

protected:
    void OnEnable() override { ++woken; }
};

// roots x perRoot objects; every tenth root of a piece is a template copy.
std::string SceneText(const std::string& prefix, int roots, int perRoot, bool withTemplates)
{
    std::ostringstream s;
    s << R"({"objects": [)";
    bool first = true;
    for (int r = 0; r < roots; ++r) {
        if (withTemplates && r % 4 == 0) {
            s << (first ? "" : ",") << R"({"name": ")" << prefix << "rock" << r
              << R"(", "template": "Rock", "position": [)" << r << ", 0, 0]}";
            first = false;
            continue;
        }
        s << (first ? "" : ",") << R"({"id": ")" << prefix << r << R"(", "name": ")" << prefix << r
          << R"(", "components": [{"type": "Sprout"}]})";
        first = false;
        for (int i = 1; i < perRoot; ++i)
            s << R"(,{"name": "leaf", "parent": "@)" << prefix << r << R"(", "position": [)" << i << R"(, 0, 0],)"
              << R"("components": [{"type": "Sprout", "fields": {"height": 2}}]})";
    }
    s << "]}";
    return s.str();
}

struct Assets {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "mf-bench-scenes";
    std::string pieceText;
    Assets()
    {
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "templates");
        std::ofstream(dir / "scenes" / "World.json") << SceneText("w", 320, 100, false);
        pieceText = SceneText("p", 80, 100, true);
        std::ofstream(dir / "scenes" / "Piece.json") << pieceText;
        std::ofstream(dir / "templates" / "Rock.json") << SceneText("t", 1, 100, false);
        Resources::SetRoots({dir.string()});
    }
    ~Assets() { std::filesystem::remove_all(dir); }
};

void StartWorld(bool withWorld)
{
    Log::SetStderr(false);
    Engine::Init();
    MF_REGISTER(Sprout);
    SceneManager::Install();
    if (!withWorld) return;
    SceneManager::LoadScene("World", LoadSceneMode::Additive);
    for (int i = 0; i < 3; ++i) Engine::Frame(1.0 / 60);  // the world's own Start hooks
}

void BM_ParsePiece(benchmark::State& state)
{
    Assets assets;
    StartWorld(false);
    for (auto _ : state) {
        Document doc;
        std::string error;
        ParseDocument("Piece.json", assets.pieceText, doc, error, [](const std::string&) { return true; });
        benchmark::DoNotOptimize(doc.objects.size());
    }
    Engine::Shutdown();
}
BENCHMARK(BM_ParsePiece)->Unit(benchmark::kMillisecond);

// Makes the piece's objects (asleep) in one go, templates already loaded.
void BM_BuildPiece(benchmark::State& state)
{
    Assets assets;
    StartWorld(true);
    Resources::LoadTemplate("Rock");
    Document parsed;
    std::string error;
    ParseDocument("Piece.json", assets.pieceText, parsed, error, [](const std::string&) { return true; });
    for (auto _ : state) {
        state.PauseTiming();
        Document doc = parsed;
        Scene* scene = Engine::CreateScene("Piece");
        state.ResumeTiming();
        {
            DocumentBuilder builder(std::move(doc), scene, false);
            while (!builder.Step(1 << 30)) {}
        }
        state.PauseTiming();
        Engine::UnloadScene(scene);
        state.ResumeTiming();
    }
    Engine::Shutdown();
}
BENCHMARK(BM_BuildPiece)->Unit(benchmark::kMillisecond);

void BM_UnloadPieceFromFullWorld(benchmark::State& state)
{
    Assets assets;
    StartWorld(true);
    for (auto _ : state) {
        state.PauseTiming();
        SceneManager::LoadScene("Piece", LoadSceneMode::Additive);
        state.ResumeTiming();
        SceneManager::UnloadScene("Piece");
    }
    Engine::Shutdown();
}
BENCHMARK(BM_UnloadPieceFromFullWorld)->Unit(benchmark::kMillisecond);

// Loads and wakes the piece beside the world at 60 frames a second and reports the longest
// main-thread loading slice and the longest frame; the template's first use is part of the load.
void BM_PieceLoadWorstSlice(benchmark::State& state)
{
    Assets assets;
    double worstSlice = 0, worstFrame = 0, frames = 0;
    double leastWorstSlice = 1e9, leastWorstFrame = 1e9;
    for (auto _ : state) {
        double runSlice = 0, runFrame = 0;
        state.PauseTiming();
        StartWorld(true);
        state.ResumeTiming();
        auto op = SceneManager::LoadSceneAsync("Piece", LoadSceneMode::Additive);
        int n = 0;
        auto next = Clock::now();
        while (!op->isDone && n < 6000) {
            auto f = Clock::now();
            Engine::Frame(1.0 / 60);
            runFrame = std::max(runFrame, Ms(Clock::now() - f));
            runSlice = std::max(runSlice, SceneManager::lastSliceMs);
            ++n;
            next += std::chrono::microseconds(16667);  // the worker parses while frames are drawn
            std::this_thread::sleep_until(next);
        }
        if (!op->error.empty()) {
            state.SkipWithError(op->error.c_str());
            return;
        }
        frames = n;
        worstSlice = std::max(worstSlice, runSlice);
        worstFrame = std::max(worstFrame, runFrame);
        leastWorstSlice = std::min(leastWorstSlice, runSlice);
        leastWorstFrame = std::min(leastWorstFrame, runFrame);
        state.PauseTiming();
        SceneManager::UnloadScene("Piece");
        Engine::Shutdown();
        state.ResumeTiming();
    }
    // The worst over every run, and the best run's worst: the machine's other work lands in the first.
    state.counters["worst_slice_ms"] = worstSlice;
    state.counters["worst_frame_ms"] = worstFrame;
    state.counters["best_run_worst_slice_ms"] = leastWorstSlice;
    state.counters["best_run_worst_frame_ms"] = leastWorstFrame;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_PieceLoadWorstSlice)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace

BENCHMARK_MAIN();
