/*
 * Builds and runs the settings window: a strip of tabs beside a content area that holds one page
 * at a time. The constructor fills the pages through the setUp helpers, setValues() loads the
 * state without notifying, and resized() places the controls through length() at the current
 * scale. buttonClicked() and sliderValueChanged() store a setting, open an address or send a named
 * action message that carries no value; the getters expose the values. Export, import and deletion
 * of local data run through asynchronous callbacks that hold SafePointers, and their three buttons
 * stay disabled while a choice or an import is pending.
 */
#include "gui/shell/settings/SettingsOverlay.h"

#include "framework/parameters/ParamController.h"
#include "framework/settings/SettingsStore.h"
#include "gui/shell/editor/QuendrelLabsEditor.h"
#include "gui/shell/network/UrlLauncher.h"
#include "gui/shell/package/LocalDataPackage.h"
#include "gui/shell/settings/LocalDataImport.h"
#include "gui/toolkit/fonts/FontRegistry.h"

#include <BinaryData.h>

namespace
{
using Settings = QuendrelLabsEditor::Settings;

// The two AAX flags are kept in this section as "0" or "1": flagToggled() writes them and
// setValues() reads them back.
constexpr const char* loadFlagsSection = "on_load";
constexpr const char* oldStepFlagKey = "AAX_stepped_force_old_behavior";
constexpr const char* legacyIdFlagKey = "AAX_useLegacyPluginID";
constexpr const char* creditsResource = "authors_txt";
constexpr const char* builtInCredits = "Made by the Quendrel Labs team.";
constexpr float textBoxFontHeight = 14.0f;
constexpr const char* importNoteText = "Imports a zipped local data package. This operation overwrites any previously present local data.";

// showTab() writes it and the constructor reads it, so a newly built overlay opens on the tab
// shown last, even if another instance in the same process showed it.
int lastShownTab = 0; // for the life of the loaded plug-in; message thread only

// Holds the replacement for the desktop file chooser. While it is empty, chooseFile() launches the
// real one; ScopedFileChooser fills it for the length of a scope.
SettingsOverlay::FileChooserFunction& fileChooserFunction()
{
    static SettingsOverlay::FileChooserFunction function;
    return function;
}

juce::String settingsGlyph (int codePoint)
{
    return juce::String::charToString ((juce::juce_wchar) codePoint);
}

/** The format's name as the About text shows it, by JUCE's name of the wrapper type. */
juce::String formatName (int pluginFormat)
{
    const juce::String name (juce::AudioProcessor::getWrapperTypeDescription ((juce::AudioProcessor::WrapperType) pluginFormat));

    if (name == "VST")
        return " VST2";
    if (name == "VST3")
        return " VST3";
    if (name == "AU")
        return " AU";
    if (name == "AAX")
        return " AAX";

    // Wrapper types other than these four, such as a standalone build, give an empty name.
    return {};
}

juce::String credits()
{
    int size = 0;

    // The lookup gives null for a resource that was not built in, and an empty resource is treated
    // the same way, so the About page shows the built-in line instead of a gap.
    if (const auto* data = BinaryData::getNamedResource (creditsResource, size); data != nullptr && size > 0)
        return juce::String::fromUTF8 (data, size).trimEnd();

    return builtInCredits;
}

/** Clears the read-only flags below the folder; links are neither changed nor entered. */
void clearReadOnlyFlags (const juce::File& file)
{
    // Tested first at each level, because changing a link could act on a target outside the
    // folder, and entering one could lead round in a circle. For the same reason the recursion is
    // written out here instead of being left to setReadOnly(), so that each child passes this
    // test.
    if (file.isSymbolicLink())
        return;

    file.setReadOnly (false, false);

    if (file.isDirectory())
        for (const auto& child : file.findChildFiles (juce::File::findFilesAndDirectories, false))
            clearReadOnlyFlags (child);
}

// Tries a real file instead of asking for permissions, which can look right while creating a file
// still fails. The probe is deleted again, so success leaves nothing behind.
bool probeCanBeCreated (const juce::File& probe)
{
    if (! probe.create().wasOk())
        return false;

    probe.deleteFile();
    return true;
}

/** A simple emblem: a disc with its groove rings and a spindle hole, in a 26 x 25 box. */
juce::Path makeEmblemPath()
{
    juce::Path path;
    path.addEllipse (0.0f, 0.0f, 25.0f, 25.0f);
    path.addEllipse (3.0f, 3.0f, 19.0f, 19.0f);
    path.addEllipse (5.0f, 5.0f, 15.0f, 15.0f);
    path.addEllipse (10.5f, 10.5f, 4.0f, 4.0f);
    // With even-odd filling, the nested circles alternate between filled and empty: filled from
    // the rim to the 19-wide circle, empty down to the 15-wide one, filled again, and open in the
    // 4-wide centre. Non-zero winding would fill the whole disc, since the circles are drawn in
    // the same direction.
    path.setUsingNonZeroWinding (false);
    return path;
}
} // namespace

// Indexed by tab number, so the order here has to match the Tab values; a name moved on its own
// would label another page's button.
const std::array<const char*, SettingsOverlay::numTabs> SettingsOverlay::settingsTabNames {
    "Sliders",
    "Graphics",
    "Processing",
    "AAX Config",
    "Local Data",
    "Updates",
    "Help",
    "About"
};

//==============================================================================
SettingsOverlay::ScopedFileChooser::ScopedFileChooser (FileChooserFunction function)
    : previous (std::exchange (fileChooserFunction(), std::move (function)))
{
}

// Puts back what was set before, which may be another scope's function. Nested scopes therefore
// have to end in the reverse order of their creation.
SettingsOverlay::ScopedFileChooser::~ScopedFileChooser()
{
    fileChooserFunction() = std::move (previous);
}

//==============================================================================
SettingsOverlay::SettingsOverlay (const juce::String& pageTitle, int format, ParamController& controller, QuendrelLabsEditor& owner)
    : WindowOverlay (pageTitle)
    , emblem ("emblem", juce::Colours::black, juce::Colours::black, juce::Colours::black)
    , pluginFormat (format)
    , paramController (controller)
    , editor (owner)
{
    // The order of the constructor matters: pages and tabs are set up first, then setSize() lays
    // them out, and showTab() picks the page to show. The config folder is checked last, as that
    // may open a message box.
    const auto& productName = editor.getProcessor().getProductInfo().name;
    const juce::String makerName (SettingsStore::makerFolderName);

    setUpHeading (slidersTab, continuousDragHeading, "Continuous Drag");
    setUpButton (slidersTab, velocityToggle, overlayLook, "Velocity: Control movement depends on mouse speed.");
    setUpButton (slidersTab, linearToggle, overlayLook, "Linear: Control movement proportional to mouse movement.");
    // Buttons with the same group number switch each other off, provided they share a parent
    // component. These two share the Sliders page; the scale buttons use another number on their
    // own page.
    velocityToggle.setRadioGroupId (1);
    linearToggle.setRadioGroupId (1);
    setUpHeading (slidersTab, dragSensitivityHeading, "Drag Sensitivity");
    // Unlike the other setUp helpers, setUpSlider() does not add the control to a page, so each
    // slider needs its own addToPage() call.
    setUpSlider (sensitivitySlider, 200.0, defaultSensitivity, "%");
    sensitivitySlider.setTooltip ("Linear mode mouse sensivity.");
    addToPage (slidersTab, sensitivitySlider);
    setUpHeading (slidersTab, mouseConfigurationHeading, "Mouse Configuration");
    setUpButton (slidersTab, invertToggle, checkboxLook);
    setUpButton (slidersTab, mousePicture, overlayLook);

    setUpHeading (graphicsTab, scaleHeading, "User Interface Scale");
    const char* scaleTexts[] = { "100%", "125%", "150%" };

    for (size_t i = 0; i < scaleToggles.size(); ++i)
    {
        scaleToggles[i].setButtonText (scaleTexts[i]);
        scaleToggles[i].setRadioGroupId (22);
        setUpButton (graphicsTab, scaleToggles[i], overlayLook);
    }

    setUpHeading (graphicsTab, frameRateHeading, "Framerate");
    setUpSlider (frameRateSlider, 100.0, defaultFrameRate, " FPS");
    addToPage (graphicsTab, frameRateSlider);

    setUpHeading (processingTab, processingHeading, "Processing");
    // This box, the status box and the About box start empty. setValues() fills them, as their
    // text depends on the latency, the sample rate and the stored settings.
    setUpTextBox (processingTab, latencyBox, {});
    setUpButton (processingTab, highestQualityToggle, checkboxLook);

    setUpHeading (aaxConfigTab, aaxHeading, "AAX Configuration");
    setUpTextBox (aaxConfigTab, aaxNote, "These settings are meant to troubleshoot AAX specific issues. Use only if advised to do so.");
    setUpTextBox (aaxConfigTab, oldStepDescription, "Enable compatibility with automations created by early AAX versions of this plugin.");
    setUpButton (aaxConfigTab, oldStepToggle, checkboxLook);
    setUpTextBox (aaxConfigTab, legacyIdDescription, "Fix an AAX Plugin ID issue preventing Protools from identifying " + productName + " on recall.");
    setUpButton (aaxConfigTab, legacyIdToggle, checkboxLook);

    setUpHeading (localDataTab, localDataHeading, "Local Data Management");
    deleteButton.setButtonText (settingsGlyph (0xf1f8));
    setUpButton (localDataTab, deleteButton, iconLook, "Delete local data for all " + makerName + " plugins. Your preferences and user presets are deleted with it. Everything!");
    revealButton.setButtonText (settingsGlyph (0xf07c));
    setUpButton (localDataTab, revealButton, iconLook, "View the local data directory in Finder/Explorer.");
    setUpTextBox (localDataTab, managementNote, "Your preferences and presets are stored on this computer as configuration files. The local data manager lets you browse, export and import this data.\n\n"
                                                "Important: These operations affect *all* QVN plugins, not just "
                                                    + productName);
    setUpHeading (localDataTab, exportHeading, "Local Data Export");
    setUpTextBox (localDataTab, exportNote, "Creates a zip file with your " + makerName + " local data: preferences and presets.");
    setUpButton (localDataTab, exportButton, checkboxLook);
    setUpHeading (localDataTab, importHeading, "Local Data Import");
    setUpTextBox (localDataTab, importNote, importNoteText);
    setUpButton (localDataTab, importButton, checkboxLook);

    setUpHeading (updatesTab, productUpdatesHeading, "Product Updates");
    setUpTextBox (updatesTab, statusBox, {});
    setUpButton (updatesTab, checkNowButton, checkboxLook);
    setUpButton (updatesTab, downloadButton, checkboxLook);
    setUpHeading (updatesTab, automaticLookupsHeading, "Automatic Lookups");
    setUpButton (updatesTab, dailyCheckToggle, checkboxLook);

    setUpHeading (helpTab, helpHeading, "Documentation and Support");

    for (auto* link : { &manualButton, &tutorialButton, &bugReportButton, &supportButton })
        setUpButton (helpTab, *link, checkboxLook);

    // Without an address the button stays visible but cannot be clicked.
    tutorialButton.setEnabled (juce::String (tutorialAddress).isNotEmpty());

    productNameLabel.setText (productName, juce::dontSendNotification);
    productNameLabel.setLookAndFeel (&titleLook);
    addToPage (aboutTab, productNameLabel);
    emblem.setShape (makeEmblemPath(), false, true, false);
    addToPage (aboutTab, emblem);
    websiteButton.setButtonText (settingsGlyph (0xf0ac));
    setUpButton (aboutTab, websiteButton, iconLook, makerName + " website");
    facebookButton.setButtonText (settingsGlyph (0xf09a));
    setUpButton (aboutTab, facebookButton, iconLook, makerName + " Facebook page");
    twitterButton.setButtonText (settingsGlyph (0xf099));
    setUpButton (aboutTab, twitterButton, iconLook, makerName + " @ Twitter");
    setUpTextBox (aboutTab, aboutBox, {}, true);

    for (int i = 0; i < numTabs; ++i)
    {
        auto& tab = tabButtons[(size_t) i];
        tab.setButtonText (settingsTabNames[(size_t) i]);
        tab.setLookAndFeel (&buttonLook);
        tab.setRepaintsOnMouseActivity (true);
        // The shown tab is on: a click shows its page but never turns it off.
        tab.setClickingTogglesState (false);
        tab.setToggleable (true);
        tab.addListener (this);
        // The AAX page holds troubleshooting flags only; the strip does not offer it.
        addChildComponent (tab);
        tab.setVisible (i != aaxConfigTab);
    }

    tabButtons[0].setToggleState (true, juce::dontSendNotification);
    // Added after the tab buttons so that it is drawn on top of the Updates tab, where resized()
    // places it.
    addChildComponent (updateBadge);
    refreshUpdateBadge();
    addAndMakeVisible (content);

    juce::String storedRate;
    paramController.getSetting (Settings::refreshRateSection, Settings::refreshRateKey, storedRate);
    // An empty setting gives the default rate. Other text is read as a number and limited to the
    // slider's range: "250" becomes 100, while text without digits reads as 0 and becomes 1.
    // Setting it without notification keeps sliderValueChanged() from writing the value straight
    // back.
    frameRateSlider.setValue (juce::jlimit (1, 100, storedRate.isEmpty() ? defaultFrameRate : storedRate.getIntValue()), juce::dontSendNotification);

    // The change of size runs resized(), which touches the controls of the pages, so this has to
    // follow their setup.
    setSize (length (baseWidth), length (baseHeight));
    showTab (lastShownTab);
    checkConfigFolderAccess();
}

SettingsOverlay::~SettingsOverlay()
{
    // An import still unpacking stops here, and leaves the live folder as it was.
    localDataImport.reset();

    // The look-and-feel objects belong to this overlay, and JUCE requires that no component still
    // refers to one when it is destroyed. The pages are walked through their array, because the
    // ones not shown have no parent and would not be found among the children.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);

    for (auto& page : pages)
        for (auto* child : page.getChildren())
            child->setLookAndFeel (nullptr);
}

//==============================================================================
int SettingsOverlay::length (float nominal) const noexcept
{
    // Half a unit is added before scaling and the result is truncated: 22 gives 22 at scale 1, 28
    // at 1.25 (28.125) and 33 at 1.5 (33.75). Lengths are rounded one by one, so the length of a
    // sum may differ from the sum of the lengths.
    return (int) ((nominal + 0.5f) * scale);
}

void SettingsOverlay::addToPage (Tab tab, juce::Component& component)
{
    pages[(size_t) tab].addAndMakeVisible (component);
}

// The empty border lets the heading start at the page's left edge, in line with the text boxes,
// which have no border or indent either.
void SettingsOverlay::setUpHeading (Tab tab, juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setLookAndFeel (&buttonLook);
    label.setBorderSize ({});
    addToPage (tab, label);
}

// Makes a text editor act as a wrapped, read-only paragraph without a caret. Text that does not
// fit its bounds is cut off unless scrolls is set, so a longer text in one of the fixed boxes also
// needs more height in resized().
void SettingsOverlay::setUpTextBox (Tab tab, juce::TextEditor& box, const juce::String& text, bool scrolls)
{
    box.setLookAndFeel (&textBoxLook);
    box.setMultiLine (true, true);
    box.setReadOnly (true);
    box.setCaretVisible (false);
    box.setScrollbarsShown (scrolls);
    box.setIndents (0, 0);
    box.setBorder ({});
    box.setText (text, false);
    addToPage (tab, box);
}

// Registers the overlay as listener, so a button set up here also needs its branch in
// buttonClicked(); without one a click has no effect beyond the button's own state.
void SettingsOverlay::setUpButton (Tab tab, juce::Button& button, juce::LookAndFeel& look, const juce::String& tooltip)
{
    button.setLookAndFeel (&look);
    button.setTooltip (tooltip);
    button.addListener (this);
    addToPage (tab, button);
}

void SettingsOverlay::setUpSlider (juce::Slider& slider, double maximum, double defaultValue, const juce::String& suffix)
{
    slider.setLookAndFeel (&overlayLook);
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    slider.setRange (1.0, maximum, 1.0);
    // A double click, or a single click with Alt held, returns the slider to its default. The step
    // of 1 set above keeps the values whole, so the casts to int elsewhere lose nothing.
    slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
    slider.setTextValueSuffix (suffix);
    slider.setColour (juce::Label::outlineColourId, juce::Colour (0xff444444));
    slider.addListener (this);
}

//==============================================================================
void SettingsOverlay::setValues (int sliderMode, int dragSensitivity, int incrementMode, bool checkForUpdates, float uiScale, int latency, double rate, bool highestQuality)
{
    // State is loaded without notification. Otherwise each control would report its new value as
    // if the user had changed it, and the action messages would go out while the other controls
    // still hold old values.
    const auto quiet = juce::dontSendNotification;

    linearToggle.setToggleState (sliderMode == 1, quiet);
    velocityToggle.setToggleState (sliderMode != 1, quiet);

    const float scales[] = { 1.0f, 1.25f, 1.5f };

    // Exact comparison works because 1, 1.25 and 1.5 have exact float representations. Another
    // scale, such as 1.1, leaves the three buttons off, and getSelectedScale() then answers 1.
    for (size_t i = 0; i < scaleToggles.size(); ++i)
        scaleToggles[i].setToggleState (uiScale == scales[i], quiet);

    // The picture and the invert box show one setting from two sides and are kept opposite here,
    // as buttonClicked() does after a click.
    mousePicture.setToggleState (incrementMode == 0, quiet);
    invertToggle.setToggleState (incrementMode != 0, quiet);
    sensitivitySlider.setValue (dragSensitivity, quiet);
    dailyCheckToggle.setToggleState (checkForUpdates, quiet);
    highestQualityToggle.setToggleState (highestQuality, quiet);
    latencySamples = latency;
    sampleRate = rate;

    for (auto [toggle, key] : { std::pair { &oldStepToggle, oldStepFlagKey }, std::pair { &legacyIdToggle, legacyIdFlagKey } })
    {
        // The flag starts as "0" so that a setting that is not stored shows as off, provided the
        // lookup leaves the string alone. Text other than exactly "1" counts as off too.
        juce::String flag ("0");
        paramController.getSetting (loadFlagsSection, key, flag);
        toggle->setToggleState (flag == "1", quiet);
    }

    buildAboutText();
    showUpdateStatus ({});
    refreshUpdateBadge();
}

void SettingsOverlay::showTab (int index)
{
    // An index out of range is limited to the first or last tab instead of reaching past the
    // arrays.
    index = juce::jlimit (0, numTabs - 1, index);

    for (int i = 0; i < numTabs; ++i)
        tabButtons[(size_t) i].setToggleState (i == index, juce::dontSendNotification);

    // Removing a page does not delete it: the pages are members of the overlay, and the hidden
    // ones keep their controls and bounds until they are shown again.
    content.removeAllChildren();
    content.addAndMakeVisible (pages[(size_t) index]);
    shownTab = index;
    lastShownTab = index;
}

void SettingsOverlay::refreshUpdateBadge()
{
    // The comparison is run first so that the answer below reflects the version known now and not
    // an earlier comparison.
    editor.compareWithLatestVersion();
    updateBadge.setVisible (editor.isUpdateAvailable());
}

float SettingsOverlay::getSelectedScale() const
{
    if (scaleToggles[1].getToggleState())
        return 1.25f;

    // Falls back to 1 when neither larger scale is on, which covers both the 100% button and the
    // case of no button being on.
    return scaleToggles[2].getToggleState() ? 1.5f : 1.0f;
}

int SettingsOverlay::getDragSensitivity() const
{
    return (int) sensitivitySlider.getValue();
}

int SettingsOverlay::getMouseToggleState() const
{
    return mousePicture.getToggleState() ? 1 : 0;
}

bool SettingsOverlay::isLinearDrag() const
{
    return linearToggle.getToggleState();
}

//==============================================================================
void SettingsOverlay::showUpdateStatus (const juce::String& error)
{
    // The cases are tested in order, and the first that applies ends the method: a failed check,
    // no stored version, no stored time, an update to download, and last the age of the latest
    // check. setValues() passes an empty error to show the stored state.
    if (error.isNotEmpty())
    {
        // A failed check has nothing new to download: only an update an earlier answer told of,
        // which the text names beside the failure. One paragraph: the box shows two lines.
        editor.compareWithLatestVersion();
        const auto earlierUpdate = editor.isUpdateAvailable();
        auto text = "Can't check update, " + error;

        if (earlierUpdate)
            text << ". Please download version " << editor.getLatestVersion() << ", found earlier.";

        statusBox.setText (text + "\n", false);
        checkNowButton.setEnabled (true);
        downloadButton.setEnabled (earlierUpdate);
        return;
    }

    juce::String version, time;
    paramController.getSetting (Settings::lastCheckSection, Settings::versionKey, version);
    paramController.getSetting (Settings::lastCheckSection, Settings::timeKey, time);

    // Without a stored version there is nothing to report, so the text is cleared and the two
    // buttons keep the state they had.
    if (version.isEmpty())
    {
        statusBox.clear();
        return;
    }

    if (time.isEmpty())
    {
        statusBox.setText ("Haven't searched for updates yet", false);
        checkNowButton.setEnabled (true);
        downloadButton.setEnabled (false);
        return;
    }

    editor.compareWithLatestVersion();

    if (editor.isUpdateAvailable())
    {
        statusBox.setText ("A product update is available!\nPlease download version " + version, false);
        checkNowButton.setEnabled (true);
        downloadButton.setEnabled (true);
        return;
    }

    // The stored time is a count of milliseconds kept as text, hence the 64-bit conversion. The
    // subtraction is done in integers before the change to float, because a float could not hold a
    // present-day millisecond count exactly enough.
    const auto age = (float) (juce::Time::currentTimeMillis() - time.getLargeIntValue());
    // Each unit is the whole age in that unit, not a remainder, and the largest one that reaches 1
    // is shown: 5,400,000 ms is 90 minutes and reads "1 hour(s)". Seconds are rounded, so 600 ms
    // already counts as 1. If the clock was set back, the age is negative and the "just a moment
    // ago" line remains.
    const auto days = (int) (age / 86400000.0f);
    const auto hours = (int) (age / 3600000.0f);
    const auto minutes = (int) (age / 60000.0f);
    const auto seconds = (int) (age / 1000.0f + 0.5f);

    juce::String ageLine ("Searched for updates just a moment ago.");

    if (days >= 1)
        ageLine = "Searched for updates " + juce::String (days) + " day(s) ago.";
    else if (hours >= 1)
        ageLine = "Searched for updates " + juce::String (hours) + " hour(s) ago.";
    else if (minutes >= 1)
        ageLine = "Searched for updates " + juce::String (minutes) + " minute(s) ago.";
    else if (seconds >= 1)
        ageLine = "Searched for updates " + juce::String (seconds) + " second(s) ago.";

    statusBox.setText ("Product is up to date.\n" + ageLine, false);
    checkNowButton.setEnabled (true);
    downloadButton.setEnabled (false);
}

void SettingsOverlay::buildAboutText()
{
    // Also refreshes the latency box at the end, so setValues() has to store the latency and the
    // sample rate before it calls this.
    const auto& product = editor.getProcessor().getProductInfo();

    const auto text = "Version: " + product.version + "\n"
                      + "Build date: " + __DATE__ + ", " + __TIME__ + "\n"
                      + "Format: " + formatName (pluginFormat) + " 64bit"
                      + "\n\n" + credits() + "\n\n"
                      + "Copyright " + SettingsStore::makerFolderName + ". All rights reserved." + "\n";

    aboutBox.setText (text, true);
    setLatencyText();
}

void SettingsOverlay::setLatencyText()
{
    // 64 samples at 48,000 Hz give 1000 / 48,000 * 64 = 1.333 ms. The test on the rate avoids a
    // division by zero while no sample rate is known, and the time then reads 0.000.
    const auto milliseconds = latencySamples > 0 && sampleRate > 0.0 ? 1000.0 / sampleRate * latencySamples : 0.0;

    latencyBox.setText ("Plugin Latency: " + juce::String (latencySamples) + " samples (" + juce::String (milliseconds, 3) + " ms)\n\n"
                            + "I/O Sample-Rate: " + juce::String (juce::roundToInt (sampleRate)) + " Hz",
                        false);
}

//==============================================================================
void SettingsOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);

    // The looks have different types, so each is cast to the shared base to fit in one list. They
    // get the new scale before the layout and repaint below, which may draw with them.
    for (auto* look : { static_cast<juce::ScalableLookAndFeel*> (&overlayLook), static_cast<juce::ScalableLookAndFeel*> (&titleLook), static_cast<juce::ScalableLookAndFeel*> (&checkboxLook), static_cast<juce::ScalableLookAndFeel*> (&iconLook) })
        look->scale = newScale;

    setSize (length (baseWidth), length (baseHeight));
    // setSize() lays out again only when the size really changes; the direct call makes sure that
    // bounds and fonts follow the scale in either case.
    resized();
    repaint();
}

void SettingsOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
}

void SettingsOverlay::resized()
{
    WindowOverlay::resized();

    int y = length (15);

    for (int i = 0; i < numTabs; ++i)
    {
        // Skipped before y moves on, so the hidden tab leaves no gap in the strip.
        if (i == aaxConfigTab)
            continue;

        tabButtons[(size_t) i].setBounds (length (15), y, length (100), length (22));

        if (i == updatesTab)
            updateBadge.setBounds (length (66), y + length (6), length (10), length (10));

        y += length (23);
    }

    content.setBounds (length (120), length (15), getWidth() - length (135), getHeight() - length (20));
    const auto w = content.getWidth(), h = content.getHeight();

    // Each page gets its bounds, including those not in the content area now, so showTab() can
    // swap them without a new layout.
    for (auto& page : pages)
        page.setBounds (0, 0, w, h);

    // Places a control across the full page width. The top and height are unscaled units counted
    // from the top of the page, so the numbers start again at 0 for each page below.
    const auto row = [this, w] (juce::Component& c, float top, float height = 22)
    { c.setBounds (0, length (top), w, length (height)); };

    row (continuousDragHeading, 0);
    velocityToggle.setBounds (0, length (34), length (110), length (22));
    linearToggle.setBounds (velocityToggle.getRight(), length (34), length (64), length (22));
    row (dragSensitivityHeading, 68);
    sensitivitySlider.setBounds (0, length (102), length (60), length (18));
    sensitivitySlider.setTextBoxStyle (sensitivitySlider.getTextBoxPosition(), false, length (50), length (18));
    row (mouseConfigurationHeading, 136);
    row (invertToggle, 170);
    mousePicture.setBounds (0, length (204), w / 2 + length (30), length (56));

    row (scaleHeading, 0);

    // Puts the three buttons at 34, 62 and 90, which leaves room for the heading at 134.
    for (size_t i = 0; i < scaleToggles.size(); ++i)
        row (scaleToggles[i], 34.0f + 28.0f * (float) i);

    row (frameRateHeading, 134);
    frameRateSlider.setBounds (0, length (168), length (60), length (22));

    row (processingHeading, 0);
    row (latencyBox, 34, 45);
    row (highestQualityToggle, 89);

    if (juce::String (juce::AudioProcessor::getWrapperTypeDescription ((juce::AudioProcessor::WrapperType) pluginFormat)) == "AAX")
    {
        row (aaxHeading, 0);
        row (aaxNote, 34, 35);
    }

    layOutLocalDataPage (w);

    row (productUpdatesHeading, 0);
    row (statusBox, 34, 35);
    row (checkNowButton, 79);
    row (downloadButton, 103);
    row (automaticLookupsHeading, 137);
    row (dailyCheckToggle, 161);

    row (helpHeading, 0);
    row (manualButton, 34);
    row (tutorialButton, 58);
    row (bugReportButton, 92);
    row (supportButton, 116);

    emblem.setBounds (0, 0, length (26), length (25));
    productNameLabel.setBounds (length (32), 1, w - length (84), length (22));
    websiteButton.setBounds (w - length (84), 0, length (26), length (22));
    facebookButton.setBounds (w - length (56), 0, length (26), length (22));
    twitterButton.setBounds (w - length (28), 0, length (26), length (22));
    aboutBox.setBounds (0, length (34), w, h - length (34) + length (5));

    const auto font = FontRegistry::getRegularFont (textBoxFontHeight * scale);

    // setFont() applies to text added later and applyFontToAllText() to what is already there.
    // Both are needed, because some boxes are filled before the layout and others after it. A new
    // text box has to join this list, or its text will not follow the scale.
    for (auto* box : { &latencyBox, &aaxNote, &oldStepDescription, &legacyIdDescription, &managementNote, &exportNote, &importNote, &statusBox, &aboutBox })
    {
        box->setFont (font);
        box->applyFontToAllText (font);
    }
}

void SettingsOverlay::layOutLocalDataPage (int w)
{
    localDataHeading.setBounds (0, 0, w, length (22));
    // The two icons are placed from the right edge: each is 26 wide and they start 28 apart, which
    // leaves a gap of 2 between them. They share the top row with the heading, which spans the
    // full width.
    deleteButton.setBounds (w - length (56), 0, length (26), length (22));
    revealButton.setBounds (w - length (28), 0, length (26), length (22));
    managementNote.setBounds (0, length (34), w, length (85));
    exportHeading.setBounds (0, length (132), length (240), length (22));
    exportNote.setBounds (0, length (156), w, length (30));
    exportButton.setBounds (0, length (191), w - length (100), length (22));
    importHeading.setBounds (0, length (225), w, length (22));
    importNote.setBounds (0, length (249), w, length (30));
    importButton.setBounds (0, length (284), w, length (22));
}

//==============================================================================
void SettingsOverlay::buttonClicked (juce::Button* button)
{
    // Tab buttons are handled first and end the method. The remaining buttons are told apart by
    // address, and most branches either send an action message or pass the click to a method of
    // its own.
    for (int i = 0; i < numTabs; ++i)
        if (button == &tabButtons[(size_t) i])
            return showTab (i);

    // An empty address is ignored, so a link without a target does nothing instead of opening an
    // empty URL.
    const auto open = [] (const juce::String& address)
    {
        if (address.isNotEmpty())
            UrlLauncher::open (juce::URL (address));
    };

    if (button == &linearToggle || button == &velocityToggle)
    {
        sendActionMessage ("changeSettings_sliderMode");
        repaint();
    }
    else if (button == &mousePicture || button == &invertToggle)
    {
        // The clicked button has already changed, so the other one is set to its opposite. That is
        // done without notification, or it would come back here as a second click and send the
        // message twice.
        if (button == &mousePicture)
            invertToggle.setToggleState (! mousePicture.getToggleState(), juce::dontSendNotification);
        else
            mousePicture.setToggleState (! invertToggle.getToggleState(), juce::dontSendNotification);

        sendActionMessage ("changeSettings_sliderIncrementMode");
        repaint();
    }
    else if (button == &scaleToggles[0] || button == &scaleToggles[1] || button == &scaleToggles[2])
    {
        sendActionMessage ("changeSettings_scale");
    }
    else if (button == &highestQualityToggle)
    {
        sendActionMessage ("changeSettings_useHighestQualityRendering");
    }
    else if (button == &dailyCheckToggle)
    {
        sendActionMessage ("changeSettings_checkForUpdate");
        repaint();
    }
    else if (button == &checkNowButton)
    {
        // Shown until showUpdateStatus() replaces it, so whoever handles the message has to report
        // both success and failure there.
        statusBox.setText ("Searching...", false);
        sendActionMessage ("infoOverlay_checkForUpdate");
    }
    else if (button == &oldStepToggle || button == &legacyIdToggle)
    {
        // The cast down from Button holds because this branch admits just the two flag toggles.
        flagToggled (*static_cast<juce::ToggleButton*> (button));
    }
    else if (button == &downloadButton || button == &websiteButton)
    {
        open (editor.getProductPageAddress());
    }
    else if (button == &manualButton)
    {
        open (manualAddress);
    }
    else if (button == &tutorialButton)
    {
        open (tutorialAddress);
    }
    else if (button == &bugReportButton)
    {
        open (bugReportAddress);
    }
    else if (button == &facebookButton)
    {
        open (facebookAddress);
    }
    else if (button == &twitterButton)
    {
        open (twitterAddress);
    }
    else if (button == &supportButton)
    {
        const auto subject = "Technical support for " + editor.getProcessor().getProductInfo().name;
        // Passing the subject as a URL parameter leaves the escaping of its spaces to juce::URL.
        UrlLauncher::open (juce::URL (juce::String ("mailto:") + supportMailbox).withParameter ("subject", subject));
    }
    else if (button == &exportButton)
    {
        exportLocalData();
    }
    else if (button == &importButton)
    {
        importLocalData();
    }
    else if (button == &deleteButton)
    {
        deleteLocalData();
    }
    else if (button == &revealButton)
    {
        revealLocalData();
    }
}

void SettingsOverlay::sliderValueChanged (juce::Slider* slider)
{
    // The two sliders differ: the sensitivity is only announced, to be read through
    // getDragSensitivity(), while the frame rate is stored first, so that a receiver of the
    // message finds the new value in the settings.
    if (slider == &sensitivitySlider)
    {
        sendActionMessage ("changeSettings_mouseSensitivity");
    }
    else if (slider == &frameRateSlider)
    {
        paramController.setSetting (Settings::refreshRateSection, Settings::refreshRateKey, juce::String ((int) frameRateSlider.getValue()));
        sendActionMessage ("changeSettings_framerate");
    }
}

void SettingsOverlay::flagToggled (juce::ToggleButton& toggle)
{
    // The toggle has already switched when the click arrives, so this is the new state. It is
    // stored at once, but the message asks for a reload because these flags belong to the section
    // read on load.
    const auto on = toggle.getToggleState();
    const auto isOldStep = &toggle == &oldStepToggle;

    paramController.setSetting (loadFlagsSection, isOldStep ? oldStepFlagKey : legacyIdFlagKey, on ? "1" : "0");

    const juce::String state (on ? "active" : "inactive");
    const auto message = isOldStep ? "Old step mode is now " + state + ". Please reload the affected session."
                                   : "Legacy Plugin ID support is now " + state + ". Please restart Pro Tools and reload the affected session.";

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Flag updated", message);
}

//==============================================================================
void SettingsOverlay::checkConfigFolderAccess()
{
    // Makes sure that settings can be written: clears read-only flags if needed, probes, tries
    // both once more, and then warns the user. The probe decides the outcome; hasWriteAccess()
    // only decides whether the flags are worth clearing.
    const juce::File folder (settingsFilePath ({}));
    const juce::File probe (settingsFilePath (".tmp"));

    if (! folder.hasWriteAccess())
        clearReadOnlyFlags (folder);

    if (probeCanBeCreated (probe))
        return;

    // A second and last round. The access is asked for again because the first attempt may have
    // changed it, and clearing is skipped if the folder already reports write access.
    if (! folder.hasWriteAccess())
        clearReadOnlyFlags (folder);

    if (probeCanBeCreated (probe))
        return;

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                            editor.getProcessor().getProductInfo().name,
                                            "Can't get write access to config directory: " + folder.getFullPathName() + "\n"
                                                + "Please verify the access rights for your computer user.",
                                            "OK");
    // Opens the folder above, where the config folder itself can be seen and its access rights
    // changed.
    UrlLauncher::open (juce::URL (folder.getParentDirectory()));
}

//==============================================================================
void SettingsOverlay::chooseFile (const FileRequest& request, std::function<void (SettingsOverlay&, const juce::File&)> then)
{
    // The buttons stay disabled until done runs, so whatever shows the chooser has to call it on
    // cancel as well, with an empty File. Otherwise export, import and delete would remain locked
    // for as long as this overlay exists.
    setLocalDataBusy (true);

    const juce::Component::SafePointer<SettingsOverlay> page (this);
    // The answer may come after the overlay is deleted; the SafePointer is null then and the
    // choice is dropped. The buttons are enabled before the follow-up runs, so that startImport()
    // can disable them again for its own duration.
    auto done = [page, then = std::move (then)] (const juce::File& file)
    {
        if (auto* owner = page.getComponent())
        {
            owner->setLocalDataBusy (false);

            if (file != juce::File())
                then (*owner, file);
        }
    };

    if (const auto& function = fileChooserFunction())
    {
        function (request, std::move (done));
        return;
    }

    fileChooser.launch ({ request.title, request.startFolder, request.fileName, request.pattern, request.saving, this }, std::move (done));
}

// Covers the three operations that read or replace the whole folder, so they cannot be started on
// top of each other. Revealing the folder changes nothing and stays available.
void SettingsOverlay::setLocalDataBusy (bool busy)
{
    for (auto* button : { &deleteButton, &exportButton, &importButton })
        button->setEnabled (! busy);
}

void SettingsOverlay::showInformation (const juce::String& boxTitle, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, boxTitle, message, "Ok", this);
}

void SettingsOverlay::exportLocalData()
{
    // Checked before a file is asked for, so the user does not choose a name for an export that
    // cannot succeed.
    if (! LocalDataPackage::getMakerFolder().getChildFile (LocalDataPackage::requiredFileName).existsAsFile())
        return showInformation ("Can't find local data", "Error: Invalid local data structure.");

    const auto fileName = DesktopFileChooser::fileNameFor (editor.getProcessor().getProductInfo().name + " Local Data", "Local Data", "*.zip");

    chooseFile ({ "File to be exported", DesktopFileChooser::defaultFolder(), "*.zip", true, fileName }, [] (SettingsOverlay& page, const juce::File& target)
                {
                    // The export runs to its end inside this callback. The missing-data outcome is
                    // handled again here, because the folder may have changed while the chooser
                    // was open.
                    const auto result = LocalDataPackage (LocalDataPackage::getMakerFolder()).exportTo (target);

                    if (result.succeeded())
                        page.showInformation ("Local data export complete", "The local data package has been exported.");
                    else if (result.outcome == LocalDataPackage::Outcome::noLocalData)
                        page.showInformation ("Can't find local data", "Error: Invalid local data structure.");
                    else
                        page.showInformation ("Local data export failed", result.detail); });
}

void SettingsOverlay::importLocalData()
{
    chooseFile ({ "Select local data package to be imported", DesktopFileChooser::defaultFolder(), "*.zip", false, {} }, [] (SettingsOverlay& page, const juce::File& package)
                { page.startImport (package); });
}

// Disables the buttons, then starts the import and returns at once. finishImport() is the
// counterpart that enables them again and restores the note.
void SettingsOverlay::startImport (const juce::File& packageFile)
{
    setLocalDataBusy (true);
    importNote.setText ("Importing the package...", false);

    // The callbacks hold this pointer and not the overlay itself, since a message already posted
    // can still be delivered after the overlay is gone.
    const juce::Component::SafePointer<SettingsOverlay> page (this);

    // The thread runs as soon as the object is built, but its messages are delivered on this same
    // thread, so none can arrive before the member has been assigned.
    localDataImport = std::make_unique<LocalDataImport> (
        std::make_unique<LocalDataPackage> (LocalDataPackage::getMakerFolder()),
        packageFile,
        [page] (double fraction)
        {
            if (auto* owner = page.getComponent(); owner != nullptr && owner->isImporting())
                owner->importNote.setText ("Importing the package... " + juce::String (juce::roundToInt (fraction * 100.0)) + "%", false);
        },
        [page] (const LocalDataPackage::Result& imported)
        {
            if (auto* owner = page.getComponent())
                owner->finishImport (imported);
        });
}

void SettingsOverlay::finishImport (const LocalDataPackage::Result& result)
{
    if (localDataImport == nullptr)
        return;

    // Copied before the reset, since the package that holds the path is destroyed together with
    // the import. The result stays valid, because the posted message carries its own copy.
    const auto previousFolder = localDataImport->getPackage().getPreviousFolder();
    localDataImport.reset();
    importNote.setText (importNoteText, false);
    setLocalDataBusy (false);

    if (result.succeeded())
    {
        reloadAfterImport();
        // A detail on a successful import takes the place of the standard sentence about where the
        // previous data is kept.
        const auto kept = result.detail.isNotEmpty() ? result.detail : "The previous local data is kept in the folder \"" + previousFolder.getFileName() + "\".";
        showInformation ("Local data import complete", "The local data package has been imported. " + kept);
    }
    else if (result.outcome == LocalDataPackage::Outcome::unzipFailed)
    {
        // The detail may be empty, and trim() then removes the space left after the sentence.
        showInformation ("Opening file failed", ("Failed to unzip the provided file. " + result.detail).trim());
    }
    else if (result.outcome == LocalDataPackage::Outcome::invalidPackage)
    {
        showInformation ("Invalid local data package",
                         "The file doesn't appear to be a valid local data package. Only packages created via the export function can be imported.");
    }
    else
    {
        showInformation ("Local data import failed", result.detail);
    }
}

// Asks twice before deleting. Both boxes are asynchronous, so the method returns at once and the
// work continues in the callbacks; the buttons are disabled here and enabled again on each way
// out.
void SettingsOverlay::deleteLocalData()
{
    setLocalDataBusy (true);

    const juce::Component::SafePointer<SettingsOverlay> page (this);
    const auto message = "All your settings and presets are about to be deleted for the user \"" + juce::SystemStats::getLogonName()
                         + "\".\n\nDo you really want to proceed?";

    const auto confirmed = [page] (int answer)
    {
        auto* owner = page.getComponent();

        if (owner == nullptr)
            return;

        // Enabled before the answer is looked at, so that cancelling, a failed deletion and a
        // completed one need no separate handling.
        owner->setLocalDataBusy (false);

        if (answer == 0)
            return;

        LocalDataPackage localData (LocalDataPackage::getMakerFolder());

        // If part of the folder remains, the method ends here and the values held in memory are
        // not reset.
        if (! localData.deleteLiveFolder())
            return owner->showInformation ("Local data not deleted", "The folder \"" + localData.getLiveFolder().getFullPathName() + "\" could not be deleted completely.");

        owner->resetAfterDelete();
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Local data deleted", "Local data has been deleted.");
    };

    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Deletion of local data", message, "Yes", "Cancel", this, juce::ModalCallbackFunction::create ([page, confirmed] (int answer)
                                                                                                                                                                               {
                                                                                 auto* owner = page.getComponent();

                                                                                 if (owner == nullptr)
                                                                                     return;

                                                                                 // Cancel answers 0. This path has to enable the
                                                                                 // buttons itself, because the second box, whose
                                                                                 // callback would do it, is not shown.
                                                                                 if (answer == 0)
                                                                                     return owner->setLocalDataBusy (false);

                                                                                 juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Confirm deletion of local data", "You are absolutely sure?", "Yes, totally!", "Cancel", owner,
                                                                                                                     juce::ModalCallbackFunction::create (confirmed)); }));
}

void SettingsOverlay::revealLocalData()
{
    const auto folder = LocalDataPackage::getMakerFolder();

    // Without the folder, for example after a deletion, the click does nothing.
    if (folder.isDirectory())
        UrlLauncher::open (juce::URL (folder));
}

void SettingsOverlay::reloadAfterImport()
{
    // The settings are reloaded before finishImport() tells the user of the success, so the
    // imported values are requested while no message box is open yet.
    paramController.reloadSettingsIfChanged();

    auto& globals = editor.getProcessor().getGlobalSettings();
    globals.setFile (globals.getFileName());

    // The package brings settings and presets, not a session: what is loaded stays.
    paramController.reloadStoredUserPresets();
}

void SettingsOverlay::resetAfterDelete()
{
    // Before the next poll finds the file gone and writes the values it holds back.
    auto& globals = editor.getProcessor().getGlobalSettings();

    for (int i = 0; i < globals.getNumParameters(); ++i)
    {
        auto& parameter = globals.getParameter (i);
        // setNormalisedValue() takes the normalised form, while the default is in the parameter's
        // own units, so it is converted first.
        parameter.setNormalisedValue (parameter.valueToNormalised (parameter.getDefaultValue()), true, Parameter::changeValue);
    }

    // Follows the loop above, so that the global values are already at their defaults when the
    // settings are looked at again and the presets are reset.
    paramController.reloadSettingsIfChanged();
    paramController.resetToStoredPresets();
}
