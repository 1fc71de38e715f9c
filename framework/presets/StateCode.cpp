/*
 * Makes, labels and applies the one-line text of a parameter state. A paste parses the text and
 * compares its tag before it touches anything, then applies the values, and only after that looks
 * at the name. A refused name or a failed store therefore leaves the new values in place, and the
 * result tells which step ended the paste.
 */
#include "framework/presets/StateCode.h"

#include "framework/parameters/ParamController.h"
#include "framework/presets/PresetBank.h"
#include "framework/presets/PresetElement.h"
#include "framework/presets/PresetName.h"
#include "framework/state/StrictXmlReader.h"

juce::String StateCode::tagForProductName (const juce::String& productName)
{
    return productName.removeCharacters (" ");
}

juce::String StateCode::make (ParamController& controller, const juce::String& tag)
{
    juce::XmlElement element (tag);
    controller.writeStateElement (element);
    return PresetElement::toSingleLine (element);
}

juce::String StateCode::withPresetName (const juce::String& code, const juce::String& name)
{
    const auto parsed = StrictXmlReader::read (code, maxTextBytes).element;

    if (parsed == nullptr)
        return code;

    // Attributes keep the order in which they are added, so a new element is built to put the name
    // in front; adding it to the parsed one would place it last.
    juce::XmlElement shared (parsed->getTagName());

    if (name.isNotEmpty())
        shared.setAttribute (presetNameAttribute, name);

    for (int i = 0; i < parsed->getNumAttributes(); ++i)
        if (parsed->getAttributeName (i) != presetNameAttribute)
            shared.setAttribute (parsed->getAttributeName (i), parsed->getAttributeValue (i));

    // A code's content is its elements: text beside them means nothing to a paste.
    for (auto* child : parsed->getChildIterator())
        if (! child->isTextElement())
            shared.addChildElement (new juce::XmlElement (*child));

    return PresetElement::toSingleLine (shared);
}

StateCode::PasteResult StateCode::paste (ParamController& controller, const juce::String& text, const juce::String& tag)
{
    // A code cut off in a mail is refused too: it would apply as a full state that names only
    // some parameters.
    const auto root = StrictXmlReader::read (text, maxTextBytes).element;

    if (root == nullptr)
        return PasteResult::notParsed;

    if (! root->getTagName().equalsIgnoreCase (tag))
        return PasteResult::wrongTag;

    // Held until the return, so no other holder of this lock can come between applying the values
    // and storing them as a preset.
    const juce::ScopedLock sl (controller.getLock());
    auto& manager = controller.getManager();

    auto& bank = controller.getPresetBank();
    auto& status = controller.getStatus();
    bank.recordPresetRestore();

    // The entry starts from the present values and defaults, and the code's attributes are read
    // over them.
    PresetEntry entry (manager.getNumParameters());
    manager.captureValuesInto (entry);
    manager.captureDefaultsInto (entry);
    manager.readPresetElement (entry, *root);
    manager.applyPreset (entry, true, true);

    status.setABEqual (manager.matchesInactiveSnapshot());
    status.setPresetModified (bank.isCurrentPresetModified());
    status.addStateFlags (ControllerStatus::stateSetWithHistory);

    const auto name = root->getStringAttribute (presetNameAttribute);

    if (name.isEmpty())
        return PasteResult::applied;

    // Pasted text is the user's only in part: its name gets the rule the name fields keep.
    if (! PresetName::isAllowed (name))
        return PasteResult::appliedNameNotAllowed;

    // The order of these tests decides the result: with no slot free, a name already in use gives
    // appliedNoFreeSlot, not appliedNameUsed.
    const int slot = bank.getFirstFreeUserSlot();

    if (slot < 0)
        return PasteResult::appliedNoFreeSlot;

    if (bank.hasPresetNamed (name))
        return PasteResult::appliedNameUsed;

    if (! bank.storeUserPreset (slot, name))
        return PasteResult::appliedNotStored;

    return PasteResult::appliedAndStored;
}
