#pragma once

/** What the editor asks the processor for through the DataInterface, by slot number. */
enum class GuiDataId
{
    hostBypassed = 0,
    hostPosition,
    coarseModel,
    grooveCapture,
    previewBufferFill,
    captureSeconds,
    sideRanges,
    stereoWidthLevels,
    phaseCorrelation,
    cutPeakLevels,
    cutVuLevels,
    outputPeakLevels,
    grooveVelocityRange,
    pendingPair,
    headCurrents,
    grooveWidth,
    groovePitch,
    distortion,
    noiseRatio,
    headTemperature,
    breakerTripped,
    discPosition,
    discRotation,
    consumptionRatio,
    manualPlayheadTime,
    cutProgress,
    geometryCurves
};

/** The editor's commands to the processor through the DataInterface, by slot number. */
enum class GuiControlId
{
    setSideRange = 0,
    markersChanged,
    setProjectName,
    selectSide,
    deleteSide,
    addSide,
    storeSide,
    clearStatistics,
    clearConfirmedMarks,
    newSeed,
    restartCut,
    clearCapture,
    setCaptureEnabled,
    resetBreaker,
    resendCoarseModel,
    requestGeometryCurves
};
