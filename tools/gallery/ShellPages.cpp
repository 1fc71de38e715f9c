#include "GalleryPage.h"
#include "WindowPictures.h"

#include "BinaryData.h"
#include "gui/shell/network/CachedUrlImage.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"
#include "gui/shell/overlays/InfoBanner.h"
#include "gui/shell/overlays/WindowOverlay.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookDrawing.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlay.h"

#include <array>

namespace
{
/** A dialog page as the preset and naming pages lay theirs out: a title, a wrapped message
    and two buttons in the overlay look.
*/
class ExamplePage : public WindowOverlay
{
public:
    ExamplePage()
        : WindowOverlay ("Save Preset")
    {
        for (auto* button : { &cancel, &save })
        {
            button->setLookAndFeel (&overlayLook);
            addAndMakeVisible (*button);
        }
    }

    ~ExamplePage() override
    {
        for (auto* button : { &cancel, &save })
            button->setLookAndFeel (nullptr);
    }

    void setScale (float newScale) override
    {
        WindowOverlay::setScale (newScale);
        overlayLook.scale = newScale;
        setSize (LookDrawing::scaledInt (360.5f, newScale), LookDrawing::scaledInt (160.5f, newScale));
        resized();
    }

    void resized() override
    {
        WindowOverlay::resized();
        const auto buttonWidth = LookDrawing::scaledInt (90.5f, scale), buttonHeight = LookDrawing::scaledInt (24.5f, scale);
        const auto top = getHeight() - margin - buttonHeight;
        save.setBounds (getWidth() - margin - buttonWidth, top, buttonWidth, buttonHeight);
        cancel.setBounds (save.getX() - margin / 2 - buttonWidth, top, buttonWidth, buttonHeight);
    }

    void paint (juce::Graphics& g) override
    {
        WindowOverlay::paint (g);
        drawText (g, "Save As New Preset", contentLeft, margin, getWidth() - 2 * margin, LookDrawing::scaledInt (24.5f, scale), true, juce::Justification::centredLeft, true, juce::Colour (0xff111111), 17.0f * scale);
        drawText (g, "Slot 9 of 20", contentLeft, margin, getWidth() - 2 * margin, LookDrawing::scaledInt (24.5f, scale), false, juce::Justification::centredRight, false, {}, 13.0f * scale);
        drawShadowedText (g, "The current settings are stored in the first free user slot.\nThe name may hold letters, digits and ()-+,", contentLeft, margin + LookDrawing::scaledInt (50.5f, scale), getWidth() - 2 * margin, juce::Colour (0xff222222));
    }

private:
    juce::TextButton cancel { "Cancel" }, save { "Save" };
};

class WindowPage : public GalleryPage
{
public:
    explicit WindowPage (float uiScale)
        : GalleryPage (uiScale)
    {
        page.setScale (uiScale);
        addAndMakeVisible (page);
        setSize (page.getWidth(), page.getHeight());
    }

private:
    ExamplePage page;
};

/** Banners in the colours the editor uses, with and without a close zone in use. */
class BannersPage : public GalleryPage
{
public:
    explicit BannersPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (460), scaled (10 + 3 * 40));

        const std::pair<juce::uint32, const char*> kinds[] = {
            { 0xffff5f5f, "The plug-in was restarted: its latency changed." },
            { 0xff50bfef, "Version 1.0.6 is available. Click for details." },
            { 0xfffecb8f, "Preset saved." },
        };

        for (size_t i = 0; i < std::size (kinds); ++i)
        {
            auto& banner = banners.emplace_back (std::make_unique<InfoBanner> (juce::Colour (kinds[i].first), kinds[i].second, juce::String(), 0));
            banner->setScale (uiScale);
            place (*banner, 10, 10 + 40 * (int) i, 440, 30);
        }
    }

private:
    std::vector<std::unique_ptr<InfoBanner>> banners;
};

/** Hover-help bubbles with the embedded texts: one below a toolbar button, one right of a
    panel, placed as the help overlay places them, the page standing in for the screen.
*/
class HelpPage : public GalleryPage
{
public:
    explicit HelpPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (620), scaled (330));

        HelpSources sources;
        sources.loadResources (BinaryData::getNamedResource);

        const std::pair<const char*, int> shown[] = { { "help", HelpRegion::below }, { "abStates", HelpRegion::right } };

        for (size_t i = 0; i < std::size (shown); ++i)
        {
            showHelpTip (tips[i], sources, shown[i].first, shown[i].second, targets[i]);
        }
    }

    void paint (juce::Graphics& g) override
    {
        GalleryPage::paint (g);
        g.setColour (juce::Colour (0xff5a5a5a));

        for (const auto& target : targets)
            g.fillRoundedRectangle (target.toFloat(), 3.0f * scale);
    }

private:
    const juce::Rectangle<int> targets[2] { { scaled (150), scaled (10), scaled (30), scaled (24) },
                                            { scaled (10), scaled (190), scaled (60), scaled (100) } };
    DynamicHelpTip tips[2];
};

/** The image fetched for a page: while it loads, once it arrived (reduced to cover the
    component) and when it could not be had, with the warning box that opens over it.
*/
class UrlImagePage : public GalleryPage
{
public:
    explicit UrlImagePage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (10 + 3 * 230), scaled (180));
        overlayLook.scale = uiScale;

        for (size_t i = 0; i < images.size(); ++i)
        {
            images[i].setLookAndFeel (&overlayLook);
            place (images[i], 10 + 230 * (int) i, 10, 220, 160);
        }

        // A frame of the spinner, a fifth of a period in, as while the request runs.
        auto& loading = images[0].getSpinner();

        for (int i = 0; i < 6; ++i)
            loading.timerCallback();

        images[1].imageReceived (&images[1].getRequest(), makeDownload());

        // The box is a window of its own, drawn in the default look, which an editor sets to
        // its overlay look.
        juce::LookAndFeel::setDefaultLookAndFeel (&overlayLook);
        images[2].requestFailed (&images[2].getRequest(), "http error status: 404");

        if (auto* box = dynamic_cast<juce::AlertWindow*> (WindowPictures::getNewestModal()))
            failureBox = WindowPictures::take (*box);

        WindowPictures::closeMenusAndMessageBoxes();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

        setSize (juce::jmax (getWidth(), getFailureBoxArea().getRight() + scaled (10)), getHeight());
    }

    ~UrlImagePage() override
    {
        for (auto& image : images)
            image.setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xffeeeeee));

        for (const auto& image : images)
        {
            g.setColour (juce::Colour (0xffcccccc));
            g.drawRect (image.getBounds().expanded (1));
        }
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        g.drawImageAt (failureBox, getFailureBoxArea().getX(), getFailureBoxArea().getY());
    }

private:
    /** The box opens centred over the image that failed. */
    juce::Rectangle<int> getFailureBoxArea() const
    {
        const auto centre = images[2].getBounds().getCentre();
        return juce::Rectangle<int> (failureBox.getWidth(), failureBox.getHeight()).withCentre (centre).withY (juce::jmax (0, centre.y - failureBox.getHeight() / 2));
    }

    /** A picture as a web page would send it: larger than the component and not of its shape. */
    static juce::Image makeDownload()
    {
        juce::Image picture (juce::Image::RGB, 640, 360, true);
        juce::Graphics g (picture);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff50bfef), 0.0f, 0.0f, juce::Colour (0xff222222), 0.0f, 360.0f, false));
        g.fillAll();
        g.setColour (juce::Colour (0xfffecb8f));
        g.fillEllipse (420.0f, 60.0f, 120.0f, 120.0f);
        g.setColour (juce::Colours::white);
        g.setFont (FontRegistry::getBoldFont (64.0f));
        g.drawText ("1.0.6", 0, 130, 640, 100, juce::Justification::centred);
        return picture;
    }

    LookAndFeelOverlay overlayLook;
    std::array<CachedUrlImage, 3> images;
    juce::Image failureBox;
};

} // namespace

std::vector<GalleryEntry> getShellGalleryEntries()
{
    return { makeGalleryEntry<WindowPage> ("shell-window"),
             makeGalleryEntry<BannersPage> ("shell-banners"),
             makeGalleryEntry<HelpPage> ("shell-help"),
             makeGalleryEntry<UrlImagePage> ("shell-url-image") };
}
