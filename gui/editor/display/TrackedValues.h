#pragma once

// A value of the EQ display that a gesture can change, with a mark that says it changed and
// has not yet been written to its parameter. Gestures set the mark; the display's listener
// clears it when it takes the value.
struct TrackedBool
{
    bool value = false;
    bool changed = false;
};

struct TrackedFloat
{
    float value = 0.0f;
    bool changed = false;
};

struct TrackedInt
{
    int value = 0;
    bool changed = false;
};
