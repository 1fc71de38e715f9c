#pragma once

/** Whether the processor has AVX2 and FMA, asked once per process. Code built for them alone
    runs only where this answers true, so the rest of the binary still runs on any x86-64. Any
    thread. */
bool processorHasWideVectors() noexcept;
