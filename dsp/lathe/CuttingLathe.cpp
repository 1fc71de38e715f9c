#include "dsp/lathe/CuttingLathe.h"

#include "dsp/core/StereoBlock.h"

#include <algorithm>

CuttingLathe::CuttingLathe()
{
    sides.push_back (std::make_unique<DiscSide>());
}

void CuttingLathe::prepare (double newLatheRate, Quality newQuality, int)
{
    latheRate = newLatheRate;
    quality = newQuality;

    for (auto& side : sides)
        side->setSampleRate (latheRate);
}

void CuttingLathe::reset()
{
    if (freeRunning)
        startNewCut();
    else
        seek (lastHostPosition);
}

void CuttingLathe::process (StereoBlock& block, int64_t position, bool) noexcept
{
    if (! freeRunning)
        lastHostPosition = position + block.count;
}

void CuttingLathe::collectSideStatistics (const StereoBlock&, int64_t) noexcept {}

void CuttingLathe::seek (int64_t) {}

void CuttingLathe::startNewCut() {}

void CuttingLathe::setActiveSideRange (int64_t startSample, int64_t endSample, double rpm, double ratio, double sideLatheRate)
{
    sides[(size_t) activeSide]->configure (startSample, endSample, rpm, ratio, sideLatheRate);
}

void CuttingLathe::setFreeRunning (bool shouldRunFree)
{
    if (shouldRunFree == freeRunning)
        return;

    freeRunning = shouldRunFree;

    if (freeRunning)
        startNewCut();
    else
        seek (lastHostPosition);
}

void CuttingLathe::setFixedPitch (double metresPerRevolution)
{
    fixedPitch = metresPerRevolution;
}

void CuttingLathe::setPickupType (PickupType type, int, double)
{
    pickupType = type;
}

void CuttingLathe::setSettleCounts (uint32_t statisticsLeadFrames, uint32_t captureLeadFrames) noexcept
{
    statisticsLead = statisticsLeadFrames;
    captureLead = captureLeadFrames;
}

void CuttingLathe::setExcursionScale (const ExcursionScale& scale) noexcept
{
    excursionScale = scale;
}

void CuttingLathe::setSideCount (int count)
{
    const auto target = (size_t) std::max (1, count);

    while (sides.size() > target)
        sides.pop_back();

    while (sides.size() < target)
    {
        sides.push_back (std::make_unique<DiscSide>());
        sides.back()->setSampleRate (latheRate);
    }

    activeSide = std::min (activeSide, (int) sides.size() - 1);
}

void CuttingLathe::removeSide (int index)
{
    if (sides.size() < 2 || index < 0 || index >= (int) sides.size())
        return;

    sides.erase (sides.begin() + index);
    activeSide = std::min (activeSide, (int) sides.size() - 1);
}

void CuttingLathe::setActiveSideIndex (int index) noexcept
{
    if (index >= 0 && index < (int) sides.size())
        activeSide = index;
}
