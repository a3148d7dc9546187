#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {
struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool toStderr = true;
    FILE* file = nullptr;
};

LogState& State()
{
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level)
{
    switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    }
    return "";
}

void Write(LogLevel level, std::string_view text)
{
    LogState& s = State();
    std::string line(text);
    std::vector<Log::Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (s.toStderr) std::fprintf(stderr, "%s%s\n", Prefix(level), line.c_str());
        if (s.file) {
            std::fprintf(s.file, "%s%s\n", Prefix(level), line.c_str());
            std::fflush(s.file);
        }
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    for (auto& sink : sinks) sink(level, line);
}
} // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::BeforeInstall(std::string_view service, std::string_view call, std::string_view outcome)
{
    std::string line(service);
    line.append(": ").append(call).append(" before ").append(service).append("::Install; ").append(outcome);
    Write(LogLevel::Error, line);
}

int Log::AddSink(Sink sink)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetStderr(bool on)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

bool Log::OpenFile(const std::string& path)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

struct LogCapture::State {
    std::mutex mutex;
    std::vector<std::pair<LogLevel, std::string>> lines;
};

LogCapture::LogCapture() : state(std::make_shared<State>())
{
    auto s = state;
    id = Log::AddSink([s](LogLevel level, const std::string& line) {
        std::lock_guard lock(s->mutex);
        s->lines.emplace_back(level, line);
    });
}

LogCapture::~LogCapture() { Log::RemoveSink(id); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const
{
    std::lock_guard lock(state->mutex);
    int n = 0;
    for (auto& [level, line] : state->lines)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

std::vector<std::pair<LogLevel, std::string>> LogCapture::Lines() const
{
    std::lock_guard lock(state->mutex);
    return state->lines;
}
