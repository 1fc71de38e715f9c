/*
 * Fills a table of REAPER function pointers by passing each name to a lookup the caller supplies,
 * and offers one shared table for the process. The first loadOnce to complete decides the entries;
 * later lookups are not called. Once loadOnce has returned, the entries can be read without a
 * lock, because the table does not change them again.
 */
#include "framework/host/ReaperFunctions.h"

namespace
{
template <typename Function>
void find (const ReaperFunctions::Lookup& lookup, const char* name, Function& entry)
{
    // The cast checks nothing, so the name and the signature declared for the entry must both
    // match REAPER's function. A null result simply leaves the entry null.
    entry = reinterpret_cast<Function> (lookup (name));
}
} // namespace

void ReaperFunctions::loadOnce (const Lookup& lookup)
{
    std::call_once (loadFlag,
                    [&]
                    {
                        find (lookup, "GetCursorPosition", GetCursorPosition);
                        find (lookup, "Audio_IsRunning", Audio_IsRunning);
                        find (lookup, "OnPlayButton", OnPlayButton);
                        find (lookup, "OnStopButton", OnStopButton);
                        find (lookup, "CSurf_OnRecord", CSurf_OnRecord);
                        find (lookup, "CSurf_OnStop", CSurf_OnStop);
                        find (lookup, "CSurf_GoStart", CSurf_GoStart);
                        find (lookup, "SetEditCurPos", SetEditCurPos);
                        find (lookup, "EnumProjects", EnumProjects);
                        find (lookup, "CountProjectMarkers", CountProjectMarkers);
                        find (lookup, "EnumProjectMarkers2", EnumProjectMarkers2);
                        find (lookup, "AddProjectMarker2", AddProjectMarker2);
                        find (lookup, "SetProjectMarker3", SetProjectMarker3);
                        find (lookup, "DeleteProjectMarker", DeleteProjectMarker);
                        find (lookup, "ColorToNative", ColorToNative);
                        find (lookup, "GetTakeName", GetTakeName);
                        find (lookup, "GetSetMediaTrackInfo_String", GetSetMediaTrackInfo_String);
                        // Set after the last lookup, so isLoaded means that every name was asked
                        // for, not that every entry was found.
                        loaded = true;
                    });
}

bool ReaperFunctions::isLoaded() const
{
    return loaded;
}

ReaperFunctions& ReaperFunctions::getShared()
{
    static ReaperFunctions table;
    return table;
}
