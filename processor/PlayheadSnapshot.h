#pragma once

#include <cstdint>

/** Where the host's play head stood at the last look, for the editor's displays. */
struct PlayheadSnapshot
{
    double time = 0.0; // seconds
    bool playing = false;
    int32_t valid = 0; // 1 when the time comes from a play head
};
