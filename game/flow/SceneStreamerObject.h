#pragma once
// A marker placed in the world scene for one world piece: once a second (game time, the first time
// within the first second, at a moment of its own so that markers do not all check in one frame) it
// measures the player's distance and asks the streamer to load the piece nearer than 100, or to unload it farther
// than 150. The band between keeps a player on the edge from loading and unloading it over and over.

#include "engine/core/Behaviour.h"

#include <string>

class SceneStreamerObject : public Behaviour {
public:
    static constexpr float kLoadDistance = 100;    // nearer than this loads
    static constexpr float kUnloadDistance = 150;  // farther than this unloads

    std::string cScene;  // the piece's scene, by name

    static void Describe(TypeInfo<SceneStreamerObject>& t);  // fields and named operations

    void CheckS();  // the distance check

    bool SceneLoaded() const { return sceneLoaded; }  // asked for and not asked to unload since

protected:
    void Start() override;

private:
    void CountPlacedPiece();

    std::string cSceneName;
    Ref<GameObject> playerTransforn;  // the player's object: its transform is read while it is inactive too (driving)
    Transform* goTransforn = nullptr;
    float distance = 0;  // at the last check
    bool sceneLoaded = false;
    bool checked = false;  // the first check has run
};
