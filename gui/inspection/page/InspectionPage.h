#pragma once

#include "gui/inspection/microscope/MicroscopeComponent.h"
#include "gui/toolkit/components/ScalableComp.h"
#include "gui/toolkit/looks/LookAndFeelCustom.h"
#include "gui/toolkit/looks/custom/LookAndFeelCustomSymbol.h"
#include "gui/toolkit/looks/custom/LookAndFeelLargeLabel.h"
#include "gui/toolkit/looks/custom/LookAndFeelList.h"

#include <array>

class ParamController;
class QvnCorvantaVmAudioProcessor;

/** The editor's second page: the captured groove in the microscope ("Groove Microscope"), or
    the whole disc side as a heat map with its statistics ("Disc Statistics").

    The page is transparent: clicks reach it only where a visible child lies, so the editor's
    background stays reachable around them. It talks to its owner through its Listener.
    Message thread only.
*/
class InspectionPage : public ScalableComp,
                       public juce::Button::Listener,
                       public juce::TextEditor::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** "Back to Lathe" was pressed. */
        virtual void closePage() = 0;
        /** The disc statistics want the side's model again. */
        virtual void refreshDiscStatistics() = 0;
        /** The project-name field changed. */
        virtual void projectNameChanged (juce::TextEditor&) = 0;
        /** A right click in the microscope view. */
        virtual void showContextMenu (const juce::MouseEvent&) = 0;
    };

    static constexpr int numDiscSideButtons = 2;

    /** Both are the processor's and must outlive the page. */
    InspectionPage (ParamController&, QvnCorvantaVmAudioProcessor&);
    ~InspectionPage() override;

    /** Adds a listener once; notifications run from the last added to the first. */
    void addListener (Listener*);
    void removeListener (Listener*);

    /** Groove microscope (true) or disc statistics (false). */
    void setMode (bool groove);
    bool isGrooveMode() const noexcept { return grooveMode; }

    void setImperial (bool shouldBeImperial);
    bool isImperial() const noexcept { return imperial; }

    MicroscopeComponent& getMicroscope() noexcept { return microscope; }

    /** The side indicators; the editor sets their text, toggle state and visibility. */
    juce::TextButton& getDiscSideButton (int index) { return discSideButtons[(size_t) index]; }
    juce::TextEditor& getProjectNameEditor() noexcept { return projectNameEditor; }

    //==============================================================================
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    using ScalableComp::setScale;
    void setScale (float newScale) override;

    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;

private:
    template <typename Callback>
    void notifyListeners (Callback&&);

    [[maybe_unused]] ParamController& params;
    [[maybe_unused]] QvnCorvantaVmAudioProcessor& processor;

    // Looks first: they outlive every child that uses them.
    LookAndFeelCustom customLook;
    LookAndFeelList listLook;
    LookAndFeelCustomSymbol symbolLook;
    LookAndFeelLargeLabel largeLabelLook;

    MicroscopeComponent microscope;

public:
    // The children, by their help keys.
    juce::Label titleLabel;
    juce::TextButton microscopeCloseButton { "Back to Lathe" };
    juce::TextEditor projectNameEditor;
    juce::Label discSideLabel { {}, "Disc Side" };
    std::array<juce::TextButton, numDiscSideButtons> discSideButtons;

private:
    bool grooveMode = true;
    bool imperial = false;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InspectionPage)
};
