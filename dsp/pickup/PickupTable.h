#pragma once

#include "dsp/lathe/PickupType.h"

/** Whether a type plays the groove through a record-player pickup. */
constexpr bool isPickup (PickupType type) noexcept
{
    return type == PickupType::hifi || type == PickupType::club || type == PickupType::midfi;
}

/** A type's entry of a table of {Hifi, Club, Midfi}, or nullptr for the lathe's own types. */
template <typename Entry>
const Entry* pickupEntry (PickupType type, const Entry (&table)[3]) noexcept
{
    return isPickup (type) ? &table[(int) type - (int) PickupType::hifi] : nullptr;
}
