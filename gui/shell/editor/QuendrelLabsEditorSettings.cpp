// The editor base's side of the settings page: opening it, its actions and the update status
// it shows. Message thread only.

#include "gui/shell/editor/QuendrelLabsEditor.h"

#include "gui/shell/settings/SettingsOverlay.h"

void QuendrelLabsEditor::openSettings()
{
    // If the lookup leaves this string empty, getIntValue() below turns it into 0.
    juce::String incrementMode;
    paramController.getSetting (Settings::sliderIncrementSection, Settings::sliderIncrementKey, incrementMode);

    // While a latency change is pending, the page shows the requested value. Otherwise it shows
    // the latency the processor currently reports.
    const auto latency = labsProcessor.takePendingLatencyChange (false) ? labsProcessor.getRequestedLatency()
                                                                        : labsProcessor.getLatencySamples();
    auto& globals = labsProcessor.getGlobalSettings();

    auto page = std::make_unique<SettingsOverlay> ("SETTINGS", (int) labsProcessor.wrapperType, paramController, *this);
    page->setValues (globals.getParameter (GlobalParamList::sliderMode).getValueAsInt(),
                     globals.getParameter (GlobalParamList::mouseSensitivity).getValueAsInt(),
                     incrementMode.getIntValue(),
                     globals.getParameter (GlobalParamList::checkForUpdate).getValueAsBool(),
                     scale,
                     latency,
                     labsProcessor.getSampleRate(),
                     labsProcessor.isAlwaysHighestQuality());
    // The page's actions come back through actionListenerCallback(), which passes them to
    // handleSettingsAction(). The listener is added while this function still owns the page.
    page->addActionListener (this);
    showDialog (std::move (page));
}

// Returns true when the action belongs to the settings, which stops the caller from testing it
// further. That includes a "changeSettings_" action with an unknown ending.
bool QuendrelLabsEditor::handleSettingsAction (const juce::String& action)
{
    // This action lacks the "changeSettings_" prefix, so it has to be tested before the prefix
    // check. It needs no open page either.
    if (action == "infoOverlay_checkForUpdate")
    {
        checkForUpdate();
        return true;
    }

    if (! action.startsWith ("changeSettings_"))
        return false;

    auto* page = dynamic_cast<SettingsOverlay*> (dialogPage);

    // The values are read from the page's controls, so without a settings page there is nothing to
    // apply, but the action still counts as handled.
    if (page == nullptr)
        return true;

    auto& globals = labsProcessor.getGlobalSettings();
    // Takes a plain value and converts it to the normalised form that the parameter's setter
    // expects. Callers save the globals afterwards, once per action.
    const auto setGlobal = [&globals] (int index, double value)
    {
        auto& parameter = globals.getParameter (index);
        parameter.setNormalisedValue (parameter.valueToNormalised (value), true, Parameter::changeValue);
    };

    if (action == "changeSettings_scale")
    {
        setUiScale (page->getSelectedScale());
    }
    else if (action == "changeSettings_framerate")
    {
        setFrameRate ((int) page->frameRateSlider.getValue());
    }
    else if (action == "changeSettings_sliderMode")
    {
        setGlobal (GlobalParamList::sliderMode, page->isLinearDrag() ? 1 : 0);
        globals.saveAndRemember();
    }
    else if (action == "changeSettings_sliderIncrementMode")
    {
        // The mode is stored as text: toggle state 1 gives "0" and any other state "1".
        // openSettings() reads it back as an integer.
        paramController.setSetting (Settings::sliderIncrementSection, Settings::sliderIncrementKey, page->getMouseToggleState() == 1 ? "0" : "1");
        sliderSettingsDirty = true;
    }
    else if (action == "changeSettings_mouseSensitivity")
    {
        setGlobal (GlobalParamList::mouseSensitivity, page->getDragSensitivity());
        globals.saveAndRemember();
    }
    else if (action == "changeSettings_checkForUpdate")
    {
        const auto on = page->dailyCheckToggle.getToggleState() ? 1 : 0;
        // One toggle drives both the check and its notifications, so the two settings change
        // together.
        setGlobal (GlobalParamList::checkForUpdate, on);
        setGlobal (GlobalParamList::showUpdateNotifications, on);
        globals.saveAndRemember();
    }
    else if (action == "changeSettings_useHighestQualityRendering")
    {
        labsProcessor.setAlwaysHighestQuality (page->highestQualityToggle.getToggleState());
    }

    return true;
}

void QuendrelLabsEditor::updateStatusChanged (const juce::String& status)
{
    // A status can arrive when no settings page is open; it is then dropped.
    if (auto* page = dynamic_cast<SettingsOverlay*> (dialogPage))
    {
        page->showUpdateStatus (status);
        page->refreshUpdateBadge();
    }
}
