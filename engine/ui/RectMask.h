#pragma once
// Cuts everything below it, in drawing and in hits, to its own rectangle.

#include "engine/ui/UiBehaviour.h"

class RectMask : public UiBehaviour {
public:
    RectMask() : UiBehaviour(Kind::Mask) {}
    static void Describe(TypeInfo<RectMask>&) {}
};
