// Pooled spawning: reuse, generations and copies the pool never handed out.
#include "EngineFixture.h"

#include "engine/pool/ObjectPool.h"

namespace {
// Tells a reused copy from a new one: reuse raises enables and leaves creates at 1.
class Counted : public Behaviour {
public:
    int creates = 0, enables = 0;
    void OnCreate() override { ++creates; }
    void OnEnable() override { ++enables; }
};
}  // namespace

class Pool : public EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines after it make objects. The pool is static,
        // so it is cleared of what an earlier test left.
        EngineTest::SetUp();
        ObjectPool::Clear();
        original = GameObject::Create("Mushroom");
        original->SetActive(false);
        original->AddComponent<Counted>();
    }
    GameObject* original = nullptr;
};

// A holder keeps object and generation together. The object alone cannot show that its spawn
// ended, since the next spawn hands out the same one.
TEST_F(Pool, ReturnedCopiesAreReusedUnderANewGeneration)
{
    PoolHandle a = ObjectPool::Spawn(*original, Vec3(1, 0, 0), QuatIdentity());
    ASSERT_TRUE(a);
    EXPECT_TRUE(a.object->ActiveSelf());
    EXPECT_EQ(a.object->transform().Position(), Vec3(1, 0, 0));
    EXPECT_TRUE(ObjectPool::IsOut(a));
    ObjectPool::Return(*a.object);
    EXPECT_FALSE(a.object->ActiveSelf());
    EXPECT_FALSE(ObjectPool::IsOut(a));
    EXPECT_EQ(ObjectPool::FreeCount(*original), 1u);

    PoolHandle b = ObjectPool::Spawn(*original, Vec3(2, 0, 0), QuatIdentity());
    EXPECT_EQ(b.object.Get(), a.object.Get()) << "the returned copy is reused";
    EXPECT_NE(b.generation, a.generation);
    EXPECT_FALSE(ObjectPool::IsOut(a)) << "the old holder sees its spawn is over";
    EXPECT_TRUE(ObjectPool::IsOut(b));
    auto* c = b.object->GetComponent<Counted>();
    EXPECT_EQ(c->creates, 1);
    // One enable for each of the two spawns.
    EXPECT_EQ(c->enables, 2);
    ObjectPool::Return(*b.object);
    // Were it listed twice, two later spawns could be given the same object.
    ObjectPool::Return(*b.object);  // twice is harmless
    EXPECT_EQ(ObjectPool::FreeCount(*original), 1u);
}

TEST_F(Pool, ReturningACopyThePoolDidNotMakeDestroysIt)
{
    Ref<GameObject> stray(GameObject::Create("stray"));
    ObjectPool::Return(*stray);
    // The destroy is complete after a frame, so the Ref is checked then.
    Engine::Frame(0.02);
    EXPECT_FALSE(stray);
}

TEST_F(Pool, CopiesDestroyedWithTheirSceneAreNotReused)
{
    PoolHandle a = ObjectPool::Spawn(*original, Vec3(0), QuatIdentity());
    ObjectPool::Return(*a.object);
    // Destroyed while it waits in the pool, so the next spawn has to pass over a dead entry.
    Destroy(a.object.Get());
    Engine::Frame(0.02);
    PoolHandle b = ObjectPool::Spawn(*original, Vec3(0), QuatIdentity());
    EXPECT_TRUE(b);
    EXPECT_TRUE(b.object->ActiveInHierarchy());
}
