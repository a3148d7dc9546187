/*
 * Builds a full-screen ad out of UI objects and runs it until the viewer closes it. Present
 * assembles the tree, then hands the callback and the old time scale to an AdCard on the top
 * object. The card's Update counts down in real time and holds the pause; a press on the close
 * button ends in Close, which restores the time scale, destroys the tree and reports whether the
 * countdown had run out. Each ad has its own card, so nothing carries over to the next.
 */
#include "engine/ads/AdOverlay.h"

#include "engine/controls/Controls.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

#include <cmath>

namespace {
Color FromHue(float hue, float value)
{
    float h = (hue - std::floor(hue)) * 6;
    float x = 1 - std::abs(std::fmod(h, 2.f) - 1);
    Color c{0, 0, 0, 1};
    switch (int(h)) {
    case 0: c = {1, x, 0, 1}; break;
    case 1: c = {x, 1, 0, 1}; break;
    case 2: c = {0, 1, x, 1}; break;
    case 3: c = {0, x, 1, 1}; break;
    case 4: c = {x, 0, 1, 1}; break;
    default: c = {1, 0, x, 1}; break;
    }
    return {c.r * value, c.g * value, c.b * value, 1};
}

// The anchor is a fraction of the parent: 0.5 on both axes is its centre, (0, 0.5) the middle of
// its left edge.
GameObject* Element(const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size)
{
    GameObject* go = GameObject::Create(name, parent.GetScene());
    go->transform().SetParent(&parent.transform(), false);
    go->AddComponent<RectTransform>()->Place(anchor, position, size);
    return go;
}

// The game's skin: its dark panels, green plates and warm white and yellow text. The card is the
// panels' colour made fully opaque, so nothing of the game-over panel under it shows through.
constexpr Color kPanel{0.1f, 0.16f, 0.1f, 1};
constexpr Color kPlate{0.2f, 0.42f, 0.22f, 0.95f};
constexpr Color kTitle{1, 0.92f, 0.6f, 1};
constexpr Color kText{0.98f, 0.95f, 0.85f, 1};
constexpr Color kNote{0.85f, 0.95f, 0.8f, 1};

UiImage& Sprite(GameObject& go, const char* sprite, Color color)
{
    UiImage* image = go.AddComponent<UiImage>();
    image->sprite = sprite;
    image->color = color;
    return *image;
}

Label* Text(const std::string& name, GameObject& parent, Vec2 position, Vec2 size, int fontSize, const std::string& s)
{
    Label* l = Element(name, parent, Vec2(0.5f), position, size)->AddComponent<Label>();
    l->text = s;
    l->fontSize = fontSize;
    l->color = kText;
    l->align = TextAlign::Center;
    l->wrap = false;
    return l;
}

// Runs the card on real time: the dot's sweep, the countdown, and the close.
class AdCard : public Behaviour {
public:
    std::function<void(bool)> closed;
    float savedTimeScale = 1;
    float left = AdScreen::kCountdown;  // real seconds before the reward is earned
    float sweep = 0;
    bool skippable = false;
    Ref<Label> countdown, closeText;
    Ref<GameObject> dot, close;

    // Moving the callback out first makes a second press in the same frame do nothing, so it runs
    // once. It is called last, when the time scale is already back.
    void Close()
    {
        if (!closed) return;
        auto done = std::move(closed);
        closed = nullptr;
        Time::timeScale = savedTimeScale;
        Engine::Destroy(&gameObject());
        done(left <= 0);
    }

protected:
    void Update() override
    {
        if (!closed) return;  // closed this frame, gone at its end
        // Held at the pause while the ad is up, whatever the game asks for meanwhile.
        Time::timeScale = AdOverlay::kPausedTimeScale;
        // Unscaled time, because the scaled delta almost stands still under the pause.
        sweep += Time::unscaledDeltaTime;
        if (GameObject* d = dot.Get()) {
            // The dot stays inside the band: 60 of travel plus its radius of 55 is 115, under the
            // band's half height of 120.
            float x = std::sin(sweep * 2.4f) * 300;
            float y = std::cos(sweep * 1.7f) * 60;
            d->transform().SetLocalPosition(Vec3(x, y - 20, 0));
        }
        // True only until the frame that reaches zero, so the button is shown and relabelled once.
        // Skip turns into Close here.
        bool wasCounting = left > 0;
        left = std::max(0.f, left - Time::unscaledDeltaTime);
        if (Label* c = countdown.Get())
            c->SetText(left > 0 ? "Reward in " + std::to_string(int(std::ceil(left))) : "Reward earned");
        if (wasCounting && left <= 0) {
            if (GameObject* b = close.Get()) b->SetActive(true);
            if (Label* t = closeText.Get()) t->SetText("Close");
        }
    }
};
}  // namespace

void AdOverlay::Present(const AdShow& show, std::function<void(bool watched)> closed)
{
    // One ad at a time: a second request is answered at once as not watched, and the ad already up
    // is left alone.
    if (Showing()) {
        closed(false);
        return;
    }
    GameObject* top = GameObject::Create("AdOverlay");
    // A scene load must not take the ad away, or its callback would never run.
    Engine::DontDestroyOnLoad(*top);
    top->AddComponent<Canvas>()->sortOrder = kSortOrder;
    top->AddComponent<RectTransform>()->Stretch();
    top->AddComponent<UiImage>()->color = {0.02f, 0.02f, 0.03f, 0.94f};  // takes every press under the card

    // Every picture comes before every text in the tree, so the card is one draw from the atlas.
    GameObject* card = Element("AdCard", *top, Vec2(0.5f), Vec2(0), Vec2(1100, 700));
    Sprite(*card, "panel", kPanel);
    GameObject* band = Element("AdBand", *card, Vec2(0.5f), Vec2(0, -20), Vec2(1000, 240));
    Sprite(*band, "panel", FromHue(show.hue, 0.45f));  // the network's own colour
    GameObject* dot = Element("AdDot", *card, Vec2(0.5f), Vec2(0, -20), Vec2(110, 110));
    Sprite(*dot, "disc", FromHue(show.hue + 0.5f, 0.95f));

    GameObject* close = Element(kCloseButton, *card, Vec2(0.5f), Vec2(0, 265), Vec2(400, 110));
    Sprite(*close, "plate", kPlate);
    Button* button = close->AddComponent<Button>();
    Sprite(*Element("AdCloseIcon", *close, Vec2(0, 0.5f), Vec2(58, 0), Vec2(64, 64)), "icon_close", kText)
        .raycastTarget = false;
    // Shifted right to clear the icon: on the 400 wide plate the icon spans 26 to 90 and the label
    // 100 to 390.
    Label* closeText = Text("AdCloseLabel", *close, Vec2(45, 0), Vec2(290, 110), 48, show.skippable ? "Skip" : "Close");
    close->SetActive(show.skippable);

    Text("AdNetwork", *card, Vec2(0, -270), Vec2(1000, 90), 64, show.network)->color = kTitle;
    Text("AdCaption", *card, Vec2(0, -200), Vec2(1000, 50), 38, "a rewarded ad")->color = kNote;
    Label* countdown = Text("AdCountdown", *card, Vec2(0, 145), Vec2(1000, 80), 56, "");

    AdCard* runner = top->AddComponent<AdCard>();
    runner->closed = std::move(closed);
    // Must be read before the pause is set below, or closing would restore 0.0001.
    runner->savedTimeScale = Time::timeScale;
    runner->skippable = show.skippable;
    runner->countdown = countdown;
    runner->closeText = closeText;
    runner->dot = dot;
    runner->close = close;
    countdown->SetText("Reward in " + std::to_string(int(std::ceil(runner->left))));
    // The listener holds a Ref, not a bare pointer, so a press that arrives after the card is gone
    // finds nothing.
    Ref<AdCard> self(runner);
    button->AddListener([self] {
        if (AdCard* c = self.Get()) c->Close();
    });

    Time::timeScale = kPausedTimeScale;
    Controls::ReleaseAllKeys();
    root = top;
}

// Follows the overlay object itself, so there is no flag to clear on closing.
bool AdOverlay::Showing() const { return root.Get() != nullptr; }
