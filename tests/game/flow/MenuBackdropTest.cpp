// The main menu over its forest backdrop, run from the game's own scenes: the backdrop comes after
// the menu's first frame, the camera rides its ground under the stored preset, and leaving the
// menu leaves nothing of it behind.
#include "GameFixture.h"

#include "engine/render/CameraComponent.h"
#include "engine/render/ForestBatch.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsQuality.h"
#include "engine/render/Light.h"
#include "engine/render/TerrainRenderer.h"
#include "game/flow/MenuBackdrop.h"
#include "game/flow/MenuCameraDrift.h"
#include "game/flow/saved/GameSaver.h"

#include <algorithm>

// The tests open the menu scene, wait for the forest to load beside it, and look at the camera or
// at what remains afterwards. OpenMenu() is the usual way in; the tests about the load itself take
// its steps one at a time.
class MenuBackdropTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseGameAssets();
    }
    // The menu with its backdrop in, as a player sees it a moment after start.
    void OpenMenu()
    {
        ASSERT_TRUE(SceneManager::LoadScene("MainMenuScene"));
        ASSERT_TRUE(RunUntilLoaded("MenuForest"));
        // Gives the newly loaded objects frames to start and be drawn before a test looks at them.
        Frames(2);
    }
    // Looks for the scene, its root object and its ground separately, so a terrain that outlived
    // its scene or root is still found.
    static bool AnythingOfTheBackdrop()
    {
        if (SceneManager::IsLoaded("MenuForest") || GameObject::Find("MenuForest")) return true;
        for (TerrainRenderer* t : FindObjectsOfType<TerrainRenderer>())
            if (t->terrainData && t->terrainData->name == "MenuForest") return true;
        return false;
    }
};

TEST_F(MenuBackdropTest, ComesAfterTheMenusFirstFrameAndTheCameraRidesItsGround)
{
    ASSERT_TRUE(SceneManager::LoadScene("MainMenuScene"));
    Frames(1);
    auto* backdrop = FindObjectOfType<MenuBackdrop>();
    ASSERT_TRUE(backdrop);
    EXPECT_FALSE(SceneManager::IsLoaded("MenuForest")) << "the first frame shows the menu alone";
    ASSERT_TRUE(backdrop->Loading()) << "asked for once that frame was drawn";
    ASSERT_TRUE(RunUntilLoaded("MenuForest"));
    EXPECT_TRUE(SceneManager::IsLoaded("MainMenuScene")) << "loaded beside the menu";

    GameObject* root = GameObject::Find("MenuForest");
    ASSERT_TRUE(root);
    auto* ground = root->GetComponentInChildren<TerrainRenderer>();
    ASSERT_TRUE(ground && ground->terrainData);
    CameraComponent* camera = CameraComponent::main();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->gameObject().name, "Main Camera");
    EXPECT_TRUE(camera->GetComponent<MenuCameraDrift>());
    // Starts far above any real clearance, so the first sample replaces it.
    float lowest = 1e9f;
    // Samples once a second for a minute, each time taking the camera's height less that of the
    // ground at the same x and z.
    for (int i = 0; i < 60; ++i) {
        Run(1);
        const Vec3 p = camera->transform().Position();
        lowest = std::min(lowest, p.y - ground->terrainData->HeightAt(p.x, p.z));
    }
    EXPECT_GT(lowest, 3.5f) << "a few metres over the ground all the way";
}

TEST_F(MenuBackdropTest, TheStoredPresetAppliesToTheMenusCamera)
{
    struct Case {
        int level;
        float farClip;
        bool shadows;
    } cases[] = {{-1, 125, false}, {0, 200, true}, {2, 350, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Stored before the menu opens, since the preset is applied as the scene comes in.
        GameSaver::CShadows = c.level;
        OpenMenu();
        CameraComponent* camera = CameraComponent::main();
        ASSERT_TRUE(camera && camera->Id());
        EXPECT_EQ(camera->farClipPlane, c.farClip);
        ASSERT_TRUE(Graphics::renderer().GetCamera(camera->Id()));
        // Both the component and the renderer's own camera are compared, so a preset that never
        // reached the drawing would fail.
        EXPECT_EQ(Graphics::renderer().GetCamera(camera->Id())->farClip, c.farClip) << "as drawn";
        EXPECT_EQ(GraphicsQuality::shadows != ShadowQuality::None, c.shadows);
        // Counts shadow draws actually made: none at level -1, some at the others.
        EXPECT_EQ(Graphics::renderer().Stats().shadowDrawCalls > 0, c.shadows) << "the forest casts on the ground";
        // Takes the menu away, so the next case opens it anew under its own level.
        SceneManager::LoadScene("Empty");
    }
}

TEST_F(MenuBackdropTest, PlayLeavesNothingOfTheBackdrop)
{
    OpenMenu();
    ASSERT_TRUE(Click("btnPlay"));
    ASSERT_TRUE(RunUntilLoaded("WorldFull", 10));
    // Frames for objects of the old scenes to be gone before the search.
    Frames(2);
    EXPECT_FALSE(AnythingOfTheBackdrop());
    EXPECT_FALSE(SceneManager::IsLoaded("MainMenuScene"));
}

// Left while the backdrop is still being made: its load is cancelled with the menu, instead of
// finishing beside the next scene.
TEST_F(MenuBackdropTest, LeavingBeforeTheBackdropIsInCancelsIt)
{
    ASSERT_TRUE(SceneManager::LoadScene("MainMenuScene"));
    Frames(2);
    auto* backdrop = FindObjectOfType<MenuBackdrop>();
    ASSERT_TRUE(backdrop);
    // A shared pointer of the test's own keeps the operation readable after the menu and its
    // backdrop component are gone.
    const std::shared_ptr<const AsyncOperation> op = backdrop->Loading();
    ASSERT_TRUE(op);
    // With the load already finished there would be nothing to cancel, and the test would prove
    // nothing.
    ASSERT_FALSE(op->isDone) << "still loading when the menu goes";
    ASSERT_TRUE(SceneManager::LoadScene("Empty"));
    // Time for a load that was not cancelled to show up beside the new scene.
    Frames(5);
    // A load that ran to its end is done as well; the error text is what marks it as cancelled.
    EXPECT_TRUE(op->isDone && !op->error.empty()) << "cancelled";
    EXPECT_FALSE(AnythingOfTheBackdrop());
    const std::vector<std::string> names = SceneManager::LoadedSceneNames();
    EXPECT_EQ(names, std::vector<std::string>{"Empty"});
}
