#pragma once

#include "framework/parameters/DistanceUnits.h"

#include <atomic>

/** The mix-in that lets a Parameter show its value in metric or imperial units. Its value, range
    and snap points stay in the metric unit of its type; only texts change. Find it on a Parameter
    with a dynamic cast.
*/
class BaseDistanceParameter
{
public:
    explicit BaseDistanceParameter (DistanceUnitType type) noexcept
        : unitType (type)
    {
    }
    virtual ~BaseDistanceParameter();

    /** Sets all value change bits when the processing value moves with the unit system.
        Called on the audio thread by the dispatch of the unit choice.
    */
    virtual void setImperial (bool shouldBeImperial);

    bool isImperial() const noexcept { return imperial.load(); }
    DistanceUnitType getUnitType() const noexcept { return unitType; }

protected:
    std::atomic<bool> imperial { false };
    const DistanceUnitType unitType;
};
