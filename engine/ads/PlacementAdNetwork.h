#pragma once
// The second ad network's SDK, as a local stand-in: ads shown by placement name once the game has
// initialised it with its game id. Every listener call runs on the network's own thread after a
// delay like a real network's (initialise 0.2-0.5 s, load 0.5-1.5 s, a show opens in 0.2 s);
// AdSettings::second says what it does. Its ads may be skipped: the close button is there at once.

#include <map>
#include <memory>
#include <string>
#include <thread>

enum class PlacementInitError { Internal, InvalidArgument };
enum class PlacementLoadError { NotInitialised, NoFill };
enum class PlacementShowError { NotInitialised, NotReady, PlayerError };
enum class PlacementShowState { Completed, Skipped, Undetermined };

class PlacementInitListener {
public:
    virtual ~PlacementInitListener() = default;
    virtual void OnInitComplete() = 0;
    virtual void OnInitFailed(PlacementInitError error, const std::string& message) = 0;
};

class PlacementLoadListener {
public:
    virtual ~PlacementLoadListener() = default;
    virtual void OnLoaded(const std::string& placementId) = 0;
    virtual void OnLoadFailed(const std::string& placementId, PlacementLoadError error, const std::string& message) = 0;
};

class PlacementShowListener {
public:
    virtual ~PlacementShowListener() = default;
    virtual void OnShowFailed(const std::string& placementId, PlacementShowError error, const std::string& message) = 0;
    virtual void OnShowStarted(const std::string& placementId) = 0;
    virtual void OnShowClicked(const std::string& placementId) = 0;
    virtual void OnShowCompleted(const std::string& placementId, PlacementShowState state) = 0;
};

// Settings handed to the network together, such as consent (category "gdpr", key "consent").
struct PlacementMetaData {
    explicit PlacementMetaData(std::string c) : category(std::move(c)) {}
    void Set(const std::string& key, const std::string& value) { values[key] = value; }
    std::string category;
    std::map<std::string, std::string> values;
};

class PlacementAdNetwork {
public:
    static constexpr const char* kName = "Burrow Media";
    // The network keeps each listener until its calls have run, so it may outlive its owner's object.
    static void Initialise(const std::string& gameId, bool testMode, std::shared_ptr<PlacementInitListener> listener);
    static void Load(const std::string& placementId, std::shared_ptr<PlacementLoadListener> listener);
    static void Show(const std::string& placementId, std::shared_ptr<PlacementShowListener> listener);
    static void SetMetaData(const PlacementMetaData& metaData);

    // The host's side, not the SDK's: what tests look at.
    static int InitialiseCalls();
    static std::string GameId();  // of the last Initialise
    static std::map<std::string, std::string> MetaData(const std::string& category);
    static std::thread::id CallbackThread();
};
