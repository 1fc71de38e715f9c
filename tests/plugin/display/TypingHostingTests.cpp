#include "BuiltPlugin.h"
#include "HostAudioThread.h"
#include "HostIdle.h"
#include "HostWindow.h"
#include "LitButton.h"
#include "MicroscopeButton.h"
#include "common/DesktopWindows.h"
#include "common/Watchdog.h"

#include <iterator>
#include <optional>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "common/DesktopConnection.h"

// Named: the folder's sources compile together, and others have helpers of the same names.
namespace typing_hosting
{
/** Types the text key by key as a keyboard does, with Shift where the character needs it. */
void typeText (const juce::String& text)
{
    const DesktopConnection connection;
    auto* display = connection.display;
    ASSERT_NE (display, nullptr);
    const auto shift = XKeysymToKeycode (display, XK_Shift_L);

    for (const auto character : text)
    {
        // Printable ASCII characters are their own keysyms.
        const auto keysym = (KeySym) character;
        const auto keycode = XKeysymToKeycode (display, keysym);
        ASSERT_NE (keycode, 0) << "no key for " << (char) character;
        const auto shifted = XkbKeycodeToKeysym (display, keycode, 0, 0) != keysym;

        if (shifted)
            XTestFakeKeyEvent (display, shift, True, CurrentTime);

        XTestFakeKeyEvent (display, keycode, True, CurrentTime);
        XTestFakeKeyEvent (display, keycode, False, CurrentTime);

        if (shifted)
            XTestFakeKeyEvent (display, shift, False, CurrentTime);

        XSync (display, False);
    }
}

/** Presses the keys in order and lets them go in reverse, as a chord such as Ctrl+A is played. */
void pressKeys (std::initializer_list<KeySym> keysyms)
{
    const DesktopConnection connection;
    auto* display = connection.display;
    ASSERT_NE (display, nullptr);

    for (const auto keysym : keysyms)
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, keysym), True, CurrentTime);

    for (auto keysym = std::rbegin (keysyms); keysym != std::rend (keysyms); ++keysym)
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, *keysym), False, CurrentTime);

    XSync (display, False);
}

/** Ctrl+A, which selects a field's whole text. */
void selectAll() { pressKeys ({ XK_Control_L, XK_a }); }

/** The window that has the X input focus. */
unsigned long focusWindow()
{
    const DesktopConnection connection;

    if (connection.display == nullptr)
        return 0;

    Window focused = 0;
    int revert = 0;
    XGetInputFocus (connection.display, &focused, &revert);
    return focused;
}

/** Whether the window that has the X input focus lies inside the window, not the window
    itself: inside the host's window, the plug-in's own, where the window manager never puts it.
*/
bool focusIsInside (unsigned long window)
{
    const DesktopConnection connection;
    auto* display = connection.display;

    if (display == nullptr)
        return false;

    Window current = 0;
    int revert = 0;
    XGetInputFocus (display, &current, &revert);

    if (current == None || current == PointerRoot)
        return false;

    for (;;)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, current, &root, &parent, &children, &count) == 0)
            return false;

        if (children != nullptr)
            XFree (children);

        if (parent == window)
            return true;

        if (parent == root || parent == 0)
            return false;

        current = parent;
    }
}

/** How a user switches to another application's window. */
enum class Activation
{
    content,
    titleBar
};

/** Another application's top-level window, away from the editor, that the user clicks to
    work in: the window manager activates it.
*/
class OtherWindow
{
public:
    OtherWindow()
    {
        if (connection.display == nullptr)
            return;

        auto* display = connection.display;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), 0, 0, 0);
        XSizeHints hints {};
        hints.flags = USPosition | USSize;
        hints.x = area.getX();
        hints.y = area.getY();
        hints.width = area.getWidth();
        hints.height = area.getHeight();
        XSetWMNormalHints (display, window, &hints);
        XStoreName (display, window, "another application");
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~OtherWindow()
    {
        if (window != 0)
            XDestroyWindow (connection.display, window);
    }

    /** Clicks the window amid its content, or its frame's title bar, as a user switching to it
        does; false when the window manager gave it no title bar.
    */
    bool activate (Activation activation) const
    {
        const auto top = topOf (window);

        if (activation == Activation::content)
        {
            DesktopWindows::clickAt ({ top.x + area.getWidth() / 2, top.y + area.getHeight() / 2 });
            return true;
        }

        // The title bar lies in the frame above the window.
        const auto frameTop = topOf (DesktopWindows::frameOf (window));

        if (top.y - frameTop.y < minimumTitleBarHeight)
            return false;

        DesktopWindows::clickAt ({ top.x + area.getWidth() / 2, (frameTop.y + top.y) / 2 });
        return true;
    }

    unsigned long getId() const noexcept { return window; }

private:
    /** Where a window's top left lies on the screen. */
    juce::Point<int> topOf (unsigned long which) const
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (connection.display, which, DefaultRootWindow (connection.display), 0, 0, &x, &y, &child);
        return { x, y };
    }

    static constexpr int minimumTitleBarHeight = 8;
    const juce::Rectangle<int> area { 1500, 700, 300, 200 };
    DesktopConnection connection;
    Window window = 0;
};

// Points of the editor, from its top left, at scale 1.
constexpr juce::Point<int> setSideEndButton { 417, 182 };
constexpr juce::Point<int> confirmSideButton { 417, 204 };
constexpr juce::Point<int> discStatisticsButton { 1017, 63 };
constexpr juce::Point<int> projectNameField { 759, 334 };
constexpr juce::Point<int> discSideAButton { 792, 102 };
constexpr juce::Point<int> backToLatheButton { 1030, 52 };

/** The add-mark button and its glyph, which lights under the pointer once the button is
    enabled: when the editor has the side's model and the play head on the side.
*/
const juce::Rectangle<int> addMarkArea { 298, 172, 28, 26 };
const juce::Rectangle<int> addMarkGlyph { 301, 175, 22, 16 };

/** The time field of a row of the track marks' list, which opens under the "Track Marks"
    button: rows of 30 below a header of 26, the field 55 into the row.
*/
constexpr juce::Point<int> markTimeField (int row) { return { 168 + 2 + 55 + 32, 194 + 26 + 30 * row + 16 }; }

/** The delete button at the end of a row of the track marks' list. */
constexpr juce::Point<int> markDeleteButton (int row) { return { 310, markTimeField (row).y }; }

class TypingHosting : public EachFormat
{
protected:
    /** The editor open in a host window that has played a few seconds; false when something
        on the way failed. A long side keeps the play head on it for the whole test.
    */
    bool openEditor (bool onLongSide)
    {
        plugin = load();

        if (plugin == nullptr)
            return false;

        if (onLongSide)
            setSide ("0:00:00.000", "0:20:00.000");

        audio = std::make_unique<HostAudioThread> (*plugin);

        if (! plugin->openEditor())
            return false;

        // The host plays a few seconds for the side.
        if (! playSeconds (3))
            return false;

        // The window manager frames the window, and the editor lifts its start-up curtain:
        // its microscope button, enabled by then, lights under the pointer.
        DesktopWindows::waitForWindowManager();
        std::optional<HostWindow> host;

        if (! idleUntil (*plugin, [&]
                         {
                             host = findHostWindow (plugin->getEditorWindowBounds());
                             return host.has_value() && MicroscopeButton::isEnabled (host->origin); }))
            return false;

        hostWindow = host->id;
        editorOrigin = host->origin;
        inputMarker = MicroscopeButton::icon.getCentre();
        return true;
    }

    /** Runs the host until the add-mark button is enabled; whether it came. A click before then
        is lost: the button comes on only once the editor has the side's model and shows the
        play head on the side, which need not be by the time the microscope's button lights.
    */
    bool addMarkEnabled()
    {
        return idleUntil (*plugin, [&]
                          { return LitButton::lightsUnderPointer (addMarkArea + editorOrigin, addMarkGlyph + editorOrigin, litThreshold); });
    }

    /** Runs the host until its audio thread has played that many more seconds. */
    bool playSeconds (int seconds)
    {
        const auto target = audio->getBlocks() + seconds * (int) HostAudioThread::sampleRate / HostAudioThread::blockSize;
        return idleUntil (*plugin, [&]
                          { return audio->getBlocks() >= target; });
    }

    /** The editor open on a side long enough for its statistics, with the statistics page
        shown; false when something on the way failed.
    */
    bool openDiscStatistics()
    {
        if (! openEditor (false))
            return false;

        // The confirm button comes on once the side's end is set.
        if (! clickButton (setSideEndButton) || ! clickButton (confirmSideButton))
            return false;

        // The statistics page takes the place of the lathe's: most of the editor's area changes.
        const auto pageArea = juce::Rectangle<int> { 15, 100, 1060, 560 } + editorOrigin;
        const auto lathe = DesktopWindows::grabScreen (pageArea);

        if (! clickButton (discStatisticsButton))
            return false;

        inputMarker = backToLatheButton;
        return idleUntil (*plugin, [&]
                          {
                              const auto shown = DesktopWindows::grabScreen (pageArea);
                              int changed = 0, all = 0;

                              for (int y = 0; y < shown.getHeight(); y += 4)
                                  for (int x = 0; x < shown.getWidth(); x += 4, ++all)
                                      changed += shown.getPixelAt (x, y) != lathe.getPixelAt (x, y) ? 1 : 0;

                              return changed > all / 2; });
    }

    /** Gives every side the range, through the plug-in's state. */
    void setSide (const juce::String& begin, const juce::String& end)
    {
        const auto chunk = plugin->getPluginChunk();
        const auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        ASSERT_NE (state, nullptr);

        std::function<void (juce::XmlElement&)> setRange = [&] (juce::XmlElement& element)
        {
            if (element.hasAttribute ("project_end_time_sec"))
            {
                element.setAttribute ("project_begin_time_sec", begin);
                element.setAttribute ("project_end_time_sec", end);
            }

            for (auto* child : element.getChildIterator())
                setRange (*child);
        };

        setRange (*state);
        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*state, edited);
        plugin->setPluginChunk (edited);
    }

    /** A button's glyph, about a point of it: lit while the pointer is over the enabled button. */
    juce::Rectangle<int> glyphAt (juce::Point<int> point) const
    {
        return juce::Rectangle<int> (16, 12).withCentre (point) + editorOrigin;
    }

    /** Clicks a button once it lights under the pointer: enabled, and the editor has handled
        the input before (it handles its events in order). False when it never lit.
    */
    bool clickButton (juce::Point<int> point)
    {
        const auto button = juce::Rectangle<int> (2, 2).withCentre (point) + editorOrigin;

        if (! idleUntil (*plugin, [&]
                         { return LitButton::lightsUnderPointer (button, glyphAt (point), litThreshold); }))
            return false;

        click (point);
        return true;
    }

    /** A click, through the window manager's click-to-focus grab before the pointer moves on. */
    void click (juce::Point<int> point)
    {
        DesktopWindows::clickAt (editorOrigin + point);
        DesktopWindows::waitForWindowManagerQuietly();
    }

    /** Returns once the editor has handled every click before: the pointer goes onto the page's
        marker button, which lights only once the editor has handled that move, and so what came
        before it. The pointer must be off the button. False when it never lit.
    */
    bool inputHandled()
    {
        const auto glyph = glyphAt (inputMarker);

        // Still lit where the editor has not yet heard the pointer leave it.
        if (! idleUntil (*plugin, [&]
                         { return ! LitButton::isLit (glyph, litThreshold); }))
            return false;

        DesktopWindows::movePointerTo (editorOrigin + inputMarker);
        return idleUntil (*plugin, [&]
                          { return LitButton::isLit (glyph, litThreshold); });
    }

    /** The user switches to another application's window: true once it has the focus. The
        editor must have handled the clicks before: JUCE sets the X focus, with no time stamp,
        for a click it handles, and would take it back from the other window.
    */
    bool activateOtherWindow (Activation activation = Activation::content)
    {
        if (! inputHandled())
            return false;

        other.emplace();
        DesktopWindows::waitForWindowManager();

        if (! other->activate (activation))
            return false;

        DesktopWindows::waitForWindowManagerQuietly();

        return idleUntil (*plugin, [&]
                          { return focusWindow() == other->getId(); });
    }

    /** A click (or two) on a text field; true once it has taken the X input focus into the
        host's window: keys typed before then go where the focus was.
    */
    bool clickField (juce::Point<int> point, int clicks = 1)
    {
        // Two clicks make a double click only close together: the window manager is waited
        // for once, after both.
        for (int i = 0; i < clicks; ++i)
            DesktopWindows::clickAt (editorOrigin + point);

        DesktopWindows::waitForWindowManagerQuietly();
        return idleUntil (*plugin, [&]
                          { return focusIsInside (hostWindow); });
    }

    /** An attribute of the plug-in's saved state, from the first element that has it. */
    juce::String savedAttribute (const juce::String& name)
    {
        const auto chunk = plugin->getPluginChunk();
        const auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());

        if (state == nullptr)
            return "(no state)";

        std::function<const juce::XmlElement*(const juce::XmlElement&)> holder = [&] (const juce::XmlElement& element) -> const juce::XmlElement*
        {
            if (element.hasAttribute (name))
                return &element;

            for (auto* child : element.getChildIterator())
                if (auto* found = holder (*child))
                    return found;

            return nullptr;
        };

        auto* element = holder (*state);
        return element != nullptr ? element->getStringAttribute (name) : "(none)";
    }

    /** The track marks' times as the saved state holds them, earliest first. */
    std::vector<juce::String> savedMarks()
    {
        const auto marks = juce::StringArray::fromTokens (savedAttribute ("markers"), " ", {});
        return { marks.begin(), marks.end() };
    }

    std::unique_ptr<HostedPlugin> plugin;
    std::unique_ptr<HostAudioThread> audio;
    juce::Point<int> editorOrigin;
    unsigned long hostWindow = 0;
    std::optional<OtherWindow> other;

    /** A button of the page shown that lights under the pointer, for inputHandled(). */
    juce::Point<int> inputMarker;
    static constexpr float litThreshold = LitButton::underPointer;
};

// A click on the project's name field gives it the keyboard: what the user types next lands
// there, at first and again after the window manager has given another window the focus,
// however the user switched to that window.
TEST_P (TypingHosting, AClickedProjectNameTakesWhatIsTyped)
{
    const Watchdog watchdog;
    ASSERT_TRUE (openDiscStatistics());

    const auto typedName = [&] (const juce::String& name)
    {
        typeText (name);
        idleUntil (*plugin, [&]
                   { return savedAttribute ("projectName") == name; });
        return savedAttribute ("projectName");
    };

    ASSERT_TRUE (clickField (projectNameField));
    EXPECT_EQ (typedName ("Ardour Test"), juce::String ("Ardour Test"));

    struct Case
    {
        const char* switchedBy;
        Activation activation;
        const char* name;
    };

    const Case cases[] = {
        { "a click amid its content", Activation::content, "Second Name" },
        { "a click on its title bar", Activation::titleBar, "Third Name" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.switchedBy);

        // The side's button holds the keyboard when the window loses the focus: JUCE's peer
        // hands it back there on the next FocusIn. Clicked twice, so that it holds it whatever
        // the first click's FocusIn did.
        click (discSideAButton);
        click (discSideAButton);
        ASSERT_TRUE (activateOtherWindow (c.activation)) << "the other window never took the focus";

        EXPECT_TRUE (clickField (projectNameField)) << "the click left the X input focus elsewhere";
        selectAll();
        EXPECT_EQ (typedName (c.name), juce::String (c.name));
    }
}

// A double click on a track mark's time field gives it the keyboard: the time typed there
// moves that mark, at first and again after another window had the focus while the other
// mark's field held the keyboard (JUCE's peer hands it back there on the next FocusIn).
TEST_P (TypingHosting, AClickedMarkTimeTakesWhatIsTyped)
{
    const Watchdog watchdog;
    ASSERT_TRUE (openEditor (true));

    // Two marks at the play head, more than a mark's length apart; the list opens with them.
    const auto marksBecome = [this] (const std::function<bool (const std::vector<juce::String>&)>& wanted)
    {
        return idleUntil (*plugin, [&]
                          { return wanted (savedMarks()); });
    };

    ASSERT_TRUE (addMarkEnabled()) << "the add-mark button was never enabled";
    click (addMarkArea.getCentre());
    ASSERT_TRUE (marksBecome ([] (auto& marks)
                              { return marks.size() == 1; }))
        << "the first mark never arrived";
    ASSERT_TRUE (playSeconds (3));
    ASSERT_TRUE (addMarkEnabled()) << "the add-mark button was never enabled";
    click (addMarkArea.getCentre());
    marksBecome ([] (auto& marks)
                 { return marks.size() == 2; });
    const auto added = savedMarks();
    ASSERT_EQ (added.size(), 2u);

    // The list builds its rows from what the processor reports back, on the editor's next
    // refresh: a row clicked before then goes with its entry when the list is built again.
    const auto markField = [&] (int row)
    { return DesktopWindows::grabScreen (juce::Rectangle<int> (70, 14).withCentre (markTimeField (row)) + editorOrigin); };
    const auto fieldShows = [&] (int row, const juce::Image& shown)
    {
        const auto field = markField (row);

        for (int y = 0; y < field.getHeight(); ++y)
            for (int x = 0; x < field.getWidth(); ++x)
                if (field.getPixelAt (x, y) != shown.getPixelAt (x, y))
                    return false;

        return true;
    };

    ASSERT_TRUE (idleUntil (*plugin, [&]
                            { return LitButton::lightsUnderPointer (juce::Rectangle<int> (2, 2).withCentre (markDeleteButton (1)) + editorOrigin, glyphAt (markDeleteButton (1)), litThreshold); }))
        << "the list never showed the second mark";
    const auto secondMark = markField (1);

    const auto retime = [&] (int row, const juce::String& time, const std::vector<juce::String>& expected)
    {
        EXPECT_TRUE (clickField (markTimeField (row), 2)) << "the double click left the X input focus elsewhere";
        selectAll();
        typeText (time);
        pressKeys ({ XK_Return });
        marksBecome ([&] (auto& marks)
                     { return marks == expected; });
        EXPECT_EQ (savedMarks(), expected);
    };

    retime (0, "0:30.000", { added[1], "0:00:30.000" });

    // Moved behind the second mark, whose row comes first once the list is sorted again.
    ASSERT_TRUE (idleUntil (*plugin, [&]
                            { return fieldShows (0, secondMark); }))
        << "the list was never sorted again";
    click (markTimeField (1));
    ASSERT_TRUE (activateOtherWindow()) << "the other window never took the focus";

    retime (0, "0:45.000", { "0:00:30.000", "0:00:45.000" });
}

INSTANTIATE_TEST_SUITE_P (Formats, TypingHosting, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);
} // namespace typing_hosting
