#pragma once

#include <pluginterfaces/base/funknown.h>

/** A host-side VST3 object that answers for one interface and keeps no count: every object of a
    test host outlives the plug-in's use of it.
*/
template <typename Interface>
struct Uncounted : public Interface
{
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override
    {
        using Steinberg::FUnknownPrivate::iidEqual;

        if (iidEqual (queried, Interface::iid) || iidEqual (queried, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<Interface*> (this);
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};
