// Handles, finding, messages, instantiate copies and persistent objects.
#include "EngineFixture.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/ServiceState.h"

#include <algorithm>

namespace {
// Checks the world of objects and scenes: what handles, lookups, messages, copies and object lists
// show as things are created, moved and destroyed. Door counts the calls it receives, and Linker
// holds references that lead into or out of a copied tree, so both leave something to compare
// afterwards. Destroy takes effect only at the end of a frame, so tests run Engine::Frame before
// they look, while the results of DestroyImmediate and UnloadScene are checked straight away.
// Several tests depend on creation order, which the lookups and root lists keep.
class Door : public Behaviour {
public:
    int opened = 0;
    int lastArg = 0;
    static void Describe(TypeInfo<Door>& t)
    {
        t.Field("opened", &Door::opened).Op("Open", &Door::Open).Op("OpenBy", &Door::OpenBy);
    }
    void Open() { ++opened; }
    void OpenBy(int n) { lastArg = n; }
};

// Covers the kinds of field a copy has to treat differently: a handle to an object, one to a
// component, a list of handles, and a plain number that is copied as it is.
class Linker : public Behaviour {
public:
    Ref<GameObject> target;  // inside the copied tree or outside it
    Ref<Door> door;
    std::vector<Ref<GameObject>> list;
    int value = 0;
    static void Describe(TypeInfo<Linker>& t)
    {
        t.Field("target", &Linker::target)
            .Field("door", &Linker::door)
            .Field("list", &Linker::list)
            .Field("value", &Linker::value);
    }
};
}  // namespace

using Objects = EngineTest;

// The three objects share one name, so only creation order and the active state can decide which
// is found.
TEST_F(Objects, FindByTypeAndNameInCreationOrderOnActiveObjectsOnly)
{
    auto* a = GameObject::Create("same")->AddComponent<Door>();
    auto* b = GameObject::Create("same")->AddComponent<Door>();
    auto* c = GameObject::Create("same")->AddComponent<Door>();
    b->gameObject().SetActive(false);
    EXPECT_EQ(FindObjectOfType<Door>(), a);
    EXPECT_EQ(FindObjectsOfType<Door>(), (std::vector<Door*>{a, c}));
    EXPECT_EQ(GameObject::Find("same"), &a->gameObject());
    a->gameObject().SetActive(false);
    // Both a and b are inactive by now, so the search passes over them to the third object.
    EXPECT_EQ(GameObject::Find("same"), &c->gameObject());
    EXPECT_EQ(GameObject::Find("nobody"), nullptr);
}

TEST_F(Objects, MessageReceiverRules)
{
    LogCapture log;
    auto* go = GameObject::Create("door");
    auto* d1 = go->AddComponent<Door>();
    // Two behaviours of the same type on one object, so a single message should raise the summed
    // count by 2.
    auto* d2 = go->AddComponent<Door>();
    EXPECT_TRUE(go->SendMessage("Open"));
    EXPECT_EQ(d1->opened + d2->opened, 2) << "every behaviour of the object receives it";
    go->SendMessage("OpenBy", 7);
    EXPECT_EQ(d1->lastArg, 7);

    // Both sends return false; the mode only decides whether the miss is logged. The quiet send
    // has to come first, because the log keeps the line the second one writes.
    EXPECT_FALSE(go->SendMessage("Close", {}, SendMode::DontRequireReceiver));
    EXPECT_FALSE(log.Contains("Close"));
    EXPECT_FALSE(go->SendMessage("Close"));
    EXPECT_TRUE(log.Contains("SendMessage Close has no receiver"));

    go->SetActive(false);
    go->SendMessage("Open", {}, SendMode::DontRequireReceiver);
    // Still 1 from the first message, so the send to the inactive object added nothing.
    EXPECT_EQ(d1->opened, 1) << "inactive objects receive nothing";
}

TEST_F(Objects, HandlesReadEmptyAfterDestroyAndNeverAliasANewObject)
{
    // Static, so this handle outlives the test and the world it pointed into.
    static Ref<Door> singleton;
    auto* go = GameObject::Create("d");
    singleton = go->AddComponent<Door>();
    Ref<GameObject> obj(go);
    Destroy(go);
    EXPECT_TRUE(obj) << "destruction waits for the end of the frame";
    Engine::Frame(0.02);
    EXPECT_FALSE(obj);
    EXPECT_FALSE(singleton);
    // the freed slot is reused by the next object; old handles must not see it
    auto* fresh = GameObject::Create("fresh")->AddComponent<Door>();
    EXPECT_FALSE(singleton);
    EXPECT_FALSE(obj);
    // Shows that a handle to the new Door works, so the old ones read empty because they name
    // another object.
    EXPECT_TRUE(Ref<Door>(fresh));
}

// A service's list: Remove also drops what was destroyed unannounced; gaps keep the order and the
// indices until they are closed up, and then every live entry learns its new place.
TEST_F(Objects, AComponentListDropsTheDeadAndClosesItsGapsInOrder)
{
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    GameObject* d = GameObject::Create("d");
    ComponentList<GameObject> list;
    for (GameObject* go : {a, b, c, d}) list.Add(go);
    // Shows a gap or a dead entry as "-", so the comparisons check positions as well as names.
    auto names = [&] {
        std::vector<std::string> out;
        for (const Ref<GameObject>& r : list) out.push_back(r ? r->name : "-");
        return out;
    };
    // Vacate takes an index and the object expected there. Index 0 holds a, so the call for b
    // changes nothing and returns false.
    EXPECT_FALSE(list.Vacate(0, b)) << "only the entry that holds it";
    EXPECT_TRUE(list.Vacate(1, b));
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "-", "c", "d"}));
    EXPECT_EQ(list.Gaps(), 1u);
    std::vector<std::pair<std::string, size_t>> moved;
    // The callback gives survivors their new index, so an owner that stores indices can update
    // them: c goes from 2 to 1 and d from 3 to 2. It is also called for a, which stays at 0.
    list.CloseGaps([&](GameObject& go, size_t i) { moved.emplace_back(go.name, i); });
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(moved, (std::vector<std::pair<std::string, size_t>>{{"a", 0}, {"c", 1}, {"d", 2}}));
    EXPECT_EQ(list.Gaps(), 0u);

    // c is destroyed without being removed from the list, so its entry is dead when Remove(a)
    // runs. Dropping a alone would leave "-" and "d".
    Destroy(c);
    Engine::Frame(0.02);
    list.Remove(a);
    EXPECT_EQ(names(), (std::vector<std::string>{"d"})) << "the destroyed one goes with the removed one";
}

TEST_F(Objects, InstantiateCopiesFieldsAndRemapsReferencesInsideTheCopy)
{
    auto* outside = GameObject::Create("outside");
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child");
    child->transform().SetParent(&root->transform());
    child->transform().SetLocalPosition({1, 2, 3});
    auto* door = child->AddComponent<Door>();
    door->opened = 5;
    auto* link = root->AddComponent<Linker>();
    link->target = child;
    link->door = door;
    // Mixes an outside and an inside reference in one list, so remapping has to be decided per
    // element.
    link->list = {Ref<GameObject>(outside), Ref<GameObject>(child)};
    link->value = 42;

    // The given position applies to the root of the copy. The child keeps its local (1, 2, 3),
    // which puts it at (11, 2, 3) in the world.
    GameObject* copy = Instantiate(*root, Vec3(10, 0, 0), QuatIdentity());
    auto* l2 = copy->GetComponent<Linker>();
    ASSERT_NE(l2, nullptr);
    GameObject* child2 = &copy->transform().GetChild(0)->gameObject();
    EXPECT_NE(child2, child);
    EXPECT_EQ(l2->value, 42);
    EXPECT_EQ(l2->target.Get(), child2) << "a reference into the copied tree points into the copy";
    EXPECT_EQ(l2->door.Get(), child2->GetComponent<Door>());
    EXPECT_EQ(l2->list[0].Get(), outside) << "a reference outside the copy is kept";
    EXPECT_EQ(l2->list[1].Get(), child2);
    EXPECT_EQ(child2->GetComponent<Door>()->opened, 5);
    EXPECT_EQ(child2->transform().Position(), Vec3(11, 2, 3));
    EXPECT_EQ(copy->name, "root");
}

TEST_F(Objects, PersistentObjectsSurviveUnloadingTheirScene)
{
    Scene* level = Engine::CreateScene("Level");
    Engine::ActivateScene(level);
    // Objects created without a scene go into the active one, so keep and lost both start out in
    // Level.
    Engine::SetActiveScene(level);
    auto* keep = GameObject::Create("keep");
    DontDestroyOnLoad(*keep);
    Ref<GameObject> lost(GameObject::Create("lost"));
    Engine::UnloadScene(level);
    // Unloading empties the handle at once, with no frame in between.
    EXPECT_FALSE(lost);
    EXPECT_EQ(GameObject::Find("keep"), keep);
    EXPECT_EQ(keep->GetScene(), Engine::PersistentScene());
}

TEST_F(Objects, TransformHierarchyKeepsWorldPoseWhenReparented)
{
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    a->transform().SetPosition({5, 0, 0});
    a->transform().SetRotation(QuatEuler(0, 90, 0));
    b->transform().SetPosition({5, 0, 1});
    // With true the world pose is kept and the local one is worked out from it. Turned 90 degrees
    // about Y, a has its local X axis along world -Z, so b, one unit along world +Z from a, gets
    // the local position (-1, 0, 0).
    b->transform().SetParent(&a->transform(), true);
    EXPECT_NEAR(glm::distance(b->transform().Position(), Vec3(5, 0, 1)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(b->transform().LocalPosition(), Vec3(-1, 0, 0)), 0, 1e-5);
    EXPECT_NEAR(a->transform().Heading(), 90, 1e-3);
    EXPECT_EQ(a->transform().Find("b"), &b->transform());
    a->SetActive(false);
    EXPECT_FALSE(b->ActiveInHierarchy());
    // Switching the parent off leaves the child's own flag set; only its state in the hierarchy
    // changes.
    EXPECT_TRUE(b->ActiveSelf());
}

TEST_F(Objects, LookAtFacesTheTarget)
{
    auto* a = GameObject::Create("a");
    // The argument is a point, not a direction. With a at the origin, (10, 0, 0) gives the unit
    // vector (1, 0, 0), so the distance does not matter.
    a->transform().LookAt({10, 0, 0});
    EXPECT_NEAR(glm::distance(a->transform().Forward(), Vec3(1, 0, 0)), 0, 1e-5);
    a->transform().LookAt({0, 0, -3});
    EXPECT_NEAR(glm::distance(a->transform().Forward(), Vec3(0, 0, -1)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(a->transform().Up(), Vec3(0, 1, 0)), 0, 1e-5);
}

TEST_F(Objects, DestroyingAfterTheObjectListIsCompactedRemovesTheRightObjects)
{
    std::vector<Ref<GameObject>> all;
    for (int i = 0; i < 300; ++i) all.emplace_back(GameObject::Create("o" + std::to_string(i)));
    // Destroys o0 to o249, leaving 50 objects that have to move to the front of the list.
    for (int i = 0; i < 250; ++i) Destroy(all[size_t(i)].Get());
    Engine::Frame(0.02);  // the list is compacted at the end of the frame: the survivors move
    ASSERT_EQ(Engine::ObjectsInCreationOrder().size(), 50u) << "no gaps left";
    // o260 now stands at index 10 of 50, not at 260. Removal by the index from before the
    // compaction would miss it, or hit another object or the end of the list.
    Engine::DestroyImmediate(all[260].Get());
    Engine::DestroyImmediate(all[299].Get());
    std::vector<std::string> names;
    // Entries can be null once objects are destroyed, so code walking this list has to test them.
    // Of the 50 survivors 48 remain, from o250 to o298.
    for (GameObject* go : Engine::ObjectsInCreationOrder())
        if (go) names.push_back(go->name);
    EXPECT_EQ(names.size(), 48u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "o260"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "o299"), 0);
    EXPECT_EQ(names.front(), "o250");
    EXPECT_EQ(names.back(), "o298");
    EXPECT_EQ(GameObject::Find("o261"), all[261].Get());
}

TEST_F(Objects, ScenesKnowTheirRootsThroughReparentingAndPersistence)
{
    Scene* level = Engine::CreateScene("Level");
    Engine::ActivateScene(level);
    auto* a = GameObject::Create("a", level);
    auto* b = GameObject::Create("b", level);
    auto* c = GameObject::Create("c", level);
    b->transform().SetParent(&a->transform(), false);
    EXPECT_EQ(level->RootObjects(), (std::vector<GameObject*>{a, c}));
    // Once its parent is cleared, b is a root again and returns to its place between a and c, not
    // to the end.
    b->transform().SetParent(nullptr, false);
    EXPECT_EQ(level->RootObjects(), (std::vector<GameObject*>{a, b, c})) << "in creation order again";
    EXPECT_EQ(b->GetScene(), level);
    DontDestroyOnLoad(*c);
    // Making c persistent moves it out of the level at once, leaving a and b as its roots.
    EXPECT_EQ(level->RootCount(), 2);
    Engine::DestroyImmediate(a);
    EXPECT_EQ(level->RootObjects(), (std::vector<GameObject*>{b}));
    EXPECT_EQ(c->GetScene(), Engine::PersistentScene());
}

TEST_F(Objects, SceneHandlesReadEmptyOnceUnloadedAndNeverNameALaterScene)
{
    Scene* level = Engine::CreateScene("Level");
    Ref<Scene> handle(level);
    EXPECT_EQ(handle.Get(), level);
    EXPECT_EQ(handle->name, "Level");
    Engine::UnloadScene(level);
    EXPECT_FALSE(handle);
    // Takes the same name right after the unload, so a handle that went by name would find this
    // scene.
    Ref<Scene> again(Engine::CreateScene("Level"));
    EXPECT_FALSE(handle) << "a new scene of the same name is another scene";
    EXPECT_TRUE(again);
    Engine::Shutdown();
    Engine::Init();
    // Creates several scenes in the new world, so a handle that went only by position could
    // wrongly match one of them.
    for (int i = 0; i < 4; ++i) Engine::CreateScene("s");
    EXPECT_FALSE(again) << "nor does one of a later world";
}
