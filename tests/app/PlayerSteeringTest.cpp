// The play script's seek and goto walking a player on flat ground through the controls' axes:
// targets to the side, behind and on the ground, the game's own "reached", a target that goes
// away, paths round a trunk and onto tiles that load on the way, and the messages when they fail.
#include "game/player/PlayerFixture.h"

#include "app/PlayScript.h"
#include "app/PlayerSteering.h"
#include "engine/nav/NavBaker.h"
#include "engine/nav/Navigation.h"

#include <cmath>
#include <functional>

namespace {
constexpr float kDt = 0.02f;
constexpr NavRect kNear{-62.5f, -62.5f, 62.5f, 62.5f};  // four tiles round the start
constexpr NavRect kFar{-62.5f, 62.5f, 62.5f, 125};      // the two beyond them in +z
const Vec3 kTrunk(0, 0, 10);                            // a square trunk across the way to +z
constexpr float kTrunkHalf = 1.5f;

NavTileSet Bake(NavRect r, bool trunk)
{
    NavGeometry g;
    const float m = 4;
    g.AddQuad({r.minX - m, 0, r.minZ - m}, {r.minX - m, 0, r.maxZ + m}, {r.maxX + m, 0, r.maxZ + m},
              {r.maxX + m, 0, r.minZ - m}, NavAreaGround);
    if (trunk) g.AddBox(kTrunk + Vec3(0, 4, 0), Vec3(2 * kTrunkHalf, 8, 2 * kTrunkHalf));
    NavTileSet tiles;
    std::string error;
    EXPECT_TRUE(NavBaker().Bake(g, r, tiles, error)) << error;
    return tiles;
}

GameObject* Marker(const std::string& name, Vec3 at)
{
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(at);
    return go;
}

float Flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Degrees between where the camera looks and the direction to a point.
float OffCentre(FpsController* fc, Vec3 at)
{
    const Transform& cam = CameraOf(fc);
    const float c = glm::dot(cam.Forward(), glm::normalize(at - cam.Position()));
    return glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
}

class SteeringTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        AddFloor();
        trunk = AddBox("Trunk", kTrunk + Vec3(0, 4, 0), Vec3(2 * kTrunkHalf, 8, 2 * kTrunkHalf));
        Navigation::Mesh().AddTiles(Bake(kNear, true));
        player = AddPlayer();
        Run(0.5);  // landed
    }

    // Runs the script the way the executable does, a frame after each step, until it ends; each
    // frame checks that the player only walked.
    PlayScript::Status Play(const std::string& text, const std::function<void()>& eachFrame = {})
    {
        PlayScript script;
        std::string err;
        EXPECT_TRUE(PlayScript::Parse("play", text, script, err)) << err;
        ScriptActions a;
        a.seek = [this](const std::string& n) { return steering.Seek(n); };
        a.goTo = [this](float x, float z) { return steering.GoTo(x, z); };
        a.stopSteering = [this] { steering.Release(); };
        a.gameTime = [] { return Time::time; };
        for (int frame = 0; frame < 10000; ++frame) {
            const PlayScript::Status s = script.Advance(a, kDt);
            if (s != PlayScript::Status::Running) {
                message = script.Message();
                return s;
            }
            const Vec3 before = Position();
            Engine::Frame(kDt);
            EXPECT_LE(Flat(Position(), before), 3.5f * kDt + 1e-3f) << "frame " << frame;
            path.push_back(Position());
            if (eachFrame) eachFrame();
        }
        ADD_FAILURE() << "the script never ended";
        return PlayScript::Status::Running;
    }
    Vec3 Position() const { return player->transform().Position(); }
    void ExpectStill()
    {
        for (const char* axis : {"Horizontal", "Vertical", "MouseX", "MouseY"})
            EXPECT_EQ(Controls::GetAxis(axis), 0.0f) << axis;
    }

    FpsController* player = nullptr;
    BoxCollider* trunk = nullptr;
    PlayerSteering steering;
    std::vector<Vec3> path;
    std::string message;
};
}  // namespace

TEST_F(SteeringTest, SeekTurnsAndWalksToTheNearestMatchAndKeepsItInTheMiddleOfTheView)
{
    struct Look {
        const char* what;
        float sensitivity;  // degrees per unit of look axis
        bool smooth;
        bool bob;  // the head bob swings the eye 0.33 m to the sides
    } looks[] = {{"as set", 0, false, true}, {"ten times as quick", 10, false, true}, {"smoothed", 0, true, false}};
    struct Case {
        const char* what;
        Vec3 at;  // from the player, who faces +z
    } cases[] = {
        {"to the right", {6, 0, 0}},     {"behind, to the left", {-4, 0, -7}},
        {"straight behind", {0, 0, -5}}, {"on the ground close ahead", {-1, 0, 2.5f}},
        {"up in the air", {3, 2.5f, 3}},
    };
    TouchLook& look = player->m_MouseLook;
    const float usual = look.touchSensitivity;
    for (const Look& l : looks)
        for (const Case& c : cases) {
            look.touchSensitivity = l.sensitivity > 0 ? usual * l.sensitivity : usual;
            look.smooth = l.smooth;
            player->m_UseHeadBob = l.bob;
            const Vec3 at = Vec3(Position().x, 0, Position().z) + c.at;
            GameObject* target = Marker("Shroom", at);
            GameObject* asleep = Marker("Shroom asleep", Position() + Vec3(0, 0, 0.5f));
            asleep->SetActive(false);
            GameObject* rock = Marker("Rock", Position() + Vec3(0.5f, 0, 0));
            EXPECT_EQ(Play("seek Shroom 10\n"), PlayScript::Status::Finished)
                << l.what << ", " << c.what << ": " << message;
            EXPECT_LE(Flat(Position(), at), 1.0f) << l.what << ", " << c.what;
            EXPECT_GT(Flat(Position(), at), 0.9f) << l.what << ", " << c.what << ": stops once reached";
            ExpectStill();
            if (l.smooth) Run(1);  // the view catches up with where the look pad sent it
            EXPECT_LT(OffCentre(player, at), 6.0f) << l.what << ", " << c.what;
            Engine::DestroyImmediate(target);
            Engine::DestroyImmediate(asleep);
            Engine::DestroyImmediate(rock);
        }
}

TEST_F(SteeringTest, SeekWalksRoundWhatStandsInTheWay)
{
    const Vec3 behind = kTrunk + Vec3(0.3f, 0, 4);
    Marker("Shroom", behind);
    EXPECT_EQ(Play("seek Shroom 10\n"), PlayScript::Status::Finished) << message;
    EXPECT_LE(Flat(Position(), behind), 1.0f);
    float nearest = 1e9f;
    for (const Vec3& p : path)
        nearest = std::min(nearest, std::max(std::abs(p.x - kTrunk.x), std::abs(p.z - kTrunk.z)));
    EXPECT_GE(nearest, kTrunkHalf + 0.3f) << "kept clear of the trunk";
    EXPECT_LT(OffCentre(player, behind), 6.0f);
}

TEST_F(SteeringTest, TheGameCanSayWhenAnObjectIsReached)
{
    // The rule speaks for "Shroom" objects only: reached once the player stands over it
    // looking at it, as a take button would come live.
    steering.reachedRules.push_back([this](GameObject& t) -> std::optional<bool> {
        if (t.name != "Shroom") return std::nullopt;
        const Vec3 at = t.transform().Position();
        return Flat(Position(), at) < 0.6f && OffCentre(player, at) < 3;
    });
    const Vec3 shroom = Position() + Vec3(-3, -1.1f, 4), stone = Position() + Vec3(5, -1.1f, 0);
    Marker("Shroom", shroom);
    EXPECT_EQ(Play("seek Shroom 10\n"), PlayScript::Status::Finished) << message;
    EXPECT_LT(Flat(Position(), shroom), 0.6f);
    EXPECT_LT(OffCentre(player, shroom), 3.0f);
    Marker("Stone", stone);
    EXPECT_EQ(Play("seek Stone 10\n"), PlayScript::Status::Finished) << message;
    EXPECT_NEAR(Flat(Position(), stone), 1.0f, 0.1f);
}

TEST_F(SteeringTest, SeekTakesTheNextNearestWhenItsTargetGoesAway)
{
    GameObject* first = Marker("Shroom 1", Position() + Vec3(0, -1, 6));
    const Vec3 second = Position() + Vec3(-8, -1, 0);
    Marker("Shroom 2", second);
    const Ref<GameObject> gone = first;
    EXPECT_EQ(Play("seek Shroom 15\n",
                   [&] {
                       if (gone && Time::time > 1) Engine::Destroy(gone.Get());
                   }),
              PlayScript::Status::Finished)
        << message;
    EXPECT_LE(Flat(Position(), second), 1.0f);
}

TEST_F(SteeringTest, SeekFailsNamingWhatWasSoughtAndHowFarItStayed)
{
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"seek Nothing 5\n", "play:1: seek Nothing: no active object whose name begins with \"Nothing\""},
        {"wait 0.1\nseek Far 2\n", "play:2: seek Far: not reached in 2 s of game time, 5"},
    };
    Marker("Far", Position() + Vec3(0, 0, -60));
    for (const Case& c : cases) {
        const double start = Time::time;
        EXPECT_EQ(Play(c.script), PlayScript::Status::Failed) << c.script;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_LE(Time::time - start, 2.2) << c.script;
        ExpectStill();
    }
    EXPECT_NE(message.find(" m away (nearest match \"Far\")"), std::string::npos) << message;
}

TEST_F(SteeringTest, GotoWalksRoundTheTrunkAndArrives)
{
    const Vec3 start = Position();
    EXPECT_EQ(Play("goto 0 20 20\n"), PlayScript::Status::Finished) << message;
    EXPECT_LE(Flat(Position(), Vec3(0, 0, 20)), 1.5f);
    float nearest = 1e9f, widest = 0;
    for (const Vec3& p : path) {
        nearest = std::min(nearest, std::max(std::abs(p.x - kTrunk.x), std::abs(p.z - kTrunk.z)));
        widest = std::max(widest, std::abs(p.x));
    }
    EXPECT_GE(nearest, kTrunkHalf + 0.3f) << "kept clear of the trunk";
    EXPECT_GT(widest, kTrunkHalf) << "went round it";
    EXPECT_LT(path.size() * kDt, (20 - start.z) / 3.5f + 3) << "without dawdling";
    ExpectStill();
}

TEST_F(SteeringTest, GotoHeadsForTheEdgeOfTheLoadedMeshAndGoesOnAsMoreLoads)
{
    // Nothing is loaded past z = 62.5: the player walks to the edge, waits there, and walks on
    // once the tiles beyond have joined.
    EXPECT_EQ(Play("goto 5 90 25\n"), PlayScript::Status::Failed);
    EXPECT_NE(message.find("play:1: goto 5 90: not reached in 25 s of game time, "), std::string::npos) << message;
    EXPECT_GT(Position().z, 60.0f);
    EXPECT_LT(Flat(Position(), Vec3(5, 0, 62.5f)), 4.0f);

    bool loaded = false;
    const double waited = Time::time + 1;
    EXPECT_EQ(Play("goto 5 90 20\n",
                   [&] {
                       if (!loaded && Time::time > waited) {
                           Navigation::Mesh().AddTiles(Bake(kFar, false));
                           loaded = true;
                       }
                   }),
              PlayScript::Status::Finished)
        << message;
    EXPECT_LE(Flat(Position(), Vec3(5, 0, 90)), 1.5f);
}
