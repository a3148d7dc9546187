#pragma once
// Walks the player as a finger would: the look pad turns the view toward a point and the movement
// stick walks there, through the controls' axes and nothing else. Each call sets the axes for the
// coming frame; Release lets them go.

#include "app/PlayScript.h"
#include "engine/core/Math.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CameraComponent;
class FpsController;
class GameObject;

class PlayerSteering {
public:
    // Whether a sought object is reached, or nothing when the rule has no say about that object.
    using ReachedRule = std::function<std::optional<bool>(GameObject& target)>;
    std::vector<ReachedRule> reachedRules;  // the first with a say decides; else reachDistance does
    // A name that stands for one object of the game rather than for names beginning so: which
    // object it is now (nullptr: none), and the spot at it that is walked to.
    struct NamedTarget {
        std::function<GameObject*()> object;
        std::function<Vec3(GameObject&)> spot;
    };
    std::map<std::string, NamedTarget> namedTargets;
    float reachDistance = 1.0f;   // seek: reached this near, horizontally
    float arriveDistance = 1.5f;  // goto: arrived this near, horizontally

    SteerStep
    Seek(const std::string& namePrefix);  // a named target, else the nearest active object whose name begins so
    SteerStep GoTo(float x, float z);     // along the navigation mesh
    SteerStep Look(float x, float z);     // turns the view, standing, to the ground at x, z
    SteerStep LookAt(Vec3 at, float within);
    SteerStep Face(const std::string& namePrefix);  // turns the view, standing, to the nearest such object
    void Release();                                 // every steering axis back to 0

private:
    struct Player {
        FpsController* controller = nullptr;
        CameraComponent* camera = nullptr;  // its own main camera
        Vec3 feet{0};                       // bottom of the capsule
        Vec3 eye{0};                        // the player's camera
    };
    static bool FindPlayer(Player& out, std::string& why);
    static GameObject* Nearest(const Player& p, const std::string& prefix);  // active, not a template
    // Turns the view toward lookAt and, once it is about there, walks toward walkTo.
    static void Steer(const Player& p, Vec3 lookAt, bool walk, Vec3 walkTo);

    // A way over the navigation mesh to a goal, planned again every second and at each corner.
    struct Route {
        Vec2 goal{0};
        bool planned = false;
        std::vector<Vec3> corners;
        size_t corner = 0;     // the one walked to
        double plannedAt = 0;  // game time
        std::string trouble;   // why the walk is off the mesh, for the timeout's message
    };
    enum class Leg { Corner, End, None };  // to a corner; at the end of the mesh toward the goal; no way
    Leg Follow(const Player& p, Vec3& corner);
    void Plan(const Player& p);

    Route route;
};
