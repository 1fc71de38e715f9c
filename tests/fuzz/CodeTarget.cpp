/*
 * Treats the input bytes as text pasted into a controller that starts from an emptied settings
 * folder. Whatever the paste answers, the parameters must hold legal values; when the text was
 * accepted, the code made from the controller must paste back and yield the same code again. The
 * first broken rule comes back as a message, and an empty text means success.
 */
#include "FuzzTarget.h"
#include "framework/QuendrelLabsAudioProcessor.h"
#include "framework/presets/StateCode.h"
#include "framework/settings/SettingsStore.h"
#include "processor/ParameterTable.h"
#include "processor/ProductIdentity.h"

namespace
{
class CodeTarget : public FuzzTarget
{
public:
    juce::String run (const std::uint8_t* data, size_t size) override
    {
        // A string from the clipboard ends with a zero, which JUCE's conversion relies on.
        const std::string bytes (reinterpret_cast<const char*> (data), size);
        const auto text = juce::String::fromUTF8 (bytes.c_str(), (int) bytes.size());
        const auto tag = StateCode::tagForProductName (ProductIdentity::name);

        // Every input meets the same empty preset bank.
        SettingsStore::release();
        juce::File (settingsFilePath ({})).deleteRecursively();
        ParamController controller (createParameters(), ProductIdentity::settingsFileName);

        const auto result = StateCode::paste (controller, text, tag);
        StateCode::withPresetName (text, "Shared");

        // Checked before the result is looked at, so a refused paste must leave legal values too.
        if (auto problem = findBadParameterValue (controller); problem.isNotEmpty())
            return problem;

        if (result == StateCode::PasteResult::notParsed || result == StateCode::PasteResult::wrongTag)
            return {};

        // The code of what was pasted reads back to itself.
        const auto made = StateCode::make (controller, tag);

        if (StateCode::paste (controller, made, tag) != StateCode::PasteResult::applied)
            return "the product's own code does not paste: " + made;

        // Compared with made, not text, since an accepted input may be spelled differently from
        // what make writes.
        if (const auto again = StateCode::make (controller, tag); again != made)
            return "a pasted code reads back differently:\n" + made + "\n" + again;

        return {};
    }
};
} // namespace

std::unique_ptr<FuzzTarget> createCodeTarget()
{
    return std::make_unique<CodeTarget>();
}
