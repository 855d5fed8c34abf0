/*
 * Builds the contents tree lazily and keeps its selection in step with the page and section shown.
 * Opening an item creates its children and closing one normally deletes them, so a search for a
 * page has to open branches as it goes. A rebuild replaces all items in a later message and then
 * applies the pending link. Item pointers are therefore valid only until their branch closes or
 * the tree is rebuilt.
 */
#include "markdown/ui/preview/PreviewTreeview.h"

#include "markdown/ui/preview/MarkdownPreview.h"

namespace kobu
{

PreviewTreeview::Item::Item (const MarkdownDataBase::Item& itemToShow, MarkdownPreview& owner)
    : item (itemToShow), parent (owner)
{
    // Every live item listens to the whole tree's keys, so keyPressed() has to check the selection
    // itself.
    parent.toc.tree.addKeyListener (this);
}

PreviewTreeview::Item::~Item()
{
    parent.toc.tree.removeKeyListener (this);
}

juce::String PreviewTreeview::Item::getUniqueName() const
{
    return item.url.toString (MarkdownLink::UrlWithAnchor);
}

void PreviewTreeview::Item::itemOpennessChanged (bool isNowOpen)
{
    // An item marked as always open keeps its children even when the tree closes it.
    if (! isNowOpen && item.alwaysOpen)
        return;

    // Children are made afresh on each opening, so none are duplicated; pointers to the old ones
    // dangle from here on.
    clearSubItems();

    if (! isNowOpen)
        return;

    for (const auto& child : item.children)
    {
        // A child without contents text is left out together with everything below it.
        if (child.tocString.isEmpty())
            continue;

        auto* sub = new Item (child, parent);
        addSubItem (sub);

        // Opening a child runs this method on it in turn, so the branch leading to the page shown
        // unfolds level by level.
        if (child.alwaysOpen || parent.renderer.getLastLink().isChildOf (child.url))
            sub->setOpen (true);
    }
}

juce::Font PreviewTreeview::Item::getFont() const
{
    const auto& style = parent.internalComponent.styleData;
    auto f = style.useSpecialBoldFont ? style.boldFont
                                      : MarkdownParser::getBoldFont (style.font.withHeight (style.fontSize));
    return f.withHeight (16.0f);
}

int PreviewTreeview::Item::getItemWidth() const
{
    // The indentation as the tree lays it out (TreeViewItem::getIndentX() is private).
    int indent = 0;

    if (auto* owner = getOwnerView())
    {
        // With a hidden root and visible open/close buttons, a top-level item gets 0 + 1 = 1 step
        // and its child 2; without the buttons each gets one less.
        int steps = owner->isRootItemVisible() ? 1 : 0;

        if (! owner->areOpenCloseButtonsVisible())
            --steps;

        for (auto* p = getParentItem(); p != nullptr; p = p->getParentItem())
            ++steps;

        indent = steps * owner->getIndentSize();
    }

    auto w = indent + (int) std::ceil (getFont().getStringWidthFloat (item.tocString)) + 30;

    // Only children that exist now count, so a closed branch adds nothing to the width.
    for (int i = 0; i < getNumSubItems(); ++i)
        w = juce::jmax (w, getSubItem (i)->getItemWidth());

    return w;
}

void PreviewTreeview::Item::paintItem (juce::Graphics& g, int width, int height)
{
    auto area = juce::Rectangle<int> (0, 0, width, height);

    if (isSelected())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4C));
        g.fillRoundedRectangle (area.toFloat(), 2.0f);
    }

    g.setColour (item.colour);
    g.fillRect (0, 0, juce::jmin (width, 3), juce::jmax (height - 2, 0));

    // The 3 pixels of the colour stripe and a gap of 5 put the text at x = 8; jmin keeps a very
    // narrow row from going negative.
    area.removeFromLeft (juce::jmin (3, area.getWidth()));
    area.removeFromLeft (juce::jmin (5, area.getWidth()));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
    g.setFont (getFont());
    g.drawText (item.tocString, area, juce::Justification::centredLeft, true);
}

void PreviewTreeview::Item::itemClicked (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        parent.showLinkMenu ({}, item.url);
        return;
    }

    setOpen (true);
    gotoLink();
}

bool PreviewTreeview::Item::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (isSelected() && key.getKeyCode() == juce::KeyPress::returnKey)
    {
        gotoLink();
        return true;
    }

    return false;
}

void PreviewTreeview::Item::gotoLink()
{
    parent.closeSearchResults();
    parent.renderer.gotoLink (item.url.withRoot (parent.rootDirectory));
}

//==============================================================================
PreviewTreeview::PreviewTreeview (MarkdownPreview& owner)
    : parent (owner)
{
    parent.getHolder().addDatabaseListener (this);

    addAndMakeVisible (tree);
    tree.setColour (juce::TreeView::backgroundColourId, backgroundColour);
    tree.setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentBlack);
    tree.setColour (juce::TreeView::linesColourId, juce::Colour (0xFFFF0000));
    tree.setRootItemVisible (false);

    if (auto* v = tree.getViewport())
    {
        v->setScrollBarsShown (true, false);
        v->setScrollBarThickness (13);
        fader.addScrollBarToFade (v->getVerticalScrollBar());
    }

    databaseWasRebuild();
}

PreviewTreeview::~PreviewTreeview()
{
    parent.getHolder().removeDatabaseListener (this);
    // The tree does not own its root, so it must let go before the items are deleted. The items in
    // turn unregister from the tree, which still exists here.
    tree.setRootItem (nullptr);
    rootItem.reset();

    if (auto* v = tree.getViewport())
        v->getVerticalScrollBar().setLookAndFeel (nullptr);
}

void PreviewTreeview::databaseWasRebuild()
{
    // The component may be deleted before the message arrives; the pointer is then null and
    // nothing is rebuilt.
    juce::Component::SafePointer<PreviewTreeview> safeThis (this);

    juce::MessageManager::callAsync ([safeThis]
    {
        if (safeThis != nullptr)
            safeThis->rebuild();
    });
}

void PreviewTreeview::rebuild()
{
    // Detached first, because assigning the new root below deletes the old one.
    tree.setRootItem (nullptr);

    auto newRoot = std::make_unique<Item> (parent.getHolder().getDatabase().rootItem, parent);
    rootItem = std::move (newRoot);
    tree.setRootItem (rootItem.get());
    resized();

    if (rootItem->getNumSubItems() == 1)
    {
        auto* only = rootItem->getSubItem (0);
        // Closing before opening forces a change of openness, which is what creates the children.
        only->setOpen (false);
        only->setOpen (true);
    }

    if (pendingLink.getType() != MarkdownLink::Invalid && pendingLink.toString (MarkdownLink::UrlWithAnchor) != "/")
    {
        // A copy is needed: setCurrentLink() takes a reference and clears pendingLink on success,
        // which would leave no anchor for the next call.
        const auto link = pendingLink;
        setCurrentLink (link);
        scrollToAnchor (link.toString (MarkdownLink::AnchorText));
        repaint();
    }
}

void PreviewTreeview::setCurrentLink (const MarkdownLink& link)
{
    if (link.getType() == MarkdownLink::Invalid)
        return;

    if (rootItem == nullptr)
    {
        pendingLink = link;
        return;
    }

    // Looking for a page opens and closes branches, and closing one deletes its items: a
    // page that the database does not hold must leave the tree (and its selection) alone.
    const auto target = link.toString (MarkdownLink::Complete);
    auto inDatabase = false;

    rootItem->item.callForEach ([&] (MarkdownDataBase::Item& i)
    {
        // The flag is overwritten at each item visited, so it stays true only if the walk ends at
        // the match, which the returned true signals.
        inDatabase = i.url.toString (MarkdownLink::Complete) == target;
        return inDatabase;
    });

    if (! inDatabase)
        return;

    bool found = false;

    // The call stands before "|| found" so that later branches are still visited, and closed,
    // after a match.
    for (int i = 0; i < rootItem->getNumSubItems(); ++i)
        found = openPathToLink (rootItem->getSubItem (i), link) || found;

    if (! found)
        return;

    if (auto* it = findItemForLink (rootItem.get(), link))
    {
        it->setSelected (true, true);
        it->setOpen (true);
        tree.scrollToKeepItemVisible (it);
    }

    // Reached only once the page was found; otherwise a pending link stays for the next rebuild.
    pendingLink = {};
}

void PreviewTreeview::scrollToAnchor (const juce::String& anchor)
{
    if (rootItem == nullptr)
        return;

    const auto link = parent.renderer.getLastLink().withAnchor (anchor);

    // Searches existing items only, so a section inside a closed branch leaves the selection as it
    // was.
    if (auto* it = findItemForLink (rootItem.get(), link))
    {
        it->setSelected (true, true);
        tree.scrollToKeepItemVisible (it);
    }
}

PreviewTreeview::Item* PreviewTreeview::findItemForLink (juce::TreeViewItem* item, const MarkdownLink& link)
{
    auto* it = dynamic_cast<Item*> (item);

    if (it == nullptr)
        return nullptr;

    if (it->item.url.toString (MarkdownLink::Complete) == link.toString (MarkdownLink::Complete))
        return it;

    for (int i = 0; i < item->getNumSubItems(); ++i)
        if (auto* found = findItemForLink (item->getSubItem (i), link))
            return found;

    return nullptr;
}

bool PreviewTreeview::openPathToLink (juce::TreeViewItem* item, const MarkdownLink& link)
{
    auto* it = dynamic_cast<Item*> (item);

    if (it == nullptr)
        return false;

    // The match itself stays unopened; only its ancestors have been opened by now.
    if (it->item.url.toString (MarkdownLink::Complete) == link.toString (MarkdownLink::Complete))
        return true;

    // Must come before the loop, since a closed item has no children to search.
    it->setOpen (true);
    bool found = false;

    for (int i = 0; i < it->getNumSubItems(); ++i)
        found = openPathToLink (it->getSubItem (i), link) || found;

    // Closes the branch even if the user had opened it, unless it contains the page.
    if (! found)
        it->setOpen (false);

    return found;
}

} // namespace kobu
