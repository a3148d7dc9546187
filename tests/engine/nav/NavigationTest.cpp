// Navigation on the object model: piece meshes that come and go with their objects, and agents that
// move their objects over them.
#include "AssetDir.h"
#include "EngineFixture.h"
#include "NavTestWorld.h"

#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/Navigation.h"

using namespace navtest;

namespace {

// The two share the edge x = 62.5. Piece tells them apart by minX alone.
constexpr NavRect kWest{0, 0, 62.5f, 62.5f};  // one tile each
constexpr NavRect kEast{62.5f, 0, 125, 62.5f};

// Bakes both pieces on the first call and keeps them for the whole run, so the cost is paid once
// and not per test. Any rectangle that doesn't start at kWest's minX gets the east piece.
const NavTileSet& Piece(NavRect r)
{
    static const NavTileSet west = [] {
        NavGeometry g;
        AddFlatGround(g, kWest);
        return Bake(g, kWest);
    }();
    static const NavTileSet east = [] {
        NavGeometry g;
        AddFlatGround(g, kEast);
        return Bake(g, kEast);
    }();
    return r.minX == kWest.minX ? west : east;
}

// Each test starts with both piece files in its asset folder but no piece added; it adds the ones
// it needs.
class NavigationTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterNavComponents();
        Navigation::Install();
        SceneManager::Install();
        std::string error;
        // The folder has to be there before the pieces are saved into it. A failed ASSERT in SetUp
        // makes gtest skip the test body.
        std::filesystem::create_directories(assets.root / "nav");
        ASSERT_TRUE(Piece(kWest).Save((assets.root / "nav/west.nav").string(), error)) << error;
        ASSERT_TRUE(Piece(kEast).Save((assets.root / "nav/east.nav").string(), error)) << error;
    }
    // The object is inactive while the component is added, so the file is set before the component
    // is first enabled. Tiles are on the mesh when this returns, with no frame needed. If the file
    // is refused the component still comes back, with Loaded() false.
    NavMeshData* AddPiece(const std::string& file)
    {
        GameObject* go = GameObject::Create(file);
        go->SetActive(false);
        auto* d = go->AddComponent<NavMeshData>();
        d->file = file;
        go->SetActive(true);
        return d;
    }
    NavAgent* AddWalker(Vec3 at)
    {
        GameObject* go = GameObject::Create("Walker");
        // Placed before the agent is added, so the agent starts there and not at the object's
        // default position.
        go->transform().SetPosition(at);
        return go->AddComponent<NavAgent>();
    }
    // Frames until the agent has arrived and stands still; false when maxSeconds run out first.
    bool WalkUntilArrived(NavAgent& a, double maxSeconds)
    {
        // Counts 0.02 seconds a frame: a limit of 10 gives 500 frames.
        for (int i = 0; i < int(maxSeconds / 0.02); ++i) {
            Frames(1);
            // Both are needed: an agent may count as arrived while it is still slowing down, and
            // callers measure where it rests.
            if (a.ReachedDestination() && glm::length(a.velocity()) < 0.05f) return true;
        }
        return false;
    }
    // True if the mesh has a point within 1 of p; which point it is doesn't matter.
    static bool OnMesh(Vec3 p)
    {
        Vec3 out;
        return Navigation::SamplePosition(p, 1, NavAllAreas, out);
    }
    AssetDir assets;
};

}  // namespace

TEST_F(NavigationTest, AgentWalksItsObjectToTheDestinationFacingTheWay)
{
    AddPiece("nav/west.nav");
    NavAgent* a = AddWalker({10, 0, 10});
    a->stoppingDistance = 1;
    ASSERT_TRUE(a->SetDestination({30, 0, 10}));
    Run(1.0);
    const Transform& t = a->transform();
    EXPECT_GT(t.Position().x, 12) << "the object moves with its agent";
    // A dot product over 0.99 means within about 8 degrees of +x.
    EXPECT_GT(glm::dot(t.Forward(), Vec3(1, 0, 0)), 0.99f) << "and faces the way it walks";
    EXPECT_TRUE(a->hasPath());
    // The way is a straight line along x, so what remains is 30 minus the current x. It runs to
    // the destination itself, not to the point 1 short of it where the agent will stop.
    EXPECT_NEAR(a->remainingDistance(), 30 - t.Position().x, 0.2f);
    ASSERT_TRUE(WalkUntilArrived(*a, 10));
    EXPECT_NEAR(glm::distance(t.Position(), Vec3(30, 0, 10)), 1, 0.2f) << "stops short by its stopping distance";
    EXPECT_NEAR(t.Position().y, 0, 0.15f);
}

TEST_F(NavigationTest, HeldAgentsStandStillAndWalkOnWhenLetGo)
{
    struct Case {
        const char* how;
        // Plain function pointers are enough, since the lambdas capture nothing. True holds the
        // agent, false lets it go.
        void (*hold)(NavAgent&, bool);
        bool brakes;  // slows to a stop rather than stopping dead
    };
    const Case cases[] = {
        {"component disabled", [](NavAgent& a, bool on) { a.SetEnabled(!on); }, false},
        {"object deactivated", [](NavAgent& a, bool on) { a.gameObject().SetActive(!on); }, false},
        {"isStopped", [](NavAgent& a, bool on) { a.isStopped = on; }, true},
    };
    AddPiece("nav/west.nav");
    for (const Case& c : cases) {
        NavAgent* a = AddWalker({10, 0, 20});
        ASSERT_TRUE(a->SetDestination({40, 0, 20}));
        Run(1.0);
        const float before = a->transform().Position().x;
        c.hold(*a, true);
        // An agent that stops dead gets one frame and may move less than 0.1; a braking one gets a
        // second and may roll up to 1.5.
        Run(c.brakes ? 1.0 : 0.02);
        // Taken after any braking, so the two seconds that follow measure creeping alone.
        const Vec3 held = a->transform().Position();
        EXPECT_LT(held.x - before, c.brakes ? 1.5f : 0.1f) << c.how;
        Run(2.0);
        EXPECT_LT(glm::distance(a->transform().Position(), held), 0.01f) << c.how << ": it crept on";
        c.hold(*a, false);
        // SetDestination isn't called again, so arriving shows that the hold kept the goal.
        EXPECT_TRUE(WalkUntilArrived(*a, 15)) << c.how << ": the destination was kept";
        EXPECT_LT(glm::distance(a->transform().Position(), Vec3(40, 0, 20)), 0.2f) << c.how;
        // Removed so that the next case's walker, which starts at the same spot, has no other
        // agent near it.
        Destroy(&a->gameObject());
    }
}

TEST_F(NavigationTest, PlacedByHandTheAgentStandsThereAndWarpDropsThePath)
{
    AddPiece("nav/west.nav");
    NavAgent* a = AddWalker({10, 0, 10});
    ASSERT_TRUE(a->SetDestination({50, 0, 10}));
    Run(0.5);
    // The way the pool hands a creature out again: away, moved, back.
    a->gameObject().SetActive(false);
    // Moved while inactive, so the agent has to take up the object's new place when it comes back
    // and not pull the object to the old one.
    a->transform().SetPosition({20, 0, 40});
    a->gameObject().SetActive(true);
    Frames(1);
    EXPECT_LT(glm::distance(a->transform().Position(), Vec3(20, 0, 40)), 0.2f);
    ASSERT_TRUE(WalkUntilArrived(*a, 15)) << "walks on to the same destination";
    EXPECT_LT(glm::distance(a->transform().Position(), Vec3(50, 0, 10)), 0.2f);

    ASSERT_TRUE(a->SetDestination({10, 0, 10}));
    Run(0.5);
    // Unlike the deactivation above, this gives up the destination, so the agent must still be
    // here a second later.
    EXPECT_TRUE(a->Warp({30, 0, 30}));
    EXPECT_FALSE(a->hasPath());
    Run(1.0);
    EXPECT_LT(glm::distance(a->transform().Position(), Vec3(30, 0, 30)), 0.1f) << "stands where it was put";
}

TEST_F(NavigationTest, PieceTilesComeAndGoWithTheirObject)
{
    struct Case {
        const char* how;
        void (*off)(NavMeshData&);
        void (*on)(NavMeshData&);  // nullptr: gone for good
    };
    const Case cases[] = {
        {"component disabled", [](NavMeshData& d) { d.SetEnabled(false); }, [](NavMeshData& d) { d.SetEnabled(true); }},
        {"object deactivated", [](NavMeshData& d) { d.gameObject().SetActive(false); },
         [](NavMeshData& d) { d.gameObject().SetActive(true); }},
        {"object destroyed", [](NavMeshData& d) { Destroy(&d.gameObject()); }, nullptr},
        {"component destroyed", [](NavMeshData& d) { Destroy(&d); }, nullptr},
    };
    AddPiece("nav/west.nav");
    // Each point is over 27 away from the shared edge, so neither piece can answer for the other
    // within OnMesh's reach of 1.
    const Vec3 inWest(30, 0, 30), inEast(90, 0, 30);
    for (const Case& c : cases) {
        // A new piece for each case, because two of the ways destroy the old one.
        NavMeshData* east = AddPiece("nav/east.nav");
        EXPECT_TRUE(OnMesh(inEast)) << c.how;
        c.off(*east);
        // Removal is checked a frame later, which leaves time for Destroy. Switching on again,
        // below, is checked at once.
        Frames(1);
        EXPECT_FALSE(OnMesh(inEast)) << c.how;
        EXPECT_TRUE(OnMesh(inWest)) << c.how << ": the neighbour stays";
        if (c.on) {
            c.on(*east);
            EXPECT_TRUE(OnMesh(inEast)) << c.how;
            // Leaves the west piece alone on the mesh for the next case.
            Destroy(&east->gameObject());
            Frames(1);
        }
    }
    // After four rounds only the west tile may be left; a higher count would mean an east tile
    // stayed behind.
    EXPECT_EQ(Navigation::Mesh().TileCount(), 1);
    Vec3 p;
    // The point is 125 above the ground, so a reach of 126 just gets down to it. The next call
    // differs only in its area mask, so its failure is due to the area and not the distance.
    EXPECT_TRUE(Navigation::SamplePosition({30, 125, 30}, 126, NavAreaBit(NavAreaGround), p));
    EXPECT_FALSE(Navigation::SamplePosition({30, 125, 30}, 126, NavAreaBit(NavAreaRoad), p)) << "no roads baked";
}

TEST_F(NavigationTest, MissingPieceFileIsOneError)
{
    // Starts before the piece is added, because the load and its error happen inside AddPiece.
    LogCapture log;
    NavMeshData* d = AddPiece("nav/north.nav");
    EXPECT_FALSE(d->Loaded());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].second, "NavMeshData: nav/north.nav: no nav/north.nav in the asset folders");
    EXPECT_EQ(Navigation::Mesh().TileCount(), 0);
}

// A piece's file names a file inside the asset folders; one reaching outside them (here the very
// piece, by its full path or by climbing out and back in) is refused without being read.
TEST_F(NavigationTest, PieceFileOutsideTheAssetsIsRefused)
{
    const std::string full = (assets.root / "nav/west.nav").string();
    // The root folder's own name, needed to climb out with ".." and come back into the same
    // folder.
    const std::string folderName = assets.root.filename().string();
    // All three lead to a file that exists, so the path itself has to be the reason for the
    // refusal. The middle one never leaves the assets and is refused as well.
    for (const std::string& file : {full, std::string("nav/../nav/west.nav"), "../" + folderName + "/nav/west.nav"}) {
        LogCapture log;
        NavMeshData* d = AddPiece(file);
        EXPECT_FALSE(d->Loaded()) << file;
        ASSERT_EQ(log.Lines().size(), 1u) << file;
        EXPECT_EQ(log.Lines()[0].second,
                  "NavMeshData: " + file + ": \"" + file + "\" is not a path inside the asset folders");
        EXPECT_EQ(Navigation::Mesh().TileCount(), 0) << file;
        Destroy(&d->gameObject());
    }
}

TEST_F(NavigationTest, SceneWithAPieceAndACreatureLoads)
{
    // The file's name without its extension is what LoadScene is given below.
    assets.Write("scenes/Piece.json", R"({"objects": [
        {"name": "Ground", "components": [{"type": "NavMeshData", "fields": {"file": "nav/west.nav"}}]},
        {"name": "Wolf", "position": [5, 0, 5], "components": [{"type": "NavAgent",
            "fields": {"speed": 2.5, "acceleration": 12, "stoppingDistance": 0.5, "radius": 0.4, "height": 1,
                       "areaMask": 1}}]}]})");
    ASSERT_TRUE(SceneManager::LoadScene("Piece"));
    EXPECT_EQ(Navigation::Mesh().TileCount(), 1);
    auto* wolf = GameObject::Find("Wolf")->GetComponent<NavAgent>();
    ASSERT_TRUE(wolf->SetDestination({5, 0, 15}));
    Run(2.0);
    // Two seconds at 2.5 lead from z = 5 to z = 10. Speeding up at 12 takes about 0.2 seconds and
    // costs about 0.26, well within the 0.6 allowed. The goal at 15 is still ahead, so arriving
    // can't hide a wrong speed.
    EXPECT_NEAR(wolf->transform().Position().z, 5 + 2.5f * 2, 0.6f) << "at its own speed";
    ASSERT_TRUE(SceneManager::UnloadScene("Piece"));
    // No frame runs after the unload, so tiles and agents have to be gone as soon as it returns.
    EXPECT_EQ(Navigation::Mesh().TileCount(), 0);
    EXPECT_EQ(Navigation::Crowd().AgentCount(), 0);
}
