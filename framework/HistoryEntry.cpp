/*
 * Resets an entry and tells which parameters it concerns.
 */
#include "framework/HistoryEntry.h"
void HistoryEntry::clear (juce::uint32 nowMs)
{
    *this = HistoryEntry();
    // Set after the reset, which would overwrite it.
    stamp = nowMs;
}

bool HistoryEntry::concernsParameter (int parameterIndex) const
{
    if (kind == valueChange)
        return index == parameterIndex;

    if (kind == multiValue)
        return valueMap.count (parameterIndex) != 0;

    return false;
}
