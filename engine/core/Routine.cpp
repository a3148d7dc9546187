/*
 * Manages a coroutine frame through a single owning handle, and keeps a routine's exception from
 * reaching whoever resumes it.
 */
#include "engine/core/Routine.h"

#include "engine/core/Log.h"

#include <exception>

void RoutinePromise::unhandled_exception()
{
    // Rethrowing reveals the exception's type. Once it is caught here, the coroutine goes on to
    // final_suspend, which sets done.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A routine ended with an exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept
{
    if (this != &o) {
        if (handle) handle.destroy();
        handle = o.handle;
        o.handle = {};
    }
    return *this;
}

Routine::~Routine()
{
    if (handle) handle.destroy();
}

// With the handle cleared the destructor does nothing, so the caller must destroy the frame.
Routine::Handle Routine::Release()
{
    Handle h = handle;
    handle = {};
    return h;
}
