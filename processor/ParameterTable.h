#pragma once

#include "framework/parameters/ParamController.h"

#include <array>

/** Indices of the product's parameters: every part of the product addresses a parameter by its
    index, and the host sees them in this order.
*/
enum ParameterIndex
{
    hostPlayHeadSyncIndex,
    hostPlayheadDiscPosIndex,
    discDiameterTypeIndex,
    discSpeedRPMIndex,
    grooveWidthPresetIndex,
    pitchModePresetIndex,
    processorActiveIndex,
    ellipticalHPActiveIndex,
    ellipticalHPFreqIndex,
    ellipticalHPSlopeIndex,
    excursionHPActiveIndex,
    hpFreqIndex,
    hpSlopeIndex,
    velocityLPActiveIndex,
    velocityLPFreqIndex,
    velocityLPSlopeIndex,
    inputTrimIndex,
    latheActiveIndex,
    latheGainIndex,
    latheWidthIndex,
    latheMeterPitchTypeIndex,
    pickupTypeIndex,
    pickupDeltaIndex,
    pickupWearActiveIndex,
    pickupWearAmountIndex,
    pickupDustActiveIndex,
    pickupDustLevelIndex,
    pickupCrackleAmountIndex,
    pickupClicksAmountIndex,
    pickupNoiseActiveIndex,
    pickupNoiseLevelIndex,
    pickupRIAADecodeIndex,
    pickupTrackingAngleAutoIndex,
    pickupTrackingAngleValueIndex,
    pickupDefectActiveIndex,
    lacquerUnevennessIndex,
    imperialDistancesIndex,
    circuitBreakerIndex,
    qualityIndex,
    bypassIndex,
    automatedPlayheadIndex,
    automatedPlayheadPositionIndex,
    masterBypassIndex,
    parameterCount
};

/** Slot 0 is the default state, then the factory presets, then the user slots. */
constexpr int presetSlotCount = 28;
constexpr int userPresetSlotCount = 20;

/** The values each disc side keeps for itself, in the order they are stored and saved. */
constexpr std::array<int, 15> perSideParameterIndices {
    discDiameterTypeIndex,
    discSpeedRPMIndex,
    grooveWidthPresetIndex,
    pitchModePresetIndex,
    latheGainIndex,
    latheWidthIndex,
    excursionHPActiveIndex,
    hpFreqIndex,
    hpSlopeIndex,
    ellipticalHPActiveIndex,
    ellipticalHPFreqIndex,
    ellipticalHPSlopeIndex,
    velocityLPActiveIndex,
    velocityLPFreqIndex,
    velocityLPSlopeIndex
};

struct DefaultSnapSpec
{
    int index;
    const char* spec;
};

/** Snap specs the settings file's "snap" section may override, in loading order. */
extern const std::array<DefaultSnapSpec, 12> defaultSnapSpecs;

/** Installs the 43 parameters at their indices. */
void installParameters (ParamManager& manager);

/** The product's complete manager: parameters, string properties, named slots and the factory
    presets, with slot 0 current. The processor hands it to its base, which owns it from then on.
*/
std::unique_ptr<ParamManager> createParameters();

/** Reads the embedded factory presets into the bank. */
void loadEmbeddedFactoryPresets (ParamManager& manager);

/** Applies the snap specs in table order, each from the settings file when it has one. */
void loadDefaultSnapSpecs (ParamController& controller);
