/*
 * Runs a cycle: a paint posts an update, the update attaches the context, and a hidden, emptied or
 * moved-to-another-window component releases it until the next paint. The context's target
 * component tells which state holds.
 */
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
    release();
}

void DeferredGlAttachment::componentPainted()
{
    // Posting lets the paint finish first, and several paints before the update still attach once.
    if (context.getTargetComponent() == nullptr)
        triggerAsyncUpdate();
}

bool DeferredGlAttachment::canAttach() const
{
    return component.isShowing() && component.getWidth() > 0 && component.getHeight() > 0;
}

void DeferredGlAttachment::release()
{
    // Cancelled first, so that an update already posted cannot attach again after the release.
    cancelPendingUpdate();
    // The render thread has ended once it returns.
    context.detach();
    renderErrors.reset();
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
    // Checked again, since the component may have been hidden after the update was posted.
    if (canAttach() && context.getTargetComponent() == nullptr)
    {
        // The filter must be in place before attaching starts the rendering.
        renderErrors = std::make_unique<DisplayErrorFilter>();
        context.attachTo (component);
    }
}
