/*
 * Turns a target's name into a target through the factory functions, and scans a controller for
 * the first parameter with an illegal value, which it describes by ID and number.
 */
#include "FuzzTarget.h"
#include "framework/parameters/ParamController.h"

#include <cmath>

std::unique_ptr<FuzzTarget> FuzzTarget::create (const juce::String& name)
{
    if (name == "state")
        return createStateTarget();

    if (name == "settings")
        return createSettingsTarget();

    if (name == "code")
        return createCodeTarget();

    if (name == "package")
        return createPackageTarget();

    return nullptr;
}

juce::StringArray FuzzTarget::getNames()
{
    // Kept by hand in step with the names create compares.
    return { "state", "settings", "code", "package" };
}

juce::String findBadParameterValue (const ParamController& controller)
{
    for (int i = 0; i < controller.getNumParameters(); ++i)
    {
        const auto& parameter = controller.getParameter (i);
        const auto normalised = parameter.getNormalisedValue();

        // The range test is negated as a whole so that NaN, which fails both comparisons, counts
        // as bad.
        if (! std::isfinite (parameter.getValue()) || ! std::isfinite (parameter.getDspValue()) || ! (normalised >= 0.0f && normalised <= 1.0f))
            return "parameter " + parameter.getID() + " holds " + juce::String (parameter.getValue()) + " (normalised "
                   + juce::String (normalised) + ")";
    }

    return {};
}
