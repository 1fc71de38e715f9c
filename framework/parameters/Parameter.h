#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <utility>
#include <vector>

namespace detail
{
/** A field the audio thread reads while the message thread may rewrite it: every access is one
    relaxed atomic load or store, so a reader never sees a torn value and never waits.
*/
template <typename T>
class RelaxedAtomic
{
public:
    RelaxedAtomic (T initial = {}) noexcept
        : value (initial)
    {
    }

    operator T() const noexcept { return value.load (std::memory_order_relaxed); }

    RelaxedAtomic& operator= (T newValue) noexcept
    {
        value.store (newValue, std::memory_order_relaxed);
        return *this;
    }

private:
    std::atomic<T> value;
};
} // namespace detail

/** One typed value of the system: a processor parameter or a global setting.

    It holds the value with its normalised form (0..1), range, visible range, default, decimals,
    unit, labels and snap points, and converts between value, normalised value and text.

    Threads: the value, the normalised value, the ranges and the change bits are atomics, so the
    audio thread reads values and tests and clears change bits without a lock while the message
    thread or a host thread writes them. Text and snap operations allocate and belong to the
    message thread.
*/
class Parameter
{
public:
    /** Kind flags, fixed at construction. */
    enum KindFlag : juce::uint32
    {
        kindNoRounding = 0x1,
        kindNotAutomatable = 0x4,
        kindSampleRateDependent = 0x8,
        kindNoUndoHistory = 0x10,
        kindInverted = 0x20,
        kindKeepOnPresetLoad = 0x100,
        kindMeta = 0x200,
        kindNotSaved = 0x400,
        kindHostBypass = 0x1000
    };

    /** Change bits: setters only set them; each consumer tests and clears its own. */
    enum ChangeBit : juce::uint32
    {
        changeDispatch = 0x1,
        changeEditor = 0x2,
        changeHost = 0x4,
        changeValue = 0xffff,
        changeRange = 0x10000,
        changeVisibleRange = 0x20000,
        changeDefault = 0x40000,
        changeHostStep = 0x80000, // the host wrote a value between steps: it is to be shown the step
        changeHostUnapplied = 0x100000 // the host wrote a value left unapplied: it is to be shown the value at once
    };

    /** A curve point: (normalised position, linear fraction). */
    using CurvePoint = std::pair<float, float>;

    /** The id argument may read "id|legacyId"; an empty name makes the name the whole id argument.
        The label text is split at "|": one, two or three labels name the minimum, the maximum and
        the middle (see the .cpp).
    */
    Parameter (const juce::String& idText, const juce::String& nameText, const juce::String& unitText, double minimumValue, double maximumValue, double defaultValueToUse, int numDecimals, const juce::String& labelText = {}, juce::uint32 kindFlagsToUse = 0);

    virtual ~Parameter();

    virtual juce::String getTypeName() const;
    virtual juce::String getID() const;
    virtual bool hasLegacyID() const;
    virtual juce::String getLegacyID() const;
    virtual juce::String getName() const;
    virtual juce::String getUnit() const;
    virtual juce::uint32 getKindFlags() const noexcept;

    /** The stored normalised value, clamped to the normalised visible range. */
    virtual float getNormalisedValue() const noexcept;
    virtual void setNormalisedValue (float normalised, bool force, juce::uint32 bits) noexcept;
    virtual float getNormalisedRulerStep (bool visible) const;
    virtual double roundToDecimals (double x, int numDecimals) const noexcept;
    virtual double roundValue (double x) const noexcept;

    /** 0 for a continuous parameter. */
    virtual int getNumSteps() const noexcept;

    /** The normalised value of the step the value takes, which a saved state gives back; the
        normalised value itself for a continuous parameter. It is what the host is shown: a
        host that writes 0.4 to an Off|On switch reads 0 back at once, as it will after a restore.
    */
    virtual float getNormalisedStepValue() const noexcept;
    virtual void setRange (double newMinimum, double newMaximum, double newDefault, int numDecimals, bool keepValue);
    virtual void setVisibleRange (double newVisibleMinimum, double newVisibleMaximum, double newResetValue, int numDecimals);
    virtual void setMinMax (double newMinimum, double newMaximum);
    virtual void setValue (double x, bool force) noexcept;

    /** The value handed to processing. */
    virtual double getDspValue() const noexcept;

    /** Whether a normalised value would hand processing the value it has now: the same step of
        a stepped parameter, the same rounded value of a continuous one. */
    bool meansTheSameAs (float normalised) const noexcept;
    virtual int getValueAsInt() const noexcept;
    virtual bool getValueAsBool() const noexcept;

    /** The value clamped to the visible range. */
    virtual double getValue() const noexcept;
    virtual bool isAtOrBelowMin (double x) const noexcept;
    virtual bool isValueAtMin() const noexcept;
    virtual bool isAtOrAboveMin (double x) const noexcept;
    virtual bool isValueAtMax() const noexcept;
    virtual double getMinimum() const noexcept;
    virtual double getMaximum() const noexcept;
    virtual double getDefaultValue() const noexcept;
    virtual void setDefaultFromNormalised (float normalised);
    virtual void setDefaultValue (double x);
    virtual int getMinimumAsInt() const noexcept;
    virtual int getMaximumAsInt() const noexcept;
    virtual int getDefaultAsInt() const noexcept;
    virtual juce::String getCurrentValueText() const;
    virtual juce::String getCurrentValueTextWithUnit() const;

    /** Reads the text (numbers first, then labels); on success sets the value with force and all
        value bits. Returns whether the text was read.
    */
    virtual bool setValueFromText (const juce::String& text);
    virtual double normalisedToValue (float normalised) const noexcept;
    virtual float valueToNormalised (double x) const noexcept;
    virtual juce::String getTextForNormalised (float normalised) const;
    virtual juce::String getTextWithUnitForNormalised (float normalised) const;
    virtual juce::String getTextForValue (double x) const;
    virtual juce::String getTextWithUnitForValue (double x) const;

    /** Text as stored in presets, state and settings. On failure result is the current value. */
    virtual bool getValueForText (const juce::String& text, double& result) const;

    /** Text typed by the user; the base reads it like getValueForText. */
    virtual bool parseValue (const juce::String& text, double& result) const;

    /** normalised is written on failure too, then from the current value. */
    virtual bool getNormalisedForText (const juce::String& text, float& normalised) const;
    virtual bool getNormalisedForParsedText (const juce::String& text, float& normalised) const;

    virtual bool hasChangeFlags (juce::uint32 bits) const noexcept;

    /** Atomically clears the bits; answers whether any of them was set. */
    virtual bool testAndClearChangeFlags (juce::uint32 bits) noexcept;
    virtual void setChangeFlags (juce::uint32 bits) noexcept;
    virtual void buildSnapPointsFromRuler();
    virtual bool isLinearScale() const noexcept;

    /** Rebuilds the snap points from a snap spec: a list "a,b,c" or a range
        ":low:high:step" (step "g", "gL" or "NS"). Answers false, leaving no snap points, for a
        range whose step or count is negative or not finite; a spec never yields more than
        maxSnapPoints points.
    */
    bool applySpec (const juce::String& spec);

    /** Normalised position of the snap point nearest to x; the ends 0 and 1 are candidates too. */
    float nearestSnapPoint (float x) const;

    /** Index of the snap point nearest to x. */
    int nearestSnapIndex (float x) const;

    /** Normalised visible minimum and maximum, low <= high also for an inverted parameter. */
    void getNormalisedVisibleRange (float& low, float& high) const noexcept;

    double getVisibleMinimum() const noexcept { return visibleMinimum; }
    double getVisibleMaximum() const noexcept { return visibleMaximum; }
    double getResetValue() const noexcept { return resetValue; }
    int getDecimals() const noexcept { return decimals; }
    const juce::StringArray& getLabels() const noexcept { return labels; }
    const juce::Array<double>& getSnapPoints() const noexcept { return snapPoints; }

    /** Bounds every snap list, whatever the snap text asks for. */
    static constexpr int maxSnapPoints = 65536;

    /** Stands in for every bad parameter index: id "invalid", range 0..1, value 0. It lives for the
        whole process and ignores writes, so every bad lookup reads 0, "0" and false.
    */
    static Parameter& invalid;

protected:
    /** Clamps x to the range without asserting on a reversed range. */
    double clampToRange (double x) const noexcept;

    /** The piecewise-linear warp of the normalised scale; forward maps linear to warped. */
    float applyCurve (float x, bool forward) const noexcept;

    /** The minimum or maximum label that replaces the text of x, or an empty text. */
    juce::String endLabelFor (double x) const;

    /** Reads a minimum or maximum label, ignoring case. */
    bool readEndLabel (const juce::String& text, double& result) const;

    juce::String typeName { "Parameter" };
    juce::String id, legacyId, name, unit;
    detail::RelaxedAtomic<double> minimum, maximum;
    double middle;
    detail::RelaxedAtomic<double> defaultValue, resetValue;
    detail::RelaxedAtomic<double> visibleMinimum, visibleMaximum;
    detail::RelaxedAtomic<int> decimals;
    juce::StringArray labels;
    juce::String minimumLabel, maximumLabel, middleLabel;
    const juce::uint32 kindFlags;
    std::atomic<float> normalisedValue { 0.0f };
    std::atomic<juce::uint32> changeBits { 0 };
    juce::Array<double> snapPoints;
    std::vector<CurvePoint> curve;
    std::atomic<double> value { 0.0 };

private:
    bool applyRangeSpec (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE (Parameter)
};

/** The number of steps of a "nice" size (1, 2 or 5 times a power of ten) that fit in low..high
    when the range is to be cut into about count steps, halving count until it is at most maxCount.
    A degenerate range or count gives 1.
*/
double niceStepCount (double count, double low, double high, double maxCount);

/** 10^(dB / 20). */
double decibelsToGain (double dB) noexcept;
