// The panels of the menu and the world as their scenes lay them out, every panel open at once: each
// text fits its box in every language (those the code fills in or writes included), measured with
// the real fonts, and each button is a full-size touch target with room round it.
#include "GameFixture.h"

#include "engine/core/Engine.h"
#include "engine/data/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/text/TextCase.h"
#include "engine/ui/text/TextRasterizer.h"
#include "game/hud/GuiManager.h"
#include "game/menus/GameLocalization.h"
#include "game/menus/LocalizationText.h"
#include "game/menus/TipsLabel.h"
#include "game/mushrooms/GalleryPanel.h"

#include <memory>

namespace {
// Walks from the object up through its parents, putting each name in front, so the result reads
// from the root down: a label "Title" under "Panel" under "Canvas" gives "Canvas/Panel/Title". It
// serves the failure messages.
std::string PathOf(const GameObject& go)
{
    std::string path = go.name;
    for (Transform* t = go.transform().Parent(); t; t = t->Parent()) path = t->gameObject().name + "/" + path;
    return path;
}

// Activates the object and then its descendants, depth first. Activating the parent alone is not
// enough, because a child switched off by itself would stay hidden.
void ShowSubtree(GameObject& go)
{
    go.SetActive(true);
    for (int i = 0; i < go.transform().ChildCount(); ++i) ShowSubtree(go.transform().GetChild(i)->gameObject());
}

// What a label may be asked to show: one text id, or each of a list (tips, the gallery's kinds); a
// text the code fills in gets its widest values; a label the code writes alone has a fixed text.
struct Shown {
    Label* label;
    // The measuring loop shows ids[k] on its pass k, so an entry with an empty list is never
    // shown, even when it has a fixed text.
    std::vector<int> ids;
    // Applied last, after the values are filled in, so they are put in capitals too.
    bool upper = false;
    // Left empty, the text is used as it was looked up, without a call to Fill.
    std::vector<std::string> values;
    // When not empty it replaces the looked-up text, and the id is not used.
    std::string fixed;
};
}  // namespace

class PanelLayoutTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseGameAssets();
        fonts = TextRasterizer::Create(true);
        UiSystem::SetTextRasterizer(fonts.get());
    }
    void TearDown() override
    {
        // UiSystem holds a bare pointer to the rasterizer that the fixture owns, so it is cleared
        // here, before the fixture is destroyed along with it.
        UiSystem::SetTextRasterizer(nullptr);
        GameTest::TearDown();
    }

    // The scene (or a template placed alone), with every object of every canvas shown.
    bool Open(const std::string& name, bool isTemplate)
    {
        if (isTemplate) {
            GameObject* t = Resources::LoadTemplate(name);
            if (!t || !Engine::Instantiate(*t)) return false;
        } else if (!SceneManager::LoadScene(name)) {
            return false;
        }
        // Components get their first frames with the panels as the scene has them; the further
        // frame after the opening lets those just shown run before their labels are collected.
        Frames(2);
        for (Canvas* c : Engine::FindObjectsOfType<Canvas>()) ShowSubtree(c->gameObject());
        Frames(1);
        return true;
    }

    // Gathers the labels through the components that write to them, not by searching for labels,
    // so a label that none of these four component types refers to is not measured. Entries
    // without a label are left out, which lets the test use the pointer unchecked.
    std::vector<Shown> Texts()
    {
        std::vector<Shown> out;
        for (LocalizationText* t : Engine::FindObjectsOfType<LocalizationText>())
            if (auto* l = t->GetComponent<Label>()) out.push_back({l, {t->cId}, t->toUpper});
        for (TipsLabel* t : Engine::FindObjectsOfType<TipsLabel>())
            if (Label* l = t->labelTips.Get()) out.push_back({l, t->tipsIdList});
        for (GalleryPanel* g : Engine::FindObjectsOfType<GalleryPanel>()) {
            Shown name{g->labelName.Get(), {}}, description{g->labelDescription.Get(), {}};
            // Names and descriptions are added in the same order, so pass k shows both texts of
            // the same kind together.
            for (const GallertStruct& kind : g->galleryList) {
                name.ids.push_back(kind.mooshroomNameId);
                description.ids.push_back(kind.mushroomDescriptionId);
            }
            for (const Shown& s : {name, description})
                if (s.label) out.push_back(s);
            // The count is at its widest when everything is found: with 12 kinds both values
            // become "12".
            const std::string all = std::to_string(g->Kinds());
            if (Label* l = g->labelFound.Get()) out.push_back({l, {g->foundTextId}, false, {all, all}});
        }
        for (GuiManager* g : Engine::FindObjectsOfType<GuiManager>())
            if (Label* l = g->labelHealth.Get()) out.push_back({l, {-1}, false, {}, "100"});
        return out;
    }

    std::unique_ptr<TextRasterizer> fonts;
};

TEST_F(PanelLayoutTest, EveryTextFitsItsBoxInEveryLanguage)
{
    ASSERT_TRUE(fonts->DrawsGlyphs()) << "the fonts (fonts-dejavu-core, fonts-wqy-microhei) are needed to measure";
    struct Place {
        std::string name;
        bool isTemplate;
    };
    std::vector<Place> places = {{"MainMenuScene", false}, {"WorldFull", false}};
    // Templates are picked by searching their JSON for the component's name, so a new template
    // with a localized text is measured without a change here. One that cannot be read is passed
    // over.
    for (const std::string& t : Resources::KnownTemplates()) {
        std::string text, error;
        if (Resources::ReadText("templates/" + t + ".json", text, error) &&
            text.find("LocalizationText") != std::string::npos)
            places.push_back({t, true});
    }
    // The position matters, not the name: the loop below stores the index in
    // GameLocalization::cgl, so the order must match the game's numbering. The names appear in
    // failure messages.
    const char* languages[] = {"en", "ru", "uk", "zh"};
    int checked = 0;
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        ASSERT_TRUE(Open(place.name, place.isTemplate));
        std::vector<Shown> texts = Texts();
        ASSERT_FALSE(texts.empty());
        // Same height, two shapes: 16:9 and 4:3. The second has 480 pixels less across, which
        // tells on boxes that stretch with the screen's width.
        for (Vec2 screen : {Vec2(1920, 1080), Vec2(1440, 1080)}) {
            UiSystem::SetScreenSize(int(screen.x), int(screen.y));
            for (int language = 0; language < 4; ++language) {
                GameLocalization::cgl = language;
                size_t most = 0;
                // The longest list sets the number of passes. With lists of 1, 5 and 8 ids there
                // are 8 passes; the first label is measured on pass 0 only, the second on passes 0
                // to 4.
                for (const Shown& s : texts) most = std::max(most, s.ids.size());
                for (size_t k = 0; k < most; ++k) {
                    std::vector<const Shown*> now;
                    for (const Shown& s : texts) {
                        if (k >= s.ids.size()) continue;
                        std::string text = s.fixed.empty() ? GameLocalization::GetCL(s.ids[k]) : s.fixed;
                        if (!s.values.empty()) text = GameLocalization::Fill(text, s.values);
                        // An empty text leaves the label as it was and is not counted as a check.
                        if (text.empty()) continue;
                        s.label->text = s.upper ? TextCase::ToUpper(text, LocalizationText::CultureCode()) : text;
                        now.push_back(&s);
                    }
                    // All texts of the pass are in place before the draw list is built, and boxes
                    // and metrics are read after it, so they belong to the new texts.
                    UiSystem::BuildDrawList();
                    for (const Shown* s : now) {
                        const RectTransform* rt = s->label->gameObject().GetComponentInParent<RectTransform>();
                        ASSERT_NE(rt, nullptr);
                        UiRect box = rt->ScreenRect();
                        TextMetrics m = s->label->Metrics();
                        ++checked;
                        // One pixel of tolerance on each side: a box of 200 x 40 accepts a text of
                        // 201 x 41 but not 202 x 40. A misfit does not stop the loop, so one run
                        // lists them all.
                        EXPECT_TRUE(m.width <= box.w + 1 && m.height <= box.h + 1)
                            << PathOf(s->label->gameObject()) << " in " << languages[language] << " at " << screen.x
                            << " x " << screen.y << ": \"" << s->label->text << "\" takes " << m.width << " x "
                            << m.height << " px at size " << m.size << ", its box " << box.w << " x " << box.h;
                    }
                }
            }
        }
    }
    // Keeps the test from passing with next to nothing measured. A label with one id gives 8
    // checks in a place, for 2 screens and 4 languages.
    EXPECT_GT(checked, 500);
}

// Buttons at least 100 reference pixels a side (the canvases scale to 1080 high, so pixels here),
// and 30 apart from any other button of the same panel.
TEST_F(PanelLayoutTest, EveryButtonIsAFullTouchTargetWithRoomRoundIt)
{
    for (const char* scene : {"MainMenuScene", "WorldFull"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(Open(scene, false));
        // The panels have just been opened, so the layout is brought up to date before the
        // rectangles are read.
        UiSystem::Layout();
        std::vector<Button*> buttons = Engine::FindObjectsOfType<Button>();
        ASSERT_FALSE(buttons.empty());
        for (Button* b : buttons) {
            UiRect r = b->GetComponent<RectTransform>()->ScreenRect();
            EXPECT_TRUE(r.w >= 100 && r.h >= 100) << PathOf(b->gameObject()) << " is " << r.w << " x " << r.h;
            for (Button* o : buttons) {
                // Only siblings are compared, as buttons of different panels may overlap when all
                // are open at once. Each pair comes up twice, once from either side, so a pair too
                // close is reported twice.
                if (o == b || o->transform().Parent() != b->transform().Parent()) continue;
                UiRect q = o->GetComponent<RectTransform>()->ScreenRect();
                // The largest of the four one-sided distances. Two 100 x 100 buttons at x 0 and x
                // 140 in one row give 40, -240, -100 and -100, so the gap is 40. Overlapping
                // buttons give a negative gap. For buttons set diagonally the larger of the two
                // axis distances counts, not the distance between corners.
                float gap = std::max({q.x - (r.x + r.w), r.x - (q.x + q.w), q.y - (r.y + r.h), r.y - (q.y + q.h)});
                EXPECT_GE(gap, 30) << PathOf(b->gameObject()) << " and " << o->gameObject().name;
            }
        }
    }
}
