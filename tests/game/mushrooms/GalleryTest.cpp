// The mushroom gallery: which kinds it shows and in what order, the empty note, turning the model
// with the gallery pad while paused, texts in the current language, back to the pause panel and the
// reference button.
#include "AssetDir.h"
#include "GameFixture.h"

#include "engine/controls/Controls.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "game/hud/GuiManager.h"
#include "game/input/InputManager.h"
#include "game/menus/GameLocalization.h"
#include "game/mushrooms/GalleryPanel.h"
#include "game/mushrooms/GalleryStage.h"
#include "game/saved/GameSaver.h"
#include "game/ui/PanelTransitions.h"

#include <nlohmann/json.hpp>

#include <glm/gtc/quaternion.hpp>

namespace {
// The fixture builds this many stage models and gallery entries, so a kind's id is also its index
// in mList and galleryList.
constexpr int kKinds = 10;
constexpr int kBadLink = 90;   // a row whose address is not a web page
constexpr int kFoundRow = 95;  // "<language>:{1}>{0}": all kinds, then the kinds found

// Row r reads "<language>:<r>"; kind k's address row is a web address of that language.
std::string Table()
{
    // A hundred rows cover what the tests look up: the kinds use rows 65 to 94, three each, and
    // kFoundRow comes just after them.
    nlohmann::json rows = nlohmann::json::array();
    for (int r = 0; r < 100; ++r) {
        nlohmann::json row{{"id", r}};
        // The two special rows are tested first, so they win over the general pattern. From row 65
        // on, every third row is an address: row 79 gives (79 - 65) % 3 = 2, the address of kind
        // 4, while row 78 gives 1 and stays plain text. Each value carries its language, so a text
        // from the wrong language or row fails a comparison.
        for (const char* lang : {"eng", "ru", "ua", "cn"})
            row[lang] = r == kBadLink    ? std::string("file:///etc/passwd")
                        : r == kFoundRow ? std::string(lang) + ":{1}>{0}"
                        : r >= 65 && (r - 65) % 3 == 2
                            ? "https://" + std::string(lang) + ".example.org/" + std::to_string(r)
                            : std::string(lang) + ":" + std::to_string(r);
        rows.push_back(row);
    }
    return nlohmann::json{{"rows", rows}}.dump();
}

// Builds a small gallery by hand: a HUD with its panels, a stage with one model per kind, and the
// gallery panel wired to labels and buttons. Nothing is picked and the panel is closed, so each
// test picks its kinds first and then calls Open.
class GalleryTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        assets.Write("data/table.json", Table());
        assets.Write("templates/GameLocalization.json", R"({"objects": [{"name": "GameLocalization",
            "components": [{"type": "GameLocalization", "fields": {"tableFile": "data/table.json"}}]}]})");
        // The language is static and some tests change it, so each test starts again from 0, whose
        // texts begin with "eng".
        GameLocalization::cgl = 0;
        // Clicks on the reference button are checked through the recorded address and count.
        Device::SetURLRecordOnly(true);

        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();

        GameObject* controls = GameObject::Create("InputManager");
        input = controls->AddComponent<InputManager>();
        input->galleryTP = GameObject::Create("GalleryTouchArea");
        input->galleryTP->SetActive(true);  // as the HUD's gallery button leaves it

        GameObject* hud = GameObject::Create("HUD");
        gui = hud->AddComponent<GuiManager>();
        // Both pause panels start hidden, so finding them active after a click on back shows that
        // the click brought them up.
        gui->panelPause = Child(canvas, "panelPause", false);
        gui->panelBG = Child(canvas, "panelBG", false);

        GameObject* stageObject = GameObject::Create("GalleryStage");
        stage = stageObject->AddComponent<GalleryStage>();
        // The camera starts off and the anchor on, the opposite of what an empty gallery must
        // show. The test with nothing picked can therefore tell that opening the panel changed
        // both.
        stage->galleryCamera = Child(stageObject, "galleryCamera", false);
        stage->anchor = Child(stageObject, "Anchor", true);
        // Models are added in id order and all start hidden, so any model found active was turned
        // on by the panel.
        for (int k = 0; k < kKinds; ++k)
            stage->mList.emplace_back(Child(stage->anchor.Get(), "Model " + std::to_string(k), false));

        // The panel stays inactive while its fields are filled in. It first becomes active in a
        // test, when every reference is already set.
        GameObject* panelObject = Child(canvas, "panelGallery", false);
        gui->panelGallery = panelObject;
        panel = panelObject->AddComponent<GalleryPanel>();
        // Each pair joins a member pointer to an object name, so one loop creates the button and
        // stores it in the matching field. The first pair is written out in full to fix the
        // element type for the other three.
        for (auto [field, name] : {std::pair{&GalleryPanel::btnBack, "btnBack"},
                                   {&GalleryPanel::btnL, "btnL"},
                                   {&GalleryPanel::btnR, "btnR"},
                                   {&GalleryPanel::btnWiki, "btnWiki"}}) {
            GameObject* b = Child(panelObject, name, true);
            b->AddComponent<RectTransform>();
            panel->*field = b->AddComponent<Button>();
        }
        panel->labelName = Child(panelObject, "labelName", true)->AddComponent<Label>();
        panel->labelDescription = Child(panelObject, "labelDescription", true)->AddComponent<Label>();
        panel->panelEmpty = Child(panelObject, "panelEmpty", true);
        // The three numbers are the name, description and address rows, matching the pattern in
        // Table: kind 4 gets 77, 78 and 79.
        for (int k = 0; k < kKinds; ++k) panel->galleryList.push_back({65 + 3 * k, 66 + 3 * k, 67 + 3 * k});
        panel->labelFound = Child(panelObject, "labelFound", true)->AddComponent<Label>();
        panel->foundTextId = kFoundRow;
    }
    void TearDown() override
    {
        // Axis overrides outlive the fixture object, so they are cleared here as well, even when a
        // failed assertion ends a test early. Otherwise the next test would start with the pad
        // held.
        Controls::ClearAxisOverrides();
        GameTest::TearDown();
    }

    // Creates a named object under the parent and sets its own active flag. An object made active
    // here still counts as hidden while a parent is off.
    static GameObject* Child(GameObject* parent, const std::string& name, bool active)
    {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&parent->transform(), false);
        go->SetActive(active);
        return go;
    }
    // Marks kinds as picked through the saved game, which is where the panel learns of them. It
    // only adds marks, so a test that needs fewer kinds must delete the stored keys first.
    static void Pick(std::initializer_list<int> ids)
    {
        for (int id : ids) GameSaver::SetCheckMushroom(id);
    }
    // What the HUD's gallery button does, without its transition: the panel comes up.
    void Open()
    {
        // The frame after activation lets the panel run once before a test looks at it.
        panel->gameObject().SetActive(true);
        Frames(1);
    }
    // Leaves the way a player does, through the back button, then waits. Without the wait the
    // panel could still be active in the middle of its fade.
    void Close()
    {
        Click("btnBack");
        Run(0.5);  // the panel's fade out ends
    }
    // Looks at the whole parent chain, not just the object's own flag. An empty reference also
    // counts as not active, so a false result alone does not prove that the object exists.
    static bool Active(const Ref<GameObject>& go) { return go && go->ActiveInHierarchy(); }
    // The same check for a reference to a component. References to a GameObject still choose the
    // plain overload above, because a non-template function wins when both match equally well.
    template <class T>
    static bool Active(const Ref<T>& c)
    {
        return c && c->gameObject().ActiveInHierarchy();
    }
    // Lists the ids of the models switched on, in rising order. It reads each model's own flag, so
    // a model left on under a hidden anchor is still reported.
    std::vector<int> ShownModels() const
    {
        std::vector<int> out;
        for (int k = 0; k < kKinds; ++k)
            if (stage->mList[size_t(k)]->ActiveSelf()) out.push_back(k);
        return out;
    }
    // The kind on screen, checked three ways: c, the name label and the one model shown.
    void ExpectShows(int kind, const std::string& where)
    {
        EXPECT_EQ(panel->c, kind) << where;
        // The expected text is the English one, so this helper only fits tests that leave the
        // language at 0. Kind 7, for example, must show "eng:86".
        EXPECT_EQ(panel->labelName->text, "eng:" + std::to_string(65 + 3 * kind)) << where;
        EXPECT_EQ(ShownModels(), std::vector<int>{kind}) << where;
    }
    // Gives the turn in degrees with a sign taken from the side of the axis it goes round. A
    // quaternion may describe a turn of -10 degrees about y as 10 degrees about -y; the dot
    // product is then negative and the result is -10. Only the sign depends on the given axis, so
    // a turn about a different axis would still return its full angle.
    static float AngleAbout(Quat q, Vec3 axis)
    {
        return glm::degrees(glm::angle(q)) * (glm::dot(glm::axis(q), axis) >= 0 ? 1.0f : -1.0f);
    }

    AssetDir assets;
    // SetUp fills these pointers and the fixture never deletes what they point to.
    InputManager* input = nullptr;
    GuiManager* gui = nullptr;
    GalleryStage* stage = nullptr;
    GalleryPanel* panel = nullptr;
};

TEST_F(GalleryTest, WithNothingPickedOnlyTheNoteAndBackShowAndNothingTurns)
{
    struct Case {
        const char* what;
        std::initializer_list<int> picked;
    } cases[] = {{"nothing picked", {}}, {"only kinds above the scanned ten", {10, 11, 42}}};
    // Both cases share one world, so each pass first wipes the saved marks and closes the panel.
    // Open is then a real change from inactive to active, and the second case inherits nothing
    // from the first.
    for (const Case& c : cases) {
        Prefs::DeleteAll();
        panel->gameObject().SetActive(false);
        Pick(c.picked);
        Open();
        EXPECT_TRUE(panel->isEmpty) << c.what;
        // With no kind to show, c holds -1 rather than a valid index.
        EXPECT_EQ(panel->c, -1) << c.what;
        EXPECT_TRUE(Active(panel->panelEmpty)) << c.what;
        EXPECT_TRUE(Active(panel->btnBack)) << c.what;
        for (bool shown : {Active(panel->btnL), Active(panel->btnR), Active(panel->btnWiki), Active(panel->labelName),
                           Active(panel->labelDescription), Active(stage->anchor)})
            EXPECT_FALSE(shown) << c.what;
        EXPECT_TRUE(Active(stage->galleryCamera)) << c.what << ": the stage camera is on even when empty";
        EXPECT_TRUE(ShownModels().empty()) << c.what;

        // Both axes are held at full for five frames, so a panel that read the pad while empty
        // would leave a turn in the anchor, mRx or mRy.
        Controls::SetAxisOverride("H", 1);
        Controls::SetAxisOverride("V", 1);
        Frames(5);
        EXPECT_EQ(stage->anchor->transform().LocalRotation(), QuatIdentity()) << c.what;
        EXPECT_EQ(panel->mRx, QuatIdentity()) << c.what;
        EXPECT_EQ(panel->mRy, QuatIdentity()) << c.what;
        // The pad is released before the next case opens the panel.
        Controls::ClearAxisOverrides();
    }
}

// Kinds the gallery does not show (past its list or its scan) are not counted, neither found nor in all.
TEST_F(GalleryTest, ItsLineSaysHowManyOfItsKindsHaveBeenFoundInTheCurrentLanguage)
{
    struct Case {
        std::vector<int> picked;
        size_t listed;  // entries of galleryList
        int language;
        std::string shown;
    };
    // The row "{1}>{0}" puts the total first. With ten entries and kinds 1, 4 and 7 picked it
    // reads "10>3". Kind 12 lies outside the ten and adds nothing, so eleven picks still give
    // "10>10". With only five entries, kinds 0 to 4 remain, and of the picks only 1 and 4 count,
    // giving "5>2".
    const Case cases[] = {
        {{}, kKinds, 0, "eng:10>0"},       {{1, 4, 7}, kKinds, 0, "eng:10>3"},
        {{1, 4, 7}, kKinds, 1, "ru:10>3"}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}, kKinds, 0, "eng:10>10"},
        {{1, 4, 7}, 5, 0, "eng:5>2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Marks are stored under "m" followed by the id. Clearing 0 to 19 covers every id the
        // cases pick.
        for (int id = 0; id < 20; ++id) Prefs::DeleteKey("m" + std::to_string(id));
        for (int id : c.picked) GameSaver::SetCheckMushroom(id);
        // The cases never ask for more entries than the list already has, so the fill value is not
        // used; only the last case shortens the list. A longer case placed after it would get
        // entries that all point at rows 65 to 67.
        panel->galleryList.resize(c.listed, {65, 66, 67});
        GameLocalization::cgl = c.language;
        Open();
        EXPECT_EQ(panel->labelFound->text, c.shown);
        panel->gameObject().SetActive(false);
    }
}

TEST_F(GalleryTest, LeftAndRightStepThroughPickedKindsOnlyAndWrap)
{
    // The gaps between the picked ids matter: a step of one would land on kind 2, which has no
    // mark.
    Pick({1, 4, 7});
    Open();
    EXPECT_FALSE(panel->isEmpty);
    EXPECT_FALSE(Active(panel->panelEmpty));
    ExpectShows(1, "opening: the lowest picked kind");
    for (int expected : {4, 7, 1}) {
        Click("btnR");
        ExpectShows(expected, "right");
    }
    Click("btnL");
    ExpectShows(7, "left from the lowest wraps to the highest");
    Click("btnL");
    ExpectShows(4, "left");
    // Kind 4 reads its description from row 66 + 12 = 78 and its address from row 67 + 12 = 79.
    EXPECT_EQ(panel->labelDescription->text, "eng:78");
    EXPECT_EQ(panel->cWikiLink, "https://eng.example.org/79");

    // From kind 4 the first step reaches 7 and the second wraps to 1.
    Click("btnR");
    Click("btnR");
    ExpectShows(1, "after wrapping right");
    Close();
    EXPECT_FALSE(panel->gameObject().ActiveSelf());
    Pick({0});  // picked since; and with kind 7 viewed last, the lowest shows again
    panel->c = 7;
    Open();
    ExpectShows(0, "re-opened");
}

TEST_F(GalleryTest, OneKindStaysOnLeftAndRightWithItsTurnsReset)
{
    Pick({5});  // the death cap: a poisonous kind shows like any other
    Open();
    ExpectShows(5, "the only kind");
    Controls::SetAxisOverride("H", 1);
    Frames(4);
    // With the axis released, no further frame adds a turn, so what the click leaves behind is the
    // reset alone.
    Controls::SetAxisOverride("H", 0);
    // Confirms that there is a turn to undo; without it the identity checks below could pass on a
    // model that never moved.
    EXPECT_NE(panel->mRy, QuatIdentity());
    for (const char* button : {"btnR", "btnL"}) {
        // A fresh tilt before each click gives both buttons something to reset. The right button
        // also has the spin from above to clear.
        Controls::SetAxisOverride("V", 1);
        Frames(3);
        Controls::SetAxisOverride("V", 0);
        Click(button);
        ExpectShows(5, button);
        EXPECT_EQ(panel->mRy, QuatIdentity()) << button;
        EXPECT_EQ(panel->mRx, QuatIdentity()) << button;
        EXPECT_EQ(stage->mList[5]->transform().LocalRotation(), QuatIdentity()) << button;
        EXPECT_EQ(stage->anchor->transform().LocalRotation(), QuatIdentity()) << button;
    }
}

TEST_F(GalleryTest, ThePadTurnsTheModelPerFrameWhilePaused)
{
    Pick({2});
    Open();
    // The gallery is used while the game is all but stopped, so a turn scaled by game time would
    // hardly move here.
    Time::timeScale = 0.0001f;
    struct Case {
        float h, v;
        int frames;
        double dt;
        // A full axis turns 0.25 degrees per frame, so 40 frames give 10. In the last case the
        // spin is 0.5 * 0.25 * 20 = 2.5, positive because a left push reverses the sign, and the
        // tilt is -1 * 0.25 * 20 = -5. Its frame time is five times longer, yet the result depends
        // on the frame count alone.
        float spin, tilt;  // degrees after the frames
    } cases[] = {
        {1, 0, 40, 0.02, -10, 0},        // full right: the model spins the other way about its y axis
        {0, 1, 40, 0.02, 0, 10},         // full up: the anchor tilts about its x axis
        {-0.5f, -1, 20, 0.1, 2.5f, -5},  // per frame whatever the frame time
    };
    for (const Case& c : cases) {
        Click("btnR");  // the same kind, turns reset
        Controls::SetAxisOverride("H", c.h);
        Controls::SetAxisOverride("V", c.v);
        Frames(c.frames, c.dt);
        // The spin sits on the model and the tilt on its parent, so each can be measured about a
        // single axis even when both are applied.
        const Quat model = stage->mList[2]->transform().LocalRotation();
        const Quat anchor = stage->anchor->transform().LocalRotation();
        EXPECT_NEAR(AngleAbout(model, {0, 1, 0}), c.spin, 1e-3) << c.h << " " << c.v;
        EXPECT_NEAR(AngleAbout(anchor, {1, 0, 0}), c.tilt, 1e-3) << c.h << " " << c.v;
        // These two fields hold the step of one frame, not the sum, and keep the sign of the axis.
        // The reversal of the spin happens later, when the step is applied to the model.
        EXPECT_FLOAT_EQ(panel->yRot, 0.25f * c.h);
        EXPECT_FLOAT_EQ(panel->xRot, 0.25f * c.v);
    }
}

TEST_F(GalleryTest, ALanguageChangeGivesTheTextsAndAddressOfTheNewLanguage)
{
    // Kind 3 uses rows 74, 75 and 76 for its name, description and address.
    Pick({3});
    Open();
    EXPECT_EQ(panel->labelName->text, "eng:74");
    EXPECT_EQ(panel->cWikiLink, "https://eng.example.org/76");
    Close();
    struct Case {
        int cgl;
        const char* lang;
    } cases[] = {{1, "ru"}, {2, "ua"}, {3, "cn"}};
    for (const Case& c : cases) {
        // The language changes while the panel is closed, so the new texts must come from opening
        // it again.
        GameLocalization::cgl = c.cgl;
        Open();
        EXPECT_EQ(panel->labelName->text, std::string(c.lang) + ":74");
        EXPECT_EQ(panel->labelDescription->text, std::string(c.lang) + ":75");
        EXPECT_EQ(panel->cWikiLink, "https://" + std::string(c.lang) + ".example.org/76");
        Click("btnWiki");
        EXPECT_EQ(Device::LastOpenedURL(), panel->cWikiLink);
        Close();
    }
}

TEST_F(GalleryTest, BackReturnsToThePausePanelAndWithoutAHudOnlyHidesTheCamera)
{
    Pick({0});
    Open();
    Close();
    EXPECT_TRUE(gui->panelPause->ActiveSelf());
    EXPECT_TRUE(gui->panelBG->ActiveSelf());
    EXPECT_FALSE(gui->panelGallery->ActiveSelf());
    EXPECT_FALSE(input->galleryTP->ActiveSelf());
    EXPECT_FALSE(stage->galleryCamera->ActiveSelf());

    // No HUD manager: the gallery stays where it is, the pad too; only the stage camera goes off.
    gui->panelPause->SetActive(false);
    // The panels and the pad go back to their state from before the first click, so any change
    // made by the second click would be seen.
    gui->panelBG->SetActive(false);
    input->galleryTP->SetActive(true);
    Open();
    // Only the registration is removed, after the panel has opened. The HUD object itself stays,
    // so gui can still be used for the checks below.
    WorldContext::Set<GuiManager>(nullptr);
    Click("btnBack");
    // Waits as long as Close does, so a fade that wrongly started would have time to hide the
    // panel.
    Run(0.5);
    EXPECT_FALSE(stage->galleryCamera->ActiveSelf());
    EXPECT_TRUE(panel->gameObject().ActiveSelf());
    EXPECT_TRUE(input->galleryTP->ActiveSelf());
    EXPECT_FALSE(gui->panelPause->ActiveSelf());
    EXPECT_FALSE(gui->panelBG->ActiveSelf());
}

// Reopened while its fade-out still runs, or after it, the gallery sets itself up again: the stage
// camera on and the lowest picked kind shown.
TEST_F(GalleryTest, AnyReopenAfterBackShowsTheStageAgain)
{
    Pick({1, 4});
    // The delays run from reopening at once, through moments within the fade, to well past its
    // end.
    for (double after : {0.0, 0.1, 0.24, 0.5}) {
        SCOPED_TRACE(after);
        PanelTransitions::ShowPanel(*gui->panelGallery);  // as the HUD's gallery button shows it
        Frames(1);
        // Moves away from the lowest kind, so that seeing kind 1 after the reopening proves a new
        // setup and not a leftover view.
        Click("btnR");
        ExpectShows(4, "stepped right");
        Click("btnBack");
        Run(after);
        PanelTransitions::ShowPanel(*gui->panelGallery);
        // Gives an old fade-out time to finish. If reopening had not stopped it, it would switch
        // the panel off and the next check would fail.
        Run(0.5);
        EXPECT_TRUE(gui->panelGallery->ActiveSelf());
        EXPECT_TRUE(stage->galleryCamera->ActiveSelf()) << "the stage shows";
        ExpectShows(1, "reopened");
        Close();
    }
}

TEST_F(GalleryTest, TheReferenceButtonOpensOnlyWebAddresses)
{
    Pick({6});
    // The entry is changed before the panel opens, because the address is read when a kind is
    // shown and not when the button is clicked.
    panel->galleryList[6].wikiLinkId = kBadLink;
    Open();
    EXPECT_EQ(panel->cWikiLink, "file:///etc/passwd");
    LogCapture log;
    Click("btnWiki");
    EXPECT_EQ(Device::OpenedURLCount(), 0);
    EXPECT_EQ(log.Count("not opening \"file:///etc/passwd\""), 1);

    // Row 85 is kind 6's usual address row, 67 + 18. The new id takes effect only once the kind is
    // shown again, which the click on the right button does: with one kind picked it comes back to
    // kind 6.
    panel->galleryList[6].wikiLinkId = 85;
    Click("btnR");
    Click("btnWiki");
    EXPECT_EQ(Device::OpenedURLCount(), 1);
    EXPECT_EQ(Device::LastOpenedURL(), "https://eng.example.org/85");
}

TEST_F(GalleryTest, AGalleryEntryInDataIsReadByNameAndAMisspeltOneIsRefused)
{
    // The data key has to match the member's spelling exactly, "mooshroomNameId" included. The
    // second entry names just one member, to show what the others get.
    assets.Write("templates/Panel.json", R"({"objects": [{"name": "Panel", "components": [{"type": "GalleryPanel",
        "fields": {"galleryList": [{"mooshroomNameId": 65, "mushroomDescriptionId": 66, "wikiLinkId": 67},
                                   {"wikiLinkId": 70}]}}]}]})");
    // The usual spelling is the unknown one here, so correcting it in data without renaming the
    // member would stop the template from loading.
    assets.Write("templates/Typo.json", R"({"objects": [{"name": "Typo", "components": [{"type": "GalleryPanel",
        "fields": {"galleryList": [{"mushroomNameId": 65}]}}]}]})");
    GameObject* loaded = Resources::LoadTemplate("Panel");
    ASSERT_NE(loaded, nullptr);
    const auto& list = loaded->GetComponent<GalleryPanel>()->galleryList;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].mooshroomNameId, 65);
    EXPECT_EQ(list[0].mushroomDescriptionId, 66);
    EXPECT_EQ(list[0].wikiLinkId, 67);
    EXPECT_EQ(list[1].mooshroomNameId, 0) << "members not named keep their defaults";
    EXPECT_EQ(list[1].wikiLinkId, 70);

    LogCapture log;
    // One unknown field refuses the whole template, and the log names the field, so a typing error
    // cannot pass as a default of 0.
    EXPECT_EQ(Resources::LoadTemplate("Typo"), nullptr);
    EXPECT_EQ(log.Count("unknown field \"mushroomNameId\""), 1);
}

// The world's own gallery, from its scene and string table: every kind id 0-9 has texts and a web
// address in each language and a model under the anchor, and an opened gallery frames its model in
// the stage camera's half of the screen while the player's camera stays the main one.
class WorldGalleryTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseGameAssets();
    }
};

TEST_F(WorldGalleryTest, EveryKindHasTextsAnAddressAndAFramedModel)
{
    // Every kind is marked before the scene loads, so the gallery has all ten to show when it
    // opens.
    for (int k = 0; k < kKinds; ++k) GameSaver::SetCheckMushroom(k);
    ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
    Frames(2);
    GalleryStage* stage = WorldContext::Get<GalleryStage>();
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->galleryCamera.Get(), nullptr);
    ASSERT_NE(stage->anchor.Get(), nullptr);
    EXPECT_FALSE(stage->galleryCamera->ActiveSelf()) << "the stage camera waits for the gallery";
    ASSERT_GE(stage->mList.size(), size_t(kKinds));

    GameObject* hud = GameObject::Find("HUD");
    ASSERT_NE(hud, nullptr);
    // The panel is looked up through the HUD's transform while it is still inactive.
    Transform* panelTransform = hud->transform().Find("panelGallery");
    ASSERT_NE(panelTransform, nullptr);
    GameObject& panelObject = panelTransform->gameObject();
    EXPECT_FALSE(panelObject.ActiveSelf()) << "the gallery starts closed";
    panelObject.SetActive(true);
    Frames(1);
    auto* panel = panelObject.GetComponent<GalleryPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(panel->galleryList.size(), size_t(kKinds));
    CameraComponent* camera = stage->galleryCamera->GetComponent<CameraComponent>();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(stage->galleryCamera->ActiveInHierarchy());
    ASSERT_NE(CameraComponent::main(), nullptr);
    EXPECT_NE(CameraComponent::main(), camera) << "the player's camera stays the main one";

    for (int k = 0; k < kKinds; ++k) {
        const std::string kind = "kind " + std::to_string(k);
        // Calls SetGallery directly instead of clicking, once per language, since the texts and
        // the address are looked up on each call.
        for (int language = 0; language < 4; ++language) {
            GameLocalization::cgl = language;
            panel->SetGallery(k);
            EXPECT_FALSE(panel->labelName->text.empty()) << kind << " language " << language;
            EXPECT_FALSE(panel->labelDescription->text.empty()) << kind << " language " << language;
            EXPECT_TRUE(Device::IsOpenableURL(panel->cWikiLink)) << kind << ": " << panel->cWikiLink;
        }
        GameObject* model = panel->Shown();
        ASSERT_NE(model, nullptr) << kind;
        EXPECT_TRUE(model->ActiveInHierarchy()) << kind;
        EXPECT_EQ(model->transform().Parent(), &stage->anchor->transform()) << kind;
        auto* renderer = model->GetComponent<MeshRenderer>();
        ASSERT_TRUE(renderer && renderer->mesh.data) << kind;

        // The mesh as the stage camera sees it: inside the left half, filling most of its width or height.
        Vec2 lo(1e9f), hi(-1e9f);
        // Takes each vertex from model space to the world and then to the screen, and grows a box
        // from the lowest and highest points. Starting with lo far above hi means the first vertex
        // sets both.
        for (const Vec3& local : renderer->mesh.data->positions) {
            const Vec3 p = camera->WorldToScreenPoint(model->transform().TransformPoint(local));
            // A point behind the camera would still project to some screen position and spoil the
            // box, so the depth is checked before the point is used.
            ASSERT_GT(p.z, 0) << kind;
            lo = glm::min(lo, Vec2(p)), hi = glm::max(hi, Vec2(p));
        }
        const float w = float(camera->pixelWidth()), h = float(camera->pixelHeight());
        EXPECT_NEAR(w, 960, 1) << "the left half of 1920 x 1080";
        EXPECT_GE(lo.x, 0) << kind;
        EXPECT_LE(hi.x, w) << kind;
        EXPECT_GE(lo.y, 0) << kind;
        EXPECT_LE(hi.y, h) << kind;
        // The larger of the two shares counts, so a tall, thin model passes on its height: 300 by
        // 800 pixels in a 960 by 1080 view gives about 0.31 and 0.74.
        EXPECT_GT(std::max((hi.x - lo.x) / w, (hi.y - lo.y) / h), 0.6f) << kind << ": large on the stage";
    }
}
}  // namespace

// The player's camera still draws the world (and the hand held up after a take) behind the gallery:
// the stage camera's view and the page together must hide all of it.
TEST_F(WorldGalleryTest, NothingOfTheWorldShowsThroughTheGallery)
{
    GameSaver::SetCheckMushroom(0);
    ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
    Frames(2);
    // The size is set before the layout runs, because the limits below are pixels of a 1920 by
    // 1080 screen.
    UiSystem::SetScreenSize(1920, 1080);
    Transform* panelTransform = GameObject::Find("HUD")->transform().Find("panelGallery");
    ASSERT_NE(panelTransform, nullptr);
    panelTransform->gameObject().SetActive(true);
    Frames(1);
    UiSystem::Layout();
    // The rectangle is in shares of the screen: x and y are the corner, z the width and w the
    // height.
    const Vec4 view = WorldContext::Get<GalleryStage>()->galleryCamera->GetComponent<CameraComponent>()->rect;
    EXPECT_TRUE(view.x == 0 && view.y == 0 && view.w == 1) << "the stage fills the left part, top to bottom";
    Transform* pageTransform = panelTransform->Find("Gallery Page");
    ASSERT_NE(pageTransform, nullptr);
    const auto* page = pageTransform->gameObject().GetComponent<UiImage>();
    EXPECT_FLOAT_EQ(page->color.a, 1) << "an opaque page";
    EXPECT_TRUE(page->sprite.empty()) << "a plain rectangle: a plate's round corners would let the world through";
    const UiRect r = page->GetComponent<RectTransform>()->ScreenRect();
    // The page must begin no later than where the stage view ends, or a strip of the world would
    // show between them. With a width of 0.5 that edge is at 960, and one pixel is allowed for
    // rounding.
    EXPECT_LE(r.x, view.z * 1920 + 1);
    // The page must also reach the right, top and bottom edges of the screen, again within one
    // pixel.
    EXPECT_TRUE(r.x + r.w >= 1919 && r.y <= 1 && r.y + r.h >= 1079)
        << r.x << ", " << r.y << ", " << r.w << " x " << r.h;
}
