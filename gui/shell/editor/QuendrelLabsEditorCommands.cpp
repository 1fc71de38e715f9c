// The editor base's commands: toolbar buttons, the preset box, keys, menus, the pages' actions,
// state codes and the registered sliders. Message thread only.

#include "gui/shell/editor/QuendrelLabsEditor.h"

#include "framework/presets/StateCode.h"
#include "framework/state/StrictXmlReader.h"
#include "gui/shell/network/UrlLauncher.h"
#include "gui/shell/overlays/AddUserPresetOverlay.h"
#include "gui/shell/overlays/CannotCreatePresetOverlay.h"
#include "gui/shell/overlays/DeleteUserPresetOverlay.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"
#include "gui/shell/overlays/EditInstanceNameOverlay.h"
#include "gui/shell/overlays/OverwriteDefaultPresetOverlay.h"
#include "gui/shell/overlays/OverwriteUserPresetOverlay.h"
#include "gui/shell/overlays/RevertDefaultPresetOverlay.h"
#include "gui/shell/overlays/SharePresetOverlay.h"

namespace
{
/** A name from pasted text, cut short for a banner. */
juce::String shownName (const juce::String& name)
{
    // A name of 40 characters or fewer is returned whole. A 45-character one becomes its first 40
    // characters plus "...", 43 in all.
    constexpr int longest = 40;
    return name.length() <= longest ? name : name.substring (0, longest) + "...";
}
} // namespace

//==============================================================================
void QuendrelLabsEditor::notifyAndFlush()
{
    // Used after actions that can change both parameter values and what the host displays, such as
    // undo, a preset change, a paste or a deletion. Callers that need only one half call that half
    // directly, as the A/B buttons and createUserPreset() do.
    labsProcessor.notifyHostOfChangedParameters();
    labsProcessor.flushAndUpdateHostDisplay();
}

// Gives the commands' failure messages one colour and one display time.
void QuendrelLabsEditor::showFailure (const juce::String& text)
{
    showBanner (juce::Colour (failureBannerColour), text, {}, failureBannerMs, false);
}

void QuendrelLabsEditor::openProductPage()
{
    // A product without a page address leaves the button and the banner's download action without
    // effect.
    if (productPageAddress.isNotEmpty())
        UrlLauncher::open (juce::URL (productPageAddress));
}

void QuendrelLabsEditor::openHelp()
{
    // The regions are registered and the scale is set while this function still owns the page,
    // because showOverlay() takes it over.
    auto help = std::make_unique<DynamicHelpOverlay> (labsProcessor.getProductInfo().name);
    registerHelpRegions (*help);
    help->setScale (scale);
    showOverlay (std::move (help));
}

//==============================================================================
void QuendrelLabsEditor::buttonClicked (juce::Button* button)
{
    // One listener serves all the buttons, so the sender's address picks the branch. A button that
    // matches none is ignored.
    if (button == &undoButton || button == &redoButton)
    {
        // The host is notified only when the controller returns true, so a click with nothing to
        // undo or redo causes no host traffic.
        if (button == &undoButton ? paramController.undo() : paramController.redo())
            notifyAndFlush();
    }
    else if (button == &previousPresetButton || button == &nextPresetButton)
    {
        if (button == &previousPresetButton ? paramController.selectPreviousPreset() : paramController.selectNextPreset())
            notifyAndFlush();
    }
    else if (button == &stateAButton || button == &stateBButton || button == &copyAToBButton || button == &copyBToAButton)
    {
        if (button == &stateAButton)
            paramController.switchToB();
        else if (button == &stateBButton)
            paramController.switchToA();
        else if (button == &copyAToBButton)
            paramController.copyAToB();
        else
            paramController.copyBToA();

        // The four A/B actions share this notification. It covers parameter values only and leaves
        // out the flush that preset changes get.
        labsProcessor.notifyHostOfChangedParameters();
    }
    else if (button == &helpButton)
    {
        // The button works as a toggle: its state picks between opening the help and closing the
        // overlay.
        if (helpButton.getToggleState())
            openHelp();
        else
            closeOverlay();
    }
    else if (button == &settingsButton)
    {
        openSettings();
    }
    else if (button == &productPageButton)
    {
        openProductPage();
    }
}

void QuendrelLabsEditor::comboBoxChanged (juce::ComboBox* box)
{
    // JUCE uses id 0 for "nothing selected", so there is no slot to load in that case. Without
    // this test the subtraction below would give slot -1.
    if (box != &presetBox || presetBox.getSelectedId() == 0)
        return;

    // The list holds empty user slots too, greyed: they are never loaded, and the box goes
    // back to the current slot.
    const auto slot = presetBox.getSelectedId() - 1;
    // Ids are slots plus one: id 4 is slot 3. The controller may refuse the slot, so the result is
    // read back from the bank below rather than assumed.
    paramController.selectPresetIfSelectable (slot);

    // After a refusal the box still shows the slot the user picked. It is set back without a
    // notification, since otherwise this callback would run again for the correction.
    if (const auto current = paramController.getPresetBank().getCurrentProgram(); current != slot)
        presetBox.setSelectedId (current + 1, juce::dontSendNotification);

    notifyAndFlush();
}

// Returning true consumes the key, and false lets JUCE offer it to other components. Only Ctrl+C
// and Ctrl+V are consumed.
bool QuendrelLabsEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! key.getModifiers().isCtrlDown())
        return false;

    // X11 delivers the letter as typed: 'c' without Shift, 'C' with it.
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());

    // Because of the upper-casing above, Ctrl+Shift+C copies just as Ctrl+C does.
    if (letter == 'C')
    {
        copyStateToClipboard();
        return true;
    }

    if (letter == 'V')
    {
        pasteStateFromClipboard();
        return true;
    }

    return false;
}

//==============================================================================
void QuendrelLabsEditor::mouseDown (const juce::MouseEvent& event)
{
    // A disabled editor opens no menu, and clicks other than the popup-menu click are ignored
    // here.
    if (! isEnabled() || ! event.mods.isPopupMenu())
        return;

    juce::PopupMenu menu;
    showContextMenu (event, menu);
}

void QuendrelLabsEditor::showContextMenu (const juce::MouseEvent& event, juce::PopupMenu& menu)
{
    addContextMenuItems (menu);

    const auto position = event.getScreenPosition();
    // The menu is asynchronous, so the editor may be deleted while it is open. The SafePointer
    // then turns null, where a captured "this" would dangle.
    const juce::Component::SafePointer<QuendrelLabsEditor> editor (this);

    // The target area is in screen coordinates and has no size, which places the menu at the mouse
    // position.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ position.x, position.y, 0, 0 }),
                        [editor] (int result)
                        { menuResultCallback (result, editor); });
}

void QuendrelLabsEditor::addContextMenuItems (juce::PopupMenu& menu)
{
    // The menu does not own its look-and-feel, so the editor's member has to stay alive while the
    // menu uses it.
    menu.setLookAndFeel (&contextMenuLook);
    menu.addSectionHeader ("User Interface Scale");
    // Comparing floats with == works here because 1, 1.25 and 1.5 are exact in binary and
    // performAction() passes the same literals to setUiScale(). At a scale other than these three
    // no entry is ticked.
    menu.addItem (uiScale100, "100%", true, scale == 1.0f);
    menu.addItem (uiScale125, "125%", true, scale == 1.25f);
    menu.addItem (uiScale150, "150%", true, scale == 1.5f);
    menu.addSeparator();
    // The ids given to the items are the values performAction() switches on, so a new entry needs
    // a case there as well.
    menu.addItem (renameInstance, "Instance: " + labsProcessor.getInstanceName(), true, false);
    menu.addSeparator();
    menu.addItem (copyState, "Copy State (Ctrl+C)", true, false);
    menu.addItem (pasteState, "Paste State (Ctrl+V)", true, false);
    menu.addItem (shareState, "Share State...", true, false);
}

// Static, so that it can run after the editor is gone; the choice is then dropped.
void QuendrelLabsEditor::menuResultCallback (int result, juce::Component::SafePointer<QuendrelLabsEditor> editor)
{
    if (auto* owner = editor.getComponent())
        owner->performAction (result);
}

// Runs a command by id. Copy, paste, scale and reset act at once. The overwrite, delete and
// default-preset cases only open a page, and the work is done in actionListenerCallback() when the
// page reports its confirmation. JUCE reports a dismissed menu as 0, which is not a valid item id
// and falls through to the default case.
void QuendrelLabsEditor::performAction (int id)
{
    switch (id)
    {
        case resetPreset:
            paramController.resetCurrentPreset();
            notifyAndFlush();
            break;

        case addUserPreset:
            // A negative slot means that no user slot is free, so the user is told before typing a
            // name.
            if (paramController.getFirstFreeUserSlot() < 0)
                showDialog (std::make_unique<CannotCreatePresetOverlay> ("ALL USER PRESET SLOTS IN USE"));
            else
                showDialog (std::make_unique<AddUserPresetOverlay> ("CREATE USER PRESET", paramController));
            break;

        case overwriteUserPreset:
        case deleteUserPreset:
        {
            int slot = -1;
            juce::String name;

            {
                // Slot and name are read under one lock so that they belong together. Both are
                // copied into locals, which lets the lock go before a page is built and shown.
                const juce::ScopedLock sl (paramController.getLock());
                auto& manager = paramController.getManager();
                slot = manager.getCurrentPreset();
                name = manager.getPresetName (slot);

                // The menu offers these on user slots only; the Default and factory slots keep their names.
                if (! manager.isUserSlot (slot))
                    break;
            }

            if (id == overwriteUserPreset)
            {
                auto page = std::make_unique<OverwriteUserPresetOverlay> ("OVERWRITE USER PRESET", paramController);
                // The slot travels with the page. When the user confirms, it is compared with the
                // slot that is current by then.
                page->setInitialName (name, slot);
                showDialog (std::move (page));
            }
            else
            {
                auto page = std::make_unique<DeleteUserPresetOverlay> ("DELETE USER PRESET");
                page->setPreset (slot, name);
                showDialog (std::move (page));
            }

            break;
        }

        case copyState:
            copyStateToClipboard();
            break;

        case pasteState:
            pasteStateFromClipboard();
            break;

        case shareState:
        {
            auto page = std::make_unique<SharePresetOverlay> ("SHARE PRESET", labsProcessor.getProductInfo().name);
            // The code is made when the page opens, so later parameter changes do not alter the
            // text already handed to it.
            page->setStateCode (makeStateCode());
            showDialog (std::move (page));
            break;
        }

        case overwriteDefaultPreset:
            showDialog (std::make_unique<OverwriteDefaultPresetOverlay> ("OVERWRITE DEFAULT PRESET"));
            break;

        case revertDefaultPreset:
            showDialog (std::make_unique<RevertDefaultPresetOverlay> ("REVERT DEFAULT PRESET"));
            break;

        case uiScale100:
            setUiScale (1.0f);
            break;

        case uiScale125:
            setUiScale (1.25f);
            break;

        case uiScale150:
            setUiScale (1.5f);
            break;

        case renameInstance:
            showDialog (std::make_unique<EditInstanceNameOverlay> ("RENAME INSTANCE", labsProcessor));
            break;

        default:
            break;
    }
}

//==============================================================================
void QuendrelLabsEditor::actionListenerCallback (const juce::String& action)
{
    // Settings actions are tried first. A true result means the action is used up, even if nothing
    // was changed.
    if (handleSettingsAction (action))
        return;

    if (action == "addUserPresetOverlay_add")
    {
        // The cast guards against an action that arrives when the current dialog page is absent or
        // of another type: it gives null and the action is ignored. The overwrite and delete
        // branches do the same.
        if (auto* page = dynamic_cast<AddUserPresetOverlay*> (dialogPage))
            createUserPreset (page->getPresetName());
    }
    else if (action == "overwriteUserPresetOverlay_add")
    {
        if (auto* page = dynamic_cast<OverwriteUserPresetOverlay*> (dialogPage))
            overwriteCurrentUserPreset (*page);
    }
    else if (action == "deleteUserPresetOverlay_delete")
    {
        if (auto* page = dynamic_cast<DeleteUserPresetOverlay*> (dialogPage))
            deleteCurrentUserPreset (*page);
    }
    else if (action == "revertDefaultPresetOverlay_revert")
    {
        // A successful revert can change parameter values, so the host is told. A failure only
        // shows the banner.
        if (paramController.revertDefaultState())
            labsProcessor.notifyHostOfChangedParameters();
        else
            showFailure ("The default preset could not be reverted.");
    }
    else if (action == "overwriteDefaultPresetOverlay_overwrite")
    {
        if (! paramController.saveAsDefaultState())
            showFailure ("The default preset could not be saved.");
    }
    else if (action == "updateNotificationBanner_download")
    {
        openProductPage();
    }
}

void QuendrelLabsEditor::createUserPreset (const juce::String& name)
{
    // The slot is looked up again instead of being passed on from performAction(), because the
    // free slots may have changed while the page was open.
    const auto slot = paramController.getFirstFreeUserSlot();

    // The branches are ordered so that storeUserPreset() never gets a negative slot, and the host
    // display is refreshed only after a successful store.
    if (slot < 0)
        showFailure ("The preset could not be saved: all user preset slots are in use.");
    else if (! paramController.storeUserPreset (slot, name))
        showFailure ("The preset could not be saved.");
    else
        labsProcessor.flushAndUpdateHostDisplay();
}

void QuendrelLabsEditor::overwriteCurrentUserPreset (const OverwriteUserPresetOverlay& page)
{
    const auto& name = page.getPresetName();
    bool renamed = false;

    {
        // The check and the save sit in one lock scope, so the slot that was tested is also the
        // one that is saved. JUCE's CriticalSection is re-entrant, so a controller call that takes
        // the same lock on this thread does not block.
        const juce::ScopedLock sl (paramController.getLock());
        auto& manager = paramController.getManager();
        const auto slot = manager.getCurrentPreset();

        // Only the user slot the page was opened for: the host may have changed the program since.
        if (slot != page.getPresetIndex() || ! manager.isUserSlot (slot))
            return;

        // Has to be compared before the save, which gives the preset the new name; afterwards the
        // two would match and no rename would be seen.
        renamed = manager.getPresetName (slot) != name;

        if (! paramController.renameAndSaveCurrentPreset (name))
        {
            showFailure ("The preset could not be saved.");
            return;
        }
    }

    // Saving under the same name leaves the host's display as it is. The refresh waits until the
    // lock has been released.
    if (renamed)
        labsProcessor.flushAndUpdateHostDisplay();
}

void QuendrelLabsEditor::deleteCurrentUserPreset (const DeleteUserPresetOverlay& page)
{
    {
        // As with overwriting, the lock covers both the check and the deletion, so another slot
        // cannot become current between them through code that takes this lock.
        const juce::ScopedLock sl (paramController.getLock());
        auto& manager = paramController.getManager();
        const auto slot = manager.getCurrentPreset();

        // Only the slot the page names: the host may have changed the program since.
        if (slot != page.getPresetIndex() || ! manager.isUserSlot (slot))
            return;

        if (! paramController.deleteCurrentUserPreset())
        {
            showFailure ("The preset could not be deleted.");
            return;
        }
    }

    // Reached only after a successful deletion, with the lock released. Unlike overwriting, this
    // also notifies the host of changed parameters.
    notifyAndFlush();
}

//==============================================================================
juce::String QuendrelLabsEditor::getStateCodeTag() const
{
    // The tag is derived from the product name and is used for both making and pasting codes, so a
    // code carrying another product's tag is turned down as wrongTag.
    return StateCode::tagForProductName (labsProcessor.getProductInfo().name);
}

juce::String QuendrelLabsEditor::makeStateCode()
{
    return StateCode::make (paramController, getStateCodeTag());
}

void QuendrelLabsEditor::copyStateToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (makeStateCode());
}

void QuendrelLabsEditor::pasteStateFromClipboard()
{
    pasteStateFromText (juce::SystemClipboard::getTextFromClipboard());
}

// Applies a state code and reports the outcome. The state and the preset it may create are
// separate results: the state can be applied although the preset was not stored, and the banner
// then says so.
void QuendrelLabsEditor::pasteStateFromText (const juce::String& code)
{
    using Result = StateCode::PasteResult;
    const auto result = StateCode::paste (paramController, code, getStateCodeTag());

    // These two results end the paste here, before any host notification. The results handled
    // below mean that the state has been applied.
    if (result == Result::notParsed || result == Result::wrongTag)
    {
        showFailure ("The clipboard does not hold a " + labsProcessor.getProductInfo().name + " state code.");
        return;
    }

    notifyAndFlush();

    // Stays empty for a result not listed below, and then no banner is shown.
    juce::String reason;

    if (result == Result::appliedNoFreeSlot)
        reason = "no free user slot";
    else if (result == Result::appliedNameUsed)
        reason = "the name is already used";
    else if (result == Result::appliedNameNotAllowed)
        reason = "the name is not allowed";
    else if (result == Result::appliedNotStored)
        reason = "it could not be saved";

    if (reason.isNotEmpty())
    {
        // Read again only for the banner: the paste has read the code with the same bounds.
        const auto parsed = StrictXmlReader::read (code, StateCode::maxTextBytes).element;
        // If the second read gives no element, the banner shows an empty name instead of
        // dereferencing null.
        const auto name = parsed != nullptr ? parsed->getStringAttribute (StateCode::presetNameAttribute) : juce::String();
        showFailure ("State applied. Preset \"" + shownName (name) + "\" was not created: " + reason + ".");
    }
}

//==============================================================================
int QuendrelLabsEditor::getSliderParameterIndex (juce::Slider* slider) const
{
    // Only a BetterSlider carries a parameter index. Other sliders give -1, which the three slider
    // callbacks treat as "not bound" and ignore.
    if (auto* bound = dynamic_cast<BetterSlider*> (slider))
        return bound->getParameterIndex();

    return -1;
}

void QuendrelLabsEditor::sliderValueChanged (juce::Slider* slider)
{
    const auto index = getSliderParameterIndex (slider);

    // The slider's own value is passed on, narrowed to float, with no normalising at this point.
    if (index >= 0)
        labsProcessor.setParameterNotifyingHost (index, (float) slider->getValue());
}

void QuendrelLabsEditor::sliderDragStarted (juce::Slider* slider)
{
    const auto index = getSliderParameterIndex (slider);

    if (index < 0)
        return;

    dragInProgress = true;
    // The host knows parameters by its own positions, so the index is translated for the host
    // call, while the controller takes the index itself. Each begin needs the matching end in
    // sliderDragEnded().
    labsProcessor.beginParameterGesture (paramController.getHostPosition (index));
    paramController.beginGesture (index);
}

void QuendrelLabsEditor::sliderDragEnded (juce::Slider* slider)
{
    const auto index = getSliderParameterIndex (slider);

    if (index < 0)
        return;

    dragInProgress = false;
    // The value change is collapsed before the host gesture is closed, so this step still falls
    // within the gesture.
    paramController.collapseLastValueChange (index);
    labsProcessor.endParameterGesture (paramController.getHostPosition (index));
}
