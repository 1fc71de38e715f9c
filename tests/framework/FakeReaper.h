#pragma once

#include "framework/host/IReaperHostApplication.h"
#include "framework/host/ReaperAdaptor.h"

#include <map>
#include <set>
#include <string>
#include <vector>

/** A stand-in for REAPER: a function table whose entries record their calls into the fake
    that is alive, reached through a fake VST2 host callback or a fake VST3 host context. */
class FakeReaper
{
public:
    struct ProjectEntry
    {
        bool isRegion = false;
        double position = 0.0, end = 0.0;
        std::string name;
        int number = 0;
        int colour = 0;
    };

    FakeReaper();
    ~FakeReaper();

    /** The alive fake the table's functions report to; null when none. */
    static FakeReaper* current();

    void* lookup (const char* name);

    /** A VST2 host callback answering the vendor string and REAPER's lookup opcodes. */
    ReaperAdaptor::HostCallback makeHostCallback (std::string vendor = "Cockos");

    /** A VST3 host context; it offers REAPER's interface when offersReaper is set. */
    class HostContext : public Steinberg::FUnknown
    {
    public:
        HostContext (FakeReaper& ownerToUse, bool offersReaper);

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** object) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        int references = 0; // references handed out for REAPER's interface and not yet released

    private:
        class Application : public IReaperHostApplication
        {
        public:
            explicit Application (HostContext& c)
                : context (c)
            {
            }
            Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override;
            Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++context.references; }
            Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --context.references; }
            void* PLUGIN_API getReaperApi (const char* name) override { return context.owner.lookup (name); }
            void* PLUGIN_API getReaperParent (Steinberg::uint32 kind) override { return context.owner.parent ((int) kind); }

        private:
            HostContext& context;
        };

        FakeReaper& owner;
        bool offers;
        Application application { *this };
    };

    void* parent (int kind);
    void record (std::string call) { calls.push_back (std::move (call)); }
    int count (const std::string& call) const;

    std::vector<ProjectEntry> project;
    std::vector<std::string> calls;
    std::set<std::string> missing; // names the lookup does not answer
    int lookups = 0;
    bool audioRunning = false;
    double editCursor = 0.0;
    bool movedView = false, seekedPlay = false;
    std::string takeName, trackName;
    bool hasTake = false, hasTrack = false;
    std::string lastTrackAttribute;
    std::vector<int> nativeColourArguments; // red, green, blue of the last ColorToNative

private:
    int trackToken = 0, takeToken = 0;
};
