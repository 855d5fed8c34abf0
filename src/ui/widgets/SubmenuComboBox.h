#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/**
    A juce::ComboBox whose item texts may carry a small markup, and the menu builder that
    reads it (createPopupMenuFromItems(), also used by other menus of the framework):

    - "A::B::x" puts the item x into the sub-menu B of the sub-menu A; a sub-menu appears where
      its first item stood and holds its own items before its nested sub-menus;
    - a text containing "**" is a section header (the asterisks removed), "___" a separator;
    - a text containing "~~" is a disabled item; a text ending in "|" breaks into a new column
      after the item; both markers are removed from the text shown;
    - "%SKIP%" adds nothing but takes an id.

    Ids start at 1 and are handed out in the order the items are added to the menu. With
    setUseCustomPopup (true) the box rebuilds its own menu from its raw item texts and keeps
    the tick marks of the sub-menus in step with the selection.
*/
class SubmenuComboBox : public juce::ComboBox
{
public:
    explicit SubmenuComboBox (const juce::String& name = {});
    ~SubmenuComboBox() override;

    /** Switches the markup on or off (and rebuilds the menu). */
    void setUseCustomPopup (bool shouldUse);
    bool isUsingCustomPopup() const noexcept                { return useCustomPopup; }

    /** Rebuilds the box's menu from its current item texts. Put the raw texts back before
        calling it again: a rebuilt menu holds the sub-menu names as plain items.
    */
    void rebuildPopupMenu();

    /** Ticks every top-level sub-menu that holds the selected item (at any depth). */
    void refreshTickState();

    /** Replaces the target with the menu of the item texts; subclasses may reorder first. */
    virtual void createPopupMenu (juce::PopupMenu& target, const juce::StringArray& items, const juce::Array<int>& tickedIndexes);

    /** The menu of the item texts; an item is ticked when its id is a ticked index plus one,
        a sub-menu when one of its own items is (not an item of a deeper sub-menu). With
        idsOfTexts, that gets the id given to each text (by its index), 0 for a text that adds
        no item (a header, a separator, "%SKIP%", a sub-menu path without an item name).
    */
    static juce::PopupMenu createPopupMenuFromItems (const juce::StringArray& items, const juce::Array<int>& tickedIndexes,
                                                     juce::LookAndFeel* laf = nullptr, juce::Array<int>* idsOfTexts = nullptr);

    //==============================================================================
    /** The markup flags of an item text. */
    enum ItemFlags
    {
        isSubMenuPath = 1,      ///< contains "::"
        isSectionHeader = 2,    ///< contains "**"
        isDisabled = 4,         ///< contains "~~" (and is no header or separator)
        isSeparator = 8         ///< contains "___" (and is no header)
    };

    static int getItemFlags (const juce::String& itemText);

    /** Adds one item text to the menu by the markup rules, counting ids from nextId; returns
        whether it was a ticked item. "%SKIP%" adds nothing but takes an id; headers and
        separators take none.
    */
    static bool addItemFromString (juce::PopupMenu& menu, int& nextId, const juce::String& itemText,
                                   const juce::Array<int>& tickedIndexes);

    /** One sub-menu while the menu is built: its own items and its nested sub-menus, each in
        the order their first text appeared.
    */
    struct SubMenuNode
    {
        juce::PopupMenu menu;
        bool anyTicked = false;
        juce::String name;
        juce::StringArray items;
        juce::Array<int> textIndexes;   ///< per item: the index of its text in the whole list, -1 for none
        juce::OwnedArray<SubMenuNode> children;

        /** The node of the path ("A::B"), made with its parents where missing. */
        static SubMenuNode* getOrCreate (juce::OwnedArray<SubMenuNode>& nodes, const juce::String& path);

        /** Adds the node's items and then its children to its menu and that as a sub-menu to
            the parent; empties the node, so that a second call adds nothing.
        */
        static void addToMenu (SubMenuNode& node, juce::PopupMenu& parent, int& nextId, const juce::Array<int>& tickedIndexes,
                               juce::Array<int>* idsOfTexts = nullptr);

        JUCE_DECLARE_WEAK_REFERENCEABLE (SubMenuNode)
    };

private:
    struct Updater : public juce::ComboBox::Listener
    {
        explicit Updater (SubmenuComboBox& p) : parent (p) {}
        ~Updater() override { masterReference.clear(); }

        void comboBoxChanged (juce::ComboBox*) override;

        SubmenuComboBox& parent;
        bool active = false;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Updater)
    };

    Updater updater;
    bool useCustomPopup = false;

    JUCE_DECLARE_NON_COPYABLE (SubmenuComboBox)
};

} // namespace kobu
