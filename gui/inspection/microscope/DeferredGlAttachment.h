#pragma once

#include "gui/toolkit/components/DisplayErrorFilter.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>

/** Attaches an OpenGL context to its component only once the component has painted itself on
    its window, and lets go of it whenever the component stops showing, loses its size or
    moves to another window. Message thread.

    JUCE attaches as soon as the component shows. On Linux the context then draws into a child
    window of its own, which X maps without clearing: until the context's first frame, which
    comes after its shaders are built, that window shows whatever lay there before, such as
    the page shown last. Attached after the component's own paint, it shows that paint.

    While attached, the render thread draws into a window inside the host's, which the host may
    destroy before it lets the editor go: the display's errors are filtered meanwhile.
*/
class DeferredGlAttachment : private juce::ComponentMovementWatcher,
                             private juce::AsyncUpdater
{
public:
    /** Takes over the context's attachment to the component; neither is owned. */
    DeferredGlAttachment (juce::OpenGLContext&, juce::Component&);
    ~DeferredGlAttachment() override;

    /** The component calls it from its paint: the context attaches after the paint has gone
        to the window, unless the component stopped showing meanwhile.
    */
    void componentPainted();

private:
    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    void handleAsyncUpdate() override;

    bool canAttach() const;
    void release();

    juce::OpenGLContext& context;
    juce::Component& component;
    std::unique_ptr<DisplayErrorFilter> renderErrors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeferredGlAttachment)
};
