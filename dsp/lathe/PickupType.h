#pragma once

/** What the lathe stage plays back: the cut as the lathe hears it, or the cut disc through one
    of three pickups. The values are the ones the product stores in "PickupType". */
enum class PickupType
{
    latheInput = 0,
    latheFeedback = 1,
    hifi = 2,
    club = 3,
    midfi = 4
};
