/*
 * Builds the toolbar of a documentation preview from vector icons, lays it out by the preview's
 * view options and turns clicks, search text and keys into actions on the preview. Editing the
 * search label opens a text editor; editorShown() attaches this bar to it as a listener and opens
 * the results popup, and later text changes restart the popup's timer. The preview owns the popup
 * in currentSearchResults, which is null while none is open, so the handlers check it before use.
 * The keyboard focus stays in the editor, and keyPressed() steers the popup from there. A notice
 * from the database can also lead to a deferred refresh of the preview.
 */
#include "markdown/ui/preview/PreviewTopbar.h"

#include "update/MarkdownLinkHelpers.h"
#include "markdown/ui/preview/MarkdownPreview.h"

namespace kobu
{

namespace topbarIcons
{
    juce::Path arrow (bool pointsLeft)
    {
        juce::Path p;
        p.addTriangle (0.0f, 5.0f, 6.0f, 0.0f, 6.0f, 10.0f);
        p.addRectangle (5.0f, 3.5f, 7.0f, 3.0f);

        // Mirroring about x = 0 moves the right arrow to x from -12 to 0, so whoever draws it must
        // place it by its bounds and not assume an origin at the left edge.
        if (! pointsLeft)
            p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));

        return p;
    }

    juce::Path search()
    {
        juce::Path p;
        p.addEllipse (0.0f, 0.0f, 7.0f, 7.0f);
        p.addEllipse (1.2f, 1.2f, 4.6f, 4.6f);
        // The even-odd rule turns the inner circle into a hole. The handle starts about 3.54 from
        // the centre of a circle of radius 3.5, just outside, so the rule cuts nothing out of it.
        p.setUsingNonZeroWinding (false);
        p.addLineSegment ({ 6.0f, 6.0f, 10.0f, 10.0f }, 1.6f);
        return p;
    }

    juce::Path home()
    {
        juce::Path p;
        p.addTriangle (5.0f, 0.0f, 0.0f, 5.0f, 10.0f, 5.0f);
        p.addRectangle (1.5f, 5.0f, 7.0f, 5.0f);
        return p;
    }

    juce::Path drag()
    {
        juce::Path p;
        p.addRectangle (4.0f, 0.0f, 2.0f, 10.0f);
        p.addRectangle (0.0f, 4.0f, 10.0f, 2.0f);
        p.addTriangle (5.0f, -2.0f, 3.0f, 1.0f, 7.0f, 1.0f);
        p.addTriangle (5.0f, 12.0f, 3.0f, 9.0f, 7.0f, 9.0f);
        return p;
    }

    juce::Path select()
    {
        juce::Path p;
        p.startNewSubPath (0.0f, 0.0f);
        p.lineTo (8.0f, 6.0f);
        p.lineTo (4.5f, 6.5f);
        p.lineTo (6.5f, 10.0f);
        p.lineTo (5.0f, 10.5f);
        p.lineTo (3.2f, 7.2f);
        p.lineTo (0.0f, 9.5f);
        p.closeSubPath();
        return p;
    }

    juce::Path sun()
    {
        juce::Path p;
        p.addEllipse (3.0f, 3.0f, 6.0f, 6.0f);

        // Each ray is drawn above the disc and turned about its centre (6, 6) in steps of 45
        // degrees; i = 2 gives the ray on the right.
        for (int i = 0; i < 8; ++i)
        {
            juce::Path ray;
            ray.addRectangle (5.5f, -1.0f, 1.0f, 2.5f);
            ray.applyTransform (juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::pi / 4.0f, 6.0f, 6.0f));
            p.addPath (ray);
        }

        return p;
    }

    juce::Path night()
    {
        juce::Path p;
        p.addCentredArc (5.0f, 5.0f, 5.0f, 5.0f, 0.0f, 0.3f, juce::MathConstants<float>::twoPi - 0.3f, true);
        // The second arc runs backwards and continues the same sub-path, so the closed outline
        // encloses the crescent between the two arcs.
        p.addCentredArc (7.0f, 4.0f, 4.0f, 4.0f, 0.0f, juce::MathConstants<float>::twoPi - 0.9f, 0.9f, false);
        p.closeSubPath();
        return p;
    }

    juce::Path book()
    {
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, 4.5f, 10.0f);
        p.addRectangle (5.5f, 0.0f, 4.5f, 10.0f);
        return p;
    }

    juce::Path rebuild()
    {
        juce::Path p;
        p.addCentredArc (5.0f, 5.0f, 4.0f, 4.0f, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.2f, true);
        // Icons are filled, so the open arc is first turned into the outline of its stroke; filled
        // directly it would become a solid disc segment. The arrow head is added afterwards and
        // stays solid.
        juce::PathStrokeType (1.5f).createStrokedPath (p, p);
        p.addTriangle (4.0f, -1.5f, 7.5f, 1.0f, 4.0f, 3.0f);
        return p;
    }

    juce::Path edit()
    {
        juce::Path p;
        p.addRectangle (-1.0f, 3.5f, 9.0f, 3.0f);
        p.addTriangle (8.0f, 3.5f, 8.0f, 6.5f, 11.0f, 5.0f);
        // The pencil is drawn lying flat with its tip on the right; the turn by -45 degrees points
        // it to the upper right.
        p.applyTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::pi / 4.0f, 5.0f, 5.0f));
        return p;
    }

    juce::Path lock()
    {
        juce::Path p;
        p.addRectangle (0.0f, 4.5f, 10.0f, 6.0f);
        juce::Path shackle;
        // Angles count from twelve o'clock, so -90 to +90 degrees gives the upper arch, whose ends
        // meet the top of the body at y = 4.5. It is stroked on its own to keep the body a filled
        // block.
        shackle.addCentredArc (5.0f, 4.5f, 3.0f, 3.5f, 0.0f, -juce::MathConstants<float>::halfPi,
                               juce::MathConstants<float>::halfPi, true);
        juce::PathStrokeType (1.4f).createStrokedPath (shackle, shackle);
        p.addPath (shackle);
        return p;
    }
} // namespace topbarIcons

juce::Path PreviewTopbar::TopbarPaths::createPath (const juce::String& id) const
{
    using namespace topbarIcons;
    // Callers pass ids such as "Search" or "Forward", while the comparison below is an exact one
    // with lower-case names, so the id is converted first.
    const auto url = MarkdownLinkHelpers::toPathId (id);

    struct Icon { const char* name; juce::Path (*make)(); };
    // Captureless lambdas convert to the plain function pointers of the table; they are needed
    // where a maker takes an argument.
    static const Icon icons[] = {
        { "back", [] { return arrow (true); } }, { "forward", [] { return arrow (false); } },
        { "search", search }, { "home", home }, { "drag", drag }, { "select", select },
        { "sun", sun }, { "night", night }, { "book", book }, { "rebuild", rebuild },
        { "edit", edit }, { "lock", lock }
    };

    juce::Path result;

    // The loop goes on after a match because it also records the icon names in iconIds. An id
    // without a match returns an empty path.
    for (const auto& icon : icons)
    {
        iconIds.addIfNotAlreadyThere (icon.name);

        if (url == icon.name)
            result = icon.make();
    }

    return result;
}

//==============================================================================
PreviewTopbar::PreviewTopbar (MarkdownPreview& owner)
    : parent (owner)
{
    searchPath = paths.createPath ("Search");

    // "TOC" names no icon of the factory: the button shows the book.
    tocButton.onShape = tocButton.offShape = paths.createPath ("book");
    tocButton.refreshShape();

    // Paired with the removal in the destructor; the holder would otherwise keep a pointer to a
    // destroyed bar.
    parent.getHolder().addDatabaseListener (this);

    selectButton.enableSelfToggle();
    editButton.enableSelfToggle();
    lightSchemeButton.setClickingTogglesState (true);

    for (auto* c : std::initializer_list<juce::Component*> { &homeButton, &tocButton, &backButton, &forwardButton,
                                                             &lightSchemeButton, &searchBar, &selectButton,
                                                             &editButton, &refreshButton })
        addAndMakeVisible (c);

    // Reads the preview's page component, which must therefore be constructed before this bar.
    const auto& style = parent.internalComponent.styleData;
    searchBar.setColour (juce::Label::backgroundColourId, juce::Colour (0x22000000));
    searchBar.setFont (style.font.withHeight (style.fontSize));
    // A single click opens the editor, and text typed there is kept when the focus leaves it.
    searchBar.setEditable (true, false, false);
    searchBar.setColour (juce::Label::textColourId, juce::Colours::white);
    searchBar.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    searchBar.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    searchBar.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    searchBar.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF90FFB1));
    searchBar.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    searchBar.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFF90FFB1));
    searchBar.addListener (this);

    // Called by hand to cover a content file that was already missing before the bar began to
    // listen.
    databaseWasRebuild();
}

PreviewTopbar::~PreviewTopbar()
{
    if (listenedEditor != nullptr)
        listenedEditor->removeListener (this);

    parent.getHolder().removeDatabaseListener (this);
}

void PreviewTopbar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF444444));

    if (! searchPath.isEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
        g.fillPath (searchPath);
    }
}

void PreviewTopbar::resized()
{
    using VO = MarkdownPreview::ViewOption;
    const auto options = parent.viewOptions;
    // Buttons are cut off this area one by one, so the order of the calls is the order on the bar,
    // and a button that is not placed leaves no gap.
    auto area = getLocalBounds();
    const auto h = area.getHeight();

    for (auto* b : { &tocButton, &lightSchemeButton, &selectButton })
        b->setColours (juce::Colours::white.withAlpha ((juce::uint8) 0xCC), juce::Colours::white, juce::Colours::white);

    homeButton.setVisible (false);

    // A button gets a square of the bar's height less 12 on each side: a 44 pixel bar gives a 20
    // pixel icon.
    auto left = [&] (juce::Component& c) { c.setBounds (area.removeFromLeft (h).reduced (12)); };

    tocButton.setVisible ((options & VO::TocPanel) != 0);

    if (tocButton.isVisible())
        left (tocButton);

    refreshButton.setVisible (true);

    if ((options & VO::EditButtons) != 0)
        left (refreshButton);

    const auto backForward = (options & VO::BackForwardButtons) != 0;
    backButton.setVisible (backForward);
    forwardButton.setVisible (backForward);

    if (backForward)
    {
        left (backButton);
        left (forwardButton);
    }

    lightSchemeButton.setVisible ((options & (VO::TopbarPanel | VO::ThemeButton)) != 0);

    if (lightSchemeButton.isVisible())
        left (lightSchemeButton);

    left (selectButton);

    editButton.setVisible ((options & VO::EditButtons) != 0);

    // Taken from the right before the search field, which fills whatever is left.
    if (editButton.isVisible())
        editButton.setBounds (area.removeFromRight (h).reduced (12));

    if ((options & VO::SearchBar) != 0)
    {
        // scalePath() changes the path in place, so each layout starts again from a fresh icon.
        searchPath = paths.createPath ("Search");
        PathFactory::scalePath (searchPath, area.removeFromLeft (h).reduced (12).toFloat());
        searchBar.setVisible (true);
        searchBar.setBounds (area.reduced (5));
    }
    else
    {
        searchBar.setVisible (false);
        // An empty path makes paint() skip the search icon.
        searchPath.clear();
    }
}

MarkdownLayout::StyleData PreviewTopbar::createStyle (bool light)
{
    return light ? MarkdownLayout::StyleData::createBright() : MarkdownLayout::StyleData();
}

void PreviewTopbar::buttonClicked (juce::Button* b)
{
    // The back and forward history is the renderer's undo history, so going back is an undo.
    auto& um = parent.renderer.getUndoManager();

    if (b == &refreshButton)
        parent.refreshFromDatabase();
    else if (b == &editButton)
        parent.enableEditing (editButton.getToggleState());
    else if (b == &forwardButton)
        um.redo();
    else if (b == &backButton)
        um.undo();
    else if (b == &tocButton)
    {
        parent.toc.setVisible (! parent.toc.isVisible());
        // The preview has to divide its area again once the panel appears or goes.
        parent.resized();
    }
    else if (b == &lightSchemeButton)
    {
        const auto on = lightSchemeButton.getToggleState();
        // The page component keeps the style, which other parts read from there, and the renderer
        // is handed the same one; both must change together.
        parent.internalComponent.styleData = createStyle (on);
        parent.renderer.setStyleData (parent.internalComponent.styleData);
        parent.repaint();
        lightSchemeButton.refreshShape();
    }
    else if (b == &selectButton)
    {
        const auto on = selectButton.getToggleState();
        // In select mode a drag marks an area of the page, so the viewport must not scroll on the
        // same gesture.
        parent.viewport.setScrollOnDragMode (on ? juce::Viewport::ScrollOnDragMode::never
                                                  : juce::Viewport::ScrollOnDragMode::all);
        parent.internalComponent.selectMode = on;
    }
}

void PreviewTopbar::databaseWasRebuild()
{
    auto& holder = parent.getHolder();

    if (! holder.contentFileMissing)
        return;

    // The refresh runs later from the message loop, as this method is also called while the bar is
    // being constructed. Holder or preview may be gone by then, so both are held weakly and
    // checked.
    juce::WeakReference<MarkdownDatabaseHolder> safeHolder (&holder);
    juce::Component::SafePointer<MarkdownPreview> safePreview (&parent);

    juce::MessageManager::callAsync ([safeHolder, safePreview]
    {
        if (safeHolder.get() != nullptr && safePreview != nullptr)
            safePreview->refreshFromDatabase();
    });
}

void PreviewTopbar::labelTextChanged (juce::Label* label)
{
    const auto text = label->getText();

    // Text without a leading slash is a search term and does not navigate when the edit is
    // committed.
    if (text.startsWith ("/"))
        parent.renderer.gotoLink (MarkdownLink (parent.getHolder().getSourceFolder(), text));
}

juce::String PreviewTopbar::getSearchText() const
{
    // While the editor is open the label still holds the last committed text, so the live text
    // comes from the editor.
    if (auto* e = searchBar.getCurrentTextEditor())
        return e->getText();

    return searchBar.getText();
}

void PreviewTopbar::textEditorTextChanged (juce::TextEditor& editor)
{
    if (auto* r = parent.currentSearchResults.get())
    {
        r->searchString = editor.getText();
        // Starting a running timer resets its countdown: keys at 0, 150 and 300 ms lead to one
        // search at about 500 ms.
        r->startTimer (200);
        r->selectedIndex = 0;
    }
}

void PreviewTopbar::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // Guards against registering twice with the same editor; editorHidden() undoes the
    // registration and forgets the pointer.
    if (listenedEditor != &editor)
    {
        editor.addListener (this);
        editor.addKeyListener (this);
        editor.addMouseListener (this, true);
        listenedEditor = &editor;
    }

    showSearchResults();
}

void PreviewTopbar::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    parent.closeSearchResults();
}

void PreviewTopbar::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    editor.removeListener (this);
    editor.removeKeyListener (this);
    editor.removeMouseListener (this);

    if (listenedEditor == &editor)
        listenedEditor = nullptr;
}

bool PreviewTopbar::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto code = key.getKeyCode();
    const auto handled = code == juce::KeyPress::tabKey || code == juce::KeyPress::returnKey
                      || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;

    // False lets the editor handle the key as usual, while true at the end consumes it, even when
    // no popup is open.
    if (! handled)
        return false;

    const auto mods = key.getModifiers();

    // Combinations with a modifier, such as shift + up, are left to the editor.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    auto* results = parent.currentSearchResults.get();

    if (code == juce::KeyPress::tabKey)
    {
        if (results != nullptr)
            results->nextButton.triggerClick();
    }
    else if (code == juce::KeyPress::returnKey)
    {
        const auto text = getSearchText();

        if (text.startsWith ("/"))
        {
            parent.renderer.gotoLink (MarkdownLink (parent.rootDirectory, text));
            // hideEditor (false) commits the typed text to the label, so the label can be cleared
            // only after it.
            searchBar.hideEditor (false);
            searchBar.setText ({}, juce::dontSendNotification);
            parent.closeSearchResults();
        }
        else if (results != nullptr)
        {
            // The weak reference is null when no row is selected or a new search has deleted the
            // selected one; Return then opens nothing.
            if (auto* item = results->selectedItem.get())
                item->gotoLink();
        }
    }
    else if (results != nullptr)
    {
        results->selectNextItem (code == juce::KeyPress::downKey);
    }

    return true;
}

void PreviewTopbar::showSearchResults()
{
    if (parent.currentSearchResults != nullptr)
        return;

    parent.currentSearchResults = std::make_unique<SearchResults> (*this);
    auto* r = parent.currentSearchResults.get();
    parent.addAndMakeVisible (r);

    // The popup is a child of the preview and not of this bar, so the field's lower left corner is
    // converted to the preview's coordinates.
    const auto topLeft = parent.getLocalPoint (this, juce::Point<int> (searchBar.getX(), searchBar.getHeight()));
    // The height of 24 is provisional, but the width matters already: the rows are laid out to it
    // during the first search.
    r->setBounds (topLeft.x, topLeft.y, searchBar.getWidth(), 24);

    r->searchString = getSearchText();
    r->startTimer (200);
    r->selectedIndex = 0;
    // Runs the first search at once, without the 200 ms wait, and stops the timer started above.
    // It needs searchString and the bounds to be set.
    r->timerCallback();

    // The popup leaves the keyboard focus with the search field: a label closes its editor
    // when the focus leaves it, so typing would stop after the first key. The keys that
    // steer the popup reach it through this bar's key listener of the editor.
}

} // namespace kobu
