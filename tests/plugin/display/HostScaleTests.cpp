#include "BuiltPlugin.h"
#include "HostAudioThread.h"
#include "HostIdle.h"
#include "HostWindow.h"
#include "ScreenGrab.h"
#include "Vst3HostedPlugin.h"
#include "common/DesktopWindows.h"
#include "common/Watchdog.h"
#include "framework/settings/SettingsStore.h"
#include "framework/state/StateChunk.h"
#include "processor/ProductIdentity.h"

#include <chrono>
#include <optional>
#include <thread>

#include <X11/Xlib.h>

// Named: the folder's sources compile together, and others have helpers of the same names.
namespace host_scale
{
using Rect = juce::Rectangle<int>;

/** Where the editor lays out what the test looks at and clicks, in its own pixels at one of its
    own scales: the lathe page's two buttons, and on the inspection page the microscope, its
    whole-disc button and the way back to the lathe.
*/
struct EditorScale
{
    float scale;
    Rect microscopeButton, discStatsButton, microscope, wholeDiscButton, backButton;
};

const EditorScale editorScales[] = {
    { 1.0f, { 803, 42, 152, 48 }, { 955, 42, 128, 48 }, { 7, 34, 548, 479 }, { 567, 113, 32, 30 }, { 976, 38, 110, 34 } },
    { 1.25f, { 1004, 53, 190, 60 }, { 1194, 53, 160, 60 }, { 9, 43, 685, 599 }, { 709, 143, 40, 38 }, { 1220, 48, 138, 43 } },
    { 1.5f, { 1204, 63, 228, 72 }, { 1432, 63, 192, 72 }, { 11, 51, 822, 719 }, { 851, 171, 48, 45 }, { 1464, 57, 165, 51 } },
};

struct ScaleCase
{
    float hostScale;
    int editorScaleIndex;
};

std::string caseName (const testing::TestParamInfo<ScaleCase>& info)
{
    const auto percent = [] (float scale)
    { return std::to_string (juce::roundToInt (scale * 100.0f)); };
    return "Host" + percent (info.param.hostScale) + "Editor" + percent (editorScales[info.param.editorScaleIndex].scale);
}

/** The editor's scale as its user picked it, in the settings every editor starts from. */
void storeUiScale (float scale)
{
    const juce::File file (settingsFilePath (ProductIdentity::settingsFileName));
    auto root = juce::parseXML (file);

    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> (SettingsStore::rootTag);

    SettingsStore::setValue (*root, "ui_scale", "scale", juce::String (scale, 2));
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (writeSettingsElement (file, *root));
}

/** The plug-in's own chunk with its side spanning the first minute, so that the disc
    statistics can open. */
juce::MemoryBlock chunkWithASide (HostedPlugin& plugin)
{
    const auto chunk = plugin.getPluginChunk();
    auto root = StateChunk::read (chunk.getData(), (int) chunk.getSize());

    if (root == nullptr)
        return chunk;

    std::vector<juce::XmlElement*> holders { root.get() };

    if (auto* param = root->getChildByName ("param"))
        if (auto* sides = param->getChildByName ("disc_sides"))
            for (auto* side : sides->getChildIterator())
                holders.push_back (side);

    for (auto* holder : holders)
    {
        holder->setAttribute ("project_begin_time_sec", "0:00:00.000");
        holder->setAttribute ("project_end_time_sec", "0:01:00.000");
    }

    juce::MemoryBlock result;
    StateChunk::write (*root, result);
    return result;
}

/** A mapped window of about the size (a pixel of rounding to either side), searched under
    the root: the native window that JUCE's GL context draws the view into. Its area on the
    screen, or none.
*/
std::optional<Rect> findWindowOfSize (juce::Point<int> size)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    const auto root = DefaultRootWindow (display);
    std::vector<Window> queue { root };
    std::optional<Rect> found;

    for (size_t i = 0; i < queue.size() && ! found; ++i)
    {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, queue[i], &rootReturn, &parent, &children, &count) == 0)
            continue;

        for (unsigned int c = 0; c < count && ! found; ++c)
        {
            XWindowAttributes attributes {};

            if (XGetWindowAttributes (display, children[c], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;

            if (std::abs (attributes.width - size.x) <= 1 && std::abs (attributes.height - size.y) <= 1)
            {
                int x = 0, y = 0;
                Window child = 0;
                XTranslateCoordinates (display, children[c], root, 0, 0, &x, &y, &child);
                found = Rect { x, y, attributes.width, attributes.height };
            }

            queue.push_back (children[c]);
        }

        if (children != nullptr)
            XFree (children);
    }

    XCloseDisplay (display);
    return found;
}

Rect screenSize()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    const Rect size { DisplayWidth (display, DefaultScreen (display)), DisplayHeight (display, DefaultScreen (display)) };
    XCloseDisplay (display);
    return size;
}

using Clock = std::chrono::steady_clock;

const juce::Colour roomColour { (juce::uint8) 35, (juce::uint8) 35, (juce::uint8) 35 };

bool isNear (juce::Colour a, juce::Colour b)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= 2 && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= 2
           && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= 2;
}

/** A patch of the picture that only black, or the dark room that the view paints before its
    context draws, covers: no frame of the scene reaches it. */
bool isUndrawn (const juce::Image& picture, Rect patch)
{
    for (int y = patch.getY(); y < patch.getBottom(); ++y)
        for (int x = patch.getX(); x < patch.getRight(); ++x)
            if (const auto c = picture.getPixelAt (x, y); ! isNear (c, juce::Colours::black) && ! isNear (c, roomColour))
                return false;

    return true;
}

/** The corners of the picture that no frame reaches. */
std::vector<std::string> undrawnCorners (const juce::Image& picture)
{
    constexpr int inset = 4, patch = 4;
    const auto right = picture.getWidth() - inset - patch, bottom = picture.getHeight() - inset - patch;
    const std::pair<const char*, Rect> corners[] = {
        { "top left", { inset, inset, patch, patch } },
        { "top right", { right, inset, patch, patch } },
        { "bottom left", { inset, bottom, patch, patch } },
        { "bottom right", { right, bottom, patch, patch } },
    };

    std::vector<std::string> undrawn;

    for (const auto& [name, area] : corners)
        if (isUndrawn (picture, area))
            undrawn.push_back (name);

    return undrawn;
}

/** The share of the picture that differs from another of the same size. */
double changedShare (const juce::Image& before, const juce::Image& now)
{
    int changed = 0, all = 0;

    for (int y = 0; y < now.getHeight(); y += 8)
        for (int x = 0; x < now.getWidth(); x += 8, ++all)
            changed += before.getPixelAt (x, y) != now.getPixelAt (x, y) ? 1 : 0;

    return all > 0 ? (double) changed / all : 0.0;
}

/** The editor in a host that asks it for a content scale, as a host on a scaled display does,
    with the editor's own scale picked in the settings; the host plays a steady tone. */
class MicroscopeAtHostScale : public testing::TestWithParam<ScaleCase>
{
protected:
    void SetUp() override
    {
        const auto [hostScale, editorScaleIndex] = GetParam();
        editor = editorScales[editorScaleIndex];
        storeUiScale (editor.scale);

        const auto window = onScreen (wholeEditor());
        const auto screen = screenSize();
        ASSERT_TRUE (screen.contains (window)) << "the editor's window (" << window.toString() << ") needs a larger screen than "
                                               << screen.toString() << " (QVN_DISPLAY_SCREEN)";

        plugin = BuiltPlugin::load (HostedPlugin::Format::vst3);
        ASSERT_NE (plugin, nullptr);
        plugin->setPluginChunk (chunkWithASide (*plugin));
        static_cast<Vst3HostedPlugin&> (*plugin).setContentScale (hostScale);
    }

    /** The whole editor, in its own pixels. */
    Rect wholeEditor() const { return { juce::roundToInt (1096.0f * editor.scale), juce::roundToInt (692.0f * editor.scale) }; }

    /** From the editor's pixels to the screen's, for the window where the window manager put it. */
    Rect onScreen (Rect editorArea) const
    {
        return editorArea.toFloat().transformedBy (juce::AffineTransform::scale (GetParam().hostScale)).getSmallestIntegerContainer() + origin;
    }

    /** Opens the editor and learns where its window lies; false when either failed. */
    bool openEditor()
    {
        if (! plugin->openEditor())
            return false;

        const auto host = waitForHostWindow (*plugin, onScreen (wholeEditor()));

        if (! host.has_value())
            return false;

        origin = host->origin;
        return true;
    }

    /** The window the view's context draws into, while the inspection page shows it. */
    std::optional<Rect> findView() const
    {
        const auto area = onScreen (editor.microscope);
        return findWindowOfSize ({ area.getWidth(), area.getHeight() });
    }

    /** A click, through the window manager's click-to-focus grab before the pointer moves on. */
    void click (Rect editorArea)
    {
        DesktopWindows::clickAt (onScreen (editorArea).getCentre());
        DesktopWindows::waitForWindowManagerQuietly();
    }

    /** Clicks a button of the lathe page until the view's window is there: a button that the
        editor has not enabled yet takes no click. The view's area on the screen, or none. */
    std::optional<Rect> openPage (Rect button)
    {
        auto lastClick = Clock::now() - std::chrono::hours (1);
        std::optional<Rect> view;
        idleUntil (*plugin, [&]
                   {
                       if ((view = findView()))
                           return true;

                       if (Clock::now() - lastClick > std::chrono::seconds (3))
                       {
                           click (button);
                           lastClick = Clock::now();
                       }

                       return false; });
        return view;
    }

    /** Waits until the view shows a frame of the scene: its centre neither black nor the room,
        and, given a picture before, a third of it changed at least. The picture of that
        frame, or none. */
    std::optional<juce::Image> waitForScene (Rect view, const juce::Image& before = {})
    {
        std::optional<juce::Image> scene;
        idleUntil (*plugin, [&]
                   {
                       const auto now = grabScreen (view);
                       const auto centre = now.getPixelAt (now.getWidth() / 2, now.getHeight() / 2);

                       if (isNear (centre, juce::Colours::black) || isNear (centre, roomColour))
                           return false;

                       if (before.isValid() && changedShare (before, now) < 0.3)
                           return false;

                       scene = now;
                       return true; });
        return scene;
    }

    Watchdog watchdog; // last to go, so that it also guards the plug-in's going
    TemporaryHome home;
    EditorScale editor {};
    std::unique_ptr<HostedPlugin> plugin;
    juce::Point<int> origin; // the editor's top left on the screen, once it is open
};
} // namespace host_scale

using host_scale::MicroscopeAtHostScale;

TEST_P (MicroscopeAtHostScale, EveryViewFillsTheMicroscopesArea)
{
    HostAudioThread audio (*plugin);
    ASSERT_TRUE (openEditor()) << "the editor's window never showed";

    // The microscope's button waits for half a second of captured groove, which the editor
    // learns from the audio thread's answers to its ticks.
    const auto groovePage = openPage (editor.microscopeButton);
    ASSERT_TRUE (groovePage.has_value()) << "the groove microscope never opened";
    const auto view = *groovePage;

    const auto groove = waitForScene (view);
    ASSERT_TRUE (groove.has_value()) << "the groove never showed";
    EXPECT_EQ (host_scale::undrawnCorners (*groove), std::vector<std::string> {}) << "groove";

    click (editor.wholeDiscButton);
    const auto wholeDisc = waitForScene (view, *groove);
    ASSERT_TRUE (wholeDisc.has_value()) << "the whole disc never showed";
    EXPECT_EQ (host_scale::undrawnCorners (*wholeDisc), std::vector<std::string> {}) << "whole disc";

    // The view's context goes with the page, and comes again with the disc statistics.
    click (editor.backButton);
    ASSERT_TRUE (idleUntil (*plugin, [&]
                            { return ! findView().has_value(); }))
        << "the lathe page never came back";

    const auto statsPage = openPage (editor.discStatsButton);
    ASSERT_TRUE (statsPage.has_value()) << "the disc statistics never opened";
    const auto model = waitForScene (*statsPage);
    ASSERT_TRUE (model.has_value()) << "the disc model never showed";
    EXPECT_EQ (host_scale::undrawnCorners (*model), std::vector<std::string> {}) << "disc model";

    plugin->closeEditor();
}

INSTANTIATE_TEST_SUITE_P (Scales, MicroscopeAtHostScale, testing::Values (host_scale::ScaleCase { 1.0f, 0 }, host_scale::ScaleCase { 1.0f, 1 }, host_scale::ScaleCase { 1.0f, 2 }, host_scale::ScaleCase { 1.25f, 0 }, host_scale::ScaleCase { 1.25f, 1 }, host_scale::ScaleCase { 1.25f, 2 }, host_scale::ScaleCase { 1.5f, 0 }, host_scale::ScaleCase { 1.5f, 1 }, host_scale::ScaleCase { 1.5f, 2 }), host_scale::caseName);
