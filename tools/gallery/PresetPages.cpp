#include "GalleryPage.h"

#include "common/TemporaryHome.h"
#include "framework/presets/StateCode.h"
#include "gui/shell/overlays/AddUserPresetOverlay.h"
#include "gui/shell/overlays/CannotCreatePresetOverlay.h"
#include "gui/shell/overlays/DeleteUserPresetOverlay.h"
#include "gui/shell/overlays/EditInstanceNameOverlay.h"
#include "gui/shell/overlays/OverwriteDefaultPresetOverlay.h"
#include "gui/shell/overlays/OverwriteUserPresetOverlay.h"
#include "gui/shell/overlays/RevertDefaultPresetOverlay.h"
#include "gui/shell/overlays/SharePresetOverlay.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

namespace
{
/** The product's processor in a home of the page's own, for the pages that read the bank. */
class ProcessorPage : public GalleryPage
{
public:
    using GalleryPage::GalleryPage;

protected:
    /** Scales the overlay and puts it at nominal (x, y). */
    void show (WindowOverlay& page, int x, int y)
    {
        page.setScale (scale);
        page.setTopLeftPosition (scaled ((float) x), scaled ((float) y));
        addAndMakeVisible (page);
    }

    TemporaryHome home; // first: the processor reads its settings from it
    QvnCorvantaVmAudioProcessor processor;
};

/** The seven preset and naming pages, each as the editor opens it, a name typed where it asks. */
class PresetPagesPage : public ProcessorPage
{
public:
    explicit PresetPagesPage (float uiScale)
        : ProcessorPage (uiScale)
    {
        create.nameField.setText ("My Preset", true);
        overwrite.setInitialName ("My Preset", 8);
        remove.setPreset (8, "My Preset");

        show (create, 10, 10);
        show (overwrite, 380, 10);
        show (rename, 10, 160);
        show (defaultPage, 380, 160);
        show (revert, 10, 310);
        show (remove, 380, 310);
        show (full, 10, 460);
        setSize (scaled (760.0f), scaled (590.0f));

        // The validation runs on a posted message, as in the editor.
        create.textEditorTextChanged (create.nameField);
    }

private:
    AddUserPresetOverlay create { "CREATE USER PRESET", processor.getParamController() };
    OverwriteUserPresetOverlay overwrite { "OVERWRITE USER PRESET", processor.getParamController() };
    EditInstanceNameOverlay rename { "RENAME INSTANCE", processor };
    OverwriteDefaultPresetOverlay defaultPage { "OVERWRITE DEFAULT PRESET" };
    RevertDefaultPresetOverlay revert { "REVERT DEFAULT PRESET" };
    DeleteUserPresetOverlay remove { "DELETE USER PRESET" };
    CannotCreatePresetOverlay full { "ALL USER PRESET SLOTS IN USE" };
};

/** The share page with a state code, as it opens (the name field's placeholder) or with a
    preset name typed into it.
*/
template <bool named>
class SharePresetPage : public ProcessorPage
{
public:
    explicit SharePresetPage (float uiScale)
        : ProcessorPage (uiScale)
    {
        share.setStateCode (StateCode::make (processor.getParamController(), StateCode::tagForProductName (processor.getName())));

        if (named)
        {
            share.nameField.setText ("Night Mix", false);
            share.textEditorTextChanged (share.nameField);
        }

        show (share, 10, 10);
        setSize (scaled (460.0f), scaled (390.0f));
    }

private:
    SharePresetOverlay share { "SHARE PRESET", processor.getName() };
};
} // namespace

std::vector<GalleryEntry> getPresetGalleryEntries()
{
    return { makeGalleryEntry<PresetPagesPage> ("preset-pages"),
             makeGalleryEntry<SharePresetPage<true>> ("share-page"),
             makeGalleryEntry<SharePresetPage<false>> ("share-page-empty") };
}
