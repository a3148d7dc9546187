#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"

void Behaviour::SetEnabled(bool on)
{
    if (enabled == on) return;
    enabled = on;
    if (on) Engine::Enable(*this);
    else Engine::Disable(*this);
}

bool Behaviour::IsActiveAndEnabled() const { return enabled && gameObject().ActiveInHierarchy(); }
