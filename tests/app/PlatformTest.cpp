// What a play script sees of the scenes and presses in them, while a scene wakes over several frames.
#include "app/Platform.h"
#include "AssetDir.h"
#include "engine/core/FieldCodecs.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/UiWorld.h"

namespace {
// Wires every button there is in its Start, as the menus do.
class Wiring : public Behaviour {
public:
    static inline int clicks = 0;
    void Start() override
    {
        for (Button* b : Engine::FindObjectsOfType<Button>()) b->AddListener([] { ++clicks; });
    }
};

class ScriptView : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        RegisterUiTypes();
        MF_REGISTER(Wiring);
        SceneManager::Install();
        SceneManager::waitForParse = true;
        SceneManager::objectsPerSlice = 1;  // a root a frame
        Wiring::clicks = 0;
    }
    void TearDown() override
    {
        SceneManager::objectsPerSlice = 4000;
        UiTest::TearDown();
    }
    AssetDir assets;
};
}  // namespace

// The button's root wakes frames before the root that wires it: a script that waits for it and
// clicks must not be able to press it in between, when the press would be lost.
TEST_F(ScriptView, AButtonShowsOnlyOnceItsSceneHasLoadedAndItsClickIsNeverLost)
{
    assets.Write("scenes/Menu.json", R"({"objects": [
        {"name": "btnGo", "components": [{"type": "Button"}]},
        {"name": "Spacer"},
        {"name": "Menu", "components": [{"type": "Wiring"}]}]})");
    auto op = SceneManager::LoadSceneAsync("Menu", LoadSceneMode::Additive);
    bool refusedWhileLoading = false;
    for (int frame = 0; frame < 50 && !Platform::Shown("btnGo"); ++frame) {
        Frames(1);
        if (GameObject::Find("btnGo") && !op->isDone) {
            std::string error;
            EXPECT_FALSE(Platform::ClickByName("btnGo", error));
            EXPECT_EQ(error, "click btnGo: its scene is still loading");
            refusedWhileLoading = true;
        }
    }
    ASSERT_TRUE(op->isDone) << "shown before its load was done";
    ASSERT_EQ(op->error, "");
    EXPECT_TRUE(refusedWhileLoading) << "the fixture should wake the button a frame or more before the rest";
    std::string error;
    ASSERT_TRUE(Platform::ClickByName("btnGo", error)) << error;
    EXPECT_EQ(Wiring::clicks, 1);
}
