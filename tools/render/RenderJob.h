#pragma once

#include "HostedPlugin.h"

#include <functional>

class ParamManager;

/** One render: a programme through a hosted plug-in into a WAV file. */
class RenderJob
{
public:
    /** The sample rates a render runs at, the built-in programme's and an input file's. */
    static constexpr double minSampleRate = 8000.0, maxSampleRate = 384000.0;

    /** The largest seed the product keeps; it would clamp a larger one. */
    static constexpr int maxSeed = 9999998;

    struct ParameterSetting
    {
        juce::String key; // id, display name or index
        juce::String text; // display text, converted by the plug-in
    };

    struct Settings
    {
        HostedPlugin::Format format = HostedPlugin::Format::vst3;
        juce::File plugin;
        juce::File input; // none: the built-in programme
        juce::File output;
        double programmeRate = 48000.0;
        int blockSize = 512;
        int bitsPerSample = 24;
        bool offline = true;
        bool hasSeed = true;
        int seed = 1;
        juce::File state; // the plug-in's own state chunk to restore first; none: its defaults
        juce::File savedState; // where to save the plug-in's state chunk after the render
        juce::Array<ParameterSetting> parameters;
    };

    struct Result
    {
        bool ok = false;
        juce::String error;
        int latencySamples = 0;
        double sampleRate = 0.0;
        juce::int64 frames = 0;
        float peak = 0.0f;
        double realTimeFactor = 0.0; // seconds of audio per second of wall time
        juce::StringArray warnings; // what the render did other than asked, one sentence each
    };

    /** Called now and then with the share of the programme done, 0..1. */
    using Progress = std::function<void (double)>;

    static Result run (const Settings& settings, const Progress& progress);

    /** Loads the plug-in with the settings' state, seed and parameter values; null when that
        fails, with the error in the result. */
    static std::unique_ptr<HostedPlugin> load (const Settings& settings, Result& result);

    /** Sets one parameter from a command-line text; fails, naming the parameter, for a text
        that names no choice of it or no value in its unit. A value past the range is set at its
        end, with a warning. */
    static juce::Result setParameter (HostedPlugin& plugin, const ParamManager& table, const ParameterSetting& setting, juce::StringArray& warnings);

    /** Sets the "seed" of the product's state chunk; false when the chunk is not the product's. */
    static bool setSeedInState (juce::MemoryBlock& state, int seed);
};
