/*
 * Gives each test a controller of its own, on a small parameter set and a settings file in a
 * temporary home folder. The constructor releases the settings store, has makeController fill a
 * ParamManager and hand it to a ParamController, and ties the history's clock to nowMs. Tests
 * change values through edit, which moves that clock, and read them back with value. The store is
 * released again before the members are destroyed.
 */
#pragma once

#include "common/TemporaryHome.h"
#include "framework/parameters/BooleanParameter.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/parameters/ParamController.h"
#include "framework/settings/SettingsStore.h"

#include <gtest/gtest.h>

/** A controller on six parameters, three string properties and a bank of 28 slots (8 factory,
    20 user) in a temporary HOME, with a manual history clock.
*/
struct TestController : public ::testing::Test
{
    // Each enumerator is its parameter's index in the manager. numParameters sizes the manager, so
    // it must stay last, and a new entry needs its own setParameter call in makeController.
    enum Index
    {
        gain, // -12..12 dB, 1 decimal
        diameter, // "7|10|12"
        active, // "Off|On"
        quality, // keeps its value on preset loads
        position, // not saved in presets
        bypass, // no undo history
        numParameters
    };

    static constexpr const char* settingsFileName = "Test Product.conf";

    TestController()
    {
        SettingsStore::release();
        controller = makeController();
        // The lambda reads nowMs at each call, so a test that raises nowMs moves the history's
        // time at once.
        controller->getHistory().setClock ([this]
                                           { return nowMs; });
    }

    /** A controller as a new plug-in instance builds it. */
    static std::unique_ptr<ParamController> makeController()
    {
        auto m = std::make_unique<ParamManager> (numParameters, 28, 20);
        m->setParameter (gain, std::make_unique<Parameter> ("Gain", "Lathe Gain", "dB", -12.0, 12.0, 0.0, 1));
        m->setParameter (diameter, std::make_unique<DiscreteParameter> ("Diameter", "Disc Diameter", "\"", 0, 2, 2, "7|10|12"));
        m->setParameter (active, std::make_unique<BooleanParameter> ("Active", "Lathe Active", "", true, "Off|On"));
        m->setParameter (quality, std::make_unique<DiscreteParameter> ("Quality", "Quality", "", 0, 1, 1, "Fast|Precise", Parameter::kindKeepOnPresetLoad));
        m->setParameter (position, std::make_unique<Parameter> ("Position", "Position", "", 0.0, 1.0, 0.0, 6, "", Parameter::kindNotSaved));
        m->setParameter (bypass, std::make_unique<BooleanParameter> ("Bypass", "Bypass", "", false, "Off|On", Parameter::kindNoUndoHistory));
        m->setProperty ("project_begin_time_sec", "0");
        m->setProperty ("project_end_time_sec", "0");
        m->setProperty ("markers", "");
        m->initPresetSlots();

        // The eight presets match the 28 - 20 = 8 factory slots, so "Fast" is slot 4. The text
        // must stay well formed: parseXML gives null on a parse error, and the result is
        // dereferenced.
        auto presets = juce::parseXML (
            "<presets>"
            "<preset _Name_=\"Default\"><QuendrelLabs Gain=\"0.0\" Diameter=\"12\" Active=\"On\" Quality=\"Precise\"/></preset>"
            "<preset _Name_=\"Loud\"><QuendrelLabs _Partial_=\"1\" Gain=\"6.0\"/></preset>"
            "<preset _Name_=\"Small\"><QuendrelLabs _Partial_=\"1\" Diameter=\"7\" Active=\"Off\"/></preset>"
            "<preset _Name_=\"Quiet\"><QuendrelLabs _Partial_=\"1\" Gain=\"-6.0\"/></preset>"
            "<preset _Name_=\"Fast\"><QuendrelLabs _Partial_=\"1\" Quality=\"Fast\"/></preset>"
            "<preset _Name_=\"Ten\"><QuendrelLabs _Partial_=\"1\" Diameter=\"10\"/></preset>"
            "<preset _Name_=\"Hot\"><QuendrelLabs _Partial_=\"1\" Gain=\"12.0\"/></preset>"
            "<preset _Name_=\"Cold\"><QuendrelLabs _Partial_=\"1\" Gain=\"-12.0\"/></preset>"
            "</presets>");
        m->loadFactoryPresets (*presets);

        return std::make_unique<ParamController> (std::move (m), settingsFileName);
    }

    ~TestController() override { SettingsStore::release(); }

    ParamManager& manager() { return controller->getManager(); }
    double value (int index) { return controller->getParameter (index).getValue(); }
    juce::File settingsFile() const { return home.getMakerFolder().getChildFile (settingsFileName); }

    /** An editor click: a new step unless it merges with the last. */
    void edit (int index, double plainValue)
    {
        // Two edits in a row lie 5000 ms apart, beyond the 1000 ms at which even the same
        // parameter gets a new step.
        nowMs += 5000;
        auto& p = controller->getParameter (index);
        // A gain of 3.0 in -12..12 goes in as (3 + 12) / 24 = 0.625.
        controller->setParameterFromEditor (index, p.valueToNormalised (plainValue));
    }

    // Declared before the controller, so that the home exists when the controller is built and
    // outlasts it.
    TemporaryHome home;
    juce::uint32 nowMs = 100000;
    std::unique_ptr<ParamController> controller;
};
