#pragma once
// Engine log: info, warning and error lines to stderr and to any number of sinks. Thread-safe.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Info(std::string_view line);     // an ordinary line
    static void Warning(std::string_view line);  // something went wrong but play goes on
    static void Error(std::string_view line);    // a fault that a developer must fix
    // The one error for a service used before its Install:
    // "Physics: Raycast before Physics::Install; nothing is hit".
    static void BeforeInstall(std::string_view service, std::string_view call, std::string_view outcome);

    static int AddSink(Sink sink);  // returns an id for RemoveSink
    static void RemoveSink(int id);
    static void SetStderr(bool on);                 // tests turn the console copy off
    static bool OpenFile(const std::string& path);  // also append every line to a file
    static bool FileWriteFailed();                  // a line could not be written to that file

    static inline bool debugBuild = false;  // the engine's debug-build flag
};

// Collects every log line while it lives; tests read `lines` or ask Contains().
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(std::string_view text) const;  // any line holding text
    int Count(std::string_view text) const;      // lines holding text
    std::vector<std::pair<LogLevel, std::string>> Lines() const;

private:
    int id;
    struct State;
    std::shared_ptr<State> state;
};
