/*
 * Packs a value, a time stamp and a state into one 64-bit word per parameter, so a single atomic
 * operation changes all three together. noteReported fills a slot, armOutstanding re-stamps the
 * recent ones as armed, and takeEcho empties a slot when a differing host write arrives. An armed
 * slot counts only while its stamp equals that of the open window, so clearing one window bit ends
 * every wait at once and the slots can be cleaned up later.
 */
#include "framework/host/ReportEchoes.h"

#include <cstring>

namespace
{
constexpr juce::uint32 stampMask = (1u << 30) - 1;
constexpr juce::uint32 windowOpen = 1u << 31;
constexpr juce::uint64 valueMask = 0xffffffffu;
constexpr juce::uint64 reported = juce::uint64 (1) << 62;
constexpr juce::uint64 armed = juce::uint64 (2) << 62;
constexpr juce::uint64 stateMask = juce::uint64 (3) << 62;

juce::uint64 bitsOf (float value) noexcept
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

juce::uint32 stampOf (juce::uint32 nowMs) noexcept { return nowMs & stampMask; }

juce::uint64 slotOf (juce::uint64 state, juce::uint32 stamp, juce::uint64 valueBits) noexcept
{
    // The state bits are not zero for a noted slot, so even value 0.0 at stamp 0 differs from an
    // empty slot. The mask lets armOutstanding pass a whole slot and keep only its value.
    return state | (juce::uint64 (stamp) << 32) | (valueBits & valueMask);
}

// Differences wrap with the stamps, so a counter that wraps is read right.
bool isWithinWindow (juce::uint32 stamp, juce::uint32 nowMs) noexcept
{
    // Stamp 0x3FFFFFFE read at 0x40000003 gives a masked difference of 5 ms. A difference of
    // exactly windowMs is already outside.
    return ((stampOf (nowMs) - stamp) & stampMask) < ReportEchoes::windowMs;
}
} // namespace

ReportEchoes::ReportEchoes (int numParameters)
    : count (juce::jmax (0, numParameters))
    , slots (std::make_unique<std::atomic<juce::uint64>[]> ((size_t) count))
{
    forgetAll();
}

ReportEchoes::Kind ReportEchoes::kindOf (juce::uint64 held, juce::uint32 openWindow, juce::uint32 nowMs) const noexcept
{
    const auto stamp = (juce::uint32) (held >> 32) & stampMask;

    if ((held & stateMask) == reported)
        return isWithinWindow (stamp, nowMs) ? Kind::outstanding : Kind::nothing;

    if ((held & stateMask) == armed && (openWindow & windowOpen) != 0 && (openWindow & stampMask) == stamp && isWithinWindow (stamp, nowMs))
        return Kind::awaited;

    return Kind::nothing;
}

void ReportEchoes::noteReported (int index, float value, juce::uint32 nowMs) noexcept
{
    if (juce::isPositiveAndBelow (index, count))
        slots[(size_t) index].store (slotOf (reported, stampOf (nowMs), bitsOf (value)));
}

void ReportEchoes::armOutstanding (juce::uint32 nowMs) noexcept
{
    // Read before the new window is stored, since slots armed by the previous restore are judged
    // against that restore's window.
    const auto previous = window.load();
    const auto stamp = stampOf (nowMs);
    window.store (windowOpen | stamp);

    // A report older than the window has been handed back (or never will be); an echo still
    // awaited from the restore before stays awaited.
    for (int index = 0; index < count; ++index)
    {
        auto& slot = slots[(size_t) index];
        auto held = slot.load();

        while (held != 0)
        {
            // A report at 1000 ms is armed by a restore at 1200 and awaited up to 1449; a restore
            // at 1250 would clear it instead.
            const auto replacement = kindOf (held, previous, nowMs) == Kind::nothing ? juce::uint64 (0) : slotOf (armed, stamp, held);

            if (slot.compare_exchange_weak (held, replacement))
                break;
        }
    }
}

void ReportEchoes::closeWindow() noexcept
{
    // The plain load spares blocks with no open window an atomic write.
    if ((window.load (std::memory_order_relaxed) & windowOpen) != 0)
        window.fetch_and (~windowOpen);
}

void ReportEchoes::forgetAll() noexcept
{
    window.fetch_and (~windowOpen);

    for (int index = 0; index < count; ++index)
        slots[(size_t) index].store (0);
}

void ReportEchoes::forgetStale (juce::uint32 nowMs) noexcept
{
    auto openWindow = window.load();

    // The exchange closes only the window that was read: if a restore opens a new one meanwhile,
    // it fails and the new one stays open.
    if ((openWindow & windowOpen) != 0 && ! isWithinWindow (openWindow & stampMask, nowMs))
        window.compare_exchange_strong (openWindow, openWindow & ~windowOpen);

    for (int index = 0; index < count; ++index)
    {
        auto& slot = slots[(size_t) index];
        auto held = slot.load();

        while (held != 0 && kindOf (held, window.load(), nowMs) == Kind::nothing)
            if (slot.compare_exchange_weak (held, 0))
                break;
    }
}

bool ReportEchoes::takeEcho (int index, float value, float current, juce::uint32 nowMs) noexcept
{
    if (! juce::isPositiveAndBelow (index, count) || value == current)
        return false;

    auto& slot = slots[(size_t) index];
    auto held = slot.load();

    if (held == 0)
        return false;

    // Decided before the exchange, because a failed exchange overwrites held with the slot's newer
    // content. The bits must match exactly, so a nearly equal value is the host's own write.
    const auto echo = kindOf (held, window.load(), nowMs) == Kind::awaited && (held & valueMask) == bitsOf (value);

    // Whatever the write met ends with it; a report noted since stays for the writes after it,
    // and a write that another one beat to the slot is the host's own.
    if (slot.compare_exchange_strong (held, 0))
        return echo;

    return echo && held != 0;
}
