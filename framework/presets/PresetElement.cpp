/*
 * Turns a parameter state into XML attributes: the saved parameters as display text first, then
 * the string properties, and on request a child element that repeats the values as plain numbers.
 * The state writer captures the manager's present values into a temporary entry and goes through
 * the same code without that child.
 */
#include "framework/presets/PresetElement.h"

#include "framework/parameters/ParamManager.h"
#include "framework/state/SingleLineXmlWriter.h"

void PresetElement::write (const ParamManager& manager,
                           const PresetEntry& entry,
                           juce::XmlElement& element,
                           bool withLogical)
{
    const int numParameters = manager.getNumParameters();

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& p = manager.getParameter (i);

        if ((p.getKindFlags() & Parameter::kindNotSaved) == 0)
            element.setAttribute (p.getID(), p.getTextForValue (entry.getValue (i)));
    }

    // Properties come second, so one whose key equals a parameter's id replaces that parameter's
    // text.
    for (const auto& [key, value] : entry.properties)
        element.setAttribute (key, value);

    if (! withLogical)
        return;

    // An existing child is reused, so rewriting a stored preset updates its numbers in place.
    auto* logical = findChild (element, "logical");

    if (logical == nullptr)
        logical = element.createNewChildElement ("logical");

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& p = manager.getParameter (i);

        if ((p.getKindFlags() & Parameter::kindNotSaved) == 0)
            logical->setAttribute (p.getID(), entry.getValue (i));
    }
}

void PresetElement::writeState (const ParamManager& manager, juce::XmlElement& element)
{
    PresetEntry entry (manager.getNumParameters());
    manager.captureValuesInto (entry);
    write (manager, entry, element, false);
}

juce::String PresetElement::toSingleLine (const juce::XmlElement& element)
{
    return SingleLineXmlWriter::toString (element);
}

juce::XmlElement* PresetElement::findChild (const juce::XmlElement& parent, juce::StringRef tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}

bool PresetElement::readsAsTrue (const juce::String& text)
{
    // Blank text gives the terminating null character here, so a missing attribute reads as false.
    const auto c = text.trimStart()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}
