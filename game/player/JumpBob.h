#pragma once
// A short downward dip of the camera after a landing: down over BobDuration, back up over the
// same time. The FpsController hosts the sequence and subtracts Offset() from the camera's height.

#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

class JumpBob {
public:
    float BobDuration = 0;  // seconds for each half of the dip; 0 disables it
    float BobAmount = 0;    // depth of the dip, world units

    Routine DoBobCycle();  // one step per physics step
    float Offset() const { return m_Offset; }

private:
    float m_Offset = 0;  // current dip
};

template <>
struct FieldCodec<JumpBob> {
    static bool Load(JumpBob& v, const Json& j, LoadContext* ctx, std::string& err);
};
