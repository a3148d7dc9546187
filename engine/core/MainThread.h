#pragma once
// Callables posted from any thread, run by the frame loop on the main thread at the start of a frame.

#include <functional>

class MainThread {
public:
    static void Post(std::function<void()> fn);  // safe from any thread
    static int RunPending();                     // main thread only; returns how many ran
    static void Clear();
};
