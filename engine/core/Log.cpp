/*
 * Sends each line to stderr, an optional file and the registered sinks, all through Write. One
 * mutex guards the shared state, but sinks run after it is released, from a copy of the list. A
 * sink may therefore log, add or remove sinks without deadlock, and may still be called once by
 * another thread just after its removal. LogCapture is such a sink, and its lines live in shared
 * state to outlast that late call.
 */
#include "engine/core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
    std::string filePath;
    bool fileFailed = false;
};

LogState& State()
{
    // Built on first use, so logging works even from the initialisers of other static objects.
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
    // A string_view need not end in a zero, which the %s below requires.
    std::string line(text);
    std::vector<Log::Sink> sinks;
    std::string failure;  // the first failed write to the file, reported once
    {
        std::lock_guard lock(s.mutex);
        if (s.toStderr) std::fprintf(stderr, "%s%s\n", Prefix(level), line.c_str());
        if (s.file) {
            bool written = std::fprintf(s.file, "%s%s\n", Prefix(level), line.c_str()) >= 0;
            // Flushed for every line, since a full disk may show only when the buffer is written
            // out. The flush comes first in the condition so that it runs even after a failed
            // print.
            written = std::fflush(s.file) == 0 && written;
            if (!written && !s.fileFailed) {
                // Set before the failure is reported through Write below; that nested call may
                // fail on the file too, but finds the flag set and stops there.
                s.fileFailed = true;
                failure = "log: cannot write to " + s.filePath + " (" + std::strerror(errno) +
                          "); lines after this may be missing from it";
            }
        }
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    for (auto& sink : sinks) sink(level, line);
    // Must stay outside the lock, because Write takes the same non-recursive mutex again.
    if (!failure.empty()) Write(LogLevel::Error, failure);
}
}  // namespace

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

// Closes the previous file even if the new one cannot be opened; file is then null and lines go on
// to stderr and the sinks alone. Opening also resets the failure flag, so a new file gets its own
// report.
bool Log::OpenFile(const std::string& path)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = std::fopen(path.c_str(), "a");
    s.filePath = path;
    s.fileFailed = false;
    return s.file != nullptr;
}

bool Log::FileWriteFailed()
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.fileFailed;
}

struct LogCapture::State {
    std::mutex mutex;
    std::vector<std::pair<LogLevel, std::string>> lines;
};

LogCapture::LogCapture() : state(std::make_shared<State>())
{
    // The sink captures the shared state and not this, so a call already under way when the
    // capture is destroyed still writes to live memory.
    auto s = state;
    id = Log::AddSink([s](LogLevel level, const std::string& line) {
        std::lock_guard lock(s->mutex);
        s->lines.emplace_back(level, line);
    });
}

LogCapture::~LogCapture() { Log::RemoveSink(id); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

// Counts lines, not occurrences: a line holding text twice adds one. Sinks get the line without
// its prefix, so searching for "error: " does not find lines by level.
int LogCapture::Count(std::string_view text) const
{
    std::lock_guard lock(state->mutex);
    int n = 0;
    for (auto& [level, line] : state->lines)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

// Returns a copy, as other threads may append once the lock is released.
std::vector<std::pair<LogLevel, std::string>> LogCapture::Lines() const
{
    std::lock_guard lock(state->mutex);
    return state->lines;
}
