#include "dsp/lathe/CuttingLathe.h"

#include "dsp/core/StereoBlock.h"

#include <algorithm>

CuttingLathe::CuttingLathe()
{
    sides.push_back (std::make_unique<DiscSide>());
}

void CuttingLathe::prepare (double newRate, int qualityIndex, int)
{
    latheRate = newRate;
    quality = qualityIndex;

    for (auto& side : sides)
        side->setSampleRate (latheRate);
}

void CuttingLathe::reset()
{
    if (freeRunning != 0)
        startNewCut();
    else
        seek (lastHostPosition);
}

void CuttingLathe::process (StereoBlock& block, int64_t position, bool) noexcept
{
    if (freeRunning == 0)
        lastHostPosition = position + block.count;
}

void CuttingLathe::collectSideStatistics (const StereoBlock&, int64_t) noexcept {}

void CuttingLathe::seek (int64_t) {}

void CuttingLathe::startNewCut() {}

void CuttingLathe::setActiveSideRange (int64_t startSample, int64_t endSample, double rpm, double ratio, double rate)
{
    sides[(size_t) activeSide]->configure (startSample, endSample, rpm, ratio, rate);
}

void CuttingLathe::setFreeRunning (int mode)
{
    if (mode == freeRunning)
        return;

    freeRunning = mode;

    if (mode == 1)
        startNewCut();
    else
        seek (lastHostPosition);
}

void CuttingLathe::setFixedPitch (double metresPerRevolution)
{
    fixedPitch = metresPerRevolution;
}

void CuttingLathe::setPickupType (int type, int, double)
{
    pickupType = type;
}

void CuttingLathe::setSettleCounts (uint32_t statisticsLeadFrames, uint32_t captureLeadFrames) noexcept
{
    statisticsLead = statisticsLeadFrames;
    captureLead = captureLeadFrames;
}

void CuttingLathe::setExcursionScale (double, double, double, double) noexcept {}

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
