/*
 * Builds an adaptor from a VST3 host context or a VST2 host callback, fills the function table
 * through that route, and offers marker, audio-state and naming calls on top of it. Both factories
 * end in acceptIfUsable, which drops the adaptor if the table lacks its key entry. The table is
 * held by reference and must outlive the adaptor, while the route stays with each adaptor because
 * getParent needs it later. Marker operations ask canEditMarkers first, which also covers the
 * entries that currentProject and toNativeColour call untested.
 */
#include "framework/host/ReaperAdaptor.h"

#include "framework/host/IReaperHostApplication.h"

namespace
{
constexpr juce::int32 reaperOpcode = (juce::int32) 0xDEADBEEF;
constexpr juce::int32 reaperFunctionLookup = (juce::int32) 0xDEADF00D;
constexpr juce::int32 reaperParentLookup = (juce::int32) 0xDEADF00E;
constexpr juce::int32 vstGetVendorString = 32;
constexpr int trackNameBytes = 2048;

/** A text the host wrote into a buffer, read no further than the buffer's end. */
juce::String readBoundedText (const char* text, size_t capacity)
{
    size_t length = 0;

    // The length is tested before the character, so text[capacity] is not read; a text without a
    // terminator is cut at capacity.
    while (length < capacity && text[length] != 0)
        ++length;

    return juce::String::fromUTF8 (text, (int) length);
}

bool isCockos (const ReaperAdaptor::HostCallback& callback)
{
    // Zeroed first, so a host that writes nothing leaves an empty vendor, which does not match.
    char vendor[256] = {};
    callback (vstGetVendorString, 0, 0, vendor, 0.0f);
    return readBoundedText (vendor, sizeof (vendor) - 1) == "Cockos";
}
} // namespace

ReaperAdaptor::ReaperAdaptor (const ReaperFunctions& table, HostCallback callback, IReaperHostApplication* host)
    : functions (table)
    , hostCallback (std::move (callback))
    , hostApplication (host)
{
}

ReaperAdaptor::~ReaperAdaptor()
{
    // Gives back the reference that queryInterface added in fromHostContext; on the callback route
    // the pointer is null.
    if (hostApplication != nullptr)
        hostApplication->release();
}

std::unique_ptr<ReaperAdaptor> ReaperAdaptor::fromHostContext (Steinberg::FUnknown* context, ReaperFunctions& table)
{
    if (context == nullptr)
        return {};

    void* found = nullptr;

    if (context->queryInterface (IReaperHostApplication::iid, &found) != Steinberg::kResultOk || found == nullptr)
        return {};

    auto* host = static_cast<IReaperHostApplication*> (found);
    // The lookup borrows host only for the length of this call. If the table is already filled, it
    // is not called at all.
    table.loadOnce ([host] (const char* name)
                    { return host->getReaperApi (name); });

    // The adaptor owns the reference before the check is made, so a rejected adaptor still
    // releases it in its destructor.
    return acceptIfUsable (std::unique_ptr<ReaperAdaptor> (new ReaperAdaptor (table, {}, host)), table);
}

std::unique_ptr<ReaperAdaptor> ReaperAdaptor::fromHostCallback (HostCallback callback, ReaperFunctions& table)
{
    // The empty test must come first: isCockos calls the callback, and calling an empty
    // std::function throws.
    if (! callback || ! isCockos (callback))
        return {};

    // The lookup refers to callback itself, so this has to finish before the callback is moved
    // into the adaptor below.
    table.loadOnce ([&callback] (const char* name)
                    { return (void*) callback (reaperOpcode, reaperFunctionLookup, 0, (void*) name, 0.0f); });

    return acceptIfUsable (std::unique_ptr<ReaperAdaptor> (new ReaperAdaptor (table, std::move (callback), nullptr)),
                           table);
}

std::unique_ptr<ReaperAdaptor> ReaperAdaptor::acceptIfUsable (std::unique_ptr<ReaperAdaptor> adaptor,
                                                              ReaperFunctions& table)
{
    // Without GetCursorPosition the host is not treated as REAPER at all.
    if (table.GetCursorPosition == nullptr)
        return {};

    return adaptor;
}

void* ReaperAdaptor::getParent (int kind) const
{
    // An adaptor has one route: fromHostContext passes an empty callback, fromHostCallback a null
    // interface.
    if (hostApplication != nullptr)
        return hostApplication->getReaperParent ((Steinberg::uint32) kind);

    if (hostCallback)
        return (void*) hostCallback (reaperOpcode, reaperParentLookup, kind, nullptr, 0.0f);

    return nullptr;
}

bool ReaperAdaptor::isAudioRunning (bool& running) const
{
    // False means the state is unknown and leaves running untouched; it does not mean that audio
    // is stopped.
    if (functions.Audio_IsRunning == nullptr)
        return false;

    running = functions.Audio_IsRunning() != 0;
    return true;
}

bool ReaperAdaptor::canEditMarkers() const
{
    // All seven entries or none: even listing markers is refused when an editing entry is missing,
    // so one test serves every marker operation.
    return functions.EnumProjects != nullptr && functions.ColorToNative != nullptr
           && functions.AddProjectMarker2 != nullptr && functions.DeleteProjectMarker != nullptr
           && functions.SetProjectMarker3 != nullptr && functions.CountProjectMarkers != nullptr
           && functions.EnumProjectMarkers2 != nullptr;
}

ReaProject* ReaperAdaptor::currentProject() const
{
    // Index -1 asks REAPER for the current project, and the null buffer of size 0 skips its file
    // name. The entry is not tested here, so callers must have passed canEditMarkers.
    return functions.EnumProjects (-1, nullptr, 0);
}

int ReaperAdaptor::toNativeColour (juce::uint32 colour) const
{
    if (colour == 0)
        return 0;

    // The flag tells REAPER that a custom colour is set. 0xFFFF8000 becomes ColorToNative (255,
    // 128, 0) with the flag added and the alpha dropped; opaque black, 0xFF000000, keeps the flag
    // and so stays distinct from 0, no colour.
    constexpr int customColourFlag = 0x1000000;
    return functions.ColorToNative ((int) ((colour >> 16) & 0xff), (int) ((colour >> 8) & 0xff), (int) (colour & 0xff))
           | customColourFlag;
}

// Walks markers and regions together and leaves it to keep which of them become records, so
// getRegions and getMarkers differ only in that test and in the fields they store.
template <typename Record, typename Keep>
std::vector<Record> ReaperAdaptor::enumerate (Keep keep) const
{
    std::vector<Record> records;

    if (! canEditMarkers())
        return records;

    auto* project = currentProject();
    int markers = 0, regions = 0;
    functions.CountProjectMarkers (project, &markers, &regions);

    // Both kinds share one run of positions: with 3 markers and 2 regions, i goes from 0 to 4.
    // That position is not the number the records keep, which is what setMarker and the delete
    // calls expect.
    for (int i = 0; i < markers + regions; ++i)
    {
        bool isRegion = false;
        double position = 0.0, end = 0.0;
        const char* name = nullptr;
        int number = 0;
        functions.EnumProjectMarkers2 (project, i, &isRegion, &position, &end, &name, &number);
        keep (records, isRegion, position, end, juce::String::fromUTF8 (name != nullptr ? name : ""), number);
    }

    return records;
}

std::vector<HostRegion> ReaperAdaptor::getRegions() const
{
    return enumerate<HostRegion> (
        [] (auto& records, bool isRegion, double start, double end, const juce::String& name, int number)
        {
            if (isRegion)
                records.push_back ({ start, end, name, number });
        });
}

std::vector<HostMarker> ReaperAdaptor::getMarkers() const
{
    return enumerate<HostMarker> (
        [] (auto& records, bool isRegion, double position, double, const juce::String& name, int number)
        {
            if (! isRegion)
                records.push_back ({ position, name, number });
        });
}

int ReaperAdaptor::addRegion (double start, double end, const juce::String& name, juce::uint32 colour) const
{
    if (! canEditMarkers())
        return -1;

    // The -1 leaves the choice of number to REAPER.
    return functions.AddProjectMarker2 (currentProject(), true, start, end, name.toRawUTF8(), -1, toNativeColour (colour));
}

int ReaperAdaptor::addMarker (double position, const juce::String& name, juce::uint32 colour) const
{
    if (! canEditMarkers())
        return -1;

    // A marker has no end, so 0.0 only fills the region-end argument.
    return functions.AddProjectMarker2 (currentProject(), false, position, 0.0, name.toRawUTF8(), -1, toNativeColour (colour));
}

bool ReaperAdaptor::setMarker (int index, double position, const juce::String& name, juce::uint32 colour) const
{
    if (! canEditMarkers())
        return false;

    return functions.SetProjectMarker3 (currentProject(), index, false, position, 0.0, name.toRawUTF8(), toNativeColour (colour));
}

bool ReaperAdaptor::deleteRegion (int index) const
{
    // The last argument is part of the key: markers and regions are numbered separately, so the
    // same number can exist in both.
    return canEditMarkers() && functions.DeleteProjectMarker (currentProject(), index, true);
}

bool ReaperAdaptor::deleteMarker (int index) const
{
    return canEditMarkers() && functions.DeleteProjectMarker (currentProject(), index, false);
}

juce::String ReaperAdaptor::getParentName() const
{
    // The take comes first; a missing take or an empty take name falls through to the track.
    if (functions.GetTakeName != nullptr)
        if (auto* take = static_cast<MediaItem_Take*> (getParent (2)))
            if (auto* name = functions.GetTakeName (take); name != nullptr && *name != 0)
                return readBoundedText (name, trackNameBytes - 1);

    if (functions.GetSetMediaTrackInfo_String != nullptr)
    {
        if (auto* track = static_cast<MediaTrack*> (getParent (1)))
        {
            char text[trackNameBytes] = {};

            // The false asks for the name to be read into text rather than set from it.
            if (functions.GetSetMediaTrackInfo_String (track, "P_NAME", text, false))
                return readBoundedText (text, sizeof (text) - 1);
        }
    }

    return {};
}
