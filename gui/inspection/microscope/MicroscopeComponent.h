#pragma once

#include "gui/inspection/microscope/CameraAnimation.h"
#include "gui/inspection/microscope/CoarseRecord.h"
#include "gui/inspection/microscope/DeferredGlAttachment.h"
#include "gui/inspection/microscope/GlMesh.h"
#include "gui/inspection/microscope/MicroscopeLighting.h"
#include "gui/inspection/microscope/MicroscopeOverlay.h"
#include "gui/inspection/microscope/MicroscopeProgram.h"
#include "gui/inspection/microscope/MultisampledFrameBuffer.h"
#include "gui/inspection/microscope/OpenGLTextureEx.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/threads/JobThread.h"
#include "processor/InspectionRecords.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <memory>

class ParamController;

/** The OpenGL view of the inspection page: the captured groove, or the whole side's disc model
    as a heat map, seen through a microscope-like camera, with a two-dimensional overlay of
    reticle, scale bar and magnification.

    The message thread sets the view up: data, modes, zoom, and the targets and user values of
    the camera's smoothed values. The GL render thread draws frames from them on request and
    moves the smoothed values towards their targets, composing each frame with the overlay
    that the message thread painted. Everything the render thread reads is a single value
    written whole (relaxed atomics); the colour ramps, the lights and the overlay image cross
    under spin locks, and the groove mesh, built on a thread of its own, under meshLock. The
    frame being drawn holds nothing the message thread takes.

    Lengths are metres and angles radians, except the light angle (degrees). Sizes are logical
    pixels.
*/
class MicroscopeComponent : public juce::OpenGLAppComponent
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void microscopeMouseDown (const juce::MouseEvent&) = 0;
        virtual void microscopeMouseDrag (const juce::MouseEvent&) = 0;
    };

    enum HeatMap
    {
        excursionHeat = 0,
        widthHeat,
        velocityHeat,
        landHeat
    };

    static constexpr float minZoom = 10.0f;
    static constexpr float maxZoom = 16384.0f;
    static constexpr float defaultZoom = 32.0f;
    static constexpr double defaultRpm = 100.0 / 3.0;
    static constexpr double millimetresPerInch = 25.4;
    static constexpr float lowestViewAngle = -1.5707964f; // looking along the surface
    static constexpr float highestViewAngle = 0.34906584f; // 20 degrees past straight down
    static constexpr int meshDetailCount = 5;

    /** Velocity is always coloured by this fixed ramp (metres per second). */
    static constexpr ColourRamp velocityRamp = Palette::rampDarkToOrange;

    /** The controller is not owned; the page passes the processor's. */
    explicit MicroscopeComponent (ParamController&);
    ~MicroscopeComponent() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    //==============================================================================
    // Data (Message thread). The records are not owned: the owner keeps them alive while they are set.

    /** 0 for a 7-inch, 1 for a 10-inch, 2 for a 12-inch disc: the camera's radial limits. */
    void setDiscSize (int sizeIndex);
    /** Millimetres; the static meshes follow. A value that is not a positive number is ignored. */
    void setDiscDiameter (float millimetres);
    /** Revolutions per minute; a value that is not a positive number is ignored. */
    void setRpm (double rpm);
    /** Records per second of the shown data; a value that is not a positive number is ignored. */
    void setSampleRate (double recordsPerSecond);
    void markStaticMeshesDirty() noexcept { staticMeshesDirty = true; }
    /** The owner, when given, keeps the records alive for a mesh build that still reads them
        after they were replaced here; without one, the records must outlive every build that
        isMeshBuildPending reports.
    */
    void setGrooveData (const GrooveRecord* records, int count, double startSeconds, std::shared_ptr<const void> owner = {});
    /** As setGrooveData: the owner keeps the records alive for a build that still reads them. */
    void setCoarseData (const CoarseRecord* records, int count, std::shared_ptr<const void> owner = {});

    /** Works out the view numbers again from the size, the zoom and the display, and the targets
        that depend on the mode and the whole-disc view; then rebuilds the shown mesh (rebuild) or
        asks for a frame, and repaints the overlay unless told not to. The groove mesh and the
        disc model are built on a thread of their own, which asks for a frame once one is ready.
    */
    void refresh (bool noOverlayRepaint, bool rebuild);

    /** A mesh build asked for has not finished yet. */
    bool isMeshBuildPending() const noexcept { return meshBuildsPending.load() > 0; }

    /** Runs on the builder's thread before each mesh build: tests hold the thread there. */
    void setMeshBuildGate (std::function<void()> gate);

    /** Frames show only the dark background until the groove mesh of records set after this
        call has arrived; the first frame after it shows the camera at its targets. An opening
        then never shows the view of what was there before its data: the disc's centre, the
        room. Leaving groove mode or releaseScene ends the wait.
    */
    void holdSceneUntilGroove();
    /** Frames draw the scene again, with or without a groove (a load that brought none). */
    void releaseScene();
    bool isSceneHeld() const noexcept { return sceneHeld.load(); }

    //==============================================================================
    // View settings (message thread).

    void setGrooveMode (bool shouldShowGroove);
    bool isGrooveMode() const noexcept { return grooveMode; }
    void setImperialUnits (bool shouldBeImperial);
    bool isImperialUnits() const noexcept { return imperialUnits; }
    void setWireframe (bool shouldDrawWireframe);
    bool isWireframe() const noexcept { return wireframe; }
    /** 0 excursion, 1 width, 2 velocity, 3 land. */
    void setHeatMapMode (int mode);
    int getHeatMapMode() const noexcept { return heatMapMode; }
    /** 1 ruler, 2 hair cross, 3 none; repaints the overlay. */
    void setReticleMode (int mode);
    int getReticleMode() const noexcept { return reticleMode; }
    /** 0 (very low) to 4 (very high); other values take the step from the zoom. */
    void setMeshDetail (int index);
    int getMeshDetail() const noexcept { return meshDetail; }
    void setDollyMode (bool shouldDolly);
    bool isDollyMode() const noexcept { return dollyMode; }
    /** The view's angle range never changes the normals view of the label. */
    bool getNormalsMode() const noexcept { return false; }

    /** The editor's UI scale; the page writes it. */
    void setUiScale (float scale) noexcept { uiScale = scale; }
    float getUiScale() const noexcept { return uiScale; }

    /** Clamped to minZoom..maxZoom; a changed zoom refreshes the view. Non-finite is ignored. */
    void setZoom (float newZoom);
    float getZoom() const noexcept { return zoom; }
    void zoomIn() { setZoom (zoom * 1.2f); }
    void zoomOut() { setZoom (zoom / 1.2f); }

    /** The two main light colours: the pair of the light illustration's colour mode. */
    void setLightColours (juce::Colour main, juce::Colour main2);
    MicroscopeLighting getLighting() const;

    /** The maker's mark, drawn enciphered on the room's walls and in the overlay (the
        product's name and version unless replaced); empty draws none.
    */
    void setEncipheredText (const juce::String& plainText);

    /** The page's colour ramps of the heat map; velocity keeps its fixed ramp. */
    void setHeatRamp (int mode, const ColourRamp& ramp);
    ColourRamp getHeatRamp (int mode) const;

    //==============================================================================
    // Camera (message thread): targets and user values of the smoothed values.

    /** Tilt in radians, clamped to lowestViewAngle..highestViewAngle. Non-finite is ignored. */
    void setViewAngle (float radians);
    /** Degrees; the target follows only while the whole disc is not in view. Non-finite is ignored. */
    void setLightAngle (float degrees);
    /** Clamped into the programme area of the disc size; the target follows only while the whole
        disc is not in view, and jumps when Ctrl is held.
    */
    void setCameraRadius (float radiusMetres);
    /** The disc turned so that the angle lies under the camera; jumps when Ctrl is held. */
    void setDiscRotation (double radians);

    /** Places the camera over the record that time t of the whole length T shows. Without
        records nothing changes; T at or below 0 shows the first record.
    */
    void setViewTime (double seconds, double wholeSeconds);
    double getViewTime() const noexcept { return viewTime; }

    /** The smoothed values start afresh (reset parameters, all at their targets), and the next
        frame only clears.
    */
    void resetAnimation();
    /** Every value but the follower at its target at once. */
    void snapAnimation();

    CameraAnimation& getCamera() noexcept { return camera; }
    const CameraAnimation& getCamera() const noexcept { return camera; }

    //==============================================================================
    // View numbers (message thread; refresh works them out).

    float getPixelsPerMm() const noexcept { return pixelsPerMm; }
    float getDisplayPixelsPerMm() const noexcept { return displayPixelsPerMm; }
    float getMagnification() const noexcept { return magnification; }
    float getDiscRadius() const noexcept { return discRadius; }
    int getDiscSize() const noexcept { return discSize; }
    double getRpm() const noexcept { return rpm; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getViewAngleStart() const noexcept { return viewAngleStart; }
    float getViewAngleEnd() const noexcept { return viewAngleEnd; }
    bool areStaticMeshesDirty() const noexcept { return staticMeshesDirty; }

    /** The view is wider than the disc. */
    bool isWholeDiscVisible() const noexcept;
    /** The zoom at which the magnification (on the display that holds the view) is m. */
    float zoomForMagnification (float m) const noexcept;
    /** The zoom that shows the whole disc; the current zoom without a disc. */
    float fitZoom() const noexcept;
    /** Seconds of groove along the view's centre line. */
    double secondsInView() const noexcept;
    double secondsPerRevolution() const noexcept { return 60.0 / rpm; }
    double recordsPerRevolution() const noexcept { return 60.0 / rpm * sampleRate; }

    /** The step of the groove mesh: 5 down to 1 for the five details, otherwise the zoom's. */
    int getGrooveMeshStep() const noexcept;
    /** The zoom's step: many records per section far away, every record close up. */
    static int meshStepForZoom (float zoom) noexcept;

    //==============================================================================
    // Read-outs (message thread).

    const GrooveRecord* getGrooveRecords() const noexcept { return grooveRecords; }
    int getGrooveRecordCount() const noexcept { return grooveCount; }
    double getGrooveStartTime() const noexcept { return grooveStart; }
    const CoarseRecord* getCoarseRecords() const noexcept { return coarseRecords; }
    int getCoarseRecordCount() const noexcept { return coarseCount; }

    struct ReadOut
    {
        double radius = 0.0;
        double width = 0.0;
        double excursion = 0.0;
        double velocity = 0.0; // metres per second
        double land = 0.0;
        bool hasLand = false;
    };

    /** The first and last record's centre radius of the shown data; false without records. */
    bool getRadialRange (double& first, double& last) const noexcept;
    /** Groove values at a record (clamped); excursion is signed, towards the edge positive. */
    ReadOut getGrooveValuesAt (int index) const noexcept;
    /** Disc-model values at a block (clamped; negative counts as 0). */
    ReadOut getCoarseValuesAt (int index) const noexcept;

    /** The overlay the view paints now. */
    MicroscopeOverlay getOverlay() const;

    /** Paints the overlay again, for the frames from the next one on: the area that
        MicroscopeOverlay::repaintArea names, or all of it after a change of size, scale or
        mark.
    */
    void repaintOverlay (bool force = false);

    /** The overlay as the message thread painted it last, in physical pixels. */
    juce::Image getPaintedOverlay() const { return paintedOverlay; }

    /** Where the view reads Ctrl from; the real-time modifier state unless replaced. */
    void setModifierSource (std::function<juce::ModifierKeys()> source);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** The dark background, which JUCE paints only while no context draws the view. */
    void paint (juce::Graphics&) override;
    void resized() override;

    // GL thread.
    void initialise() override;
    void render() override;
    void shutdown() override;

    /** Called on the GL thread at the end of every frame, with the context current and the
        frame's framebuffer still bound, so that a caller can read the frame back. Null clears it.
    */
    void setFrameObserver (std::function<void()> observer);

    /** The same, called once the overlay lies over the frame as well. */
    void setComposedFrameObserver (std::function<void()> observer);

    /** Whether the current context holds a linked program of the kind (GL thread). */
    bool hasProgram (MicroscopeProgram::Kind) const noexcept;

    /** The GL name of the context's program of the kind, 0 without one (GL thread). */
    GLuint getProgramId (MicroscopeProgram::Kind) const noexcept;

    /** Frames begun since construction. Inside the frame observer it is the number of the
        frame that just finished, so a caller can tell frames begun after a change of its own.
    */
    int getFramesBegun() const noexcept { return framesBegun; }

    /** Whether the frame that finished last asked for the next one itself (something still
        moves, or it was a context's first frame).
    */
    bool didLastFrameAskForAnother() const noexcept { return lastFrameAskedForAnother; }

    /** The groove triangles' indices that the frame which finished last drew; 0 in disc mode. */
    int getGrooveIndicesDrawn() const noexcept { return grooveIndicesDrawn; }

    /** The samples per pixel the scene of the frame which finished last was drawn with; 1
        where the driver offers no multisampled buffer, 0 before the first frame. */
    int getSceneSamples() const noexcept { return sceneSamples; }

    /** Where the programs take their shader texts from; null gives the embedded texts. The
        programs are built again from the new texts on the next frame, and a text that fails
        keeps the program built before it.
    */
    void setShaderTextSource (std::function<juce::String (MicroscopeProgram::Kind)> source);

private:
    void requestFrame();
    void rebuildMeshes();
    /** On the builder's thread: the groove mesh of the records, unless a newer build follows. */
    void buildGrooveMesh (int generation, const GrooveRecord* records, int count, int step);
    /** On the builder's thread: the disc model of the records, unless a newer build follows. */
    void buildCoarseMesh (int generation, const CoarseRecord* records, int count, double perRevolution, int sizeIndex);
    /** On the builder's thread: fills a buffer with build and hands it to the mesh under the
        mesh lock, unless the mesh is gone or a newer build than generation was asked for;
        true once handed over. */
    template <typename Vertex, typename Build>
    bool buildAndPublish (std::unique_ptr<GlMesh<Vertex>>& mesh, const std::atomic<int>& latest, int generation, Build&& build);
    /** Queues a mesh build on the builder's thread, counted as pending until it has run. */
    void addMeshBuild (std::function<void()> build);
    void passMeshBuildGate();
    void buildPrograms();
    void loadTextures();
    void rebuildStaticMeshes();
    /** True when it asked for the next frame. The size is logical, the frame's physical. */
    bool drawScene (int width, int height, juce::Point<int> physicalSize);
    /** The overlay: reticle, scale bar, texts and the mark (message thread). */
    void paintOverlay (juce::Graphics&);
    void notifyFrameObserver (bool composed = false);
    /** The newest overlay the message thread painted, over the frame (GL thread). */
    void drawOverlay (int viewportWidth, int viewportHeight, float renderScale);
    bool isCtrlHeld() const;
    float findDisplayPixelsPerMm() const;

    [[maybe_unused]] ParamController& params;

    std::atomic<bool> grooveMode { true };
    std::atomic<bool> wireframe { false };
    std::atomic<int> heatMapMode { excursionHeat };
    std::atomic<int> reticleMode { MicroscopeOverlay::ruler };
    std::atomic<bool> imperialUnits { false };
    std::atomic<float> uiScale { 1.0f };
    std::atomic<float> pixelsPerMm { 1.0f };
    std::atomic<float> displayPixelsPerMm { (float) (96.0 / millimetresPerInch) };
    std::atomic<float> magnification { 1.0f };
    std::atomic<float> discRadius { 0.0f };
    std::atomic<int> discSize { 0 };
    std::atomic<float> zoom { defaultZoom };
    std::atomic<bool> dollyMode { false };
    std::atomic<int> meshDetail { 0 };
    std::atomic<int> zoomMeshStep { meshStepForZoom (defaultZoom) };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> rpm { defaultRpm };
    std::atomic<double> viewTime { 0.0 };
    std::atomic<float> viewAngleStart { 0.0f };
    std::atomic<float> viewAngleEnd { 0.0f };
    std::atomic<bool> texturesLoaded { false };
    std::atomic<bool> staticMeshesDirty { false };
    std::atomic<bool> firstFrame { true };
    std::atomic<bool> programsDirty { false };
    std::atomic<int> framesBegun { 0 };
    std::atomic<bool> lastFrameAskedForAnother { false };
    std::atomic<int> grooveIndicesDrawn { 0 };
    std::atomic<bool> sceneHeld { false }, snapOnRelease { false };
    std::atomic<int> heldAtGeneration { 0 };

    CameraAnimation camera;

    juce::SpinLock recordLock; // the ramps, the lights and the mark, read whole by the render thread
    ColourRamp excursionRamp { 0.0f, 0.5f, 0.5f, 1.0f, 0xffffffff, 0xffffffff, 0xffffffff };
    ColourRamp widthRamp { 2e-5f, 6.5e-5f, 6.5e-5f, 1.5e-4f, 0xfffecb8f, 0xff101010, 0xff8bb9e7 };
    ColourRamp landRamp { 5e-6f, 1e-5f, 1e-5f, 1e-5f, 0xfffe8fb5, 0xff101010, 0xff101010 };
    MicroscopeLighting lighting;
    juce::Path encipheredOutline; // the mark's outline, filled on both threads

    const GrooveRecord* grooveRecords = nullptr;
    int grooveCount = 0;
    std::shared_ptr<const void> grooveOwner;
    double grooveStart = 0.0;
    const CoarseRecord* coarseRecords = nullptr;
    int coarseCount = 0;
    std::shared_ptr<const void> coarseOwner;

    // GL objects: they live from initialise to shutdown on the GL thread. The dynamic meshes
    // are also reached by the message thread's rebuild, so they are created and deleted under
    // meshLock.
    std::unique_ptr<GlMesh<MeshVertex>> grooveMesh, discMesh, spindleMesh, boxMesh;
    std::unique_ptr<GlMesh<CoarseVertex>> coarseMesh;
    std::unique_ptr<GlMesh<TexturedVertex>> labelMesh;
    std::unique_ptr<MicroscopeProgram> grooveProgram, backgroundProgram, textureProgram, coarseProgram;
    OpenGLTextureEx environmentMap, reflectivityMap, labelTexture;
    MultisampledFrameBuffer sceneBuffer;
    std::atomic<int> sceneSamples { 0 };

    // The overlay is painted on the message thread, where its fonts live, and crosses to the
    // GL thread as an image under overlayLock. Only the GL thread lets go of an image it has
    // drawn: the GL renderer's texture cache listens to the images it has seen.
    juce::Image paintedOverlay; // message thread: renewed where a repaint reaches
    float paintedOverlayUiScale = 0.0f; // message thread
    bool overlayWholeDirty = true; // message thread
    juce::SpinLock overlayLock;
    juce::Image pendingOverlay; // message thread, under overlayLock
    juce::Image drawnOverlay; // GL thread
    std::atomic<float> overlayScale { 1.0f };
    std::atomic<float> renderScale { 1.0f }; // physical pixels per logical one, of the last frame
    std::atomic<bool> overlayRepaintPosted { false };

    // Groove mesh and disc model builds run one at a time, off the message thread.
    JobThread meshBuilder { "mesh builder" };
    std::atomic<int> meshBuildGeneration { 0 }, coarseBuildGeneration { 0 };
    std::atomic<int> meshBuildsPending { 0 };

    juce::CriticalSection meshLock;
    juce::CriticalSection hookLock; // the frame observer, the shader text source, the build gate
    std::function<void()> frameObserver, composedFrameObserver, meshBuildGate;
    std::function<juce::String (MicroscopeProgram::Kind)> shaderTextSource;
    juce::Array<Listener*> listeners;
    std::function<juce::ModifierKeys()> modifierSource;

    // Last, so that it goes first: it reaches for the context and the component.
    DeferredGlAttachment glAttachment { openGLContext, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicroscopeComponent)
};
