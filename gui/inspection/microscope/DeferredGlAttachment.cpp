#include "gui/inspection/microscope/DeferredGlAttachment.h"

DeferredGlAttachment::DeferredGlAttachment (juce::OpenGLContext& contextToAttach, juce::Component& target)
    : juce::ComponentMovementWatcher (&target)
    , context (contextToAttach)
    , component (target)
{
    release();
}

DeferredGlAttachment::~DeferredGlAttachment()
{
    cancelPendingUpdate();
}

void DeferredGlAttachment::componentPainted()
{
    if (context.getTargetComponent() == nullptr)
        triggerAsyncUpdate();
}

bool DeferredGlAttachment::canAttach() const
{
    return component.isShowing() && component.getWidth() > 0 && component.getHeight() > 0;
}

void DeferredGlAttachment::release()
{
    cancelPendingUpdate();
    context.detach();
}

void DeferredGlAttachment::componentMovedOrResized (bool, bool)
{
    if (! canAttach())
        release();
}

void DeferredGlAttachment::componentPeerChanged()
{
    // A new window shows nothing of the component until it has painted there.
    release();
}

void DeferredGlAttachment::componentVisibilityChanged()
{
    if (! canAttach())
        release();
}

void DeferredGlAttachment::handleAsyncUpdate()
{
    if (canAttach() && context.getTargetComponent() == nullptr)
        context.attachTo (component);
}
