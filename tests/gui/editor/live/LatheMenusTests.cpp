/*
 * Checks the lathe menus in both directions: the items built from the current parameters, and the
 * meaning given to the id a menu returns. Controller supplies real parameters, itemsOf flattens a
 * menu into a list of Item, and the lists are compared whole, so order, ids, texts and ticks all
 * count. The result tests then feed ids, including unused ones, to qualityChoice and
 * pitchDisplayForAction.
 */
#include "common/TemporaryHome.h"
#include "gui/editor/live/LatheMenus.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Item
{
    int id;
    juce::String text;
    bool ticked;

    // Comparing two vectors of Item with EXPECT_EQ relies on this operator.
    bool operator== (const Item& other) const { return id == other.id && text == other.text && ticked == other.ticked; }
};

// Lets GoogleTest print readable items when two lists differ, in place of raw bytes.
std::ostream& operator<< (std::ostream& out, const Item& item)
{
    return out << item.id << " " << item.text << (item.ticked ? " (ticked)" : "");
}

/** Every item, sub-menus' items after their own (id 0 for headers and sub-menu titles). */
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;

    // The true argument makes the iterator descend into sub-menus; without it the items inside
    // them would be missing from the list.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();

        // Separators are left out, so adding or moving one does not break the expected lists.
        if (! item.isSeparator)
            items.push_back ({ item.itemID, item.text, item.isTicked });
    }

    return items;
}

struct Controller
{
    // Tests pass plain values such as 2 for the breaker; the parameter itself converts them to the
    // normalised form handed to the controller.
    void set (int index, int value) { params.setParameterFromEditor (index, params.getParameter (index).valueToNormalised (value)); }

    // Declared before params, so the temporary home is in place when the controller is constructed
    // and is removed only after the controller is gone.
    TemporaryHome home;
    ParamController params { createParameters(), "LatheMenusTests" };
};
} // namespace

TEST (LatheMenus, QualityMenuTicksTheCurrentQualityAndBreaker)
{
    Controller c;
    c.set (qualityIndex, 1);
    c.set (circuitBreakerIndex, 2);

    // Quality ids are the value plus 1 and breaker ids the value plus 20, so quality 1 ticks id 2
    // and breaker 2 ticks id 22.
    const std::vector<Item> expected {
        { 0, "Quality", false },
        { 1, "Eco", false },
        { 2, "Precise", true },
        { 0, "Virtual Circuit Breaker", false },
        { 20, "Off", false },
        { 21, "Indication", false },
        { 22, "Action", true },
    };

    EXPECT_EQ (itemsOf (LatheMenus::makeQualityMenu (c.params)), expected);
}

TEST (LatheMenus, QualityMenuResultsSetQualityOrBreakerAndResetTheBreaker)
{
    Controller c;
    const auto& quality = c.params.getParameter (qualityIndex);
    const auto& breaker = c.params.getParameter (circuitBreakerIndex);

    struct Case
    {
        int result;
        int parameter;
        float normalised;
        bool reset;
    };

    // A parameter of -1 means nothing is to be set. Each breaker id asks for a reset, even 20 for
    // off, while a quality id does not.
    const Case cases[] = {
        { 0, -1, 0.0f, false }, // dismissed
        { 1, qualityIndex, quality.valueToNormalised (0), false },
        { 2, qualityIndex, quality.valueToNormalised (1), false },
        { 3, -1, 0.0f, false }, // past the qualities, before the breaker
        { 20, circuitBreakerIndex, breaker.valueToNormalised (0), true },
        { 21, circuitBreakerIndex, breaker.valueToNormalised (1), true },
        { 22, circuitBreakerIndex, breaker.valueToNormalised (2), true },
    };

    for (const auto& k : cases)
    {
        const auto choice = LatheMenus::qualityChoice (k.result, c.params);
        EXPECT_EQ (choice.parameter, k.parameter) << k.result;
        EXPECT_EQ (choice.normalised, k.normalised) << k.result;
        EXPECT_EQ (choice.resetBreaker, k.reset) << k.result;
    }
}

TEST (LatheMenus, PitchMeterItemsTickTheCurrentDisplay)
{
    Controller c;

    for (const auto display : { 0, 1 })
    {
        c.set (latheMeterPitchTypeIndex, display);
        // A new menu for each display, because the items are added to the menu passed in.
        juce::PopupMenu menu;
        LatheMenus::addPitchMeterItems (menu, c.params);

        const std::vector<Item> expected {
            { 0, "Pitch Meter", false },
            { 100001, "Lines", display == 0 },
            { 100002, "Distance", display == 1 },
        };

        EXPECT_EQ (itemsOf (menu), expected);
    }

    // Known action ids map back to the display value, 100001 to 0 and 100002 to 1; an id outside
    // the pair gives -1.
    EXPECT_EQ (LatheMenus::pitchDisplayForAction (100001), 0);
    EXPECT_EQ (LatheMenus::pitchDisplayForAction (100002), 1);
    EXPECT_EQ (LatheMenus::pitchDisplayForAction (100003), -1);
    EXPECT_EQ (LatheMenus::pitchDisplayForAction (5), -1);
}
