#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <cstring>

/** The component and controller a VST3 factory makes, as a host asks for them; null where the
    factory has no such class.
*/
struct Vst3Instances
{
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;

    static Vst3Instances create (Steinberg::IPluginFactory& factory)
    {
        using namespace Steinberg;
        Vst3Instances made;

        for (int32 i = 0; i < factory.countClasses(); ++i)
        {
            PClassInfo info;
            factory.getClassInfo (i, &info);

            if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory.createInstance (info.cid, Vst::IComponent::iid, (void**) &made.component);
            else if (std::strcmp (info.category, kVstComponentControllerClass) == 0)
                factory.createInstance (info.cid, Vst::IEditController::iid, (void**) &made.controller);
        }

        return made;
    }
};
