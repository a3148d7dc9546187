/*
 * Runs the navbake command-line tool as a child process and judges it by its exit code, its error
 * text and the file it leaves. A test writes JSON into a folder of its own process, passes the
 * path to the tool and, on success, loads the result into a NavMesh and queries it. The bad inputs
 * are small edits of one good piece, so each differs from it in a single respect.
 */
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode;
    std::string err;
};

fs::path Dir()
{
    // CTest runs each case in its own process, several at once: one folder per process.
    const fs::path dir = fs::path(MF_BINARY_DIR) / ("test_navbake-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// The arguments go through the shell unquoted, so a path with a space in it would be split.
// Standard output is dropped; standard error goes to a file that each run overwrites.
ToolRun Navbake(const std::string& args)
{
    const fs::path err = Dir() / "stderr.txt";
    const std::string cmd =
        std::string(MF_RUN_PREFIX MF_BINARY_DIR) + "/tools/navbake/navbake " + args + " >/dev/null 2>" + err.string();
    const int status = std::system(cmd.c_str());
    std::stringstream text;
    text << std::ifstream(err).rdbuf();
    // A tool that was killed by a signal gives -1, which matches neither the 0 nor the 2 the tests
    // expect, so a crash is not taken for a refusal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

std::string Write(const std::string& name, const std::string& text)
{
    const fs::path p = Dir() / name;
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the tool starts.
    std::ofstream(p) << text;
    return p.string();
}

// One 62.5 m tile: flat ground reaching past its edges, a road across it and one trunk.
const char* kPiece = R"({
  "bounds": [0, 0, 62.5, 62.5],
  "heightfield": {"origin": [-4, 0, -4], "cellSize": 35.25, "rows": 3, "cols": 3,
                  "heights": [0, 0, 0, 0, 0, 0, 0, 0, 0]},
  "meshes": [{"vertices": [30, 0.05, -4,  34, 0.05, -4,  34, 0.05, 66.5,  30, 0.05, 66.5],
              "indices": [0, 1, 2, 0, 2, 3], "area": 1}],
  "obstacles": [{"type": "cylinder", "center": [15, 2, 15], "radius": 1, "height": 4},
                {"type": "box", "center": [50, 1, 50], "size": [4, 2, 2], "yaw": 30}]
})";

}  // namespace

TEST(Navbake, BakesAPieceTheMeshCanLoad)
{
    const std::string out = (Dir() / "piece.nav").string();
    // Without this, a file from an earlier run could pass for the output of this one.
    fs::remove(out);
    const ToolRun run = Navbake(Write("piece.json", kPiece) + " " + out);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    NavMesh mesh;
    ASSERT_NE(mesh.AddTiles(out), 0);
    EXPECT_EQ(mesh.TileCount(), 1);
    Vec3 p;
    EXPECT_TRUE(mesh.SamplePosition({32, 0.5f, 20}, 1, NavAreaBit(NavAreaRoad), &p));
    // The road covers x from 30 to 34, so at x = 32 the ground is 2 m away on both sides and a
    // radius of 1 finds only road.
    EXPECT_FALSE(mesh.SamplePosition({32, 0.5f, 20}, 1, NavAreaBit(NavAreaGround), &p));
    EXPECT_FALSE(mesh.SamplePosition({15, 0, 15}, 1, NavAllAreas, &p));  // inside the trunk
    EXPECT_FALSE(mesh.SamplePosition({50, 0, 50}, 1, NavAllAreas, &p));  // inside the box
}

TEST(Navbake, BadInputExitsWithTwoAndOneMessage)
{
    auto with = [](const std::string& from, const std::string& to) {
        std::string s = kPiece;
        const size_t at = s.find(from);
        // Guards the cases themselves: if kPiece is reworded and a pattern no longer occurs, the
        // test says so.
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string json;
        const char* message;
    };
    // Messages name the faulty value by its path, counting from 0: the 7 is the sixth index of the
    // first mesh, so it is reported as meshes[0].indices[5].
    const Case cases[] = {
        {"not JSON", "{\"bounds\": [0, 0,", "not valid JSON"},
        {"no bounds", with("\"bounds\": [0, 0, 62.5, 62.5],", ""), "missing \"bounds\""},
        {"bounds off the grid", with("62.5, 62.5]", "60, 62.5]"), "tile grid"},
        {"a height short", with("0, 0, 0, 0, 0, 0, 0, 0, 0]", "0, 0, 0, 0, 0, 0, 0, 0]"), "heightfield.heights"},
        {"a height not a number", with("0, 0, 0, 0, 0, 0, 0, 0, 0]", "0, 0, 0, 0, \"x\", 0, 0, 0, 0]"),
         "heightfield.heights[4]"},
        {"index out of range", with("0, 2, 3], \"area\"", "0, 2, 7], \"area\""), "meshes[0].indices[5]"},
        {"area out of range", with("\"area\": 1", "\"area\": 99"), "meshes[0].area"},
        {"unknown obstacle", with("\"type\": \"box\"", "\"type\": \"cone\""), "obstacles[1].type"},
        {"negative radius", with("\"radius\": 1", "\"radius\": -1"), "obstacles[0].radius"},
        {"misspelt key", with("\"cellSize\": 35.25", "\"cellsize\": 35.25"), "unknown key \"cellsize\""},
    };
    for (const Case& c : cases) {
        const fs::path out = Dir() / "bad.nav";
        fs::remove(out);
        const ToolRun run = Navbake(Write("bad.json", c.json) + " " + out.string());
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_THAT(run.err, testing::HasSubstr(c.message)) << c.name;
        // One line break means one message: the tool must stop at the first fault and add no
        // follow-up errors.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << ": " << run.err;
        EXPECT_FALSE(fs::exists(out)) << c.name;
    }
}

TEST(Navbake, BadCommandLineExitsWithTwo)
{
    EXPECT_EQ(Navbake("").exitCode, 2);
    // The input file is never written, so this is a complete command line whose input cannot be
    // read.
    EXPECT_EQ(Navbake((Dir() / "missing.json").string() + " out.nav").exitCode, 2);
}
