#pragma once

#include <pluginterfaces/base/funknown.h>

/** REAPER's host-application interface, offered by its VST3 host context. Only the two
    calls this plug-in uses are declared; their places in the table are REAPER's. */
class IReaperHostApplication : public Steinberg::FUnknown
{
public:
    /** A REAPER API function by name, or null. */
    virtual void* PLUGIN_API getReaperApi (const char* functionName) = 0;

    /** 1: the track that holds this plug-in, 2: the take; null when there is none. */
    virtual void* PLUGIN_API getReaperParent (Steinberg::uint32 kind) = 0;

    static constexpr Steinberg::TUID iid = INLINE_UID (0x79655E36, 0x77EE4267, 0xA573FEF7, 0x4912C27C);
};
