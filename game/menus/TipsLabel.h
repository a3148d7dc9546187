#pragma once
// Shows a tip drawn at random each time its object becomes active.

#include "engine/core/Behaviour.h"

#include <vector>

class Label;

class TipsLabel : public Behaviour {
public:
    Ref<Label> labelTips;
    std::vector<int> tipsIdList;

    static void Describe(TypeInfo<TipsLabel>& t);

protected:
    void OnEnable() override;
};
