#pragma once
// The mushroom gallery: the kinds ever picked, one at a time, with their name, description and
// reference page, and the kind's model on the stage that the gallery pad turns. Kinds never picked
// are skipped; with none picked the panel shows its empty note. A line says how many of the kinds
// have been found.

#include "engine/core/Behaviour.h"
#include "game/mushrooms/GallertStruct.h"

#include <string>
#include <vector>

class Button;
class Label;

class GalleryPanel : public Behaviour {
public:
    Ref<Button> btnBack, btnL, btnR, btnWiki;
    Ref<Label> labelName, labelDescription;
    Ref<GameObject> panelEmpty;              // the note shown when no kind has been picked
    Ref<Label> labelFound;                   // how many kinds have been found of how many
    int foundTextId = -1;                    // its text: "{0}" the kinds found, "{1}" all kinds
    std::vector<GallertStruct> galleryList;  // text ids per kind id
    std::string cWikiLink;                   // the reference address of the kind shown
    int c = -1;                              // the kind id shown
    float yRot = 0, xRot = 0;                // this frame's turn increments in degrees
    Quat mRx = QuatIdentity();               // accumulated tilt of the stage anchor about x
    Quat mRy = QuatIdentity();               // accumulated spin of the shown model about y
    bool btnInit = false;
    bool isEmpty = false;

    static constexpr int kScannedKinds = 10;   // the ids an opening looks through, lowest first
    static constexpr float kTurnRate = 0.25f;  // degrees per frame at full deflection of the pad

    static void Describe(TypeInfo<GalleryPanel>& t);

    void BtnInit();
    void SetGallery(int a);  // shows kind a
    void SetC(int a);        // steps c by a (+1 or -1) to the next picked kind, wrapping
    void Back();             // back to the pause panel
    void OpenWiki();         // the reference page in the system browser

    GameObject* Shown() const { return shown.Get(); }
    int Found() const;  // kinds picked among those the gallery shows
    int Kinds() const;  // kinds the gallery can show

protected:
    void OnEnable() override;
    void Update() override;

private:
    Ref<GameObject> shown;  // the model on the stage
};
