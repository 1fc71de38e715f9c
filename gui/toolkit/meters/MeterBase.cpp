/*
 * Keeps the levels, their held peaks and the hold counters in three arrays that share an index and
 * grow on demand. setLevel only stores; updatePeakHolds then compares each level with its peak and
 * calls the virtual levelsChanged at most once per tick, so a derived meter decides there what to
 * repaint.
 */
#include "gui/toolkit/meters/MeterBase.h"

#include <cmath>

namespace
{
/** Stores at the index, first growing the array with zeros (what a missing entry counts as). */
template <typename Value>
void storeAt (juce::Array<Value>& values, int index, Value value)
{
    // A negative index would skip this loop and reach the unchecked write below, so callers must
    // rule it out first.
    while (values.size() <= index)
        values.add (Value {});

    values.setUnchecked (index, value);
}

constexpr float maximumFallPerTick = 0.075f; // dB
} // namespace

MeterBase::MeterBase() = default;

float MeterBase::setLevel (int index, float value)
{
    const auto previous = getLevel (index);

    // Written as a negated equality so that a level that is not a number is always stored.
    if (index >= 0 && ! (value == previous))
        storeAt (levels, index, value);

    return previous;
}

float MeterBase::getLevel (int index) const noexcept
{
    // The array's index operator returns a zero value for an index outside it, negative ones
    // included.
    return levels[index];
}

float MeterBase::getHeldPeak (int index) const noexcept
{
    return heldPeaks[index];
}

void MeterBase::levelsChanged()
{
    repaint();
}

void MeterBase::updatePeakHolds()
{
    auto changed = false;

    for (int i = 0; i < levels.size(); ++i)
    {
        const auto level = levels.getUnchecked (i);
        const auto held = heldPeaks[i];

        if (std::isnan (level))
            continue;

        if (level > held)
        {
            storeAt (heldPeaks, i, level);
            storeAt (holdCounters, i, 0);
            changed = true;
        }
        else if (level == held)
        {
            // Also creates the entry when a level of exactly 0 meets a missing peak.
            storeAt (holdCounters, i, 0);
            storeAt (heldPeaks, i, level);
        }
        else if (i < heldPeaks.size() && held > 0.0f)
        {
            const auto counter = holdCounters[i] + 1;
            storeAt (holdCounters, i, counter);

            // With holdTicks at 100 the first fall comes on tick 101. The counter is not restarted
            // by a fall, so the peak goes on falling each tick.
            if (counter > holdTicks)
            {
                // The smaller step keeps the peak from passing the level: a peak of 6 over a level
                // of 5.95 drops to 5.95, over a level of 0 to 5.925.
                storeAt (heldPeaks, i, held - juce::jmin (held - level, maximumFallPerTick));
                changed = true;
            }
        }
    }

    if (changed)
        levelsChanged();
}

void MeterBase::resetPeakHolds()
{
    for (int i = 0; i < levels.size(); ++i)
    {
        storeAt (heldPeaks, i, levels.getUnchecked (i));
        storeAt (holdCounters, i, 0);
    }

    levelsChanged();
}

void MeterBase::resized()
{
    ScalableView::resized();
    levelsChanged();
    // An override of levelsChanged may repaint only a part or nothing, but a new size needs the
    // whole view painted.
    repaint();
}
