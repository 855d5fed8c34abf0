/*
 * Runs a search in two passes, over the elements of the rendered page and over the database's flat
 * item list, and shows a strip of hit controls above a scrolling list of rows. The topbar writes
 * searchString and starts the timer; timerCallback() then searches the page, searches the
 * database, lays out the rows and sizes the popup, in that order. matchedItems owns the rows,
 * while displayedItems holds plain pointers to them in display order for layout and keyboard
 * selection. To act on the preview, a row looks it up among its parent components and the popup
 * goes through the topbar.
 */
#include "markdown/ui/preview/PreviewSearchResults.h"

#include "identifiers/StaticTypefaces.h"
#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/preview/MarkdownPreview.h"

namespace kobu
{

// The row keeps its own copy of the item, because the flat list it comes from is local to
// searchDatabase().
PreviewSearchResults::ItemComponent::ItemComponent (const MarkdownDataBase::Item& itemToShow)
    : renderer (itemToShow.description), item (itemToShow)
{
    renderer.parse();
}

PreviewSearchResults::ItemComponent::~ItemComponent()
{
    // Turns weak references to this row into null, so selectedItem does not dangle when a new
    // search deletes the rows.
    masterReference.clear();
}

void PreviewSearchResults::ItemComponent::mouseEnter (const juce::MouseEvent&)
{
    // selectNextItem() sets the same flag, so mouse and keyboard share one highlight.
    hover = true;
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    repaint();
}

void PreviewSearchResults::ItemComponent::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void PreviewSearchResults::ItemComponent::mouseDown (const juce::MouseEvent& e)
{
    down = true;
    repaint();

    if (e.mods.isRightButtonDown())
        if (auto* p = findParentComponentOfClass<MarkdownPreview>())
            p->showLinkMenu ({}, item.url);
}

void PreviewSearchResults::ItemComponent::mouseUp (const juce::MouseEvent& e)
{
    down = false;
    repaint();

    // A press that became a drag has scrolled the list, so it must not open the page as well.
    if (! e.mouseWasDraggedSinceMouseDown())
        gotoLink();
}

void PreviewSearchResults::ItemComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF808080).withAlpha (down ? 0.6f : (hover ? 0.3f : 0.1f)));

    g.setColour (item.colour);
    g.fillRect (0, 0, 3, getHeight());

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1A));
    g.fillRect (headerArea);
    g.setColour (juce::Colours::white);
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (getHeaderText(), headerArea, juce::Justification::centred, true);

    // The description starts 5 pixels after the header and ends 10 before the right edge: a 120
    // pixel header in a 400 pixel row gives x = 125 and width = 265. A header as wide as the row
    // leaves a negative width, and nothing more is drawn.
    const auto x = (float) juce::jmin (headerArea.getWidth(), getWidth()) + 5.0f;
    const auto width = (float) getWidth() - x - 10.0f;

    if (width <= 0.0f)
        return;

    juce::Graphics::ScopedSaveState ss (g);
    g.reduceClipRegion (getLocalBounds());

    float y = 0.0f;

    for (auto* e : renderer.getElements())
    {
        // Element heights are measured again only when the width differs from the last one used.
        if (e->lastWidth != width)
        {
            e->cachedHeight = e->getHeightForWidth (width);
            e->lastWidth = width;
        }

        y += e->getTopMargin();
        e->draw (g, { x, y, width, e->cachedHeight });
        y += e->cachedHeight;
    }
}

void PreviewSearchResults::ItemComponent::gotoLink()
{
    auto* p = findParentComponentOfClass<MarkdownPreview>();

    if (p == nullptr)
        return;

    p->renderer.gotoLink (item.url.withRoot (p->rootDirectory));

    // Closing is deferred because it can delete the popup, and this row with it, while the row's
    // own mouse handler is still running. The callback therefore captures a safe pointer to the
    // preview and not the row.
    juce::Component::SafePointer<MarkdownPreview> safePreview (p);

    juce::MessageManager::callAsync ([safePreview]
    {
        if (safePreview == nullptr)
            return;

        safePreview->closeSearchResults();
        safePreview->topbar.searchBar.setText ({}, juce::dontSendNotification);
    });
}

//==============================================================================
PreviewSearchResults::PreviewSearchResults (PreviewTopbar& owner)
    : parent (&owner)
{
    addAndMakeVisible (nextButton);
    addAndMakeVisible (prevButton);
    addAndMakeVisible (pageHitLabel);

    const auto& style = parent->parent.internalComponent.styleData;
    pageHitLabel.setEditable (false);
    pageHitLabel.setColour (juce::Label::backgroundColourId, juce::Colours::red.withAlpha (0.3f));
    pageHitLabel.setFont (style.font.withHeight (style.fontSize));

    addAndMakeVisible (viewport);
    // The false keeps ownership here: content is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);

    shadower.setOwner (this);
}

PreviewSearchResults::~PreviewSearchResults()
{
    // content is declared after viewport and so destroyed before it; detaching it first leaves the
    // viewport nothing to refer to.
    viewport.setViewedComponent (nullptr, false);
}

void PreviewSearchResults::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF333333));
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x1A));
}

void PreviewSearchResults::resized()
{
    auto area = getLocalBounds();
    const auto hasHits = ! pageHits.isEmpty();

    nextButton.setVisible (hasHits);
    prevButton.setVisible (hasHits);
    pageHitLabel.setVisible (hasHits);

    if (hasHits)
    {
        // In a popup 300 wide the strip is 32 high, each button gets a 32 pixel square reduced to
        // 20, and the label keeps the remaining 236.
        auto row = area.removeFromTop (juce::jmin (area.getHeight(), hitRowHeight));
        nextButton.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), hitRowHeight)).reduced (6));
        prevButton.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), hitRowHeight)).reduced (6));
        pageHitLabel.setBounds (row);
    }

    viewport.setBounds (area);
}

void PreviewSearchResults::updatePageHitLabel()
{
    // The index counts from 0 and starts at -1, so seven hits read "0/7" until the first step.
    if (pageHits.isEmpty())
        pageHitLabel.setText ("No matches", juce::dontSendNotification);
    else
        pageHitLabel.setText ("Search in current page:" + juce::String (pageHitIndex + 1) + "/" + juce::String (pageHits.size()),
                              juce::dontSendNotification);
}

void PreviewSearchResults::buttonClicked (juce::Button* b)
{
    const auto numHits = pageHits.size();

    // Both directions wrap: with three hits, forward from 2 gives 0 and back from 0 gives 2.
    // Without hits either button yields -1.
    if (b == &nextButton)
        pageHitIndex = numHits > 0 ? (pageHitIndex + 1) % numHits : -1;
    else if (b == &prevButton)
        pageHitIndex = pageHitIndex - 1 < 0 ? numHits - 1 : pageHitIndex - 1;
    else
        return;

    // Folds the popup down to the hit strip, so that the list does not cover the page, until
    // timerCallback() sizes it again.
    setSize (getWidth(), hitRowHeight);

    auto& c = parent->parent.internalComponent;
    // Without a valid index the empty rectangle clears the highlight and scrolls to the top.
    // Otherwise a hit at y = 500 scrolls to 468, one strip height above it.
    const auto hit = juce::isPositiveAndBelow (pageHitIndex, numHits) ? pageHits[pageHitIndex] : juce::Rectangle<float>();
    c.highlightArea = hit;
    c.scrollPositionRequested (juce::jmax (hit.getY() - (float) hitRowHeight, 0.0f));
    c.repaint();

    updatePageHitLabel();
}

// Both sides of a comparison pass through here, so "Foo Bar()" and "foobar" match. The cut comes
// after the removal, so a long description is compared by its first 64 remaining characters.
juce::String PreviewSearchResults::prepareText (const juce::String& text)
{
    return text.toLowerCase().removeCharacters ("\\/[]()`* ").substring (0, 64);
}

void PreviewSearchResults::searchPage()
{
    auto& preview = parent->parent;
    juce::Array<juce::Rectangle<float>> hits;
    float y = 0.0f;

    for (auto* e : preview.renderer.getElements())
    {
        // Fills the element's searchResults in its own coordinates; the sum of margins and heights
        // turns them into page coordinates. With margins of 10 and heights of 50, a hit at 5 in
        // the second element lands at 10 + 50 + 10 + 5 = 75.
        e->searchInContent (searchString);
        y += e->getTopMargin();

        for (const auto& r : e->searchResults)
            hits.add (r.translated (0.0f, y));

        y += e->cachedHeight;
    }

    pageHits = hits;
    updatePageHitLabel();
    preview.repaint();
}

void PreviewSearchResults::searchDatabase()
{
    auto* db = parent->database;

    if (db == nullptr)
        return;

    // The plain pointers go first, as clearing matchedItems deletes the rows they point to.
    displayedItems.clear();
    matchedItems.clear();

    if (searchString.isEmpty())
    {
        content.setSize (viewport.getMaximumVisibleWidth(), 20);
        return;
    }

    auto items = db->getFlatItems();

    if (searchString.startsWith ("/"))
    {
        // The path is resolved against the preview's root and compared as a complete link; the
        // loop stops at the first match, so at most one row results.
        const MarkdownLink link (parent->parent.rootDirectory, searchString);
        const auto target = link.toString (MarkdownLink::Complete);

        for (const auto& item : items)
        {
            if (item.url.toString (MarkdownLink::Complete) == target)
            {
                auto* row = matchedItems.add (new ItemComponent (item));
                content.addAndMakeVisible (row);
                break;
            }
        }
    }
    else
    {
        // Sorted through pointers: an item is a whole subtree, too big to move around.
        std::vector<const MarkdownDataBase::Item*> sorted;
        sorted.reserve ((size_t) items.size());

        for (const auto& item : items)
            sorted.push_back (&item);

        // std::sort is not stable: items of equal weight come in no fixed order.
        std::sort (sorted.begin(), sorted.end(), [] (const auto* a, const auto* b)
        {
            return a->getWeight() > b->getWeight();
        });

        const auto needle = prepareText (searchString);

        for (const auto* item : sorted)
        {
            auto matches = false;

            for (const auto& k : item->keywords)
                matches = matches || prepareText (k).contains (needle);

            matches = matches || prepareText (item->description).contains (needle)
                              || prepareText (item->tocString).contains (needle);

            // Rows past the cap are never made: a row parses its description.
            if (! matches || matchedItems.size() >= maxRows)
                continue;

            auto* row = matchedItems.add (new ItemComponent (*item));
            content.addAndMakeVisible (row);
        }
    }

    for (auto* row : matchedItems)
        displayedItems.addIfNotAlreadyThere (row);

    layoutRows();
}

void PreviewSearchResults::layoutRows()
{
    content.setSize (viewport.getMaximumVisibleWidth(), 20);

    const auto headerFont = StaticTypefaces::getDefaultFont (14.0f);
    const auto width = content.getWidth();
    int y = 0;

    for (auto* row : displayedItems)
    {
        const auto headerWidth = (int) std::ceil (headerFont.getStringWidthFloat (row->getHeaderText())) + 20;
        // The header width is needed to measure the description, and the measured height then
        // completes the header. With 400 pixels of content and a 90 pixel title, the header takes
        // 110 and the description is measured at 280.
        row->headerArea = { 0, 0, headerWidth, row->cachedHeight };

        if (row->cachedHeight == 0)
            row->cachedHeight = (int) row->renderer.getHeightForWidth ((float) (width - 10 - headerWidth));

        row->headerArea.setHeight (row->cachedHeight);
        row->setBounds (0, y, width, row->cachedHeight);

        // Rows of no height take no gap either. Heights of 40 and 60 put the second row at 42 and
        // make the content 104 high.
        if (row->cachedHeight > 0)
            y += row->cachedHeight + 2;
    }

    content.setSize (width, y);
}

void PreviewSearchResults::timerCallback()
{
    searchPage();
    const auto hasHits = ! pageHits.isEmpty();

    searchDatabase();

    // The cap applies to the list alone: 500 pixels of rows with page hits give 350 + 32 = 382.
    auto h = viewport.getViewedComponent() != nullptr ? juce::jmin (content.getHeight(), maxHeight) : maxHeight;

    if (hasHits)
        h += hitRowHeight;

    setSize (getWidth(), h);
    // setSize() does not call resized() when the size stays the same, yet the hit strip may have
    // appeared or gone.
    resized();
    // Makes the repeating timer fire once per change of the text.
    stopTimer();
}

void PreviewSearchResults::selectNextItem (bool forward)
{
    if (selectedItem.get() != nullptr)
    {
        if (forward)
            selectedIndex = selectedIndex + 1 >= displayedItems.size() ? 0 : selectedIndex + 1;
        else
            selectedIndex = selectedIndex == 0 ? displayedItems.size() : selectedIndex - 1;
    }
    else
    {
        // Stepping back from the first row selected nothing; the next step back selects the
        // last row.
        selectedIndex = (! forward && selectedIndex == displayedItems.size()) ? displayedItems.size() - 1 : 0;
    }

    // An index equal to the row count is allowed here: juce::Array returns a null pointer for it,
    // which means no selection.
    auto* selected = displayedItems[selectedIndex];
    selectedItem = selected;

    if (selected == nullptr)
        return;

    for (auto* row : displayedItems)
    {
        row->hover = row == selected;
        row->repaint();
    }

    const auto visible = viewport.getViewArea();
    auto* row = selected;

    // A row above the view is aligned with its top, others with its bottom: a 40 pixel row at y =
    // 300 in a 200 pixel view scrolls to 140.
    if (! visible.contains (row->getPosition()))
    {
        if (row->getY() < visible.getY())
            viewport.setViewPosition (visible.getX(), row->getY());
        else
            viewport.setViewPosition (visible.getX(), row->getBottom() - visible.getHeight());
    }
}

} // namespace kobu
