/*
 * Writes the fuzz input as both the product's settings file and global.conf, then loads, changes
 * and saves them through the program's own classes. run returns the first broken rule as text, or
 * an empty string when the rules hold. A damaged product file has to keep its bytes, a readable
 * one has to stay readable, and a damaged global.conf may be replaced if a copy of it remains.
 * Whether a file is damaged is decided first, from the untouched input, and the later checks
 * depend on that.
 */
#include "FuzzTarget.h"
#include "framework/QuendrelLabsAudioProcessor.h"
#include "framework/presets/PresetBank.h"
#include "framework/settings/GlobalParamList.h"
#include "framework/settings/SettingsStore.h"
#include "framework/state/StrictXmlReader.h"
#include "processor/ParameterTable.h"
#include "processor/ProductIdentity.h"

#include <cmath>
#include <cstring>

namespace
{
// A file that cannot be loaded fails, so a deleted one counts as changed. Sizes are compared
// before the bytes, which keeps memcmp inside both blocks.
bool holds (const juce::File& file, const std::uint8_t* data, size_t size)
{
    // JUCE compares two empty blocks through a null pointer.
    juce::MemoryBlock bytes;
    return file.loadFileAsData (bytes) && bytes.getSize() == size && (size == 0 || std::memcmp (bytes.getData(), data, size) == 0);
}

// JUCE deletes a file that is to be replaced by no bytes at all.
bool writeInput (const juce::File& file, const std::uint8_t* data, size_t size)
{
    // create() leaves a file that already exists as it is, so the empty case needs the folder
    // cleared first.
    return size == 0 ? file.create().wasOk() : file.replaceWithData (data, size);
}

bool readsStrictly (const juce::File& file)
{
    return StrictXmlReader::read (file, SettingsStore::maxFileBytes).wasRead();
}

class SettingsTarget : public FuzzTarget
{
public:
    juce::String run (const std::uint8_t* data, size_t size) override
    {
        // The whole folder is deleted on each run, so the process must have a settings folder it
        // can lose.
        const juce::File folder (settingsFilePath ({}));
        const auto productFile = folder.getChildFile (ProductIdentity::settingsFileName);
        const auto globalFile = folder.getChildFile (GlobalParamList::defaultFileName);

        // Damaged copies of the last input go too.
        folder.deleteRecursively();
        folder.createDirectory();

        if (! writeInput (productFile, data, size) || ! writeInput (globalFile, data, size))
            return "cannot write the settings files";

        const auto productFileDamaged = ! readsStrictly (productFile);
        const auto globalFileDamaged = ! StrictXmlReader::read (globalFile, GlobalParamList::maxFileBytes).wasRead();
        SettingsStore::release();

        {
            // What a new instance and the preset commands do with the product's file.
            ParamController controller (createParameters(), ProductIdentity::settingsFileName);
            loadDefaultSnapSpecs (controller);

            juce::String value;
            controller.getSetting ("rendering", "always_highest_quality", value);
            // Text other than "yes", the empty string included, turns into "yes", so what is
            // written differs from what was read.
            controller.setSetting ("rendering", "always_highest_quality", value == "yes" ? "no" : "yes");

            auto& bank = controller.getPresetBank();

            if (const auto slot = bank.getFirstFreeUserSlot(); slot >= 0)
                bank.storeUserPreset (slot, "Fuzz");

            bank.saveAsDefaultState();

            if (auto problem = findBadParameterValue (controller); problem.isNotEmpty())
                return problem;
        }

        // The controller is gone by now, so whatever its destructor does to the file is part of
        // what gets checked.
        SettingsStore::release();

        if (productFileDamaged && ! holds (productFile, data, size))
            return "a damaged settings file was overwritten";

        if (! productFileDamaged && ! readsStrictly (productFile))
            return "a readable settings file became unreadable: " + productFile.loadFileAsString();

        GlobalParamList globals;
        globals.createSettings();
        globals.buildDefaultSnapPoints();
        globals.setFile (GlobalParamList::defaultFileName);

        for (int i = 0; i < globals.getNumParameters(); ++i)
            if (! std::isfinite (globals.getParameter (i).getValue()))
                return "global setting " + globals.getParameter (i).getID() + " is not finite";

        if (! globals.saveAndRemember())
            return "global.conf could not be saved";

        if (! readsStrictly (globalFile))
            return "global.conf became unreadable: " + globalFile.loadFileAsString();

        // Unlike the product's file, global.conf has just been saved over, so the input has to
        // turn up in the copy beside it.
        if (globalFileDamaged && ! holds (globalFile.getSiblingFile ("global.conf.damaged"), data, size))
            return "a damaged global.conf was replaced without a copy";

        return {};
    }
};
} // namespace

std::unique_ptr<FuzzTarget> createSettingsTarget()
{
    return std::make_unique<SettingsTarget>();
}
