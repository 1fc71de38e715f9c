#include "framework/host/ReportEchoes.h"

#include <cstring>

namespace
{
juce::uint64 bitsOf (float value) noexcept
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}
} // namespace

ReportEchoes::ReportEchoes (int numParameters)
    : count (juce::jmax (0, numParameters))
    , slots (std::make_unique<std::atomic<juce::uint64>[]> ((size_t) count))
{
    forgetAll();
}

void ReportEchoes::noteReported (int index, float value) noexcept
{
    if (juce::isPositiveAndBelow (index, count))
        slots[(size_t) index].store (reported | bitsOf (value));
}

void ReportEchoes::armOutstanding() noexcept
{
    for (int index = 0; index < count; ++index)
    {
        auto held = slots[(size_t) index].load();

        while ((held & reported) != 0 && ! slots[(size_t) index].compare_exchange_weak (held, armed | (held & 0xffffffffu)))
        {
        }
    }
}

void ReportEchoes::forgetAll() noexcept
{
    for (int index = 0; index < count; ++index)
        slots[(size_t) index].store (0);
}

bool ReportEchoes::takeEcho (int index, float value, float current) noexcept
{
    if (! juce::isPositiveAndBelow (index, count) || value == current)
        return false;

    auto& slot = slots[(size_t) index];

    if (slot.load() == 0)
        return false;

    const auto held = slot.exchange (0);
    return (held & armed) != 0 && (held & 0xffffffffu) == bitsOf (value);
}
