/*
 * Plays REAPER's side of the extension API for tests. A plug-in obtains function pointers by name
 * through lookup, either via the VST2 callback from makeHostCallback or via the application object
 * that HostContext hands out. The functions behind those pointers are plain free functions, so
 * they reach their data through one file-level pointer to the current fake, log their name there
 * and read or change its public fields. A FakeReaper must therefore exist whenever a looked-up
 * function is called.
 */
#include "FakeReaper.h"

#include <cstring>

namespace
{
FakeReaper* alive = nullptr;

// An arbitrary address that serves only as an identity: it is compared, never dereferenced.
ReaProject* const theProject = reinterpret_cast<ReaProject*> (0x5eed);

// Precondition: a fake is alive, as the pointer is dereferenced unchecked.
FakeReaper& fake()
{
    return *alive;
}

double GetCursorPosition()
{
    fake().record ("GetCursorPosition");
    return fake().editCursor;
}

int Audio_IsRunning()
{
    fake().record ("Audio_IsRunning");
    return fake().audioRunning ? 1 : 0;
}

void OnPlayButton() { fake().record ("OnPlayButton"); }
void OnStopButton() { fake().record ("OnStopButton"); }
void CSurf_OnRecord() { fake().record ("CSurf_OnRecord"); }
void CSurf_OnStop() { fake().record ("CSurf_OnStop"); }
void CSurf_GoStart() { fake().record ("CSurf_GoStart"); }

void SetEditCurPos (double time, bool moveView, bool seekPlay)
{
    fake().record ("SetEditCurPos");
    fake().editCursor = time;
    fake().movedView = moveView;
    fake().seekedPlay = seekPlay;
}

ReaProject* EnumProjects (int index, char*, int)
{
    fake().record ("EnumProjects");
    // REAPER uses index -1 for the active project; every other index finds none here.
    return index == -1 ? theProject : nullptr;
}

int CountProjectMarkers (ReaProject* project, int* markers, int* regions)
{
    fake().record ("CountProjectMarkers");
    int m = 0, r = 0;

    if (project == theProject)
        for (auto& entry : fake().project)
            ++(entry.isRegion ? r : m);

    *markers = m;
    *regions = r;
    return m + r;
}

int EnumProjectMarkers2 (ReaProject* project, int index, bool* isRegion, double* position, double* end, const char** name, int* number)
{
    fake().record ("EnumProjectMarkers2");

    // The index runs over markers and regions together, in the order they are stored.
    if (project != theProject || index < 0 || index >= (int) fake().project.size())
        return 0;

    // The name handed out points into the entry's own string, so it holds only until that entry is
    // renamed or the list changes.
    auto& entry = fake().project[(size_t) index];
    *isRegion = entry.isRegion;
    *position = entry.position;
    *end = entry.end;
    *name = entry.name.c_str();
    *number = entry.number;
    // Returns the next index to ask for, so a caller can loop until 0: with two entries, index 0
    // gives 1, 1 gives 2, and 2 gives 0.
    return index + 1;
}

int AddProjectMarker2 (ReaProject* project, bool isRegion, double position, double end, const char* name, int wantedIndex, int colour)
{
    fake().record ("AddProjectMarker2");

    if (project != theProject)
        return -1;

    // Markers and regions are numbered separately, one above the highest of the same kind: with
    // regions 1 and 4 the next region is 5, while the first marker is still 1.
    int number = 1;

    for (auto& entry : fake().project)
        if (entry.isRegion == isRegion)
            number = std::max (number, entry.number + 1);

    // A negative wantedIndex asks for the automatic number; zero or above replaces it.
    if (wantedIndex >= 0)
        number = wantedIndex;

    fake().project.push_back ({ isRegion, position, end, name, number, colour });
    return number;
}

bool SetProjectMarker3 (ReaProject* project, int number, bool isRegion, double position, double end, const char* name, int colour)
{
    fake().record ("SetProjectMarker3");

    for (auto& entry : fake().project)
    {
        // Number and kind identify an entry together, since marker 2 and region 2 can both exist.
        if (project == theProject && entry.number == number && entry.isRegion == isRegion)
        {
            entry.position = position;
            entry.end = end;
            entry.name = name;
            entry.colour = colour;
            return true;
        }
    }

    return false;
}

bool DeleteProjectMarker (ReaProject* project, int number, bool isRegion)
{
    fake().record ("DeleteProjectMarker");
    auto& entries = fake().project;

    for (auto it = entries.begin(); it != entries.end(); ++it)
    {
        if (project == theProject && it->number == number && it->isRegion == isRegion)
        {
            entries.erase (it);
            // Erasing invalidates the iterator, so the loop must end here.
            return true;
        }
    }

    return false;
}

int ColorToNative (int red, int green, int blue)
{
    fake().record ("ColorToNative");
    fake().nativeColourArguments = { red, green, blue };
    // Red goes in the lowest byte: (255, 128, 0) gives 255 + 32768 = 33023.
    return red | (green << 8) | (blue << 16);
}

const char* GetTakeName (MediaItem_Take* take)
{
    fake().record ("GetTakeName");
    return take != nullptr && fake().hasTake ? fake().takeName.c_str() : nullptr;
}

bool GetSetMediaTrackInfo_String (MediaTrack* track, const char* attribute, char* text, bool set)
{
    fake().record ("GetSetMediaTrackInfo_String");
    // Stored before the checks, so a refused attribute can be inspected too.
    fake().lastTrackAttribute = attribute;

    if (track == nullptr || set || std::strcmp (attribute, "P_NAME") != 0)
        return false;

    // strncpy pads with zeros up to the limit, so text needs room for at least 2047 bytes even
    // when the name is short.
    std::strncpy (text, fake().trackName.c_str(), 2047);
    return true;
}

const std::map<std::string, void*>& functionTable()
{
    // The signatures are lost in the cast to void*; a caller must cast back to the exact type
    // before calling.
    static const std::map<std::string, void*> table {
        { "GetCursorPosition", (void*) &GetCursorPosition },
        { "Audio_IsRunning", (void*) &Audio_IsRunning },
        { "OnPlayButton", (void*) &OnPlayButton },
        { "OnStopButton", (void*) &OnStopButton },
        { "CSurf_OnRecord", (void*) &CSurf_OnRecord },
        { "CSurf_OnStop", (void*) &CSurf_OnStop },
        { "CSurf_GoStart", (void*) &CSurf_GoStart },
        { "SetEditCurPos", (void*) &SetEditCurPos },
        { "EnumProjects", (void*) &EnumProjects },
        { "CountProjectMarkers", (void*) &CountProjectMarkers },
        { "EnumProjectMarkers2", (void*) &EnumProjectMarkers2 },
        { "AddProjectMarker2", (void*) &AddProjectMarker2 },
        { "SetProjectMarker3", (void*) &SetProjectMarker3 },
        { "DeleteProjectMarker", (void*) &DeleteProjectMarker },
        { "ColorToNative", (void*) &ColorToNative },
        { "GetTakeName", (void*) &GetTakeName },
        { "GetSetMediaTrackInfo_String", (void*) &GetSetMediaTrackInfo_String },
    };
    return table;
}
} // namespace

FakeReaper::FakeReaper()
{
    alive = this;
}

FakeReaper::~FakeReaper()
{
    // With two fakes, destroying the older one must leave the newer one registered.
    if (alive == this)
        alive = nullptr;
}

FakeReaper* FakeReaper::current()
{
    return alive;
}

void* FakeReaper::lookup (const char* name)
{
    // Counts failed lookups as well.
    ++lookups;

    if (missing.count (name) != 0)
        return nullptr;

    auto& table = functionTable();
    auto found = table.find (name);
    return found != table.end() ? found->second : nullptr;
}

void* FakeReaper::parent (int kind)
{
    // The tokens lend only their addresses, as distinct non-null handles.
    if (kind == 1 && hasTrack)
        return &trackToken;

    if (kind == 2 && hasTake)
        return &takeToken;

    return nullptr;
}

int FakeReaper::count (const std::string& call) const
{
    return (int) std::count (calls.begin(), calls.end(), call);
}

ReaperAdaptor::HostCallback FakeReaper::makeHostCallback (std::string vendor)
{
    // Captures this, so the fake must outlive the callback; vendor is copied.
    return [this, vendor] (juce::int32 opcode, juce::int32 index, juce::pointer_sized_int value, void* ptr, float) -> juce::pointer_sized_int
    {
        constexpr juce::int32 getVendorString = 32;

        if (opcode == getVendorString)
        {
            std::strncpy (static_cast<char*> (ptr), vendor.c_str(), 63);
            return 1;
        }

        // The constant exceeds the int32 range, so it needs the cast to compare equal to the
        // signed opcode.
        if (opcode != (juce::int32) 0xDEADBEEF)
            return 0;

        if (index == (juce::int32) 0xDEADF00D)
            return (juce::pointer_sized_int) lookup (static_cast<const char*> (ptr));

        if (index == (juce::int32) 0xDEADF00E)
            return (juce::pointer_sized_int) parent ((int) value);

        return 0;
    };
}

FakeReaper::HostContext::HostContext (FakeReaper& ownerToUse, bool offersReaper)
    : owner (ownerToUse)
    , offers (offersReaper)
{
}

Steinberg::tresult PLUGIN_API FakeReaper::HostContext::queryInterface (const Steinberg::TUID queriedIid, void** object)
{
    if (offers && std::memcmp (queriedIid, IReaperHostApplication::iid, sizeof (Steinberg::TUID)) == 0)
    {
        // The reference is counted before the pointer is handed out, and the caller owes a
        // release: references goes from 0 to 1 here and back to 0 then.
        application.addRef();
        *object = &application;
        return Steinberg::kResultOk;
    }

    *object = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::tresult PLUGIN_API FakeReaper::HostContext::Application::queryInterface (const Steinberg::TUID, void** object)
{
    *object = nullptr;
    return Steinberg::kNoInterface;
}
