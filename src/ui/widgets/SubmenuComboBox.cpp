#include "ui/widgets/SubmenuComboBox.h"

namespace kobu
{

namespace
{
    /** One sub-menu of the builder: its items and nested sub-menus in order of appearance. */
    struct SubMenuEntry
    {
        juce::PopupMenu subMenu;
        bool ticked = false;
        juce::String name;
        juce::StringArray items;
        juce::OwnedArray<SubMenuEntry> children;
    };

    SubMenuEntry* findOrCreate (juce::OwnedArray<SubMenuEntry>& list, const juce::String& path)
    {
        const auto head = path.upToFirstOccurrenceOf ("::", false, false);
        const auto rest = path.fromFirstOccurrenceOf ("::", false, false);

        SubMenuEntry* entry = nullptr;

        for (auto* e : list)
            if (e->name == head)
                entry = e;

        if (entry == nullptr)
        {
            entry = list.add (new SubMenuEntry());
            entry->name = head;
        }

        return rest.isNotEmpty() ? findOrCreate (entry->children, rest) : entry;
    }

    /** Adds one text by the markup rules; true when it was a ticked item. */
    bool addWithMarkup (juce::PopupMenu& m, const juce::String& text, int& nextId, const juce::Array<int>& ticked)
    {
        if (text == "%SKIP%")
        {
            ++nextId;
            return false;
        }

        if (text.contains ("**"))
        {
            m.addSectionHeader (text.removeCharacters ("*"));
            return false;
        }

        if (text.contains ("___"))
        {
            m.addSeparator();
            return false;
        }

        const auto id = nextId++;
        const bool isTicked = ticked.contains (id - 1);

        juce::PopupMenu::Item item (text.removeCharacters ("~|"));
        item.itemID = id;
        item.isEnabled = ! text.contains ("~~");
        item.isTicked = isTicked;
        m.addItem (item);

        if (text.endsWithChar ('|'))
            m.addColumnBreak();

        return isTicked;
    }

    void emit (SubMenuEntry& e, juce::PopupMenu& parent, int& nextId, const juce::Array<int>& ticked)
    {
        if (e.items.isEmpty() && e.children.isEmpty())
            return;

        for (const auto& item : e.items)
            e.ticked |= addWithMarkup (e.subMenu, item, nextId, ticked);

        for (auto* child : e.children)
        {
            emit (*child, e.subMenu, nextId, ticked);
            e.ticked |= child->ticked;
        }

        parent.addSubMenu (e.name, e.subMenu, true, nullptr, e.ticked);

        e.items.clear();
        e.children.clear();
    }

    bool containsId (const juce::PopupMenu& m, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (m, true); it.next();)
            if (it.getItem().itemID == id)
                return true;

        return false;
    }
}

//==============================================================================
SubmenuComboBox::SubmenuComboBox (const juce::String& name)
    : juce::ComboBox (name), updater (*this)
{
}

SubmenuComboBox::~SubmenuComboBox()
{
    if (updater.active)
        removeListener (&updater);
}

void SubmenuComboBox::setUseCustomPopup (bool shouldUse)
{
    if (shouldUse == useCustomPopup)
        return;

    useCustomPopup = shouldUse;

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
                                                           juce::LookAndFeel* laf)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (laf);

    juce::OwnedArray<SubMenuEntry> entries;

    for (const auto& text : items)
    {
        if (! text.contains ("::"))
            continue;

        const auto path = text.upToLastOccurrenceOf ("::", false, false);
        const auto itemName = text.fromLastOccurrenceOf ("::", false, false);

        if (path.isNotEmpty() && itemName.isNotEmpty())
            findOrCreate (entries, path)->items.add (itemName);
    }

    int nextId = 1;

    for (const auto& text : items)
    {
        if (text.contains ("::"))
        {
            const auto topLevel = text.upToFirstOccurrenceOf ("::", false, false);

            if (topLevel.isNotEmpty())
                emit (*findOrCreate (entries, topLevel), menu, nextId, tickedIndexes);
        }
        else
        {
            addWithMarkup (menu, text, nextId, tickedIndexes);
        }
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
    const auto selected = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator it (*menu, true); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSectionHeader || item.isSeparator)
            continue;

        texts.add (item.text);

        if (selected != 0 && item.itemID == selected)
            ticked.add (selected - 1);
    }

    createPopupMenu (*menu, texts, ticked);

    // The box shows the selected item's text: the rebuilt item's, without its path.
    if (selected != 0)
        setSelectedId (selected, juce::dontSendNotification);

    refreshTickState();
}

void SubmenuComboBox::refreshTickState()
{
    const auto selected = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator it (*getRootMenu(), false); it.next();)
    {
        auto& item = it.getItem();

        if (item.subMenu != nullptr)
            item.isTicked = selected != 0 && containsId (*item.subMenu, selected);
    }
}

void SubmenuComboBox::Updater::comboBoxChanged (juce::ComboBox*)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        parent.refreshTickState();
        return;
    }

    juce::WeakReference<Updater> safe (this);

    juce::MessageManager::callAsync ([safe]
    {
        if (auto* u = safe.get())
            u->parent.refreshTickState();
    });
}

} // namespace kobu
