/*
 * Switches a behaviour on and off through the engine, and deals with a hook that threw by logging
 * it and disabling the behaviour.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <exception>

void Behaviour::SetEnabled(bool on)
{
    if (enabled == on) return;
    enabled = on;
    if (on) Engine::Enable(*this);
    else Engine::Disable(*this);
}

bool Behaviour::IsActiveAndEnabled() const { return enabled && gameObject().ActiveInHierarchy(); }

void Behaviour::HookFailed(const char* hook, const Ref<Behaviour>& self)
{
    std::string what;
    try {
        // Rethrows the exception being handled to read its message; outside a catch block this
        // would end the program.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "an exception of unknown type";
    }
    Behaviour* b = self.Get();
    if (!b) {
        Log::Error(std::string(hook) + " threw (" + what + ") after destroying its own behaviour");
        return;
    }
    std::string type = b->Type() ? b->Type()->name : std::string("Behaviour");
    Log::Error(std::string(hook) + " of " + type + " on \"" + b->gameObject().name + "\" threw (" + what + "); that " +
               type + " is disabled");
    // Needed besides disabling, because delayed calls keep running on a disabled behaviour.
    b->CancelInvoke();
    b->SetEnabled(false);
}
