#pragma once

#include "framework/host/ReaperFunctions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace Steinberg
{
class FUnknown;
}
class IReaperHostApplication;

/** A region of the host project: seconds, and the host's own region number. */
struct HostRegion
{
    double start = 0.0, end = 0.0;
    juce::String name;
    int index = 0;
};

/** A marker of the host project: seconds, and the host's own marker number. */
struct HostMarker
{
    double position = 0.0;
    juce::String name;
    int index = 0;
};

/** One processor's way into REAPER: how it finds REAPER functions and its own track or take,
    and the project marker operations built on them.

    It exists only when the host is REAPER and the process-wide table holds
    GetCursorPosition. Colours are ARGB; 0 means no colour.
*/
class ReaperAdaptor
{
public:
    using HostCallback = std::function<juce::VSTCallbackHandler::VstHostCallbackType>;

    /** From a VST3 host context: null unless it offers REAPER's host-application interface. */
    static std::unique_ptr<ReaperAdaptor> fromHostContext (Steinberg::FUnknown* context, ReaperFunctions& table);

    /** From the VST2 host callback: null unless the host's vendor is Cockos. The caller has
        already checked that the host executable is REAPER. */
    static std::unique_ptr<ReaperAdaptor> fromHostCallback (HostCallback callback, ReaperFunctions& table);

    ~ReaperAdaptor();

    const ReaperFunctions& getFunctions() const noexcept { return functions; }

    /** 1: the track that holds this plug-in, 2: the take. */
    void* getParent (int kind) const;

    bool isAudioRunning (bool& running) const;

    bool canEditMarkers() const;
    std::vector<HostRegion> getRegions() const;
    std::vector<HostMarker> getMarkers() const;
    int addRegion (double start, double end, const juce::String& name, juce::uint32 colour) const;
    int addMarker (double position, const juce::String& name, juce::uint32 colour) const;
    bool setMarker (int index, double position, const juce::String& name, juce::uint32 colour) const;
    bool deleteRegion (int index) const;
    bool deleteMarker (int index) const;

    /** The name of the take that holds this plug-in, else of its track; empty when neither. */
    juce::String getParentName() const;

private:
    ReaperAdaptor (const ReaperFunctions& table, HostCallback callback, IReaperHostApplication* host);
    static std::unique_ptr<ReaperAdaptor> acceptIfUsable (std::unique_ptr<ReaperAdaptor>, ReaperFunctions& table);

    ReaProject* currentProject() const;
    int toNativeColour (juce::uint32 colour) const;
    template <typename Record, typename Keep>
    std::vector<Record> enumerate (Keep keep) const;

    const ReaperFunctions& functions;
    HostCallback hostCallback;
    IReaperHostApplication* hostApplication = nullptr; // one reference held

    JUCE_DECLARE_NON_COPYABLE (ReaperAdaptor)
};
