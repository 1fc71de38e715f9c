#pragma once

/** The span of host time that the groove shown in the microscope covers: the time of its
    first record, and its records on the groove's own time base (seconds per record, not per
    host sample: the lathe runs oversampled).
*/
struct GrooveWindow
{
    double start = 0.0;
    int count = 0;
    double timeBase = 0.0;

    double getEnd() const noexcept { return start + (double) count * timeBase; }

    /** Never true without records. */
    bool contains (double seconds) const noexcept { return count > 0 && start <= seconds && seconds <= getEnd(); }
};
