#include "BuiltPlugin.h"
#include "HostAudioThread.h"
#include "HostIdle.h"
#include "HostWindow.h"
#include "ScreenGrab.h"
#include "common/Watchdog.h"
#include "framework/settings/SettingsStore.h"
#include "processor/ProductIdentity.h"

#include <malloc.h>

#include <X11/Xlib.h>

namespace
{
/** Lets the editor run through at least this many audio blocks. */
bool idleThroughBlocks (HostedPlugin& plugin, const HostAudioThread& audio, int numBlocks)
{
    const auto target = audio.getBlocks() + numBlocks;
    return idleUntil (plugin, [&]
                      { return audio.getBlocks() >= target; });
}

/** The heap in use, in every arena and in mapped blocks. */
size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/** The windows on the display's root: the frames of the host's and of any a plug-in put on the
    desktop, and the window manager's own, once the manager has caught up with them.
*/
int topLevelWindows()
{
    DesktopWindows::waitForWindowManagerQuietly();
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return -1;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count);

    if (children != nullptr)
        XFree (children);

    XCloseDisplay (display);
    return (int) count;
}

/** The editor's size at each scale it offers. */
struct ScaleCase
{
    const char* setting;
    int width, height;
};

constexpr ScaleCase unscaled { "1.0", 1096, 692 };

/** What another process of the product does when its user picks another scale: it writes
    the shared settings file, which every open editor follows. */
void storeUiScale (const char* setting)
{
    const juce::File file (settingsFilePath (ProductIdentity::settingsFileName));
    auto root = juce::parseXML (file);

    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> (SettingsStore::rootTag);

    SettingsStore::setValue (*root, "ui_scale", "scale", setting);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (writeSettingsElement (file, *root));
}

std::string sizeText (juce::Rectangle<int> bounds)
{
    return (juce::String (bounds.getWidth()) + " x " + juce::String (bounds.getHeight())).toStdString();
}

std::string sizeText (const ScaleCase& c) { return sizeText ({ c.width, c.height }); }

std::string windowSize (HostedPlugin& plugin) { return sizeText (plugin.getEditorWindowBounds()); }

/** Whether the editor of the first plug-in, the one whose editor is open, goes on drawing
    while audio plays: its picture changes from one look to the next, three times over (it
    draws many frames a second). */
bool keepsPainting (const std::vector<HostedPlugin*>& plugins)
{
    const auto host = waitForHostWindow (*plugins.front());

    if (! host.has_value())
        return false;

    const juce::Rectangle<int> area { host->origin.x, host->origin.y, unscaled.width, unscaled.height };
    auto before = grabScreen (area);

    const auto changes = [&]
    {
        auto now = grabScreen (area);
        std::swap (now, before);
        return countChangedPixels (now, before) > 0;
    };

    for (int look = 0; look < 3; ++look)
        if (! idleUntil (plugins, changes))
            return false;

    return true;
}
} // namespace

/** Each test opens the product's editor as a host does. */
class EditorHosting : public EachFormat
{
protected:
    void SetUp() override
    {
        plugin = load();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->hasEditor());
    }

    Watchdog watchdog; // last to go, so that it also guards the plug-in's going
    std::unique_ptr<HostedPlugin> plugin;
};

TEST_P (EditorHosting, OpensAndClosesFiftyTimesWhileAudioRunsAndLeavesNothingBehind)
{
    HostAudioThread audio (*plugin);
    size_t heapAfterWarmUp = 0;
    int windowsAfterWarmUp = 0;

    for (int cycle = 0; cycle < 50; ++cycle)
    {
        // Each cycle within the bound: fifty take minutes on a loaded sanitizer build.
        watchdog.renew();
        ASSERT_TRUE (plugin->openEditor()) << "cycle " << cycle;
        EXPECT_EQ (windowSize (*plugin), sizeText (unscaled)) << "cycle " << cycle;
        ASSERT_TRUE (idleThroughBlocks (*plugin, audio, 4)) << "cycle " << cycle;

        plugin->closeEditor();
        EXPECT_FALSE (plugin->isEditorOpen());
        ASSERT_TRUE (idleThroughBlocks (*plugin, audio, 2)) << "cycle " << cycle;

        // Caches fill in the first rounds; from then on every editor must leave as it came.
        if (cycle == 9)
        {
            heapAfterWarmUp = heapInUse();
            windowsAfterWarmUp = topLevelWindows();
        }
    }

    audio.stop();
    EXPECT_EQ (topLevelWindows(), windowsAfterWarmUp) << "a window outlived its editor";

    // An editor holds megabytes of images: forty lost ones would show many times over.
    const auto growth = (double) heapInUse() - (double) heapAfterWarmUp;
    EXPECT_LT (growth, 16.0 * 1024 * 1024) << "40 editors left " << growth / 1024 << " KiB behind";
}

TEST_P (EditorHosting, HostWindowFollowsTheScaleAndReopensAtIt)
{
    ASSERT_TRUE (plugin->openEditor());
    EXPECT_EQ (windowSize (*plugin), sizeText (unscaled));

    const ScaleCase cases[] = { { "1.5", 1644, 1038 }, { "1.25", 1370, 865 } };

    for (const auto& c : cases)
    {
        storeUiScale (c.setting);
        EXPECT_TRUE (idleUntil (*plugin, [&]
                                { return windowSize (*plugin) == sizeText (c); }))
            << "at " << c.setting << " the window is " << windowSize (*plugin);
    }

    // A host asks for the size before it makes its window: the new editor starts at the scale.
    plugin->closeEditor();
    ASSERT_TRUE (plugin->openEditor());
    EXPECT_EQ (windowSize (*plugin), sizeText (cases[1]));
}

TEST_P (EditorHosting, GoesBeforeTheFirstPrepareAndWithThePlugInAfterAudio)
{
    // Never prepared: open, close, then the plug-in goes with its editor open.
    ASSERT_TRUE (plugin->openEditor());
    ASSERT_TRUE (idleUntil (*plugin, []
                            { return true; }));
    plugin->closeEditor();
    ASSERT_TRUE (plugin->openEditor());
    plugin.reset();

    // After audio, the host stops its audio thread and lets the plug-in go, editor and all.
    plugin = load();
    ASSERT_NE (plugin, nullptr);
    {
        HostAudioThread audio (*plugin);
        ASSERT_TRUE (plugin->openEditor());
        ASSERT_TRUE (idleThroughBlocks (*plugin, audio, 8));
    }
    plugin.reset();
}

TEST_P (EditorHosting, TwoInstancesKeepTheirOwnEditors)
{
    auto second = load();
    ASSERT_NE (second, nullptr);

    HostAudioThread audio (*plugin), secondAudio (*second);
    ASSERT_TRUE (plugin->openEditor());
    ASSERT_TRUE (second->openEditor());

    // Both live at once: both follow a new scale.
    storeUiScale ("1.5");
    EXPECT_TRUE (idleUntil ({ plugin.get(), second.get() }, [&]
                            { return windowSize (*plugin) == "1644 x 1038" && windowSize (*second) == "1644 x 1038"; }))
        << "the windows are " << windowSize (*plugin) << " and " << windowSize (*second);

    second->closeEditor();
    ASSERT_TRUE (idleThroughBlocks (*plugin, audio, 4));
    plugin->closeEditor();
}

TEST_P (EditorHosting, AnEditorLivesOnWhenAnotherCloses)
{
    // The host hands every editor's window the same run loop. The other instance's editor
    // opens last, over the one that stays, and then goes in one of these ways.
    enum class Going
    {
        editorCloses,
        removedWithItsEditorOpen,
        removedAfterItsEditorClosed
    };

    for (const auto going : { Going::editorCloses, Going::removedWithItsEditorOpen, Going::removedAfterItsEditorClosed })
    {
        SCOPED_TRACE ((int) going);
        auto other = load();
        ASSERT_NE (other, nullptr);
        HostAudioThread audio (*plugin);
        ASSERT_TRUE (plugin->openEditor());
        ASSERT_TRUE (other->openEditor());
        ASSERT_TRUE (idleThroughBlocks (*plugin, audio, 4));

        if (going != Going::removedWithItsEditorOpen)
            other->closeEditor();

        if (going != Going::editorCloses)
            other.reset();

        std::vector<HostedPlugin*> plugins { plugin.get() };

        if (other != nullptr)
            plugins.push_back (other.get());

        EXPECT_TRUE (keepsPainting (plugins)) << "the editor that stays stood still";
        plugin->closeEditor();
    }

    // It also still hears its settings.
    auto other = load();
    ASSERT_NE (other, nullptr);
    ASSERT_TRUE (plugin->openEditor());
    ASSERT_TRUE (other->openEditor());
    other.reset();
    storeUiScale ("1.5");
    EXPECT_TRUE (idleUntil (*plugin, [&]
                            { return windowSize (*plugin) == "1644 x 1038"; }))
        << "the window is " << windowSize (*plugin);
    plugin->closeEditor();
}

TEST_P (EditorHosting, OpensAfterARestoreAndLeavesTheRestoredValues)
{
    // A state saved with changed values, restored into a fresh instance that then shows them.
    juce::MemoryBlock state;
    {
        auto source = load();
        ASSERT_NE (source, nullptr);
        juce::Random random (39);

        for (int i = 0; i < source->getNumParameters(); ++i)
            source->setParameterValue (i, random.nextFloat());

        state = source->getState();
    }

    plugin->setState (state);
    std::vector<juce::String> restored;

    for (int i = 0; i < plugin->getNumParameters(); ++i)
        restored.push_back (plugin->getParameterText (i));

    HostAudioThread audio (*plugin);
    ASSERT_TRUE (plugin->openEditor());
    ASSERT_TRUE (idleThroughBlocks (*plugin, audio, 16));

    for (int i = 0; i < plugin->getNumParameters(); ++i)
        EXPECT_EQ (plugin->getParameterText (i), restored[(size_t) i]) << plugin->getParameterName (i);

    plugin->closeEditor();
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorHosting, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);
