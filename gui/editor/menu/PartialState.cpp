/*
 * Writes the one-line XML codes that carry a single group of parameters, and cuts a pasted text
 * down to one group. Both jobs sort parameters by index through isInGroup, so they agree on what
 * belongs where. Copying takes its values from the controller; filtering takes them from the text.
 */
#include "gui/editor/menu/PartialState.h"

#include "framework/presets/StateCode.h"
#include "framework/state/SingleLineXmlWriter.h"
#include "framework/state/StrictXmlReader.h"

namespace
{
constexpr int firstProcessorParameter = 6;
constexpr int lastProcessorParameter = 16;

/** The index of the first parameter with that id, -1 for none. */
int findParameter (const ParamController& params, const juce::String& id)
{
    for (int i = 0; i < params.getNumParameters(); ++i)
        if (params.getParameter (i).getID() == id)
            return i;

    return -1;
}
} // namespace

bool PartialState::isProcessorParameter (int index) noexcept
{
    return index >= firstProcessorParameter && index <= lastProcessorParameter;
}

bool PartialState::isInGroup (int index, Group group) noexcept
{
    // Comparing two booleans makes the groups exact complements: 6 and 16 are processors, 5 and 17
    // lathe. An index of -1 also counts as lathe, so a failed id lookup has to be ruled out before
    // this call.
    return isProcessorParameter (index) == (group == Group::processors);
}

juce::String PartialState::copy (const ParamController& params, Group group, const juce::String& tag)
{
    juce::XmlElement element (tag);
    element.setAttribute (partialAttribute, "1");

    for (int i = 0; i < params.getNumParameters(); ++i)
        if (isInGroup (i, group))
            element.setAttribute (params.getParameter (i).getID(), params.getCurrentValueText (i));

    return SingleLineXmlWriter::toString (element);
}

juce::String PartialState::filter (const juce::String& text, const ParamController& params, Group group)
{
    const auto root = StrictXmlReader::read (text, StateCode::maxTextBytes).element;

    if (root == nullptr)
        return {};

    // The tag stays: whether the code is this product's is the paste's decision.
    juce::XmlElement filtered (root->getTagName());

    for (int i = 0; i < root->getNumAttributes(); ++i)
    {
        const auto& name = root->getAttributeName (i);
        const auto index = findParameter (params, name);

        if (index >= 0 && isInGroup (index, group))
            filtered.setAttribute (name, root->getAttributeValue (i));
    }

    // Set after the loop, so the mark is "1" whatever the text held under that name.
    filtered.setAttribute (partialAttribute, "1");
    return SingleLineXmlWriter::toString (filtered);
}
