#pragma once

#include <atomic>
#include <functional>
#include <mutex>

struct ReaProject;
struct MediaTrack;
struct MediaItem_Take;

/** The REAPER API functions this plug-in calls, found by name once per process.

    An entry stays null when REAPER did not supply the function; every caller tests its
    entry first, so a missing function disables only what needs it.
*/
class ReaperFunctions
{
public:
    using Lookup = std::function<void*(const char* name)>;

    double (*GetCursorPosition)() = nullptr;
    int (*Audio_IsRunning)() = nullptr;
    void (*OnPlayButton)() = nullptr;
    void (*OnStopButton)() = nullptr;
    void (*CSurf_OnRecord)() = nullptr;
    void (*CSurf_OnStop)() = nullptr;
    void (*CSurf_GoStart)() = nullptr;
    void (*SetEditCurPos) (double time, bool moveView, bool seekPlay) = nullptr;
    ReaProject* (*EnumProjects) (int index, char* fileNameOut, int fileNameOutSize) = nullptr;
    int (*CountProjectMarkers) (ReaProject* project, int* markersOut, int* regionsOut) = nullptr;
    int (*EnumProjectMarkers2) (ReaProject* project, int index, bool* isRegionOut, double* positionOut, double* regionEndOut, const char** nameOut, int* numberOut) = nullptr;
    int (*AddProjectMarker2) (ReaProject* project, bool isRegion, double position, double regionEnd, const char* name, int wantedIndex, int colour) = nullptr;
    bool (*SetProjectMarker3) (ReaProject* project, int number, bool isRegion, double position, double regionEnd, const char* name, int colour) = nullptr;
    bool (*DeleteProjectMarker) (ReaProject* project, int number, bool isRegion) = nullptr;
    int (*ColorToNative) (int red, int green, int blue) = nullptr;
    const char* (*GetTakeName) (MediaItem_Take* take) = nullptr;
    bool (*GetSetMediaTrackInfo_String) (MediaTrack* track, const char* attribute, char* text, bool set) = nullptr;

    /** Fills the table on the first call; later calls, from any thread, ask nothing and
        wait until the first one has finished. */
    void loadOnce (const Lookup& lookup);

    bool isLoaded() const;

    /** The table of the process. */
    static ReaperFunctions& getShared();

private:
    std::once_flag loadFlag;
    std::atomic<bool> loaded { false };
};
