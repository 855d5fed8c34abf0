#include "ui/widgets/SubmenuComboBox.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    /** The menu written as text: "x=1" for an item, "A[...]" for a sub-menu, "-" for a
        separator, "#T" for a header, "!" before a disabled item, "*" after a ticked one, "|"
        for a column break.
    */
    juce::String describeMenu (const juce::PopupMenu& m)
    {
        juce::StringArray parts;

        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                parts.add ("-");
            else if (item.isSectionHeader)
                parts.add ("#" + item.text);
            else if (item.subMenu != nullptr)
                parts.add (item.text + (item.isTicked ? "*" : "") + "[" + describeMenu (*item.subMenu) + "]");
            else
                parts.add ((item.isEnabled ? "" : "!") + item.text + "=" + juce::String (item.itemID) + (item.isTicked ? "*" : ""));

            if (item.shouldBreakAfter)
                parts.add ("|");
        }

        return parts.joinIntoString (" ");
    }

    std::string describe (const juce::PopupMenu& m)
    {
        return describeMenu (m).toStdString();
    }

    std::string build (const juce::StringArray& items, const juce::Array<int>& ticked = {})
    {
        return describe (SubmenuComboBox::createPopupMenuFromItems (items, ticked));
    }
}

TEST (SubmenuComboBoxMarkup, BuildsSubMenusHeadersSeparatorsAndIds)
{
    // ids: the id that the builder reports for each text, 0 for one that adds no item.
    struct Case { juce::StringArray items; std::string expected; juce::Array<int> ids; };

    const Case cases[] =
    {
        { { "A::x", "b", "A::y" }, "A[x=1 y=2] b=3", { 1, 3, 2 } },
        { { "A::B::x", "A::y" }, "A[y=1 B[x=2]]", { 2, 1 } },
        { { "A::::x", "A::y" }, "A[x=1 y=2]", { 1, 2 } },
        { { "a::", "::b", "c" }, "c=1", { 0, 0, 1 } },
        { { "**Head**", "x", "___", "y" }, "#Head x=1 - y=2", { 0, 1, 0, 2 } },
        { { "___", "x" }, "x=1", { 0, 1 } },
        { { "%SKIP%", "x", "%SKIP%", "y" }, "x=2 y=4", { 0, 2, 0, 4 } },
        { { "off~~", "on" }, "!off=1 on=2", { 1, 2 } },
        { { "a|", "b" }, "a=1 | b=2", { 1, 2 } },
    };

    for (const auto& c : cases)
    {
        juce::Array<int> ids { -7 };   // what the builder finds there is replaced
        EXPECT_EQ (describe (SubmenuComboBox::createPopupMenuFromItems (c.items, {}, nullptr, &ids)), c.expected)
            << c.items.joinIntoString (", ");
        EXPECT_EQ (ids, c.ids) << c.items.joinIntoString (", ");
    }
}

TEST (SubmenuComboBoxMarkup, ASubMenuIsTickedWhenOneOfItsOwnItemsIs)
{
    // The menu builder ticks a sub-menu for its own items only; the combo box re-ticks its
    // top-level sub-menus for the selection at any depth (refreshTickState).
    EXPECT_EQ (build ({ "A::B::x", "A::y", "z" }, { 1 }), "A[y=1 B*[x=2*]] z=3");
    EXPECT_EQ (build ({ "A::B::x", "A::y", "z" }, { 0 }), "A*[y=1* B[x=2]] z=3");
    EXPECT_EQ (build ({ "A::x", "z" }, { 1 }), "A[x=1] z=2*");
    EXPECT_EQ (build ({ "One", "Group::Two" }, { 0 }), "One=1* Group[Two=2]");
}

TEST (SubmenuComboBoxMarkup, FlagsFollowTheMarkersWithHeadersBeforeSeparatorsBeforeDisabled)
{
    using B = SubmenuComboBox;

    struct Case { const char* text; int flags; };
    const Case cases[] = {
        { "plain", 0 },
        { "A::b", B::isSubMenuPath },
        { "**Head**", B::isSectionHeader },
        { "**Head___~~", B::isSectionHeader },
        { "___", B::isSeparator },
        { "___~~", B::isSeparator },
        { "~~Off~~", B::isDisabled },
        { "A::~~b", B::isSubMenuPath | B::isDisabled },
        { "A::**b", B::isSubMenuPath | B::isSectionHeader },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SubmenuComboBox::getItemFlags (c.text), c.flags) << c.text;
}

TEST (SubmenuComboBoxMarkup, ANodeAddsItselfOnceItemsFirstThenItsChildren)
{
    juce::OwnedArray<SubmenuComboBox::SubMenuNode> nodes;
    auto* x = SubmenuComboBox::SubMenuNode::getOrCreate (nodes, "Group::Sub");
    x->items.add ("X");
    auto* group = SubmenuComboBox::SubMenuNode::getOrCreate (nodes, "Group");
    group->items.add ("Y");

    ASSERT_EQ (nodes.size(), 1);
    EXPECT_EQ (SubmenuComboBox::SubMenuNode::getOrCreate (nodes, "Group::Sub"), x);
    auto* lowerCase = SubmenuComboBox::SubMenuNode::getOrCreate (nodes, "group");
    EXPECT_EQ (nodes.size(), 2) << "names are case-sensitive";
    EXPECT_NE (lowerCase, group);

    juce::PopupMenu menu;
    int nextId = 1;
    SubmenuComboBox::SubMenuNode::addToMenu (*group, menu, nextId, {});
    SubmenuComboBox::SubMenuNode::addToMenu (*group, menu, nextId, {});

    EXPECT_EQ (describe (menu), "Group[Y=1 Sub[X=2]]");
    EXPECT_EQ (nextId, 3);
}

TEST (SubmenuComboBox, RebuildsItsOwnMenuAndTicksTheSubMenuOfTheSelection)
{
    SubmenuComboBox box;
    box.addItemList ({ "Filters::Low", "Filters::High", "Off" }, 1);
    box.setSelectedId (2, juce::dontSendNotification);
    box.setUseCustomPopup (true);

    EXPECT_EQ (describe (*box.getRootMenu()), "Filters*[Low=1 High=2*] Off=3");

    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (describe (*box.getRootMenu()), "Filters[Low=1 High=2*] Off=3");
}

} // namespace kobu::test
