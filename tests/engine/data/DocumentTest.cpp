// Documents: what loads, and what is refused whole with a clear message.
#include "AssetDir.h"
#include "EngineFixture.h"

#include "engine/core/FieldCodecs.h"
#include "engine/data/SceneManager.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace {
struct Pebble {};  // an asset kind nobody loads

// Has fields of the kinds a document can fill: plain values, a limited count, references to
// objects and components, a template and a shared asset. The tests load documents and read back
// what arrived here.
class Marker : public Behaviour {
public:
    int id = 0;
    std::shared_ptr<Pebble> pebble;
    float speed = 1;
    std::string label;
    // A document writes this as "@id", naming an object in the same document, while prefab takes
    // "template:Name".
    Ref<GameObject> spot;
    Ref<GameObject> prefab;
    std::vector<Ref<Marker>> others;
    // Stays 0 while OnCreate has not run, becomes 1 if it ran without a spot and 2 if the spot was
    // already set. This tells a sleeping template from a woken copy, and early hooks from late
    // ones.
    int created = 0;
    int count = 0;  // held to 0..50 by data
    static void Describe(TypeInfo<Marker>& t)
    {
        // The two numbers are the limits the loader holds this field to. The fields registered
        // below have none.
        t.Field("count", &Marker::count, 0, 50);
        t.Field("id", &Marker::id).Field("speed", &Marker::speed).Field("label", &Marker::label);
        t.Field("spot", &Marker::spot).Field("prefab", &Marker::prefab).Field("others", &Marker::others);
        t.Field("pebble", &Marker::pebble);
    }

protected:
    void OnCreate() override { created = spot ? 2 : 1; }  // fields are in place before hooks run
};

size_t LiveObjects()
{
    size_t n = 0;
    // The list can contain null entries, so its size alone is not the number of living objects.
    for (GameObject* go : Engine::ObjectsInCreationOrder())
        if (go) ++n;
    return n;
}
size_t SceneObjects()  // template parts left out: a template may stay loaded
{
    size_t n = 0;
    for (GameObject* go : Engine::ObjectsInCreationOrder())
        if (go && !go->IsTemplate()) ++n;
    return n;
}
}  // namespace

class Documents : public EngineTest {
protected:
    void SetUp() override
    {
        // The engine is set up first; the type must then be registered before any document that
        // names "Marker" is loaded.
        EngineTest::SetUp();
        MF_REGISTER(Marker);
        SceneManager::Install();
        SceneManager::waitForParse = true;
        // The root's spot refers to its own child, so a copy can be checked for pointing at its
        // own lid and not at the template's. The id 7 is there to be overridden.
        assets.Write("templates/Crate.json", R"({"objects": [
            {"id": "root", "name": "Crate", "components": [{"type": "Marker", "fields": {"id": 7, "spot": "@lid"}}]},
            {"id": "lid", "name": "Lid", "parent": "@root", "position": [0, 1, 0]}]})");
    }
    AssetDir assets;
};

TEST_F(Documents, SceneWithReferencesTemplatesAndOverridesLoads)
{
    // A's marker names "@b" and "@bm", which come later in the text, and "@am", which is itself.
    // References therefore cannot be resolved while the objects are still being read one by one.
    assets.Write("scenes/Yard.json", R"({"objects": [
        {"id": "a", "name": "A", "tag": "Player", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "Marker", "id": "am",
                         "fields": {"id": 1, "speed": 2.5, "label": "hi", "spot": "@b", "prefab": "template:Crate",
                                    "others": ["@bm", "@am"]}}]},
        {"id": "b", "name": "B", "parent": "@a", "active": false,
         "components": [{"type": "Marker", "id": "bm", "enabled": false}]},
        {"id": "c", "name": "Crate 2", "template": "Crate", "position": [5, 0, 0], "overrides": {"Marker": {"id": 9}}}]})");
    ASSERT_TRUE(SceneManager::LoadScene("Yard"));
    GameObject* a = GameObject::Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag, "Player");
    EXPECT_EQ(a->layer, 3);
    // A rotation of three numbers is read as angles in degrees, so [0, 90, 0] gives a heading of
    // 90.
    EXPECT_NEAR(a->transform().Heading(), 90, 1e-3);
    auto* m = a->GetComponent<Marker>();
    // The value 2 means that the forward reference to B was in place before OnCreate ran.
    EXPECT_EQ(m->created, 2);
    EXPECT_EQ(m->speed, 2.5f);
    EXPECT_EQ(m->label, "hi");
    EXPECT_EQ(m->spot->name, "B");
    EXPECT_TRUE(m->prefab && m->prefab->IsTemplate());
    ASSERT_EQ(m->others.size(), 2u);
    EXPECT_EQ(m->others[1].Get(), m);
    EXPECT_FALSE(m->others[0]->Enabled());
    EXPECT_FALSE(m->spot->ActiveInHierarchy());

    GameObject* crate = GameObject::Find("Crate 2");
    ASSERT_NE(crate, nullptr);
    auto* cm = crate->GetComponent<Marker>();
    EXPECT_EQ(cm->id, 9) << "an override replaces the template's value";
    EXPECT_EQ(cm->spot.Get(), &crate->transform().GetChild(0)->gameObject()) << "the copy's reference points into it";
    // The copy stands at (5, 0, 0) and the lid sits at (0, 1, 0) within it, which adds up to (5,
    // 1, 0) in the world.
    EXPECT_EQ(crate->transform().GetChild(0)->Position(), Vec3(5, 1, 0));
}

TEST_F(Documents, MalformedDocumentsAreRefusedWholeWithOneMessage)
{
    // Places in the messages count from 0: "objects[1].components[0] (Marker).fields.id" is the id
    // field on the first component of the second object. That case starts with a sound object, so
    // it also shows that one bad entry refuses the good ones with it.
    struct Case {
        const char* what;
        const char* text;
        const char* message;  // must appear in the error, after the file name
    } cases[] = {
        {"not JSON", R"({"objects": [)", "not valid JSON"},
        {"no objects", R"({"things": []})", "top level"},
        {"unknown type", R"({"objects": [{"name": "x", "components": [{"type": "Nope"}]}]})",
         "objects[0] (\"x\").components[0]: unknown component type \"Nope\""},
        {"unknown field", R"({"objects": [{"components": [{"type": "Marker", "fields": {"idd": 1}}]}]})",
         "fields.idd: unknown field of Marker"},
        {"wrong kind",
         R"({"objects": [{"name": "ok"}, {"components": [{"type": "Marker", "fields": {"id": "one"}}]}]})",
         "objects[1].components[0] (Marker).fields.id: expected an integer"},
        {"dangling reference", R"({"objects": [{"components": [{"type": "Marker", "fields": {"spot": "@ghost"}}]}]})",
         "dangling reference \"@ghost\""},
        {"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})", "objects[1].id: duplicate id \"a\""},
        {"missing template", R"({"objects": [{"template": "Nothing"}]})", "no template named \"Nothing\""},
        {"bad parent", R"({"objects": [{"id": "a", "parent": "b"}]})", "objects[0].parent: expected \"@id\""},
        {"bad layer", R"({"objects": [{"layer": 40}]})", "objects[0].layer: 40 is outside 0..31"},
        {"unknown object key", R"({"objects": [{"name": "x", "colour": 1}]})", "objects[0]: unknown key \"colour\""},
        {"name not a string", R"({"objects": [{"name": 7}]})", "objects[0].name: expected a string"},
        {"tag not a string", R"({"objects": [{"name": "x", "tag": 7}]})", "objects[0] (\"x\").tag: expected a string"},
        {"active not a flag", R"({"objects": [{"active": 1}]})", "objects[0].active: expected true or false"},
        {"zero rotation", R"({"objects": [{"rotation": [0, 0, 0, 0]}]})", "objects[0].rotation"},
        {"component without a type", R"({"objects": [{"components": [{"id": "c"}]}]})",
         "objects[0].components[0]: missing \"type\""},
        {"unknown component key", R"({"objects": [{"components": [{"type": "Marker", "on": true}]}]})",
         "objects[0].components[0] (Marker): unknown key \"on\""},
        {"enabled not a flag", R"({"objects": [{"components": [{"type": "Marker", "enabled": "yes"}]}]})",
         "objects[0].components[0] (Marker).enabled: expected true or false"},
        {"own parent", R"({"objects": [{"id": "a", "name": "A", "parent": "@a"}]})",
         "objects[0] (\"A\").parent: an object cannot be its own parent"},
        {"parent cycle", R"({"objects": [{"id": "r"}, {"id": "a", "parent": "@b"}, {"id": "b", "parent": "@a"}]})",
         "objects[1].parent: \"@b\" leads back to this object: parents make a cycle"},
        {"component as parent", R"({"objects": [{"components": [{"type": "Marker", "id": "m"}]}, {"parent": "@m"}]})",
         "objects[1].parent: \"@m\" is not an object"},
    };
    for (auto& c : cases) {
        LogCapture log;
        // The cases share one file name, so each load has to take the text from the file anew.
        assets.Write("scenes/Bad.json", c.text);
        size_t before = LiveObjects();
        EXPECT_FALSE(SceneManager::LoadScene("Bad")) << c.what;
        // The total includes template parts, so here a refused load may not leave even a template
        // behind.
        EXPECT_EQ(LiveObjects(), before) << c.what << ": nothing half-made is left";
        EXPECT_FALSE(SceneManager::IsLoaded("Bad")) << c.what;
        auto lines = log.Lines();
        // A refusal logs exactly one line. The assert also guards the index used below.
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].second.find("Bad.json"), std::string::npos) << lines[0].second;
        EXPECT_NE(lines[0].second.find(c.message), std::string::npos) << c.what << ": " << lines[0].second;
    }
}

// A count outside what the field holds loads as the nearer limit, with one warning naming the
// file, the place and the limit; an override of a template's count is held the same way.
TEST_F(Documents, CountsOutsideTheirLimitsAreHeldWithOneWarning)
{
    // The value is kept as text and pasted into the JSON, which lets the table hold both ends of
    // the 32-bit range as a document would write them. The limits 0 and 50 themselves load
    // unchanged and without a warning.
    struct Case {
        const char* value;
        int held;
        const char* warning;  // "" for none
    } cases[] = {
        {"2147483647", 50, "fields.count: 2147483647 is above the most, 50, a count may have; 50 is used"},
        {"-2147483648", 0, "fields.count: -2147483648 is below the least, 0, a count may have; 0 is used"},
        {"50", 50, ""},
        {"0", 0, ""},
    };
    for (const Case& c : cases) {
        assets.Write("scenes/Counted.json", std::string(R"({"objects": [{"name": "Box", "components": [)") +
                                                R"({"type": "Marker", "fields": {"count": )" + c.value + "}}]}]}");
        LogCapture log;
        // An out-of-range count still loads, unlike a value of the wrong type, which refuses the
        // whole document.
        ASSERT_TRUE(SceneManager::LoadScene("Counted", LoadSceneMode::Additive)) << c.value;
        EXPECT_EQ(GameObject::Find("Box")->GetComponent<Marker>()->count, c.held) << c.value;
        if (*c.warning) {
            ASSERT_EQ(log.Lines().size(), 1u) << c.value;
            EXPECT_EQ(log.Lines()[0].first, LogLevel::Warning);
            const std::string line = log.Lines()[0].second;
            // The match must be at position 0: the line begins with the scene's file path,
            // followed by the object and component.
            EXPECT_EQ(line.rfind(Resources::ScenePath("Counted") + ": objects[0] (\"Box\").components[0]", 0), 0u)
                << line;
            EXPECT_NE(line.find(c.warning), std::string::npos) << line;
        } else {
            EXPECT_TRUE(log.Lines().empty()) << c.value;
        }
        SceneManager::UnloadScene("Counted");
        // The next case looks up the same name "Box", so the unloaded one gets a frame to go
        // before that.
        Engine::Frame(0.02);
    }
    assets.Write("scenes/Yard2.json", R"({"objects": [{"name": "Big", "template": "Crate",
        "overrides": {"Marker": {"count": 99}}}]})");
    LogCapture log;
    ASSERT_TRUE(SceneManager::LoadScene("Yard2", LoadSceneMode::Additive));
    EXPECT_EQ(GameObject::Find("Big")->GetComponent<Marker>()->count, 50);
    // A limit broken in an override is reported under "overrides.Marker", which leads to the
    // scene's text and not to the template's.
    EXPECT_EQ(log.Count("overrides.Marker.fields.count: 99 is above the most, 50"), 1);
}

TEST_F(Documents, TemplatesNeverWakeAndCopiesDo)
{
    GameObject* t = Resources::LoadTemplate("Crate");
    ASSERT_NE(t, nullptr);
    // The template's OnCreate has not run, although its fields are filled. The copy below reports
    // 2: its hook ran with the spot already set.
    EXPECT_EQ(t->GetComponent<Marker>()->created, 0);
    EXPECT_EQ(FindObjectOfType<Marker>(), nullptr) << "templates are not found";
    GameObject* copy = Instantiate(*t, Vec3(0, 0, 4), QuatIdentity());
    EXPECT_EQ(copy->GetComponent<Marker>()->created, 2);
    EXPECT_EQ(Resources::LoadTemplate("Crate"), t) << "loaded once";
    LogCapture log;
    EXPECT_EQ(Resources::LoadTemplate("Missing"), nullptr);
    EXPECT_TRUE(log.Contains("templates/Missing.json"));
}

// Loads that fail after objects were made, parented and partly filled in: nothing is left and
// nothing is touched after it is gone (run under AddressSanitizer).
TEST_F(Documents, LoadsThatFailPartWayLeaveNothing)
{
    // This template is itself faulty, with text where a number belongs, so a scene that uses it
    // fails through a second document.
    assets.Write(
        "templates/Cracked.json",
        R"({"objects": [{"name": "Cracked", "components": [{"type": "Marker", "fields": {"speed": "fast"}}]}]})");
    // Four objects precede the failing one: the chain A, B, C and a template copy under A. The
    // failing object is therefore objects[4] in the messages. The text ends with a comma so that
    // the case's object can be appended.
    const std::string head = R"({"objects": [
        {"id": "a", "name": "A", "components": [{"type": "Marker"}]},
        {"id": "b", "name": "B", "parent": "@a", "components": [{"type": "Marker"}]},
        {"id": "c", "name": "C", "parent": "@b", "components": [{"type": "Marker", "fields": {"spot": "@a"}}]},
        {"id": "k", "name": "K", "template": "Crate", "parent": "@a"},)";
    struct Case {
        const char* what;
        const char* last;  // the object that fails
        const char* message;
    } cases[] = {
        {"wrongly typed field in a child",
         R"({"name": "D", "parent": "@c", "components": [{"type": "Marker", "fields": {"id": "one"}}]})",
         "objects[4] (\"D\").components[0] (Marker).fields.id: expected an integer"},
        {"missing asset in a child",
         R"({"name": "D", "parent": "@c", "components": [{"type": "Marker", "fields": {"pebble": "nope"}}]})",
         "fields.pebble: no asset named \"nope\""},
        {"template that does not build", R"({"name": "D", "parent": "@b", "template": "Cracked"})",
         "objects[4] (\"D\").template: the template \"Cracked\" did not load"},
        {"wrongly typed override", R"({"name": "D", "template": "Crate", "overrides": {"Marker": {"id": 1.5}}})",
         "overrides.Marker.fields.id: expected an integer"},
    };
    // The same failures are checked for a load done in one call and for one spread over frames, as
    // both have to clean up.
    for (bool async : {false, true}) {
        // Two is fewer than the five objects of the document, so the async load cannot build them
        // all in one slice and may fail with earlier objects already standing.
        SceneManager::objectsPerSlice = 2;
        for (auto& c : cases) {
            // Drops templates loaded by the case before, so that Crate and Cracked are loaded anew
            // each time.
            Resources::UnloadAll();
            assets.Write("scenes/Bad.json", head + c.last + "]}");
            // Template parts are left out of this count because Crate may rightly stay loaded
            // after the scene that asked for it has failed.
            size_t before = SceneObjects();
            LogCapture log;
            std::string error;
            if (async) {
                auto op = SceneManager::LoadSceneAsync("Bad", LoadSceneMode::Additive);
                // The limit of 200 frames turns a load that never finishes into a failed check
                // instead of an endless test.
                for (int i = 0; i < 200 && !op->isDone; ++i) Engine::Frame(0.02);
                EXPECT_TRUE(op->isDone) << c.what;
                EXPECT_FALSE(op->scene) << c.what;
                error = op->error;
            } else {
                EXPECT_FALSE(SceneManager::LoadScene("Bad", LoadSceneMode::Additive)) << c.what;
            }
            EXPECT_EQ(SceneObjects(), before) << c.what << ": nothing half-made is left";
            EXPECT_EQ(GameObject::Find("A"), nullptr) << c.what;
            EXPECT_EQ(GameObject::Find("K"), nullptr) << c.what;
            EXPECT_FALSE(SceneManager::IsLoaded("Bad")) << c.what;
            // Counts one phrase and not the lines, so further detail may be logged as long as the
            // load is declared failed once.
            EXPECT_EQ(log.Count("was not loaded"), 1) << c.what;
            EXPECT_TRUE(log.Contains(c.message)) << c.what << (async ? " (async): " : ": ") << error;
            // One more frame runs after the clean-up, so that work still holding a destroyed
            // object would touch it now, inside the case that caused it.
            Engine::Frame(0.02);
        }
        // The setting is static and would otherwise stay at 2 for later tests.
        SceneManager::objectsPerSlice = 4000;
    }
}

#include "engine/data/TerrainData.h"

TEST(Terrain, SavesLoadsAndRefusesDamagedFiles)
{
    AssetDir assets;
    TerrainData t;
    t.rows = 3;
    t.cols = 4;
    t.cellSize = 2;
    t.origin = Vec3(10, 1, 20);
    // Heights run row by row, 3 rows of 4 columns, so the list must hold 12 values. They are
    // relative to the origin's height of 1, which is why that is added in the checks below.
    t.heights = {0, 1, 2, 3, 0, 1, 2, 3, 4, 4, 4, 4};
    std::string err;
    std::string path = (assets.root / "terrain.terrain").string();
    ASSERT_TRUE(t.Save(path, err)) << err;
    auto back = TerrainData::Load(path, err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->heights, t.heights);
    // (13 - 10) / 2 = 1.5 columns, between the heights 1 and 2, and z = 20 is row 0: 1.5 plus the
    // origin's 1 gives 2.5.
    EXPECT_FLOAT_EQ(back->HeightAt(13, 20), 1 + 1.5f) << "halfway between columns 1 and 2 of row 0";
    // (24 - 20) / 2 = row 2 and column 0, where the height is 4, so the result is 5.
    EXPECT_FLOAT_EQ(back->HeightAt(10, 24), 1 + 4) << "row 2";
    EXPECT_FLOAT_EQ(back->HeightAt(-50, -50), 1 + 0) << "clamped at the edge";
    std::filesystem::resize_file(path, 40);
    EXPECT_FALSE(TerrainData::Load(path, err));
    EXPECT_NE(err.find("truncated"), std::string::npos) << err;
    assets.Write("bad.terrain", "hello");
    EXPECT_FALSE(TerrainData::Load((assets.root / "bad.terrain").string(), err));
    EXPECT_NE(err.find("not a terrain file"), std::string::npos);
}

TEST(TerrainFile, AnyDamagedByteOrWrongLengthIsRefusedWithTheReason)
{
    AssetDir assets;
    TerrainData t;
    t.rows = t.cols = 3;
    t.heights = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::string path = (assets.root / "t.terrain").string();
    std::string err;
    ASSERT_TRUE(t.Save(path, err)) << err;
    // The bytes of a properly saved file. The damaged versions below are built from copies of
    // them.
    std::string good;
    {
        std::ifstream in(path, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto loadBytes = [&](const std::string& bytes) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load opens it. The error is then cleared so that an earlier message
        // cannot satisfy a check.
        std::ofstream(path, std::ios::binary) << bytes;
        err.clear();
        return TerrainData::Load(path, err) != nullptr;
    };
    // Flips the lowest and the highest bit of each byte in turn, always in a fresh copy, so
    // exactly one bit is wrong per load. This reaches whatever the file holds, header and heights
    // alike.
    for (size_t i = 0; i < good.size(); ++i)
        for (int bit : {0, 7}) {
            std::string bad = good;
            bad[i] = char(bad[i] ^ (1 << bit));
            EXPECT_FALSE(loadBytes(bad)) << "byte " << i << " bit " << bit;
            EXPECT_EQ(err.rfind(path + ": ", 0), 0u) << err;
        }
    struct Case {
        std::string bytes;
        const char* reason;
    };
    // The first two are one byte short and one byte long; the next two end inside the header. The
    // last swaps the first eight bytes for ones with version 1. Its explicit length of 8 is needed
    // because the literal contains zero bytes, at which a plain conversion to a string would stop.
    const Case cases[] = {
        {good.substr(0, good.size() - 1), "bytes, expected"},
        {good + "x", "bytes, expected"},
        {good.substr(0, 20), "truncated header"},
        {good.substr(0, 6), "truncated header"},
        {std::string("MFTR\1\0\0\0", 8) + good.substr(8), "terrain version 1, expected 2"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(loadBytes(c.bytes)) << c.reason;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
    // The untouched bytes still load, so the refusals above come from the damage and not from the
    // way loadBytes writes the file.
    ASSERT_TRUE(loadBytes(good)) << err;
    std::string flipped = good;
    // The length stays right here, so the size checks pass and the checksum has to catch the
    // change.
    flipped[40] = char(flipped[40] ^ 1);
    EXPECT_FALSE(loadBytes(flipped));
    EXPECT_NE(err.find("checksum mismatch"), std::string::npos) << err;
}

// A file whose checksum holds can still carry a grid no world has: it is refused with the reason,
// and so is a path that cannot be read at all.
TEST(TerrainFile, ValuesOutsideTheWorldAndReadFailuresAreRefused)
{
    AssetDir assets;
    struct Case {
        const char* name;
        float cellSize, height, originY;
        const char* reason;
    };
    // Three samples span two cells, so 60000 a cell puts the far edge at 120000, a size that looks
    // harmless per cell but not in total. The last case has flat heights and is refused for its
    // origin alone.
    const Case cases[] = {
        {"huge cells", 1e30f, 0, 0, "reaches outside the world"},
        {"cells past the reach", 60000, 0, 0, "reaches outside the world"},
        {"a height near the float limit", 1, 3.4e38f, 0, "a height lies outside the world"},
        {"a height far below", 1, -2e5f, 0, "a height lies outside the world"},
        {"the origin far up", 1, 0, 1e9f, "outside the world"},
    };
    const std::string path = (assets.root / "t.terrain").string();
    for (const Case& c : cases) {
        TerrainData t;
        t.rows = t.cols = 3;
        t.cellSize = c.cellSize;
        t.origin = Vec3(0, c.originY, 0);
        t.heights.assign(9, 0);
        // Index 4 is row 1, column 1, the middle of the grid. The other heights are 0, so a single
        // bad sample must be enough for a refusal.
        t.heights[4] = c.height;
        std::string err;
        // Save accepts these values and writes a matching checksum, so the refusal has to come
        // from the checks Load makes on the values.
        ASSERT_TRUE(t.Save(path, err)) << err;
        EXPECT_FALSE(TerrainData::Load(path, err)) << c.name;
        EXPECT_EQ(err.rfind(path + ": ", 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
    }
    const std::string folder = (assets.root / "folder.terrain").string();
    // The path exists but is a folder, so reading it as a file fails. The check asks for the path
    // at the start of the error and leaves the reason open.
    std::filesystem::create_directories(folder);
    std::string err;
    EXPECT_FALSE(TerrainData::Load(folder, err));
    EXPECT_EQ(err.rfind(folder + ": ", 0), 0u) << err;
}

TEST_F(Documents, AssetsAFieldNamesAreMadeOnTheParsingWorker)
{
    // The build must find them made: a sound synthesised inside a loading slice is a hitch.
    struct Warmed {
        // The warmer fills the list on the worker while the test reads it on its own thread, so
        // both sides take this lock.
        std::mutex lock;
        std::vector<std::pair<std::string, std::thread::id>> names;
    };
    // Being static, it can be used by the warmer without a capture and is still there if the
    // warmer runs after the test body. It is cleared below because a repeated run in the same
    // process would find the old names.
    static Warmed warmed;
    warmed.names.clear();
    Assets::RegisterWarmer<Pebble>([](const std::string& name) {
        std::lock_guard hold(warmed.lock);
        warmed.names.emplace_back(name, std::this_thread::get_id());
    });
    // The first pebble is null and names no asset, so exactly one name, "round", is expected to
    // reach the warmer.
    assets.Write("scenes/Beach.json", R"({"objects": [{"components": [{"type": "Marker", "fields": {"pebble": null}}]},
        {"components": [{"type": "Marker", "fields": {"pebble": "round"}}]}]})");
    auto op = SceneManager::LoadSceneAsync("Beach", LoadSceneMode::Additive);
    Frames(3);
    // The registered warmer outlives this test, so it is replaced by one that does nothing before
    // the results are read.
    Assets::RegisterWarmer<Pebble>([](const std::string&) {});
    std::lock_guard hold(warmed.lock);
    ASSERT_EQ(warmed.names.size(), 1u);
    EXPECT_EQ(warmed.names[0].first, "round");
    EXPECT_NE(warmed.names[0].second, std::this_thread::get_id()) << "warmed on the worker, not in a slice";
    EXPECT_NE(op->error.find("no asset named \"round\""), std::string::npos) << "nobody loads pebbles: " << op->error;
}

// The ground's cover rides in the same file after the heights; a file of heights alone still loads.
TEST(TerrainFile, CoverIsKeptBesideTheHeightsAndReadBetweenSamples)
{
    AssetDir assets;
    TerrainData t;
    t.rows = t.cols = 2;
    t.cellSize = 2;
    t.heights = {0, 1, 2, 3};
    const std::string path = (assets.root / "c.terrain").string();
    std::string err;
    ASSERT_TRUE(t.Save(path, err)) << err;
    auto plain = TerrainData::Load(path, err);
    // A file without cover is valid: the list stays empty, and CoverAt answers zero instead of
    // reading from it.
    ASSERT_TRUE(plain) << err;
    EXPECT_TRUE(plain->cover.empty());
    EXPECT_EQ(plain->CoverAt(1, 1), Vec2(0));

    // Two bytes per sample, row by row: (0, 255) and (255, 255) in row 0, (0, 0) and (255, 0) in
    // row 1. The first of a pair is forest, the second road, and 255 is read back as 1.
    t.cover = {0, 255, 255, 255, 0, 0, 255, 0};  // forest to the east, a road along the south edge
    ASSERT_TRUE(t.Save(path, err)) << err;
    auto covered = TerrainData::Load(path, err);
    ASSERT_TRUE(covered) << err;
    EXPECT_EQ(covered->cover, t.cover);
    EXPECT_EQ(covered->heights, t.heights);
    // (1, 1) is the centre of the single 2 by 2 cell, where the four samples weigh the same.
    // Forest is (0 + 255 + 0 + 255) / 4 = 127.5 and road (255 + 255 + 0 + 0) / 4 = 127.5, both 0.5
    // of 255.
    const Vec2 middle = covered->CoverAt(1, 1);
    EXPECT_NEAR(middle.x, 0.5f, 1e-3f);
    EXPECT_NEAR(middle.y, 0.5f, 1e-3f);
    // This point lies exactly on the sample in row 0, column 1, so its road value of 255 comes
    // back as 1, unmixed with its neighbours.
    EXPECT_NEAR(covered->CoverAt(2, 0).y, 1, 1e-3f);
}
