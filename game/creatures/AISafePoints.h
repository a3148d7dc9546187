#pragma once
// The world's markers that fleeing creatures run to; each flight moves one of the first five to
// the point it drew.

#include "engine/core/Behaviour.h"

#include <vector>

class AISafePoints : public Behaviour {
public:
    std::vector<Ref<GameObject>> safePointList;  // at least five

    static void Describe(TypeInfo<AISafePoints>& t);
};
