/*
 * Shows either a stretch of groove or a model of a whole disc side with OpenGL. The message thread
 * stores settings and records, and refresh turns them into pixel scales, camera targets and a mesh
 * step. Meshes from records are built by background jobs and handed to the render thread under
 * meshLock; one build overtaken by a newer request is dropped. The overlay goes the other way
 * round a lock: it is painted into an image on the message thread, and the render thread takes
 * that image over. Frames come on request, so a change shows once requestFrame has been called.
 */
#include "MicroscopeComponent.h"

#include "BinaryData.h"
#include "CameraFrame.h"
#include "EncipheredText.h"
#include "GlDriverPreload.h"
#include "MeshBuilder.h"
#include "processor/DiscDimensions.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double viewPi = juce::MathConstants<double>::pi;
constexpr double viewTwoPi = juce::MathConstants<double>::twoPi;

// The field of view at the focus is 4 / zoom metres wide.
constexpr double fieldWidthTimesZoom = 4.0;
// The model space the view spans, past the field, to each side and up and down.
constexpr double viewWidthFactor = 1.6;
constexpr double viewHeightFactor = 3.9;
// A view this many times the disc radius (in millimetres, both sides) shows the whole disc.
constexpr double wholeDiscMillimetresPerRadius = 2000.0;

// What the lights do while the whole disc, or the disc model, is in view.
constexpr double overviewLightAngle = 95.0;
constexpr double overviewLightElevation = 1.2;

// Each frame starts from it: the dark background around and before the scene.
const juce::Colour roomColour { (juce::uint8) 35, (juce::uint8) 35, (juce::uint8) 35 };

// The disc turns so that a groove phase lies under the camera, a quarter turn on.
constexpr double rotationOffset = 1.5707963705062866;

// std::fmod keeps the sign of its argument, so a negative remainder is lifted by one turn: -1
// becomes about 5.283, while 7 becomes about 0.717.
double wrapTwoPi (double x) noexcept
{
    const auto wrapped = std::fmod (x, viewTwoPi);
    return wrapped < 0.0 ? wrapped + viewTwoPi : wrapped;
}

// A curve whose slope and curvature are both zero at 0 and at 1, so nothing jerks where it sets in
// or ends. Input outside 0 to 1 is clamped first. At 0.5 it gives 0.125 * (0.5 * -12 + 10) = 0.5.
double smootherstep (double x) noexcept
{
    const auto t = std::clamp (x, 0.0, 1.0);
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

// The guard for values that are later divided by or multiplied into sizes: zero, negatives,
// infinities and NaN all fail it.
bool isPositive (double x) noexcept { return std::isfinite (x) && x > 0.0; }

// Rounds to the nearest pixel with halves going up. The floor keeps that direction below zero too,
// where a plain cast would round towards zero: 1.5 gives 2 and -1.5 gives -1.
int overlayPixels (float units, float scale) noexcept { return (int) std::floor (units * scale + 0.5f); }

/** The frame's size in physical pixels: the viewport that JUCE sets before each frame, the
    view's area on its window. The context's rendering scale is the display's alone on Linux:
    a transform above the view, such as the one a host's content scale puts on the editor, is
    only in the viewport. The view's size at that scale while no viewport is set.
*/
juce::Point<int> physicalFrameSize (int width, int height, double renderingScale)
{
    using namespace juce::gl;

    // Starts as zeros, so a query that writes nothing leads to the fallback below.
    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);

    if (viewport[2] > 0 && viewport[3] > 0)
        return { (int) viewport[2], (int) viewport[3] };

    // An 800 by 600 view at a rendering scale of 1.5 counts as 1200 by 900.
    return { juce::roundToInt ((double) width * renderingScale), juce::roundToInt ((double) height * renderingScale) };
}
} // namespace

MicroscopeComponent::MicroscopeComponent (ParamController& controller)
    : params (controller)
    , modifierSource ([]
                      { return juce::ModifierKeys::getCurrentModifiersRealtime(); })
{
    // The window's buffer is plain: the scene is drawn multisampled into a buffer of the
    // view's own (see MultisampledFrameBuffer).
    openGLContext.setPixelFormat (juce::OpenGLPixelFormat (8, 8, 16, 0));
    openGLContext.setMultisamplingEnabled (false);
    openGLContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    // With this off a frame is drawn on request, so a setter whose effect should be seen has to
    // end in requestFrame, directly or through refresh or repaintOverlay.
    openGLContext.setContinuousRepainting (false);
    // JUCE would paint the overlay on its render thread under the message manager's lock,
    // holding the message thread for the whole frame: the view composes it itself.
    openGLContext.setComponentPaintingEnabled (false);
    // Holds because paint fills the whole bounds with the room's colour; JUCE may then skip what
    // lies behind the view.
    setOpaque (true);
    setEncipheredText (EncipheredText::plainText());

    // By the time the page is opened the driver is loaded, and attaching costs the message
    // thread no load of its own.
    GlDriverPreload::start();
}

MicroscopeComponent::~MicroscopeComponent()
{
    // The jobs hold a plain this pointer and ask for a frame at their end, so they are dealt with
    // before the context and the members they use go.
    meshBuilder.removeAllJobs();

    // The render thread must end before anything it reads goes.
    shutdownOpenGL();
    listeners.clear();
}

// A null pointer is ignored and a listener added twice is kept once, so it hears of an event once.
void MicroscopeComponent::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void MicroscopeComponent::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void MicroscopeComponent::setDiscSize (int sizeIndex)
{
    // Kept within 0 to 2 because the index picks the disc's dimensions: -1 becomes 0 and 7 becomes
    // 2. Nothing is rebuilt here; a build takes the size along when it is queued.
    discSize = juce::jlimit (0, 2, sizeIndex);
}

void MicroscopeComponent::setDiscDiameter (float millimetres)
{
    if (! isPositive (millimetres))
        return;

    // From a diameter in millimetres to a radius in metres: 300 becomes 0.15. It is stored before
    // the flag is raised, so a frame that sees the flag builds with the new radius.
    discRadius = millimetres * 0.5f * 0.001f;
    staticMeshesDirty = true;
}

// A speed that is zero, negative or not finite is ignored and the previous one stays in force.
void MicroscopeComponent::setRpm (double newRpm)
{
    if (isPositive (newRpm))
        rpm = newRpm;
}

void MicroscopeComponent::setSampleRate (double recordsPerSecond)
{
    if (isPositive (recordsPerSecond))
        sampleRate = recordsPerSecond;
}

// Takes over the pointer without copying the records; the owner keeps them alive. A null pointer
// or a count below one clears pointer, count and owner together, so the readers here need to test
// the count alone. The mesh does not change until a refresh with rebuild is called.
void MicroscopeComponent::setGrooveData (const GrooveRecord* records, int count, double startSeconds, std::shared_ptr<const void> owner)
{
    grooveRecords = count > 0 ? records : nullptr;
    grooveCount = grooveRecords != nullptr ? count : 0;
    grooveStart = startSeconds;
    // Replaced last: letting the former owner go may free the former records, and by now
    // grooveRecords no longer points at them. A build still running holds an owner of its own.
    grooveOwner = grooveRecords != nullptr ? std::move (owner) : nullptr;
}

// Follows the same rules as the groove's data: no copy, pointer, count and owner set or cleared
// together, the owner last, and a rebuild left to the caller.
void MicroscopeComponent::setCoarseData (const CoarseRecord* records, int count, std::shared_ptr<const void> owner)
{
    coarseRecords = count > 0 ? records : nullptr;
    coarseCount = coarseRecords != nullptr ? count : 0;
    coarseOwner = coarseRecords != nullptr ? std::move (owner) : nullptr;
}

// Brings the derived numbers up to date after a change of size, zoom, disc or mode. The order
// matters: the pixel scale comes first because isWholeDiscVisible reads it, and the mesh step is
// set before rebuildMeshes passes it to a job.
void MicroscopeComponent::refresh (bool noOverlayRepaint, bool rebuild)
{
    // It reads the desktop and the bounds.
    JUCE_ASSERT_MESSAGE_THREAD

    displayPixelsPerMm = findDisplayPixelsPerMm();

    const auto width = getWidth(), height = getHeight();
    const auto hasSize = width > 0 && height > 0;

    // An empty view keeps the numbers of the last one it had: they divide by its size.
    if (hasSize)
    {
        // Logical pixels for one millimetre of disc. At zoom 10 the field is 4 / 10 = 0.4 m, or
        // 400 mm, so a view 800 wide gets 800 * 10 / 4000 = 2 pixels per millimetre.
        pixelsPerMm = (float) (width * (double) zoom.load() / (fieldWidthTimesZoom * 1000.0));
        // How much larger than life the disc appears: 2 pixels per millimetre on a display with
        // 3.78 of them is about 0.53, a little over half its real size.
        magnification = pixelsPerMm / displayPixelsPerMm;
    }

    const auto wholeDisc = isWholeDiscVisible();
    // With the whole disc in view the camera moves over its centre. The user's own radius is left
    // alone as the user value, so zooming in again leads back to it.
    camera.cameraRadius.setTarget (wholeDisc ? 0.0 : camera.cameraRadius.getUserValue());

    if (grooveMode && ! wholeDisc)
    {
        camera.lightAngle.setTarget (camera.lightAngle.getUserValue());
        camera.viewAngleFollower.setTarget (camera.viewAngleFollower.getUserValue());
        camera.lightElevation.setTarget (camera.lightElevation.getUserValue());
    }
    else
    {
        camera.lightAngle.setTarget (overviewLightAngle);
        // The follower is aimed at where the view angle stands now, not at the user's angle as in
        // the close-up branch above.
        camera.viewAngleFollower.setTarget (camera.viewAngle.getCurrentValue());
        camera.lightElevation.setTarget (overviewLightElevation);
    }

    if (hasSize)
    {
        // At 2 pixels per millimetre a pixel covers 0.0005 m; 800 of them make 0.4 m, and the
        // width factor widens that to 0.64 m.
        const auto metresPerPixel = 1.0 / ((double) pixelsPerMm * 1000.0);
        const auto viewWidth = width * metresPerPixel * viewWidthFactor;
        const auto viewHeight = height * metresPerPixel * viewHeightFactor;
        const auto r = camera.cameraRadius.getCurrentValue();

        // When the view's half width reaches past the disc's centre, the angles below would no
        // longer bound what is seen, so half a turn is taken. With the 0.64 m view and the camera
        // at 0.14 m, 0.14 - 0.32 is below zero.
        if (r - viewWidth / 2.0 < 0.0)
        {
            viewAngleStart = 0.0f;
            viewAngleEnd = (float) viewPi;
        }
        else
        {
            // The two angles lie evenly about a quarter turn. With the camera at 0.1 m and a view
            // height of 0.02 m they are atan2 (0.1, 0.01), about 1.471, and atan2 (0.1, -0.01),
            // about 1.670.
            viewAngleStart = (float) wrapTwoPi (std::atan2 (r, viewHeight / 2.0));
            viewAngleEnd = (float) wrapTwoPi (std::atan2 (r, -viewHeight / 2.0));
        }
    }

    zoomMeshStep = meshStepForZoom (zoom);

    if (rebuild)
        rebuildMeshes();

    requestFrame();

    if (! noOverlayRepaint)
        repaintOverlay();
}

// Builds the mesh of the current mode alone. Everything a job needs is captured by value here, so
// setters called while it waits do not disturb it. The two modes count their generations
// separately, so a groove request does not cancel a disc model still being built.
void MicroscopeComponent::rebuildMeshes()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (grooveMode)
    {
        // Seconds of groove take long to build: the builder's thread does it, the records held
        // by their owner until it is done.
        addMeshBuild ([this, generation = ++meshBuildGeneration, records = grooveRecords, count = grooveCount, step = getGrooveMeshStep(), owner = grooveOwner]
                      { buildGrooveMesh (generation, records, count, step); });
        return;
    }

    // So do the hours of a side's model.
    addMeshBuild ([this, generation = ++coarseBuildGeneration, records = coarseRecords, count = coarseCount, perRevolution = recordsPerRevolution(), size = discSize.load(), owner = coarseOwner]
                  { buildCoarseMesh (generation, records, count, perRevolution, size); });
}

// The pending count goes up before the job is queued and down after its build, so it stays above
// zero while a job waits or runs. A frame is asked for even when the build was dropped or failed.
void MicroscopeComponent::addMeshBuild (std::function<void()> build)
{
    ++meshBuildsPending;
    meshBuilder.addJob ([this, build = std::move (build)]
                        {
                            // Passed on the builder's thread before the build looks at its
                            // generation, so a job kept waiting here still notices that a newer
                            // request has overtaken it.
                            passMeshBuildGate();
                            build();
                            --meshBuildsPending;
                            requestFrame(); });
}

// Builds into a local buffer and hands it over if the build is still wanted. Returns true when the
// mesh was published; when it is false the mesh drawn so far stays. The generation is checked both
// before and after the build, because the message thread can raise it at any time.
template <typename Vertex, typename Build>
bool MicroscopeComponent::buildAndPublish (std::unique_ptr<GlMesh<Vertex>>& mesh, const std::atomic<int>& latest, int generation, Build&& build)
{
    const auto superseded = [&]
    { return generation != latest.load(); };

    {
        // The meshes exist only while a context lives.
        const juce::ScopedLock lock (meshLock);

        // Spares the long build when there is no context, or when a newer request is already
        // waiting.
        if (mesh == nullptr || superseded())
            return false;
    }

    // Filled without any lock, so frames go on being drawn from the old mesh. Being declared
    // before the lock below, it is also destroyed after that lock is released, and the storage
    // swapped into it is freed then.
    MeshBuffer<Vertex> built;

    // The build returns false when it ran out of memory; publishing then would replace a usable
    // mesh with an empty one.
    if (! build (built) || superseded())
        return false;

    // Only the hand-over under the lock: a frame drawing the mesh waits no longer than that.
    const juce::ScopedLock lock (meshLock);

    // Asked again because the context may have ended during the build: shutdown resets the meshes
    // under this same lock.
    if (mesh == nullptr)
        return false;

    auto& writer = mesh->getWriter();
    // Swapping the vectors moves the storage without copying a vertex, which keeps the time under
    // the lock short however large the mesh is.
    std::swap (writer.vertices, built.vertices);
    std::swap (writer.indices, built.indices);
    mesh->publish();
    return true;
}

// The result is not needed here: a disc model that was dropped leaves the former one in place, and
// no held scene waits for this build.
void MicroscopeComponent::buildCoarseMesh (int generation, const CoarseRecord* records, int count, double perRevolution, int sizeIndex)
{
    buildAndPublish (coarseMesh, coarseBuildGeneration, generation, [&] (MeshBuffer<CoarseVertex>& built)
                     { return MeshBuilder::buildCoarse (built, records, count, perRevolution, sizeIndex); });
}

void MicroscopeComponent::setMeshBuildGate (std::function<void()> gate)
{
    const juce::ScopedLock lock (hookLock);
    meshBuildGate = std::move (gate);
}

// The gate is copied under the lock and called outside it. A gate that blocks would otherwise hold
// hookLock, which the render thread takes for its observers and shader texts.
void MicroscopeComponent::passMeshBuildGate()
{
    std::function<void()> gate;

    {
        const juce::ScopedLock lock (hookLock);
        gate = meshBuildGate;
    }

    if (gate)
        gate();
}

// Also ends a hold on the scene, but just for a published build requested after the hold began:
// with a hold set at generation 7, build 7 leaves it and build 8 lifts it. A build without records
// publishes an empty mesh and leaves the hold as it is.
void MicroscopeComponent::buildGrooveMesh (int generation, const GrooveRecord* records, int count, int step)
{
    if (! buildAndPublish (grooveMesh, meshBuildGeneration, generation, [&] (MeshBuffer<MeshVertex>& built)
                           { return MeshBuilder::buildGroove (built, records, count, step); }))
        return;

    // The groove of records set after the hold is in place: the view is complete.
    if (records != nullptr && generation > heldAtGeneration.load() && sceneHeld.exchange (false))
        snapOnRelease = true;
}

// Keeps the frames at the plain background until a newer groove is in place or releaseScene is
// called. In disc model mode nothing is held, since no groove build would come to end it.
void MicroscopeComponent::holdSceneUntilGroove()
{
    // Stored before the hold is raised, so a build that finds the scene held compares itself with
    // this hold's generation and not with an earlier one's.
    heldAtGeneration = meshBuildGeneration.load();
    sceneHeld = grooveMode.load();
    requestFrame();
}

void MicroscopeComponent::releaseScene()
{
    // The exchange lets one caller alone end the hold, whether this or the builder's thread. The
    // camera is snapped when there really was a hold; otherwise its motion goes on undisturbed.
    if (sceneHeld.exchange (false))
        snapOnRelease = true;

    requestFrame();
}

//==============================================================================
void MicroscopeComponent::setGrooveMode (bool shouldShowGroove)
{
    // Switches what is drawn but builds nothing: the mesh of the new mode comes with the next
    // refresh that asks for a rebuild. Leaving the groove also ends a hold, which waits for a
    // groove build.
    grooveMode = shouldShowGroove;

    if (! shouldShowGroove)
        releaseScene();
}

void MicroscopeComponent::setImperialUnits (bool shouldBeImperial)
{
    imperialUnits = shouldBeImperial;
    repaintOverlay();
}

void MicroscopeComponent::setWireframe (bool shouldDrawWireframe)
{
    wireframe = shouldDrawWireframe;
    requestFrame();
}

void MicroscopeComponent::setHeatMapMode (int mode)
{
    // Kept unchecked: a number that is none of the excursion, width and land modes is drawn with
    // the velocity ramp.
    heatMapMode = mode;
    requestFrame();
}

void MicroscopeComponent::setReticleMode (int mode)
{
    reticleMode = mode;
    repaintOverlay (true);
}

void MicroscopeComponent::setMeshDetail (int index)
{
    // The exchange stores the index and tells whether it changed, so setting the same detail again
    // costs no build. An index outside the detail range is allowed and leaves the step to the
    // zoom.
    if (meshDetail.exchange (index) != index)
        refresh (false, true);
}

void MicroscopeComponent::setDollyMode (bool shouldDolly)
{
    dollyMode = shouldDolly;
    requestFrame();
}

// Values that are not finite are turned away before the clamp, which could not put a NaN in range.
// The comparison comes after the clamp, so turning the wheel further at either limit does no work.
void MicroscopeComponent::setZoom (float newZoom)
{
    if (! std::isfinite (newZoom))
        return;

    newZoom = juce::jlimit (minZoom, maxZoom, newZoom);

    if (newZoom != zoom.load())
    {
        zoom = newZoom;
        // The step for the new zoom is worked out, but the mesh keeps its present density until
        // something asks for a rebuild, so zooming stays quick.
        refresh (false, false);
    }
}

void MicroscopeComponent::setLightColours (juce::Colour main, juce::Colour main2)
{
    {
        const juce::SpinLock::ScopedLockType lock (recordLock);
        lighting.setLightColours (main, main2);
    }

    requestFrame();
}

// Replaces the text drawn on the overlay and on the room's walls. The former path is swapped out
// and freed after the spin lock is released, so the render thread does not spin while that
// happens.
void MicroscopeComponent::setEncipheredText (const juce::String& plainText)
{
    // Made here, where the fonts live; the render thread only fills it.
    auto outline = EncipheredText::outline (EncipheredText::encipher (plainText), 48.0f);

    {
        const juce::SpinLock::ScopedLockType lock (recordLock);
        std::swap (encipheredOutline, outline);
    }

    // Raised after the new outline is in place: the render thread then loads the textures again
    // and draws the new mark into them. The overlay is painted whole because a partial repaint
    // covers just the areas it lists.
    texturesLoaded = false;
    overlayWholeDirty = true;
    repaintOverlay();
}

// Hands out a copy made under the lock, so the caller can read it while the setters go on.
MicroscopeLighting MicroscopeComponent::getLighting() const
{
    const juce::SpinLock::ScopedLockType lock (recordLock);
    return lighting;
}

void MicroscopeComponent::setHeatRamp (int mode, const ColourRamp& ramp)
{
    {
        const juce::SpinLock::ScopedLockType lock (recordLock);

        switch (mode)
        {
            case excursionHeat:
                excursionRamp = ramp;
                break;
            case widthHeat:
                widthRamp = ramp;
                break;
            case landHeat:
                landRamp = ramp;
                break;
            // The velocity ramp cannot be set here; its mode and unknown ones change nothing and
            // ask for no frame.
            default:
                return;
        }
    }

    requestFrame();
}

ColourRamp MicroscopeComponent::getHeatRamp (int mode) const
{
    const juce::SpinLock::ScopedLockType lock (recordLock);

    switch (mode)
    {
        case excursionHeat:
            return excursionRamp;
        case widthHeat:
            return widthRamp;
        case landHeat:
            return landRamp;
        default:
            return velocityRamp;
    }
}

//==============================================================================
void MicroscopeComponent::setViewAngle (float radians)
{
    if (! std::isfinite (radians))
        return;

    // Clamped first, then given to target and user value alike. The whole-disc view redirects the
    // lights and the camera radius but leaves the view angle's target alone, so there is no
    // separate choice to remember.
    const auto angle = juce::jlimit (lowestViewAngle, highestViewAngle, radians);
    camera.viewAngle.setTarget (angle);
    camera.viewAngle.setUserValue (angle);
    requestFrame();
}

void MicroscopeComponent::setLightAngle (float degrees)
{
    if (! std::isfinite (degrees))
        return;

    // Remembered even while the whole disc is shown, when the overview's light stays in force. The
    // next refresh in a groove close-up makes this angle the target.
    camera.lightAngle.setUserValue (degrees);

    if (! isWholeDiscVisible())
        camera.lightAngle.setTarget (degrees);

    requestFrame();
}

void MicroscopeComponent::setCameraRadius (float radiusMetres)
{
    if (! std::isfinite (radiusMetres))
        return;

    // The limits are half the inner and outer diameters of the current disc size, in metres, so
    // the camera stays over the grooved part.
    const auto inner = (float) (DiscDimensions::innerDiameterMetres (discSize) * 0.5);
    const auto outer = (float) (DiscDimensions::outerDiameterMetres (discSize) * 0.5);
    const auto radius = juce::jlimit (inner, outer, radiusMetres);
    camera.cameraRadius.setUserValue (radius);

    if (! isWholeDiscVisible())
    {
        camera.cameraRadius.setTarget (radius);

        // With Ctrl held the camera goes there at once instead of easing, so it keeps up with a
        // drag.
        if (isCtrlHeld())
            camera.cameraRadius.jumpToTarget();
    }

    requestFrame();
}

void MicroscopeComponent::setDiscRotation (double radians)
{
    if (! std::isfinite (radians))
        return;

    // An angle of 0 aims at about -1.571. The angle is not reduced to one turn, so a rotation that
    // grows over many turns has no jump in it.
    camera.discRotation.setTarget (radians - rotationOffset);

    if (isCtrlHeld())
        camera.discRotation.jumpToTarget();

    // More than a frame is needed: the angles in view depend on the camera's radius, which
    // setViewTime sets just before calling this.
    refresh (false, false);
}

// Moves camera and disc to a moment of the recording. It finds the record for that time as a share
// of the whole length, takes the radius from it and turns the disc to match. Without records, or
// with a time that is not finite, nothing changes. A length of zero or less leads to the first
// record.
void MicroscopeComponent::setViewTime (double seconds, double wholeSeconds)
{
    if (! std::isfinite (seconds) || std::isnan (wholeSeconds))
        return;

    const auto hasLength = wholeSeconds > 0.0;
    double radius = 0.0, rotation = 0.0;

    if (grooveMode)
    {
        if (grooveCount <= 0)
            return;

        // With 1000 records over 2 s, 0.5 s gives floor (250.5) + 1 = 251. At the very end the sum
        // is 1001, which the next line limits to 999.
        const auto position = hasLength ? std::floor (grooveCount * seconds / wholeSeconds + 0.5) + 1.0 : 0.0;
        // Limited while still a double: converting a negative or far too large double to an index
        // would be undefined behaviour.
        const auto& record = grooveRecords[(size_t) juce::jlimit (0.0, (double) grooveCount - 1.0, position)];
        radius = record.baseRadius;
        // The phase counts turns, and the disc turns backwards to bring it under the camera: a
        // phase of 0.25 becomes about -1.571 radians, to which setDiscRotation adds its own
        // quarter turn back.
        rotation = -viewTwoPi * (double) (float) record.phase;
    }
    else
    {
        if (coarseCount <= 0)
            return;

        const auto position = hasLength ? std::floor (coarseCount * seconds / wholeSeconds) : 0.0;
        radius = coarseRecords[(size_t) juce::jlimit (0.0, (double) coarseCount - 1.0, position)].centreRadius;
        // Coarse records are too far apart to turn the disc by, so the angle comes from the time
        // itself: at 1.8 s a revolution, 0.9 s is half a turn backwards.
        rotation = -viewTwoPi * seconds / secondsPerRevolution();
    }

    viewTime = seconds;
    // The radius goes first because setDiscRotation ends in a refresh, which works with the
    // camera's radius.
    setCameraRadius ((float) radius);
    setDiscRotation (rotation);
}

void MicroscopeComponent::resetAnimation()
{
    camera.reset();
    // The next frame then shows the room's colour alone and asks for the one that brings the
    // scene.
    firstFrame = true;
}

void MicroscopeComponent::snapAnimation()
{
    camera.snap();
    requestFrame();
}

//==============================================================================
bool MicroscopeComponent::isWholeDiscVisible() const noexcept
{
    // Twice the radius in millimetres times the pixel scale is the disc's width on screen: a
    // radius of 0.15 m at 2 pixels per millimetre gives 600, so a view 800 wide shows it all. The
    // scale is that of the last refresh.
    return (double) getWidth() >= (double) discRadius * (double) pixelsPerMm * wholeDiscMillimetresPerRadius;
}

float MicroscopeComponent::zoomForMagnification (float m) const noexcept
{
    const auto width = getWidth();

    if (width <= 0 || ! std::isfinite (m))
        return zoom;

    // The reverse of the scale in refresh. On a display with 3.78 pixels per millimetre, life size
    // in a view 800 wide needs a zoom of 3.78 * 4000 / 800 = 18.9. The result is not limited here;
    // setZoom does that.
    return (float) ((double) displayPixelsPerMm * fieldWidthTimesZoom * 1000.0 * m / width);
}

float MicroscopeComponent::fitZoom() const noexcept
{
    const auto radius = (double) discRadius;
    const auto width = getWidth();

    // Without a disc, or a view, there is nothing to fit.
    if (! isPositive (radius) || width <= 0)
        return zoom;

    return (float) (width / ((overlayPixels (300.0f, uiScale) + 2) * radius));
}

double MicroscopeComponent::secondsInView() const noexcept
{
    // The share of a turn in view times the length of a turn: angles of 1.471 and 1.670 span about
    // 0.2 radians, which at 1.8 s a revolution is about 0.057 s.
    return ((double) viewAngleEnd - (double) viewAngleStart) / viewTwoPi * secondsPerRevolution();
}

int MicroscopeComponent::getGrooveMeshStep() const noexcept
{
    const auto detail = meshDetail.load();
    // Detail 0 gives the largest step, so the coarsest strip, and the last detail gives step 1,
    // close to every record. An index outside the range means automatic: the step follows the
    // zoom.
    return juce::isPositiveAndBelow (detail, meshDetailCount) ? meshDetailCount - detail : zoomMeshStep.load();
}

// Takes fewer records the further out the view is. From 60 percent of the largest zoom upwards the
// farness is 0 and the step 1. At a tenth of it smootherstep (1 / 6) is about 0.035, so the step
// is floor (0.965 * 10) = 9.
int MicroscopeComponent::meshStepForZoom (float zoomToUse) noexcept
{
    if (! isPositive (zoomToUse))
        return 1;

    const auto z = (double) zoomToUse;
    const auto farness = 1.0 - smootherstep (std::min (1.0, z / (0.6 * (double) maxZoom)));
    return std::max (1, (int) std::floor (farness * (double) maxZoom / z));
}

//==============================================================================
bool MicroscopeComponent::getRadialRange (double& first, double& last) const noexcept
{
    // Cleared at the start so that a caller who ignores the result reads zeros. The values are the
    // radii of the first and last record in their order, not sorted by size.
    first = last = 0.0;

    if (grooveMode)
    {
        if (grooveCount <= 0)
            return false;

        first = grooveRecords[0].baseRadius;
        last = grooveRecords[grooveCount - 1].baseRadius;
        return true;
    }

    if (coarseCount <= 0)
        return false;

    first = coarseRecords[0].centreRadius;
    last = coarseRecords[coarseCount - 1].centreRadius;
    return true;
}

// Reads the measurements at one record, with the index limited to the records there are. Without
// records the defaults come back. Lengths keep the unit of the records, and velocity is that unit
// per second.
MicroscopeComponent::ReadOut MicroscopeComponent::getGrooveValuesAt (int index) const noexcept
{
    ReadOut values;

    if (grooveCount <= 0)
        return values;

    const auto i = juce::jlimit (0, grooveCount - 1, index);
    const auto& record = grooveRecords[i];
    values.radius = record.baseRadius;
    values.width = record.outerWall - record.innerWall;
    // How far the middle between the walls has left the unmodulated radius, positive outwards.
    // Walls at 0.10000 and 0.10006 m around a base of 0.10002 m give a width of 60 micrometres and
    // an excursion of 10.
    values.excursion = (record.innerWall + record.outerWall) / 2.0 - record.baseRadius;

    if (i > 0)
    {
        const auto& previous = grooveRecords[i - 1];
        // The faster of the two walls counts. A move of 1 micrometre from one record to the next
        // at 48000 records a second is 0.048 m/s. The first record has no predecessor and keeps
        // the default.
        values.velocity = std::max (std::abs (record.outerWall - previous.outerWall), std::abs (record.innerWall - previous.innerWall)) * sampleRate;
    }

    const auto perRevolution = (int) std::floor (recordsPerRevolution());

    if (perRevolution >= 0 && i >= perRevolution)
    {
        // The groove runs inwards, so the turn before lies outside this one, and the land is the
        // gap between its inner wall and this outer wall. At 86400 records a turn, record 90000 is
        // compared with record 3600. A negative value means the two turns overlap; the first turn
        // has no neighbour and reports no land.
        values.land = grooveRecords[i - perRevolution].innerWall - record.outerWall;
        values.hasLand = true;
    }

    return values;
}

MicroscopeComponent::ReadOut MicroscopeComponent::getCoarseValuesAt (int index) const noexcept
{
    ReadOut values;

    if (coarseCount <= 0)
        return values;

    const auto& record = coarseRecords[juce::jlimit (0, coarseCount - 1, index)];
    values.radius = record.centreRadius;
    values.width = record.width;
    // The larger of the two excursions without its sign, unlike the groove's value, which tells
    // inwards from outwards.
    values.excursion = std::max (std::abs (record.innerExcursion), std::abs (record.outerExcursion));
    values.velocity = record.velocity;
    values.hasLand = record.land != CoarseRecord::noLand;
    // A record can carry a marker in place of a land width; it is turned into hasLand and a plain
    // 0 so that the marker never reaches a display.
    values.land = values.hasLand ? record.land : 0.0;
    return values;
}

//==============================================================================
MicroscopeOverlay MicroscopeComponent::getOverlay() const
{
    MicroscopeOverlay::View view;
    view.width = getWidth();
    view.height = getHeight();
    view.uiScale = uiScale;
    view.pixelsPerMm = pixelsPerMm;
    view.magnification = magnification;
    view.imperial = imperialUnits;
    view.reticleMode = reticleMode;
    return MicroscopeOverlay::compute (view);
}

// Paints the overlay at the render thread's last known scale into a picture kept between calls,
// then passes on a copy. Where possible just the changed areas are painted again.
void MicroscopeComponent::repaintOverlay (bool force)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto scale = renderScale.load();
    const auto width = juce::roundToInt ((float) getWidth() * scale), height = juce::roundToInt ((float) getHeight() * scale);
    juce::Image image;

    if (width > 0 && height > 0)
    {
        // The kept picture is of no use once its text, interface scale, render scale or size has
        // changed. The comparison relies on overlayScale still holding the previous scale, which
        // is why that is stored further down.
        const auto whole = overlayWholeDirty || paintedOverlayUiScale != uiScale.load() || overlayScale.load() != scale
                           || paintedOverlay.getWidth() != width || paintedOverlay.getHeight() != height;

        // Cleared to transparent so the scene shows through, and held in ordinary memory so that
        // painting it needs no GL context.
        if (whole)
            paintedOverlay = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

        {
            juce::Graphics g (paintedOverlay);

            // Only the strip and the band change between whole repaints: the rest stays.
            if (! whole)
            {
                juce::RectangleList<int> renewed;

                // Scaled to physical pixels and widened to whole ones, so no half-covered edge
                // keeps old paint: 10 to 21 at a scale of 1.25 is 12.5 to 26.25, and becomes 12 to
                // 27.
                for (const auto& area : MicroscopeOverlay::repaintArea (getWidth(), getHeight(), uiScale, reticleMode, force))
                    renewed.add (area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());

                // Emptied first, because translucent parts painted over their old selves would
                // grow denser with each repaint.
                for (const auto& area : renewed)
                    paintedOverlay.clear (area);

                // Set before the scale transform is added, since these areas are already in
                // physical pixels. It also keeps the painting below from touching the parts that
                // stay.
                g.reduceClipRegion (renewed);
            }

            g.addTransform (juce::AffineTransform::scale (scale));
            paintOverlay (g);
        }

        overlayWholeDirty = false;
        paintedOverlayUiScale = uiScale;

        // The GL thread draws its own copy while this one is painted again.
        image = paintedOverlay.createCopy();
    }
    else
    {
        // Dropping the picture makes the next repaint with a real size a whole one. The empty
        // image handed over is ignored by drawOverlay.
        paintedOverlay = {};
    }

    overlayScale = scale;

    {
        // One the GL thread never took is let go here: it never reached the texture cache.
        const juce::SpinLock::ScopedLockType lock (overlayLock);
        std::swap (pendingOverlay, image);
    }

    requestFrame();
}

void MicroscopeComponent::setModifierSource (std::function<juce::ModifierKeys()> source)
{
    // An empty function restores the real keyboard, so isCtrlHeld can call the source without a
    // test.
    modifierSource = source != nullptr ? std::move (source) : []
    { return juce::ModifierKeys::getCurrentModifiersRealtime(); };
}

//==============================================================================
void MicroscopeComponent::mouseDown (const juce::MouseEvent& e)
{
    // The last added first; a listener may remove itself meanwhile.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            listener->microscopeMouseDown (e);
}

void MicroscopeComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Counting down means that a listener which removes itself shifts just those already called.
    // An index past the end of a JUCE array gives null, which the test catches.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            listener->microscopeMouseDrag (e);
}

// One event is one step whatever its strength: from 10 a step in leads to 12 and a step out back
// to 10, within the limits setZoom keeps.
void MicroscopeComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Any wheel without an upward turn, a sideways scroll included, zooms out.
    setZoom (wheel.deltaY > 0.0f ? zoom * 1.2f : zoom / 1.2f);
}

void MicroscopeComponent::paint (juce::Graphics& g)
{
    // Only while no context draws here: the view as its context's first frame shows it.
    g.fillAll (roomColour);
    glAttachment.componentPainted();
}

void MicroscopeComponent::paintOverlay (juce::Graphics& g)
{
    getOverlay().paint (g);

    juce::Path outline;
    {
        // The path is copied so that the drawing itself, which takes far longer, happens without
        // the spin lock.
        const juce::SpinLock::ScopedLockType lock (recordLock);
        outline = encipheredOutline;
    }

    // Small and faint along the bottom edge.
    const auto s = uiScale.load();
    EncipheredText::draw (g, outline, { (float) getWidth() * 0.5f, (float) getHeight() - 12.0f * s }, 110.0f * s, juce::Colours::white.withAlpha (0.35f));
}

void MicroscopeComponent::resized()
{
    refresh (false, true);
}

//==============================================================================
void MicroscopeComponent::initialise()
{
    {
        const juce::SpinLock::ScopedLockType lock (recordLock);
        lighting.setDefaultMaterials();
    }

    {
        // The message thread's rebuild may reach for the dynamic meshes at any moment.
        const juce::ScopedLock lock (meshLock);
        grooveMesh = std::make_unique<GlMesh<MeshVertex>>();
        coarseMesh = std::make_unique<GlMesh<CoarseVertex>>();
    }

    discMesh = std::make_unique<GlMesh<MeshVertex>>();
    labelMesh = std::make_unique<GlMesh<TexturedVertex>>();
    spindleMesh = std::make_unique<GlMesh<MeshVertex>>();
    boxMesh = std::make_unique<GlMesh<MeshVertex>>();
    // The meshes just made are empty; the first frame that draws the scene sees this flag and
    // fills them.
    staticMeshesDirty = true;

    // Textures belong to the context they were made in, so a new context has to load them again.
    texturesLoaded = false;
    // Cleared before the build: a shader source set meanwhile raises it again, and a later frame
    // builds once more.
    programsDirty = false;
    buildPrograms();
    resetAnimation();

    // Only the message thread builds the dynamic meshes, and the view numbers read the
    // component's bounds: the refresh goes there, and not at all once the view is gone.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MicroscopeComponent> (this)]
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->refresh (false, true); });
}

void MicroscopeComponent::buildPrograms()
{
    // All four, whatever the mode: a mode switch while the context lives finds its program.
    // A program that fails keeps the one built before it.
    const std::pair<std::unique_ptr<MicroscopeProgram>*, MicroscopeProgram::Kind> programs[] = {
        { &grooveProgram, MicroscopeProgram::Kind::groove },
        { &backgroundProgram, MicroscopeProgram::Kind::background },
        { &textureProgram, MicroscopeProgram::Kind::texture },
        { &coarseProgram, MicroscopeProgram::Kind::coarseModel }
    };

    for (const auto& [holder, kind] : programs)
    {
        juce::String text;
        {
            const juce::ScopedLock lock (hookLock);
            // A source that was set is called here on the render thread while hookLock is held;
            // without one the built-in text is used.
            text = shaderTextSource != nullptr ? shaderTextSource (kind) : MicroscopeProgram::getShaderText (kind);
        }

        if (auto built = MicroscopeProgram::build (openGLContext, kind, text))
            *holder = std::move (built);
    }
}

void MicroscopeComponent::setShaderTextSource (std::function<juce::String (MicroscopeProgram::Kind)> source)
{
    {
        const juce::ScopedLock lock (hookLock);
        shaderTextSource = std::move (source);
    }

    // Raised after the source is stored, so the frame that sees the flag builds from the new
    // texts.
    programsDirty = true;
    requestFrame();
}

bool MicroscopeComponent::hasProgram (MicroscopeProgram::Kind kind) const noexcept
{
    switch (kind)
    {
        case MicroscopeProgram::Kind::groove:
            return grooveProgram != nullptr;
        case MicroscopeProgram::Kind::background:
            return backgroundProgram != nullptr;
        case MicroscopeProgram::Kind::texture:
            return textureProgram != nullptr;
        case MicroscopeProgram::Kind::coarseModel:
            return coarseProgram != nullptr;
    }

    return false;
}

GLuint MicroscopeComponent::getProgramId (MicroscopeProgram::Kind kind) const noexcept
{
    // The order must match the numbers of MicroscopeProgram::Kind, because the kind is used as the
    // index. A missing program is answered with 0, which in GL means no program.
    const MicroscopeProgram* programs[] = { grooveProgram.get(), backgroundProgram.get(), textureProgram.get(), coarseProgram.get() };
    const auto* program = programs[juce::jlimit (0, 3, (int) kind)];
    return program != nullptr ? program->getProgram().getProgramID() : 0;
}

namespace
{
juce::Image decodeResource (const char* name)
{
    // Decoded without the image cache: this runs on the GL thread, once per context.
    int size = 0;
    // An unknown name, or data that cannot be decoded, ends in an invalid image instead of an
    // error.
    const auto* data = BinaryData::getNamedResource (name, size);
    return data != nullptr && size > 0 ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
}
} // namespace

void MicroscopeComponent::loadTextures()
{
    juce::Path outline;
    {
        const juce::SpinLock::ScopedLockType lock (recordLock);
        outline = encipheredOutline;
    }

    const auto side = decodeResource ("side_jpg");
    // The one decoded side picture serves faces 0, 1 and 3.
    const juce::Image environment[] = { side, side, decodeResource ("front_jpg"), side, decodeResource ("top_jpg"), decodeResource ("bottom_jpg") };

    // The mark in dark ink across each wall, floor and ceiling, below the middle.
    for (const auto face : { 0, 2, 4, 5 })
    {
        // A JUCE image is a handle to shared pixels, so drawing on this copy changes the picture
        // in the array. Faces 1 and 3 share face 0's pixels and are left out of the loop, or the
        // mark would be drawn over itself three times.
        auto image = environment[face];

        if (image.isValid())
        {
            juce::Graphics g (image);
            const auto w = (float) image.getWidth(), h = (float) image.getHeight();
            // On a face 1000 pixels square the mark is centred at 500, 700 and is 450 wide.
            EncipheredText::draw (g, outline, { w * 0.5f, h * 0.7f }, w * 0.45f, juce::Colour (0x40000000));
        }
    }

    for (int face = 0; face < 6; ++face)
        environmentMap.loadCubeMapFace (environment[face], face);

    const auto reflectiveSide = decodeResource ("refl_side_png");
    const auto reflectiveBottom = decodeResource ("refl_bottom_png");

    for (int face = 0; face < 6; ++face)
        reflectivityMap.loadCubeMapFace (face < 5 ? reflectiveSide : reflectiveBottom, face);

    labelTexture.loadImage (decodeResource ("stickerTexture_png"));
}

// Runs on the render thread, the one thread that makes, fills, draws and drops these four meshes,
// so it takes no lock. The radius is read once, so label and disc agree even if the message thread
// changes it meanwhile.
void MicroscopeComponent::rebuildStaticMeshes()
{
    const auto radius = discRadius.load();

    MeshBuilder::buildBox (boxMesh->getWriter());
    boxMesh->publish();
    MeshBuilder::buildSpindle (spindleMesh->getWriter());
    spindleMesh->publish();
    // The radius in metres times 2000 is the diameter in millimetres: 0.15 becomes 300, which is
    // above 250 and gets the larger label.
    MeshBuilder::buildLabel (labelMesh->getWriter(), MeshBuilder::labelRadiusForDiameter (radius * 2000.0f));
    labelMesh->publish();
    MeshBuilder::buildDiscBody (discMesh->getWriter(), radius);
    discMesh->publish();
}

// Draws one frame: prepares the buffer, loads what has been marked stale, then draws scene and
// overlay. The first frame and a held scene stop early with the background alone, but by then
// textures and programs are loaded, so that work is not left for the moment the scene appears.
void MicroscopeComponent::render()
{
    using namespace juce::gl;

    ++framesBegun;
    grooveIndicesDrawn = 0;
    const auto width = getWidth(), height = getHeight();
    const auto physical = physicalFrameSize (width, height, openGLContext.getRenderingScale());
    const auto physicalWidth = physical.x, physicalHeight = physical.y;

    // Physical pixels per logical one, for everything drawn at the frame's resolution.
    const auto scale = width > 0 ? (float) physicalWidth / (float) width : (float) openGLContext.getRenderingScale();
    glViewport (0, 0, physicalWidth, physicalHeight);
    // When the multisampled buffer cannot be set up, the sample count is reported as 1.
    sceneSamples = sceneBuffer.begin (physicalWidth, physicalHeight) ? sceneBuffer.getSamples() : 1;
    glClearColor (roomColour.getFloatRed(), roomColour.getFloatGreen(), roomColour.getFloatBlue(), 0.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    if (! texturesLoaded)
    {
        loadTextures();
        texturesLoaded = true;
    }

    if (programsDirty.exchange (false))
        buildPrograms();

    if (firstFrame.exchange (false))
    {
        // The room's colour only: the scene comes with the next frame.
        requestFrame();
        lastFrameAskedForAnother = true;
        sceneBuffer.resolve();
        glFinish();
        notifyFrameObserver();
        return;
    }

    // No further frame is asked for while the scene is held: whatever ends the hold is followed by
    // a request.
    if (sceneHeld.load())
    {
        // The page's dark background, no overlay: nothing of the view yet.
        lastFrameAskedForAnother = false;
        sceneBuffer.resolve();
        glFinish();
        notifyFrameObserver();
        notifyFrameObserver (true);
        return;
    }

    if (snapOnRelease.exchange (false))
    {
        // Applied before the snap, so that the camera lands on the targets that belong to the
        // present zoom instead of easing there after the scene appears.
        camera.applyZoomMode (zoom, dollyMode);
        camera.snap();
    }

    lastFrameAskedForAnother = drawScene (width, height, physical);
    sceneBuffer.resolve();
    // Observers are told twice: here with the bare scene, and again once the overlay lies over it.
    notifyFrameObserver();
    drawOverlay (physicalWidth, physicalHeight, scale);
    notifyFrameObserver (true);

    // Software GL draws when the buffers swap, which JUCE does holding the display's lock that
    // the message thread needs for its events: the drawing ends here, before the swap.
    glFinish();
}

void MicroscopeComponent::drawOverlay (int viewportWidth, int viewportHeight, float scale)
{
    using namespace juce::gl;

    // The exchange comes first so that it runs whatever the second test says: the repaint posted
    // below reads the scale stored by it. The second test catches an overlay still painted for
    // another scale.
    if (renderScale.exchange (scale) != scale || overlayScale.load() != scale)
    {
        // The overlay was painted for another scale: painted again on the message thread.
        if (! overlayRepaintPosted.exchange (true))
            juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MicroscopeComponent> (this)]
                                             {
                                                 if (safeThis != nullptr)
                                                 {
                                                     // Cleared before the repaint, so a scale that
                                                     // changes while it runs can post the next one. Until
                                                     // then the flag keeps a run of frames from queueing
                                                     // one repaint each.
                                                     safeThis->overlayRepaintPosted = false;
                                                     safeThis->repaintOverlay();
                                                 } });
    }

    juce::Image arrived;
    {
        const juce::SpinLock::ScopedLockType lock (overlayLock);
        // The swap leaves the pending image empty, so a picture is taken once. When nothing new
        // has arrived, the last one taken is drawn again.
        std::swap (arrived, pendingOverlay);
    }

    if (arrived.isValid())
        drawnOverlay = arrived;

    if (! drawnOverlay.isValid() || viewportWidth <= 0 || viewportHeight <= 0)
        return;

    // The overlay is a flat picture over everything; the depth values and face culling left by the
    // scene could hide it.
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_CULL_FACE);

    if (auto renderer = juce::createOpenGLGraphicsContext (openGLContext, viewportWidth, viewportHeight))
    {
        juce::Graphics g (*renderer);
        // Stretched over the whole viewport, so a picture painted for the previous scale still
        // covers the view until its replacement arrives.
        g.drawImage (drawnOverlay, juce::Rectangle<float> ((float) viewportWidth, (float) viewportHeight));
    }
}

// Draws from back to front: room, disc, label, then the groove or the disc model, and the spindle
// last. Returns whether the camera is still moving, in which case it has asked for the next frame.
bool MicroscopeComponent::drawScene (int width, int height, juce::Point<int> physical)
{
    using namespace juce::gl;

    camera.advance (camera.frameTime (juce::Time::getMillisecondCounterHiRes()));

    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable (GL_MULTISAMPLE);
    glEnable (GL_LINE_SMOOTH);
    glEnable (GL_DITHER);
    glEnable (GL_DEPTH_TEST);

    if (staticMeshesDirty.exchange (false))
        rebuildStaticMeshes();

    MicroscopeLighting lights;
    auto heatRamp = velocityRamp;
    // Read once for the frame, so a switch by the message thread halfway through cannot mix two
    // modes in one picture.
    const auto showGroove = grooveMode.load();
    const auto drawLines = wireframe.load();
    const auto heatMode = heatMapMode.load();
    {
        const juce::SpinLock::ScopedLockType lock (recordLock);
        // Copied so the lock is held briefly, and so the material changes further down stay within
        // this frame.
        lights = lighting;

        if (heatMode == excursionHeat)
            heatRamp = excursionRamp;
        else if (heatMode == widthHeat)
            heatRamp = widthRamp;
        else if (heatMode == landHeat)
            heatRamp = landRamp;
    }

    // Done before the matrices are computed, which take the camera as it stands at that moment.
    camera.applyZoomMode (zoom, dollyMode);
    const auto frame = CameraFrame::compute (CameraFrame::Pose::from (camera, width, height, showGroove));
    const auto resolutionX = (float) physical.x, resolutionY = (float) physical.y;

    // Every program that is lit takes all four lights, with their places.
    const auto applyLights = [&] (const UniformSet& uniforms)
    {
        for (int light = 0; light < MicroscopeLighting::lightCount; ++light)
        {
            uniforms.set (lightPositionUniform (light), frame.lightPositions[light]);
            lights.applyLight (light, uniforms, drawLines);
        }
    };

    // The disc's uniforms, shared by the groove program's draws.
    const auto setDiscMatrices = [&] (const UniformSet& uniforms)
    {
        uniforms.set (UniformName::modelMatrix, frame.discModel);
        uniforms.set (UniformName::normalMatrix, frame.normal);
    };

    glActiveTexture (GL_TEXTURE0);
    environmentMap.bindCubeMap();

    if (grooveProgram != nullptr)
    {
        // A program keeps its uniforms until they are set again, so view, resolution and camera
        // position given here also serve its later draws in this frame.
        grooveProgram->use();
        const auto& uniforms = grooveProgram->getUniforms();
        uniforms.set (UniformName::flatShading, 0);
        uniforms.set (UniformName::isGroove, 0.0f, 0.0f);
        uniforms.set (UniformName::resolution, resolutionX, resolutionY);
        applyLights (uniforms);
        setDiscMatrices (uniforms);
        uniforms.set (UniformName::projectionMatrix, frame.projection);
        uniforms.set (UniformName::viewMatrix, frame.view);
        uniforms.set (UniformName::cameraPos, frame.cameraPosition);
    }

    // Core profiles take no polygon mode for front faces alone; culling picks the faces.
    glEnable (GL_CULL_FACE);
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);

    if (backgroundProgram != nullptr)
    {
        backgroundProgram->use();
        const auto& uniforms = backgroundProgram->getUniforms();
        uniforms.set (UniformName::materialTex, 0);
        uniforms.set (UniformName::reflectivityTex, 1);
        glActiveTexture (GL_TEXTURE1);
        reflectivityMap.bindCubeMap();
        // Back to unit 0, because the later binds go to whichever unit is active.
        glActiveTexture (GL_TEXTURE0);
        uniforms.set (UniformName::resolution, resolutionX, resolutionY);
        uniforms.set (UniformName::modelMatrix, frame.boxModel);
        // The room takes the normal matrix without the disc's rotation, as it does not turn with
        // the disc.
        uniforms.set (UniformName::normalMatrix, frame.normalUnrotated);
        uniforms.set (UniformName::projectionMatrix, frame.projection);
        uniforms.set (UniformName::viewMatrix, frame.view);
        uniforms.set (UniformName::cameraPos, frame.cameraPosition);
        applyLights (uniforms);
        lights.applyMaterial (3, uniforms);
        boxMesh->draw (backgroundProgram->getAttributes());
    }

    // Disc and label lie almost in one plane and would flicker against each other by depth, so
    // their order decides: the label goes over the disc. With the test off GL writes no depth
    // either, so the disc body cannot hide the groove drawn next.
    glDisable (GL_DEPTH_TEST);

    if (grooveProgram != nullptr)
    {
        grooveProgram->use();
        const auto& uniforms = grooveProgram->getUniforms();
        setDiscMatrices (uniforms);
        uniforms.set (UniformName::projectionMatrix, frame.projection);
        auto& lacquer = lights.getMaterial (0);
        lacquer.rimThreshold = 0.988f;
        lacquer.rimAmount = 0.02f;
        lights.applyMaterial (0, uniforms);
        applyLights (uniforms);
        discMesh->draw (grooveProgram->getAttributes());
    }

    if (textureProgram != nullptr)
    {
        textureProgram->use();
        const auto& uniforms = textureProgram->getUniforms();
        lights.applyMaterial (1, uniforms);
        applyLights (uniforms);
        uniforms.set (UniformName::flatShading, 0);
        uniforms.set (UniformName::normalsMode, 0);
        uniforms.set (UniformName::resolution, resolutionX, resolutionY);
        setDiscMatrices (uniforms);
        uniforms.set (UniformName::projectionMatrix, frame.projection);
        uniforms.set (UniformName::viewMatrix, frame.view);
        uniforms.set (UniformName::materialTex, 0);
        labelTexture.bind();
        labelMesh->draw (textureProgram->getAttributes());
        labelTexture.unbind();
    }

    glEnable (GL_DEPTH_TEST);
    environmentMap.bindCubeMap();

    if (showGroove)
    {
        // Held while the groove is drawn, so the builder cannot hand over a new mesh in the
        // middle.
        const juce::ScopedLock lock (meshLock);

        if (grooveProgram != nullptr)
        {
            grooveProgram->use();
            const auto& uniforms = grooveProgram->getUniforms();
            // The walls may be seen from either side, so no face is culled.
            glDisable (GL_CULL_FACE);
            glPolygonMode (GL_FRONT_AND_BACK, drawLines ? GL_LINE : GL_FILL);
            setDiscMatrices (uniforms);
            // The shader gets 2 while the camera's view angle is above zero and 1 otherwise; 0
            // marks what is not groove.
            uniforms.set (UniformName::isGroove, camera.viewAngle.getCurrent() > 0.0 ? 2.0f : 1.0f, magnification.load());
            auto& lacquer = lights.getMaterial (0);
            lacquer.rimThreshold = 0.9f;
            lacquer.rimAmount = 0.05f;
            lacquer.reflectivity = 0.05f;
            lights.applyMaterial (0, uniforms);
            applyLights (uniforms);
            uniforms.set (UniformName::flatShading, drawLines ? 1 : 0);
            grooveMesh->draw (grooveProgram->getAttributes());
            grooveIndicesDrawn = grooveMesh->getIndexCount();
            // Set back because the spindle, and the disc in the next frame, are drawn with the
            // same program.
            uniforms.set (UniformName::flatShading, 0);
            uniforms.set (UniformName::isGroove, 0.0f, 0.0f);
        }
    }
    else
    {
        glEnable (GL_CULL_FACE);
        glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);

        if (coarseProgram != nullptr)
        {
            coarseProgram->use();
            const auto& uniforms = coarseProgram->getUniforms();
            uniforms.set (UniformName::coarseViewMode, heatMode);
            // The four thresholds and three colours come from the ramp chosen above under the
            // lock, so one frame never mixes two ramps.
            uniforms.set (UniformName::coldHotThesholds, heatRamp.low1, heatRamp.high1, heatRamp.low2, heatRamp.high2);
            const auto setColour = [&uniforms] (UniformName name, juce::uint32 argb)
            {
                const juce::Colour colour (argb);
                uniforms.set (name, colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue());
            };
            setColour (UniformName::coldColour, heatRamp.colour0);
            setColour (UniformName::normalColour, heatRamp.colour1);
            setColour (UniformName::hotColour, heatRamp.colour2);
            uniforms.set (UniformName::resolution, resolutionX, resolutionY);
            uniforms.set (UniformName::modelMatrix, frame.discModel);
            uniforms.set (UniformName::projectionMatrix, frame.projection);
            uniforms.set (UniformName::viewMatrix, frame.view);
            coarseMesh->draw (coarseProgram->getAttributes());
        }
    }

    // The groove may have left wireframe and no culling behind; the spindle is a solid body and
    // needs both undone.
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
    glEnable (GL_CULL_FACE);

    if (grooveProgram != nullptr)
    {
        grooveProgram->use();
        const auto& uniforms = grooveProgram->getUniforms();
        setDiscMatrices (uniforms);
        lights.applyMaterial (2, uniforms);
        spindleMesh->draw (grooveProgram->getAttributes());
    }

    glDisable (GL_CULL_FACE);
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);

    // This keeps an animation running: a moving camera asks for a frame after each one, and once
    // it rests the drawing stops until something calls requestFrame.
    if (! camera.isMoving())
        return false;

    requestFrame();
    return true;
}

void MicroscopeComponent::shutdown()
{
    // Let go of while the texture cache that knows it still lives.
    drawnOverlay = {};

    {
        // Builds test these pointers under the same lock, so one that finishes from now on finds
        // null and drops its result.
        const juce::ScopedLock lock (meshLock);
        grooveMesh.reset();
        coarseMesh.reset();
    }

    // These hold GL objects, which have to be released while their context is still there.
    discMesh.reset();
    labelMesh.reset();
    boxMesh.reset();
    spindleMesh.reset();
    labelTexture.release();
    sceneBuffer.release();
    environmentMap.release();
    reflectivityMap.release();
    grooveProgram.reset();
    coarseProgram.reset();
    backgroundProgram.reset();
    textureProgram.reset();
}

void MicroscopeComponent::setFrameObserver (std::function<void()> observer)
{
    const juce::ScopedLock lock (hookLock);
    frameObserver = std::move (observer);
}

void MicroscopeComponent::setComposedFrameObserver (std::function<void()> observer)
{
    const juce::ScopedLock lock (hookLock);
    composedFrameObserver = std::move (observer);
}

// The observer runs on the render thread with hookLock held. A setter called from another thread
// therefore waits for a running observer, and once it returns the former one is not called any
// more.
void MicroscopeComponent::notifyFrameObserver (bool composed)
{
    const juce::ScopedLock lock (hookLock);

    if (auto& observer = composed ? composedFrameObserver : frameObserver; observer != nullptr)
        observer();
}

//==============================================================================
void MicroscopeComponent::requestFrame()
{
    // Called from the message, builder and render threads alike; JUCE only marks the context as
    // needing a repaint, so the caller does not wait for the drawing.
    openGLContext.triggerRepaint();
}

bool MicroscopeComponent::isCtrlHeld() const
{
    return modifierSource().isCtrlDown();
}

// Finds the display that shows most of the view and returns its logical pixels per millimetre,
// which refresh needs to relate the view to life size.
float MicroscopeComponent::findDisplayPixelsPerMm() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto bounds = getScreenBounds();
    const juce::Displays::Display* holder = nullptr;
    auto largestArea = 0;

    for (const auto& display : displays.displays)
    {
        const auto overlap = display.totalArea.getIntersection (bounds);
        const auto area = overlap.getWidth() * overlap.getHeight();

        // A display without any overlap is never chosen, and of two equal ones the first stays. A
        // view that lies on no display falls back to the primary one.
        if (area > largestArea)
        {
            largestArea = area;
            holder = &display;
        }
    }

    if (holder == nullptr)
        holder = displays.getPrimaryDisplay();

    // A display that reports no density counts as the usual 96 dots per inch.
    const auto dpi = holder != nullptr && isPositive (holder->dpi) ? holder->dpi : 96.0;
    const auto scale = holder != nullptr && isPositive (holder->scale) ? holder->scale : 1.0;
    // Divided by the scale because the view measures itself in logical pixels: 96 dots per inch at
    // scale 1 and 192 at scale 2 both give about 3.78.
    return (float) (dpi / millimetresPerInch / scale);
}
