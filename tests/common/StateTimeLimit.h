#pragma once

#include <chrono>

/** How long a test waits for a state it needs (a control enabled, a page shown, a window
    mapped, a frame drawn, a thread at its gate) before it fails. A state that comes at all
    comes within a second or two; the rest is room for a sanitizer build on a loaded two-core
    machine.
*/
inline constexpr std::chrono::seconds stateTimeLimit { 60 };
