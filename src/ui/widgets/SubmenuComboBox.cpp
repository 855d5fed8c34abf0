/*
 * Builds JUCE popup menus from a flat list of marked-up strings. A first pass collects the texts
 * with a path in a tree of nodes; a second pass walks the list again and emits items and whole
 * sub-menus, with one counter supplying the ids throughout. A box in custom mode sends its own
 * item texts through this builder and replaces its root menu with the result. A listener then
 * renews the sub-menu ticks when the selection changes.
 */
#include "ui/widgets/SubmenuComboBox.h"

namespace kobu
{

namespace
{
    bool containsId (const juce::PopupMenu& m, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (m, true); it.next();)
            if (it.getItem().itemID == id)
                return true;

        return false;
    }

    /** Adds one text and notes, at its index, the id it was given (none for a text without
        an item of its own).
    */
    bool addAndNoteId (juce::PopupMenu& m, int& nextId, const juce::String& text, const juce::Array<int>& ticked,
                       int textIndex, juce::Array<int>* idsOfTexts)
    {
        // Kept from before the call, which moves the counter on when it adds an item.
        const auto id = nextId;
        const auto isTicked = SubmenuComboBox::addItemFromString (m, nextId, text, ticked);

        // An unchanged counter means a header or separator. "%SKIP%" does move it, so it is
        // excluded by name, and an index of -1 fails the range check.
        if (idsOfTexts != nullptr && nextId != id && text != "%SKIP%" && juce::isPositiveAndBelow (textIndex, idsOfTexts->size()))
            idsOfTexts->set (textIndex, id);

        return isTicked;
    }
}

//==============================================================================
int SubmenuComboBox::getItemFlags (const juce::String& text)
{
    // The path flag combines with the others, which exclude each other in the order tested:
    // "A::~~x" gives 1 + 4 = 5.
    int flags = text.contains ("::") ? isSubMenuPath : 0;

    if (text.contains ("**"))
        flags |= isSectionHeader;
    else if (text.contains ("___"))
        flags |= isSeparator;
    else if (text.contains ("~~"))
        flags |= isDisabled;

    return flags;
}

bool SubmenuComboBox::addItemFromString (juce::PopupMenu& m, int& nextId, const juce::String& text, const juce::Array<int>& ticked)
{
    if (text == "%SKIP%")
    {
        ++nextId;
        return false;
    }

    const auto flags = getItemFlags (text);

    if ((flags & isSectionHeader) != 0)
    {
        m.addSectionHeader (text.removeCharacters ("*"));
        return false;
    }

    if ((flags & isSeparator) != 0)
    {
        m.addSeparator();
        return false;
    }

    const auto id = nextId++;
    // Ticked indexes count from 0 and ids from 1: an index of 2 ticks the item with id 3. Headers
    // and separators are not counted.
    const bool isTicked = ticked.contains (id - 1);

    // Removes these characters wherever they stand, not just as markers: "~~Low|" is shown as
    // "Low".
    juce::PopupMenu::Item item (text.removeCharacters ("~|"));
    item.itemID = id;
    item.isEnabled = (flags & isDisabled) == 0;
    item.isTicked = isTicked;
    m.addItem (item);

    // Tests the raw text, since the item's own text has lost the bar.
    if (text.endsWithChar ('|'))
        m.addColumnBreak();

    return isTicked;
}

SubmenuComboBox::SubMenuNode* SubmenuComboBox::SubMenuNode::getOrCreate (juce::OwnedArray<SubMenuNode>& list, const juce::String& path)
{
    // Splits off one level per call: "A::B::C" finds or makes A here, then goes on with "B::C"
    // among A's children. An empty rest ends the recursion.
    const auto head = path.upToFirstOccurrenceOf ("::", false, false);
    const auto rest = path.fromFirstOccurrenceOf ("::", false, false);

    SubMenuNode* node = nullptr;

    // Names are unique within a list filled by this method, so at most one node matches.
    for (auto* n : list)
        if (n->name == head)
            node = n;

    if (node == nullptr)
    {
        node = list.add (new SubMenuNode());
        node->name = head;
    }

    return rest.isNotEmpty() ? getOrCreate (node->children, rest) : node;
}

void SubmenuComboBox::SubMenuNode::addToMenu (SubMenuNode& node, juce::PopupMenu& parent, int& nextId, const juce::Array<int>& ticked,
                                               juce::Array<int>* idsOfTexts)
{
    // Reached when a later text names a sub-menu that has already been added, or when a path never
    // received an item.
    if (node.items.isEmpty() && node.children.isEmpty())
        return;

    // The call must stay on the left of the "or": on the right, it would be skipped once an item
    // is ticked, and the remaining items would be missing from the menu.
    for (int i = 0; i < node.items.size(); ++i)
        node.anyTicked = addAndNoteId (node.menu, nextId, node.items[i], ticked,
                                        i < node.textIndexes.size() ? node.textIndexes.getUnchecked (i) : -1, idsOfTexts) || node.anyTicked;

    // Nested sub-menus come after the node's own items and so get the higher ids.
    for (auto* child : node.children)
        addToMenu (*child, node.menu, nextId, ticked, idsOfTexts);

    // The parent takes a copy of the menu, so it must be complete, nested sub-menus included,
    // before this call.
    parent.addSubMenu (node.name, node.menu, true, nullptr, node.anyTicked);

    node.items.clear();
    node.textIndexes.clear();
    node.children.clear();
}

//==============================================================================
SubmenuComboBox::SubmenuComboBox (const juce::String& name)
    : juce::ComboBox (name), updater (*this)
{
}

SubmenuComboBox::~SubmenuComboBox()
{
    // The updater is a member and is destroyed before the ComboBox base, so it has to leave the
    // listener list here.
    if (updater.active)
        removeListener (&updater);
}

void SubmenuComboBox::setUseCustomPopup (bool shouldUse)
{
    if (shouldUse == useCustomPopup)
        return;

    useCustomPopup = shouldUse;

    // The active flag records whether the updater is registered, which keeps adding and removing
    // paired and tells the destructor what to do.
    if (shouldUse != updater.active)
    {
        if (shouldUse)
            addListener (&updater);
        else
            removeListener (&updater);

        updater.active = shouldUse;
    }

    rebuildPopupMenu();
}

juce::PopupMenu SubmenuComboBox::createPopupMenuFromItems (const juce::StringArray& items, const juce::Array<int>& tickedIndexes,
                                                           juce::LookAndFeel* laf, juce::Array<int>* idsOfTexts)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (laf);

    if (idsOfTexts != nullptr)
    {
        idsOfTexts->clearQuick();
        // One zero per text, so that each index has a slot and texts without an item keep 0.
        idsOfTexts->insertMultiple (0, 0, items.size());
    }

    juce::OwnedArray<SubMenuNode> nodes;

    // All paths are collected before anything is added, because a sub-menu is emitted whole at its
    // first text and must already hold the items listed further down.
    for (int i = 0; i < items.size(); ++i)
    {
        const auto& text = items[i];

        if ((getItemFlags (text) & isSubMenuPath) == 0)
            continue;

        const auto path = text.upToLastOccurrenceOf ("::", false, false);
        const auto itemName = text.fromLastOccurrenceOf ("::", false, false);

        // A text such as "A::" or "::x" lacks one half and adds no item.
        if (path.isNotEmpty() && itemName.isNotEmpty())
        {
            auto* node = SubMenuNode::getOrCreate (nodes, path);
            node->items.add (itemName);
            node->textIndexes.add (i);
        }
    }

    int nextId = 1;

    // Ids follow the order of the menu, not of the list: "A::x", "b", "A::y" give x = 1, y = 2 and
    // b = 3, so idsOfTexts becomes 1, 3, 2.
    for (int i = 0; i < items.size(); ++i)
    {
        const auto& text = items[i];

        // Looks up the first path segment alone; addToMenu() reaches the deeper levels by
        // recursion.
        if ((getItemFlags (text) & isSubMenuPath) != 0)
            SubMenuNode::addToMenu (*SubMenuNode::getOrCreate (nodes, text.upToFirstOccurrenceOf ("::", false, false)),
                                    menu, nextId, tickedIndexes, idsOfTexts);
        else
            addAndNoteId (menu, nextId, text, tickedIndexes, i, idsOfTexts);
    }

    return menu;
}

void SubmenuComboBox::createPopupMenu (juce::PopupMenu& target, const juce::StringArray& items, const juce::Array<int>& tickedIndexes)
{
    target = createPopupMenuFromItems (items, tickedIndexes, &getLookAndFeel());
}

void SubmenuComboBox::rebuildPopupMenu()
{
    if (! isUsingCustomPopup())
        return;

    auto* menu = getRootMenu();
    juce::StringArray texts;
    juce::Array<int> ticked;
    // Read before the menu is replaced; 0 means that nothing is selected.
    const auto selected = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator it (*menu, true); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSectionHeader || item.isSeparator)
            continue;

        texts.add (item.text);

        // The builder ticks the id that is one above the index, so a selected id of 3 is passed as
        // 2.
        if (selected != 0 && item.itemID == selected)
            ticked.add (selected - 1);
    }

    createPopupMenu (*menu, texts, ticked);

    // The box shows the selected item's text: the rebuilt item's, without its path.
    if (selected != 0)
        setSelectedId (selected, juce::dontSendNotification);

    // The selection above was set without a notification, so the updater did not run. This also
    // ticks a top-level sub-menu whose selected item lies deeper, which the builder leaves
    // unticked.
    refreshTickState();
}

void SubmenuComboBox::refreshTickState()
{
    const auto selected = getSelectedId();

    // Does not descend: the items visited are those of the root menu, and getItem() refers to the
    // stored item, so the tick is written into the menu itself.
    for (juce::PopupMenu::MenuItemIterator it (*getRootMenu(), false); it.next();)
    {
        auto& item = it.getItem();

        if (item.subMenu != nullptr)
            item.isTicked = selected != 0 && containsId (*item.subMenu, selected);
    }
}

void SubmenuComboBox::Updater::comboBoxChanged (juce::ComboBox*)
{
    // The menu belongs to a component and may be touched on the message thread only; a change
    // reported from another thread is passed on to it.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        parent.refreshTickState();
        return;
    }

    // The box may be gone when the message arrives. The updater's destructor clears the weak
    // reference, and the callback then does nothing.
    juce::WeakReference<Updater> safe (this);

    juce::MessageManager::callAsync ([safe]
    {
        if (auto* u = safe.get())
            u->parent.refreshTickState();
    });
}

} // namespace kobu
