#pragma once
// What a creature's animation controller shows: the number is the value of its integer parameter
// "a", as the animation data's transitions test it.

enum class CreatureAnimation {
    Unset = -1,  // nothing applied yet: the next request is applied whatever it is
    Idle = 1,
    Walk = 2,
    Attack = 3,
    Hit = 4,  // the fighting creature's hit reaction: fires the trigger "d", never written to "a"
    Dead = 5,
};
