/*
 * Checks how the inspection view's settings are kept as texts in ParamController, with a section
 * and defaults for each of groove and disc mode. store and stored reach the controller directly,
 * so a test can plant a text before Settings::load or look at what Settings::save left behind.
 * load replaces or limits unusable values, save writes the view's keys, and writeFlag and
 * writePreroll store a single key at a time.
 */
#include <gtest/gtest.h>

#include "common/TemporaryHome.h"
#include "gui/inspection/page/InspectionViewSettings.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <functional>
#include <map>

namespace
{
using Settings = InspectionViewSettings;

struct ViewSettings : ::testing::Test
{
    void store (bool groove, const juce::String& key, const juce::String& value)
    {
        controller.setSetting (Settings::sectionFor (groove), key, value);
    }

    // A missing key reads as "(none)", which keeps it apart from a key stored with an empty text.
    juce::String stored (bool groove, const juce::String& key)
    {
        juce::String value;
        return controller.getSetting (Settings::sectionFor (groove), key, value) ? value : "(none)";
    }

    // Members are constructed in this order and destroyed in reverse, so the temporary home
    // outlives the processor, and controller, a reference obtained from processor, must stay below
    // it.
    TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    ParamController& controller { processor.getParamController() };
};
} // namespace

TEST_F (ViewSettings, FirstUseGivesEachModesDefaultsAndWritesNothing)
{
    const auto groove = Settings::load (controller, true);
    EXPECT_EQ (groove.zoom, 32.0f);
    EXPECT_EQ (groove.viewAngle, 90.0f);
    EXPECT_TRUE (groove.dolly);
    EXPECT_EQ (groove.reticle, 1);
    EXPECT_EQ (groove.lightPosition, 40.0f);
    EXPECT_EQ (groove.lightColour, 0);
    EXPECT_FALSE (groove.wireframe);
    EXPECT_EQ (groove.meshDetail, 1);
    EXPECT_FALSE (groove.read);
    EXPECT_FALSE (groove.write);
    EXPECT_EQ (groove.preroll, 0);

    const auto disc = Settings::load (controller, false);
    EXPECT_EQ (disc.reticle, 2);
    EXPECT_EQ (disc.heatMap, 0);
    EXPECT_TRUE (disc.read);
    EXPECT_FALSE (disc.write);

    // Loading must not store the defaults it hands out, so the keys are still missing after both
    // loads.
    EXPECT_EQ (stored (true, "viewZoom"), "(none)");
    EXPECT_EQ (stored (false, "readCoarse"), "(none)");
}

TEST_F (ViewSettings, StoredTextsThatMakeNoSenseFallBack)
{
    struct Case
    {
        bool groove;
        const char* key;
        const char* text;
        std::function<juce::String (const Settings&)> read;
        const char* expected;
    };

    const auto reticle = [] (const Settings& s)
    { return juce::String (s.reticle); };
    const auto zoom = [] (const Settings& s)
    { return juce::String (s.zoom); };
    const auto preroll = [] (const Settings& s)
    { return juce::String (s.preroll); };

    // An unusable text gives the default of its own mode: "markers" set to "x" is 1 in groove mode
    // and 2 in disc mode. Prerolls are limited instead, so 99 gives 4 rather than the default 0.
    // Flags do not share one rule: "2" turns readGroove on but leaves wireframe off.
    const Case cases[] = {
        { true, "markers", "0", reticle, "1" },
        { true, "markers", "x", reticle, "1" },
        { false, "markers", "0", reticle, "2" },
        { false, "markers", "x", reticle, "2" },
        { true, "markers", "3", reticle, "3" },
        { true, "markers", "4", reticle, "1" }, // no such reticle
        { false, "markers", "-1", reticle, "2" },
        { true, "meshDetail", "0", [] (const Settings& s)
          { return juce::String (s.meshDetail); },
          "1" },
        { true, "meshDetail", "6", [] (const Settings& s)
          { return juce::String (s.meshDetail); },
          "1" },
        { true, "meshDetail", "5", [] (const Settings& s)
          { return juce::String (s.meshDetail); },
          "5" },
        { true, "viewMagMode", "1.0", [] (const Settings& s)
          { return juce::String ((int) s.dolly); },
          "0" },
        { true, "viewMagMode", "0", [] (const Settings& s)
          { return juce::String ((int) s.dolly); },
          "0" },
        { false, "heatMapMode", "7", [] (const Settings& s)
          { return juce::String (s.heatMap); },
          "7" },
        { true, "viewZoom", "nan", zoom, "32" },
        { false, "viewZoom", "inf", zoom, "32" },
        { true, "viewZoom", "700.5", zoom, "700.5" },
        { true, "viewZoom", "abc", zoom, "0" }, // read as the toolkit reads it; the view clamps it
        { true, "viewAngle", "-infinity", [] (const Settings& s)
          { return juce::String (s.viewAngle); },
          "90" },
        { true, "lightPos", "NAN", [] (const Settings& s)
          { return juce::String (s.lightPosition); },
          "40" },
        { true, "prerollGroove", "99", preroll, "4" },
        { false, "prerollCoarse", "-3", preroll, "0" },
        { false, "prerollCoarse", "2", preroll, "2" },
        { true, "readGroove", "2", [] (const Settings& s)
          { return juce::String ((int) s.read); },
          "1" },
        { false, "readCoarse", "0", [] (const Settings& s)
          { return juce::String ((int) s.read); },
          "0" },
        { true, "writeGroove", "1", [] (const Settings& s)
          { return juce::String ((int) s.write); },
          "1" },
        { true, "wireframe", "2", [] (const Settings& s)
          { return juce::String ((int) s.wireframe); },
          "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " = " + c.text);
        // Texts stay stored from case to case, so the key under test is written just before the
        // load. The case reads that one field, and leftovers in other keys do not matter.
        store (c.groove, c.key, c.text);
        EXPECT_EQ (c.read (Settings::load (controller, c.groove)), c.expected);
    }
}

TEST_F (ViewSettings, SaveWritesEachModesViewKeysThatReadBackTheSame)
{
    auto groove = Settings::defaults (true);
    groove.zoom = 700.123f;
    groove.viewAngle = 37.3f;
    groove.dolly = false;
    groove.reticle = 3;
    groove.lightPosition = 12.345678f;
    groove.lightColour = 2;
    groove.wireframe = true;
    groove.meshDetail = 4;
    groove.read = groove.write = true; // not saved here: written when clicked
    // save leaves this out as well, so prerollGroove is expected to be missing below.
    groove.preroll = 3;
    groove.save (controller, true);

    // Floats are expected as numberText writes them, so this table does not fix their digits; the
    // load further down checks that they come back.
    const std::map<juce::String, juce::String> grooveKeys {
        { "markers", "3" },
        { "viewMagMode", "0" },
        { "viewZoom", Settings::numberText (700.123f) },
        { "viewAngle", Settings::numberText (37.3f) },
        { "lightColour", "2" },
        { "lightPos", Settings::numberText (12.345678f) },
        { "wireframe", "1" },
        { "meshDetail", "4" },
        { "readGroove", "(none)" },
        { "writeGroove", "(none)" },
        { "prerollGroove", "(none)" },
        { "heatMapMode", "(none)" },
    };

    for (const auto& [key, text] : grooveKeys)
        EXPECT_EQ (stored (true, key), text) << key;

    const auto back = Settings::load (controller, true);
    // Compared exactly, so numberText has to keep enough digits to restore the very same float.
    EXPECT_EQ (back.zoom, 700.123f);
    EXPECT_EQ (back.viewAngle, 37.3f);
    EXPECT_EQ (back.lightPosition, 12.345678f);

    auto disc = Settings::defaults (false);
    disc.heatMap = 3;
    disc.zoom = 10.0f;
    disc.save (controller, false);
    EXPECT_EQ (stored (false, "heatMapMode"), "3");
    EXPECT_EQ (stored (false, "viewZoom"), "10.0");
    // Not set above, so this is disc mode's default: save also writes values that were left
    // unchanged.
    EXPECT_EQ (stored (false, "markers"), "2");
    // The groove save stored both of these keys, but in its own section, and the disc save adds
    // neither.
    EXPECT_EQ (stored (false, "lightPos"), "(none)");
    EXPECT_EQ (stored (false, "wireframe"), "(none)");

    // The mode is passed twice, once for the section and once for the key's name, and the two have
    // to agree.
    Settings::writeFlag (controller, false, Settings::writeKey (false), true);
    Settings::writePreroll (controller, true, 2);
    EXPECT_EQ (stored (false, "writeCoarse"), "1");
    EXPECT_EQ (stored (true, "prerollGroove"), "2");
}
