#include "framework/parameters/Parameter.h"

#include "framework/parameters/NumberText.h"

#include <algorithm>
#include <cmath>

static_assert (std::atomic<double>::is_always_lock_free && std::atomic<float>::is_always_lock_free
                   && std::atomic<juce::uint32>::is_always_lock_free,
               "the audio thread reads parameters without locks");

namespace
{
// ln(10) / 20, taken once at load so the audio thread never computes it.
const double nepersPerDecibel = std::log (10.0) * 0.05;

float warp (float d, const std::vector<Parameter::CurvePoint>& curve, bool forward) noexcept
{
    // Forward maps a linear fraction (second) to a position (first); backward the other way.
    auto from = [forward] (const Parameter::CurvePoint& p)
    { return forward ? p.second : p.first; };
    auto to = [forward] (const Parameter::CurvePoint& p)
    { return forward ? p.first : p.second; };

    const auto& first = curve.front();
    const auto& last = curve.back();

    if (d >= 0.0f && d < from (first))
        return d / from (first) * to (first);

    if (d <= 1.0f && d > from (last))
        return (d - from (last)) / (1.0f - from (last)) * (1.0f - to (last)) + to (last);

    // A lone pair has no segment, so its own knot would otherwise fall through unwarped.
    for (const auto& point : curve)
        if (from (point) == d)
            return to (point);

    for (size_t i = 0; i + 1 < curve.size(); ++i)
    {
        const auto qa = from (curve[i]), qb = from (curve[i + 1]);

        if (qa <= d && d <= qb)
            return qa == qb ? to (curve[i]) : (d - qa) / (qb - qa) * (to (curve[i + 1]) - to (curve[i])) + to (curve[i]);
    }

    return d;
}

/** Accumulates snap points, stopping at the cap or when a position no longer advances. */
struct SnapSeries
{
    juce::Array<double>& points;

    bool add (double point)
    {
        if (points.size() >= Parameter::maxSnapPoints)
            return false;

        points.add (point);
        return true;
    }
};
} // namespace

namespace
{
/** The stand-in for bad indices ignores writes: otherwise a write through one bad index would
    change what every later bad lookup reads.
*/
class InvalidParameter final : public Parameter
{
public:
    InvalidParameter()
        : Parameter ("invalid", {}, {}, 0.0, 1.0, 0.0, 0, {}, 0)
    {
    }

    void setNormalisedValue (float, bool, juce::uint32) noexcept override {}
    void setRange (double, double, double, int, bool) override {}
    void setVisibleRange (double, double, double, int) override {}
    void setMinMax (double, double) override {}
    void setValue (double, bool) noexcept override {}
    void setDefaultFromNormalised (float) override {}
    void setDefaultValue (double) override {}
};

InvalidParameter invalidParameter;
} // namespace

Parameter& Parameter::invalid = invalidParameter;

Parameter::Parameter (const juce::String& idText, const juce::String& nameText, const juce::String& unitText, double minimumValue, double maximumValue, double defaultValueToUse, int numDecimals, const juce::String& labelText, juce::uint32 kindFlagsToUse)
    : minimum (minimumValue)
    , maximum (maximumValue)
    , middle ((minimumValue + maximumValue) * 0.5)
    , defaultValue (defaultValueToUse)
    , resetValue (defaultValueToUse)
    , visibleMinimum (minimumValue)
    , visibleMaximum (maximumValue)
    , decimals (numDecimals)
    , kindFlags (kindFlagsToUse)
{
    const auto bar = idText.indexOfChar ('|');

    if (bar >= 0)
    {
        id = idText.substring (0, bar);
        legacyId = idText.substring (bar + 1);
    }
    else
    {
        id = idText;
    }

    name = nameText.isEmpty() ? idText : nameText;
    unit = unitText;

    value.store (clampToRange (defaultValueToUse));

    if (labelText.isNotEmpty())
    {
        labels.addTokens (labelText, "|", "\"");

        if (labels.size() == 1)
        {
            minimumLabel = labels[0];
        }
        else if (labels.size() == 2)
        {
            minimumLabel = labels[0];
            maximumLabel = labels[1];
        }
        else if (labels.size() == 3)
        {
            minimumLabel = labels[0];
            middleLabel = labels[1];
            maximumLabel = labels[2];
        }
    }

    normalisedValue.store (valueToNormalised (getValue()));
}

Parameter::~Parameter() = default;

juce::String Parameter::getTypeName() const { return typeName; }
juce::String Parameter::getID() const { return id; }
bool Parameter::hasLegacyID() const { return legacyId.isNotEmpty(); }
juce::String Parameter::getLegacyID() const { return legacyId; }
juce::String Parameter::getName() const { return name; }
juce::String Parameter::getUnit() const { return unit; }
juce::uint32 Parameter::getKindFlags() const noexcept { return kindFlags; }

float Parameter::getNormalisedValue() const noexcept
{
    float low, high;
    getNormalisedVisibleRange (low, high);
    const auto n = normalisedValue.load();
    return n < low ? low : (n > high ? high : n);
}

void Parameter::setNormalisedValue (float normalised, bool force, juce::uint32 bits) noexcept
{
    // A host or a file may hand over NaN; it must not poison the value.
    if (! std::isfinite (normalised))
        return;

    const auto x = normalisedToValue (normalised);

    if (! force)
    {
        if (normalised == normalisedValue.load() && x == value.load())
            return;

        // Movement inside one step of a stepped parameter is nobody's business.
        if (getNumSteps() != 0 && getValueAsInt() == detail::roundToInt (x))
            bits = 0;
    }

    normalisedValue.store (normalised);
    value.store (x);
    setChangeFlags (bits);
}

float Parameter::getNormalisedRulerStep (bool visible) const
{
    const double low = visible ? visibleMinimum : minimum;
    const double high = visible ? visibleMaximum : maximum;
    auto s = 1.0 / niceStepCount (std::pow (10.0, (int) decimals) * (high - low), low, high, 90.0);

    if (visible && maximum != minimum)
        s *= (visibleMaximum - visibleMinimum) / (maximum - minimum);

    return (float) s;
}

double Parameter::roundToDecimals (double x, int numDecimals) const noexcept
{
    if ((kindFlags & kindNoRounding) != 0)
        return x;

    const auto scale = std::pow (10.0, numDecimals);
    return std::floor (scale * x + 0.5) / scale;
}

double Parameter::roundValue (double x) const noexcept { return roundToDecimals (x, decimals); }

int Parameter::getNumSteps() const noexcept { return 0; }

float Parameter::getNormalisedStepValue() const noexcept
{
    if (getNumSteps() == 0)
        return getNormalisedValue();

    // Read from the value alone, as the state's text is: a value and normalised value written
    // at once by two threads may pair up crosswise for a moment.
    const double low = minimum;
    return valueToNormalised (low + detail::roundToInt (getValue() - low));
}

void Parameter::setRange (double newMinimum, double newMaximum, double newDefault, int numDecimals, bool keepValue)
{
    if (newMinimum == minimum && newMaximum == maximum && newDefault == resetValue && numDecimals == decimals)
        return;

    if (keepValue)
    {
        setMinMax (newMinimum, newMaximum);
        decimals = numDecimals;
        normalisedValue.store (valueToNormalised (getValue()));
        setChangeFlags (changeValue);
    }
    else
    {
        // The slider position stays; the value moves with the range.
        const auto oldNormalised = getNormalisedValue();
        setMinMax (newMinimum, newMaximum);
        decimals = numDecimals;
        setNormalisedValue (oldNormalised, true, changeValue);
    }

    setChangeFlags (changeRange);
    defaultValue = newDefault;
    resetValue = newDefault;
}

void Parameter::setVisibleRange (double newVisibleMinimum, double newVisibleMaximum, double newResetValue, int numDecimals)
{
    const auto oldValue = getValue();
    const auto oldNormalised = getNormalisedValue();

    setChangeFlags (changeVisibleRange);
    decimals = numDecimals;
    resetValue = newResetValue;
    visibleMaximum = juce::jmin ((double) maximum, newVisibleMaximum);
    visibleMinimum = juce::jmax ((double) minimum, newVisibleMinimum);

    if (getValue() != oldValue || getNormalisedValue() != oldNormalised)
        setChangeFlags (changeValue);
}

void Parameter::setMinMax (double newMinimum, double newMaximum)
{
    minimum = newMinimum;
    visibleMinimum = newMinimum;
    maximum = newMaximum;
    visibleMaximum = newMaximum;
}

void Parameter::setValue (double x, bool force) noexcept
{
    if (! std::isfinite (x))
        return;

    const auto n = valueToNormalised (x);

    if (! force && x == value.load() && n == normalisedValue.load())
        return;

    value.store (x);
    normalisedValue.store (n);
    setChangeFlags (changeValue);
}

double Parameter::getDspValue() const noexcept { return roundValue (getValue()); }

bool Parameter::meansTheSameAs (float normalised) const noexcept
{
    const auto x = std::clamp (normalisedToValue (normalised), (double) visibleMinimum, (double) visibleMaximum);

    if (getNumSteps() != 0)
        return detail::roundToInt (x) == getValueAsInt();

    return roundValue (x) == getDspValue();
}
int Parameter::getValueAsInt() const noexcept { return detail::roundToInt (getValue()); }
bool Parameter::getValueAsBool() const noexcept { return getValue() >= 0.5; }

double Parameter::getValue() const noexcept
{
    const double x = value.load();
    const double low = visibleMinimum, high = visibleMaximum;
    return x < low ? low : (x > high ? high : x);
}

bool Parameter::isAtOrBelowMin (double x) const noexcept { return x <= minimum; }
bool Parameter::isValueAtMin() const noexcept { return getValue() <= minimum; }
bool Parameter::isAtOrAboveMin (double x) const noexcept { return x >= minimum; }
bool Parameter::isValueAtMax() const noexcept { return getValue() >= maximum; }
double Parameter::getMinimum() const noexcept { return minimum; }
double Parameter::getMaximum() const noexcept { return maximum; }
double Parameter::getDefaultValue() const noexcept { return defaultValue; }

void Parameter::setDefaultFromNormalised (float normalised)
{
    setDefaultValue (normalisedToValue (normalised));
}

void Parameter::setDefaultValue (double x)
{
    if (x == defaultValue)
        return;

    defaultValue = x;
    setChangeFlags (changeDefault);
}

int Parameter::getMinimumAsInt() const noexcept { return detail::roundToInt (minimum); }
int Parameter::getMaximumAsInt() const noexcept { return detail::roundToInt (maximum); }
int Parameter::getDefaultAsInt() const noexcept { return detail::roundToInt (defaultValue); }

juce::String Parameter::getCurrentValueText() const { return getTextForValue (getValue()); }
juce::String Parameter::getCurrentValueTextWithUnit() const { return getTextWithUnitForValue (getValue()); }

bool Parameter::setValueFromText (const juce::String& text)
{
    float n = 0.0f;

    if (! getNormalisedForText (text, n))
        return false;

    setNormalisedValue (n, true, changeValue);
    return true;
}

double Parameter::normalisedToValue (float normalised) const noexcept
{
    auto n = curve.empty() ? normalised : applyCurve (normalised, false);

    if ((kindFlags & kindInverted) != 0)
        n = 1.0f - n;

    if (n <= 0.0f)
        return minimum;

    if (n >= 1.0f)
        return maximum;

    return minimum + (maximum - minimum) * (double) n;
}

float Parameter::valueToNormalised (double x) const noexcept
{
    const double span = maximum - minimum;
    auto c = span != 0.0 ? (clampToRange (x) - minimum) / span : 0.0;

    if ((kindFlags & kindInverted) != 0)
        c = 1.0 - c;

    const auto d = (float) c;
    return curve.empty() ? d : applyCurve (d, true);
}

juce::String Parameter::getTextForNormalised (float normalised) const
{
    return getTextForValue (normalisedToValue (normalised));
}

juce::String Parameter::getTextWithUnitForNormalised (float normalised) const
{
    return getTextWithUnitForValue (normalisedToValue (normalised));
}

juce::String Parameter::getTextForValue (double x) const
{
    const auto endLabel = endLabelFor (x);

    if (endLabel.isNotEmpty())
        return endLabel;

    if (x == middle && middleLabel.isNotEmpty())
        return middleLabel;

    if (decimals != 0)
        return detail::formatFixed (roundValue (x), decimals);

    return detail::formatRounded (x);
}

juce::String Parameter::getTextWithUnitForValue (double x) const
{
    const auto text = getTextForValue (x);

    if (unit.isEmpty() || endLabelFor (x).isNotEmpty())
        return text;

    return text + " " + unit;
}

bool Parameter::getValueForText (const juce::String& text, double& result) const
{
    result = getValue();

    if (detail::readNumber (text.replaceCharacter (',', '.'), result))
        return true;

    if (readEndLabel (text, result))
        return true;

    if (middleLabel.isEmpty() || ! text.equalsIgnoreCase (middleLabel))
        return false;

    result = middle;
    return true;
}

bool Parameter::parseValue (const juce::String& text, double& result) const
{
    return getValueForText (text, result);
}

bool Parameter::getNormalisedForText (const juce::String& text, float& normalised) const
{
    double x = 0.0;
    const auto ok = getValueForText (text, x);
    normalised = valueToNormalised (x);
    return ok;
}

bool Parameter::getNormalisedForParsedText (const juce::String& text, float& normalised) const
{
    double x = 0.0;
    const auto ok = parseValue (text, x);
    normalised = valueToNormalised (x);
    return ok;
}

bool Parameter::hasChangeFlags (juce::uint32 bits) const noexcept
{
    return (changeBits.load() & bits) != 0;
}

bool Parameter::testAndClearChangeFlags (juce::uint32 bits) noexcept
{
    return (changeBits.fetch_and (~bits) & bits) != 0;
}

void Parameter::setChangeFlags (juce::uint32 bits) noexcept
{
    changeBits.fetch_or (bits);
}

void Parameter::buildSnapPointsFromRuler()
{
    const double low = minimum, high = maximum;
    const auto step = 1.0 / niceStepCount (std::pow (10.0, (int) decimals) * (high - low), low, high, 15.0);
    juce::StringArray texts;

    if (step > 0.0 && std::isfinite (step))
        for (double s = 0.0; s <= 1.0 && texts.size() < maxSnapPoints; s += step)
            texts.add (getTextForNormalised ((float) s));

    applySpec (texts.joinIntoString (","));
}

bool Parameter::isLinearScale() const noexcept { return true; }

bool Parameter::applySpec (const juce::String& spec)
{
    snapPoints.clearQuick();

    if (spec.startsWithChar (':'))
        return applyRangeSpec (spec.substring (1));

    juce::StringArray tokens;
    tokens.addTokens (spec, ",", "\"");
    SnapSeries series { snapPoints };

    for (int i = 0; i < tokens.size(); ++i)
    {
        double x = 0.0;

        if (! getValueForText (tokens[i], x))
            continue;

        if (i == 0 && x != minimum)
            series.add (minimum);

        if (! series.add (x))
            break;
    }

    // An empty list ends at 0 for this comparison.
    const auto last = snapPoints.isEmpty() ? 0.0 : snapPoints.getLast();

    if (last != maximum)
    {
        if (snapPoints.size() >= maxSnapPoints)
            snapPoints.removeLast();

        snapPoints.add (maximum);
    }

    return true;
}

bool Parameter::applyRangeSpec (const juce::String& text)
{
    juce::StringArray fields;
    fields.addTokens (text, ":", "\"");

    double low = visibleMinimum, high = visibleMaximum;

    if (fields[0].isNotEmpty() && ! getValueForText (fields[0], low))
        low = visibleMinimum;

    if (fields[1].isNotEmpty() && ! getValueForText (fields[1], high))
        high = visibleMaximum;

    const auto stepText = fields[2];
    SnapSeries series { snapPoints };

    // Positions on the normalised scale accumulate as floats; a step too small to move the
    // position any further ends the series rather than loop on.
    auto addNormalisedSeries = [&] (float from, float to, float delta)
    {
        for (auto p = from; p <= to; p += delta)
            if (! series.add (normalisedToValue (p)) || ! (p + delta > p))
                break;
    };

    auto addLinearSeries = [&] (double step)
    {
        for (auto x = low; x <= high; x += step)
            if (! series.add (x) || ! (x + step > x))
                break;
    };

    if (detail::readsAsNonFinite (stepText))
        return false;

    if (stepText.endsWithChar ('S'))
    {
        auto count = stepText.getIntValue();

        if (count < 0)
            return false;

        if (count == 0)
            count = 10;

        const auto from = valueToNormalised (low), to = valueToNormalised (high);
        addNormalisedSeries (from, to, (to - from) / (float) count);
        return true;
    }

    double step = 0.0;
    const auto hasNumber = detail::readNumber (stepText.replaceCharacter (',', '.'), step);

    if (! hasNumber || step == 0.0)
        step = 1.0;

    if (step < 0.0)
        return false;

    if (stepText.endsWithChar ('L') || isLinearScale())
    {
        addLinearSeries (step);
        return true;
    }

    const auto from = valueToNormalised (low), to = valueToNormalised (high);
    addNormalisedSeries (from, to, valueToNormalised (low + step) - from);
    return true;
}

float Parameter::nearestSnapPoint (float x) const
{
    auto bestDistance = x;
    auto bestPosition = 0.0f;

    for (auto point : snapPoints)
    {
        const auto position = valueToNormalised (point);
        const auto distance = std::abs (position - x);

        if (bestDistance > distance)
        {
            bestDistance = distance;
            bestPosition = position;
        }
    }

    return bestDistance > std::abs (1.0f - x) ? 1.0f : bestPosition;
}

int Parameter::nearestSnapIndex (float x) const
{
    const auto a = nearestSnapPoint (x);

    for (int i = 0; i < snapPoints.size(); ++i)
        if (valueToNormalised (snapPoints.getUnchecked (i)) == a)
            return i;

    return x < 0.5f ? 0 : snapPoints.size() - 1;
}

void Parameter::getNormalisedVisibleRange (float& low, float& high) const noexcept
{
    low = valueToNormalised (visibleMinimum);
    high = valueToNormalised (visibleMaximum);

    if ((kindFlags & kindInverted) != 0)
        std::swap (low, high);
}

double Parameter::clampToRange (double x) const noexcept
{
    const double low = minimum, high = maximum;
    return x < low ? low : (x > high ? high : x);
}

float Parameter::applyCurve (float x, bool forward) const noexcept
{
    return warp (x, curve, forward);
}

juce::String Parameter::endLabelFor (double x) const
{
    if (x <= minimum && minimumLabel.isNotEmpty())
        return minimumLabel;

    if (x >= maximum && maximumLabel.isNotEmpty())
        return maximumLabel;

    return {};
}

bool Parameter::readEndLabel (const juce::String& text, double& result) const
{
    if (minimumLabel.isNotEmpty() && text.equalsIgnoreCase (minimumLabel))
        result = minimum;
    else if (maximumLabel.isNotEmpty() && text.equalsIgnoreCase (maximumLabel))
        result = maximum;
    else
        return false;

    return true;
}

double niceStepCount (double count, double low, double high, double maxCount)
{
    // An infinite count would never halve below maxCount.
    if (! std::isfinite (count))
        return 1.0;

    while (count > maxCount && count > 0.0)
        count *= 0.5;

    auto raw = std::abs (high - low) / count;

    // A zero, reversed or non-finite span has no nice step; one step keeps every caller's loop finite.
    if (! (raw > 0.0) || ! std::isfinite (raw))
        return 1.0;

    int exponent = 0;

    while (raw >= 10.0)
    {
        raw /= 10.0;
        ++exponent;
    }

    while (raw < 1.0)
    {
        raw *= 10.0;
        --exponent;
    }

    static constexpr double multiples[] = { 1.0, 2.0, 5.0, 10.0 };
    auto best = multiples[0];

    for (auto m : multiples)
        if (std::abs (m - raw) < std::abs (best - raw))
            best = m;

    return (high - low) / (std::pow (10.0, exponent) * best);
}

double decibelsToGain (double dB) noexcept
{
    return std::exp (dB * nepersPerDecibel);
}
