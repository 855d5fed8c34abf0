// The documentation preview: its layout, the page history through the mouse buttons, zoom,
// selection, the table of contents, the top bar and the search popup.

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/preview/MarkdownPreview.h"
#include "support/FakeOpener.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/TemporaryFolder.h"

#include "../DocumentationFolder.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace previewTests
{
    // Events go straight to the handlers, with the component as target and originator. The press
    // position defaults to the origin, so a test of a click or drag has to pass downPos, and a
    // drag needs the dragged flag as well.
    juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, int mods, juce::Point<float> downPos = {},
                                 bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys (mods),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, downPos, now, 1, dragged);
    }

    /** A generated documentation folder, its holder and a preview of it. */
    struct PreviewFixture : public ::testing::Test
    {
        // Only the folder is written here. The preview is made later by makePreview(), so that a
        // test can first add pages, which the database build then finds.
        void SetUp() override
        {
            makeDocFolder (docs.getFolder());
        }

        // The database is built before the preview. The tree comes later through the message loop,
        // so this waits for its root item; a test that looks at the state before that builds
        // holder and preview itself. A failed ASSERT leaves only this function, not the test.
        void makePreview (int width = 1000, int height = 700)
        {
            holder = std::make_unique<TestDocHolder> (docs.getFolder(), juce::File());
            holder->rebuildDatabase();
            preview = std::make_unique<MarkdownPreview> (*holder);
            preview->renderer.createFooter = true;
            preview->setSize (width, height);
            ASSERT_TRUE (runMessageLoopUntil ("the tree to be built", [&] { return preview->toc.rootItem != nullptr; }));
        }

        juce::String shownPage() const
        {
            return preview->renderer.getLastLink().toString (MarkdownLink::UrlWithAnchor);
        }

        void open (const juce::String& page)
        {
            preview->renderer.gotoLink (MarkdownLink (docs.getFolder(), page));
        }

        // The order matters: members are destroyed in reverse, so the preview goes before the
        // holder it was made with, and the folder last.
        TemporaryFolder docs;
        std::unique_ptr<TestDocHolder> holder;
        std::unique_ptr<MarkdownPreview> preview;
    };
} // namespace previewTests

using namespace previewTests;

TEST_F (PreviewFixture, LayoutOfBarTreeAndColumn)
{
    // With 1400 px the 300 px tree leaves 1100, more than the column's limit of 800. The height of
    // 60 leaves 14 px under the bar.
    makePreview (1400, 60);
    preview->resized();
    EXPECT_EQ (preview->topbar.getBounds(), juce::Rectangle<int> (0, 0, 1400, 46));
    EXPECT_EQ (preview->toc.getWidth(), 300);
    EXPECT_EQ (preview->internalComponent.getWidth(), 800) << "the column never exceeds 800 px";
    EXPECT_EQ (preview->renderer.getLayoutCache(), &preview->layoutCache) << "the renderer carries the preview's cache";

    preview->toc.fixedWidth = 120;
    preview->resized();
    EXPECT_EQ (preview->toc.getWidth(), 120);

    // A fixed width of -1 gives the choice back to the layout. At 200 px the tree takes the whole
    // width and the page gets none.
    preview->toc.fixedWidth = -1;
    preview->setSize (200, 400);
    EXPECT_EQ (preview->toc.getWidth(), 200) << "a narrow window is all tree";
    EXPECT_EQ (preview->viewport.getWidth(), 0);
}

TEST_F (PreviewFixture, ParseErrorsAndAMissingContentFile)
{
    makePreview();
    auto& content = preview->internalComponent;

    // Without a width nothing is laid out; only the viewport's visibility follows the holder.
    content.setSize (0, 0);
    holder->contentFileMissing = true;
    content.setNewText ({}, true);
    EXPECT_FALSE (preview->viewport.isVisible()) << "no page and no content file: nothing to show";
    EXPECT_EQ (content.getHeight(), 0);

    holder->contentFileMissing = false;
    content.markdownParsed (juce::Result::fail ("Broken table"));
    EXPECT_TRUE (preview->viewport.isVisible());
    EXPECT_TRUE (content.errorMessage.isEmpty()) << "a component without width keeps its state";

    // The same failure is sent again, now with a width: this time the message is kept, until the
    // next good parse clears it.
    content.setSize (600, 100);
    content.markdownParsed (juce::Result::fail ("Broken table"));
    EXPECT_EQ (content.errorMessage, "Broken table");
    content.markdownParsed (juce::Result::ok());
    EXPECT_TRUE (content.errorMessage.isEmpty());
}

TEST_F (PreviewFixture, BackAndForwardMouseButtonsStepThroughTheHistory)
{
    makePreview();
    open ("/guide/intro");
    open ("/guide/setup");
    ASSERT_EQ (shownPage(), "/guide/setup");

    // Each step starts from the page the one before left: back shows intro, forward setup and back
    // intro again. The loop ends on intro, which gives the forward button below a page to go to.
    struct Step { int mods; const char* page; };
    const Step steps[] = { { MarkdownPreview::backButtonModifier, "/guide/intro" },
                           { MarkdownPreview::forwardButtonModifier, "/guide/setup" },
                           { MarkdownPreview::backButtonModifier, "/guide/intro" } };

    for (const auto& s : steps)
    {
        preview->topbar.showSearchResults();
        ASSERT_NE (preview->currentSearchResults, nullptr);
        auto& content = preview->internalComponent;
        // The press alone makes the step; no release is sent, unlike for a link.
        content.mouseDown (mouseEvent (content, { 10.0f, 10.0f }, s.mods));
        EXPECT_EQ (shownPage(), s.page);
        EXPECT_EQ (preview->currentSearchResults, nullptr) << "the search popup closes";
    }

    // The same buttons on the preview itself (outside the page).
    preview->mouseDown (mouseEvent (*preview, { 2.0f, 50.0f }, MarkdownPreview::forwardButtonModifier));
    EXPECT_EQ (shownPage(), "/guide/setup");
    preview->mouseDown (mouseEvent (*preview, { 2.0f, 50.0f }, MarkdownPreview::backButtonModifier));
    EXPECT_EQ (shownPage(), "/guide/intro");
}

TEST_F (PreviewFixture, LeftClickOnALinkFollowsItOnRelease)
{
    makePreview();
    open ("/guide/intro");
    auto& content = preview->internalComponent;

    // Find a point over the link "the setup".
    juce::Point<float> linkPoint;
    bool found = false;

    // Scans from the top in steps of 2 px down and 4 px across until a point answers with a valid
    // link. Both loop conditions test found, so the first hit ends both loops.
    for (int y = 0; y < content.getHeight() && ! found; y += 2)
        for (int x = 0; x < content.getWidth() && ! found; x += 4)
            if (preview->renderer.getHyperLink ({ (float) x, (float) y }, content.getLocalBounds().toFloat()).valid)
            {
                linkPoint = { (float) x, (float) y };
                found = true;
            }

    // Without a hit linkPoint would still be the origin and the click would test nothing.
    ASSERT_TRUE (found);

    content.mouseDown (mouseEvent (content, linkPoint, juce::ModifierKeys::leftButtonModifier, linkPoint));
    EXPECT_EQ (shownPage(), "/guide/intro") << "nothing happens before the release";
    content.mouseUp (mouseEvent (content, linkPoint, juce::ModifierKeys::leftButtonModifier, linkPoint));
    EXPECT_EQ (shownPage(), "/guide/setup");
}

TEST_F (PreviewFixture, ZoomStaysInItsRangeAndNarrowsTheColumn)
{
    makePreview (2400, 700);
    auto& content = preview->internalComponent;

    struct Case { float request, zoom; int width; };

    // The zoom is held between 0.5 and 3: a request of 5 becomes 3, one of 0.1 becomes 0.5. The
    // column is 800 px times the zoom, so 2 gives 1600, but it is no wider than the viewport less
    // its scroll bar, which is the limit for 2400.
    for (const auto& c : { Case { 2.0f, 2.0f, 1600 }, Case { 5.0f, 3.0f, 2400 }, Case { 1.0f, 1.0f, 800 },
                           Case { 0.1f, 0.5f, 400 } })
    {
        content.setZoomFactor (c.request);
        EXPECT_FLOAT_EQ (content.zoomFactor, c.zoom) << c.request;
        EXPECT_EQ (content.getWidth(), juce::jmin (c.width, preview->viewport.getWidth() - preview->viewport.getScrollBarThickness()))
            << c.request;
        EXPECT_FLOAT_EQ (preview->renderer.getStyleData().fontSize, 18.0f * c.zoom);
    }

    // Command + wheel zooms in steps of 0.2 per unit of wheel movement.
    content.setZoomFactor (1.0f);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    content.mouseWheelMove (mouseEvent (content, {}, juce::ModifierKeys::commandModifier), wheel);
    EXPECT_FLOAT_EQ (content.zoomFactor, 1.2f);
    // The pinch factor multiplies the current zoom and is not added to it: 1.2 * 2 = 2.4, still
    // under the limit of 3.
    content.mouseMagnify (mouseEvent (content, {}, 0), 2.0f);
    EXPECT_FLOAT_EQ (content.zoomFactor, 2.4f);
}

TEST_F (PreviewFixture, DragInSelectModeSelectsTheOverlappingElements)
{
    makePreview();
    open ("/guide/intro");
    auto& content = preview->internalComponent;
    content.selectMode = true;

    const juce::Point<float> from (20.0f, 100.0f), to (200.0f, 300.0f);
    content.mouseDown (mouseEvent (content, from, juce::ModifierKeys::leftButtonModifier, from));
    // The area goes from the press position carried by the event to its current one: 20 to 200 is
    // 180 wide, 100 to 300 is 200 high.
    content.mouseDrag (mouseEvent (content, to, juce::ModifierKeys::leftButtonModifier, from, true));
    EXPECT_EQ (content.selectionArea, juce::Rectangle<int> (20, 100, 180, 200));

    // Elements are stacked, so each one's extent follows from summing margins and heights. An
    // element counts as hit when its span, top margin included, overlaps 100 to 300; one that ends
    // exactly at 100 is left out. The horizontal extent of the drag plays no part.
    float y = 0.0f;
    int numSelected = 0;

    for (auto* e : preview->renderer.getElements())
    {
        const auto top = y, bottom = y + e->getTopMargin() + e->cachedHeight;
        EXPECT_EQ (e->selected, top < 300.0f && bottom > 100.0f) << "element from " << top << " to " << bottom;
        numSelected += e->selected ? 1 : 0;
        y = bottom;
    }

    EXPECT_GT (numSelected, 0);

    content.mouseUp (mouseEvent (content, to, 0, from, true));
    EXPECT_TRUE (content.selectionArea.isEmpty());
    EXPECT_FALSE (preview->getSelectedText().isEmpty()) << "the selection stays after the release";

    // Command+C copies the selection, one element a line (the shared display's clipboard is
    // not read back here: other test processes use it too); without the command key the key
    // is not the preview's.
    juce::String expected;

    // Elements are taken in the renderer's order and each ends with a line break, the last one
    // too.
    for (auto* e : preview->renderer.getElements())
        if (e->selected)
            expected << e->getTextToCopy() << "\n";

    EXPECT_EQ (preview->getSelectedText(), expected);
    EXPECT_TRUE (preview->keyPressed (juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (preview->keyPressed (juce::KeyPress ('c')));
}

TEST_F (PreviewFixture, LinkMenuOffersTheEditingToolsOnlyWhenEditing)
{
    makePreview();

    for (const auto editing : { false, true })
    {
        preview->editingEnabled = editing;
        juce::PopupMenu m;
        preview->addLinkMenuItems (m);

        juce::StringArray items;

        // The iterator lists only the top level. An id of 0 cannot be a menu's result, so "Editing
        // Tools" is a heading and not a command.
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);

        const auto expected = editing ? juce::StringArray { "1002 Copy link", "0 Editing Tools", "1000 Edit this page in new editor tab",
                                                            "1001 Create markdown formatted link", "1003 Show file",
                                                            "1004 Debug current content" }
                                      : juce::StringArray { "1002 Copy link" };
        EXPECT_EQ (items, expected) << items.joinIntoString (" | ");
    }

    // Notes the calls instead of opening an editor, so the actions can be told apart by link and
    // flag.
    struct Recorder : public MarkdownPreview
    {
        using MarkdownPreview::MarkdownPreview;
        void editCurrentPage (const MarkdownLink& l, bool show) override { calls.add (l.toString (MarkdownLink::UrlWithAnchor) + (show ? " show" : " edit")); }
        juce::StringArray calls;
    };

    Recorder r (*holder);
    const MarkdownLink link (docs.getFolder(), "/guide/setup");
    for (const auto id : { 1000, 1004, 0, 77 })
        r.performLinkMenuAction (id, link);

    // 1000 passes the link on for editing. 1004 passes a link that prints as nothing, with the
    // show flag, hence the text that begins with a space. 0 and 77 leave no entry.
    EXPECT_EQ (r.calls, (juce::StringArray { "/guide/setup edit", " show" }));
}

TEST_F (PreviewFixture, ShowFileRevealsTheFolderWithoutAShell)
{
    makePreview();
    FakeOpener opener;

    // A documentation folder whose name a shell would read as commands (the opener's process
    // works in the marker's folder, where a relative "touch" would land).
    const auto root = docs.getChildFile ("docs \"$(touch MARKER)\" `touch MARKER`; touch MARKER");
    makeDocFolder (root);

    preview->performLinkMenuAction (MarkdownPreview::ShowFile, MarkdownLink (root, "/guide"));
    // The opener runs as a process of its own, so its run has to be waited for.
    ASSERT_TRUE (opener.waitForRuns (1));
    // The path must arrive as one argument, quotes, blanks and backticks included; if a shell had
    // split or run it, the list would differ or the marker would exist.
    EXPECT_EQ (opener.getRuns()[0], juce::StringArray (root.getChildFile ("guide").getFullPathName()));
    EXPECT_FALSE (opener.getMarker().exists());

    // A folder that is not there shows nothing.
    opener.clear();
    preview->performLinkMenuAction (MarkdownPreview::ShowFile, MarkdownLink (root, "/nowhere"));
    EXPECT_TRUE (opener.getLaunches().empty());
}

TEST_F (PreviewFixture, TreeFollowsThePageShown)
{
    // makePreview() is not used because it waits for the tree, and the link has to come before it.
    holder = std::make_unique<TestDocHolder> (docs.getFolder(), juce::File());
    holder->rebuildDatabase();
    preview = std::make_unique<MarkdownPreview> (*holder);
    preview->setSize (1000, 700);

    // A link given before the tree exists waits for it.
    open ("/guide/setup");
    // The message loop has not run yet, so there is no tree and the link is parked in pendingLink.
    EXPECT_EQ (preview->toc.rootItem, nullptr);
    EXPECT_EQ (preview->toc.pendingLink.toString (MarkdownLink::UrlWithAnchor), "/guide/setup");
    ASSERT_TRUE (runMessageLoopUntil ("the tree to be built", [&] { return preview->toc.rootItem != nullptr; }));

    auto* selected = dynamic_cast<PreviewTreeview::Item*> (preview->toc.tree.getSelectedItem (0));
    ASSERT_NE (selected, nullptr);
    EXPECT_EQ (selected->item.url.toString (MarkdownLink::UrlWithAnchor), "/guide/setup");
    EXPECT_EQ (preview->toc.pendingLink.getType(), MarkdownLink::Invalid);

    // A page that is not in the tree changes nothing and is not kept.
    preview->toc.setCurrentLink (MarkdownLink (docs.getFolder(), "/nowhere/at-all"));
    EXPECT_EQ (preview->toc.tree.getSelectedItem (0), selected);
    EXPECT_EQ (preview->toc.pendingLink.getType(), MarkdownLink::Invalid);

    // Return on the selected item opens its page.
    open ("/scripting/engine");
    ASSERT_EQ (shownPage(), "/scripting/engine");
    // The selection is put on another page than the one opened last, so that the key has something
    // to change.
    preview->toc.setCurrentLink (MarkdownLink (docs.getFolder(), "/guide/setup"));
    selected = dynamic_cast<PreviewTreeview::Item*> (preview->toc.tree.getSelectedItem (0));
    ASSERT_NE (selected, nullptr);
    EXPECT_TRUE (selected->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), nullptr));
    EXPECT_EQ (shownPage(), "/guide/setup");
    EXPECT_FALSE (selected->keyPressed (juce::KeyPress ('x'), nullptr));
}

// After a rebuild a lone top-level branch shows its pages, and a waiting link to the start page
// selects nothing (it is no item of the tree).
TEST_F (PreviewFixture, RebuildOpensALoneBranchAndSkipsAWaitingStartPage)
{
    holder = std::make_unique<TestDocHolder> (docs.getFolder(), juce::File());
    holder->rebuildDatabase();
    preview = std::make_unique<MarkdownPreview> (*holder);
    preview->setSize (1000, 700);

    preview->toc.setCurrentLink (MarkdownLink (docs.getFolder(), "/"));
    ASSERT_EQ (preview->toc.pendingLink.toString (MarkdownLink::UrlWithAnchor), "/");
    ASSERT_TRUE (runMessageLoopUntil ("the tree to be built", [&] { return preview->toc.rootItem != nullptr; }));

    // Kept as a plain pointer: after the rebuild below it serves only for comparison with the new
    // root and must not be followed.
    auto* root = preview->toc.rootItem.get();
    ASSERT_EQ (root->getNumSubItems(), 1);
    auto* top = root->getSubItem (0);
    EXPECT_TRUE (top->isOpen()) << "the only branch is open after the rebuild";
    EXPECT_EQ (top->getNumSubItems(), 2) << "and its sections have items";
    EXPECT_EQ (preview->toc.tree.getNumSelectedItems(), 0) << "the start page is not applied";

    // The next rebuild reopens it, with a fresh set of items.
    top->setOpen (false);
    holder->rebuildDatabase();
    ASSERT_TRUE (runMessageLoopUntil ("the tree to be rebuilt", [&] { return preview->toc.rootItem.get() != root; }));
    ASSERT_EQ (preview->toc.rootItem->getNumSubItems(), 1);
    EXPECT_TRUE (preview->toc.rootItem->getSubItem (0)->isOpen());
}

TEST_F (PreviewFixture, AlwaysOpenBranchesKeepTheirItemsAndEmptyTitlesAreHidden)
{
    makePreview();
    auto* root = preview->toc.rootItem.get();
    ASSERT_NE (root, nullptr);

    MarkdownDataBase::Item folder;
    folder.tocString = "Folder";
    folder.alwaysOpen = true;
    MarkdownDataBase::Item shown, hidden;
    shown.tocString = "Shown";
    hidden.tocString = {};
    // The child below the untitled item shows whether it would be moved up: then the branch would
    // have two items and not one.
    hidden.addChild (shown);
    folder.addChild (shown);
    folder.addChild (hidden);

    auto* item = new PreviewTreeview::Item (folder, *preview);
    // The root takes ownership of the item, so the test does not delete it. Opening the item
    // creates its sub-items.
    root->addSubItem (item);
    item->setOpen (true);
    ASSERT_EQ (item->getNumSubItems(), 1) << "an item without a title is not shown, nor its children";
    item->setOpen (false);
    EXPECT_EQ (item->getNumSubItems(), 1) << "an always-open branch keeps its items when closed";
}

TEST_F (PreviewFixture, TopbarShowsWhatTheViewOptionsAsk)
{
    makePreview();
    auto& bar = preview->topbar;
    preview->viewOptions = MarkdownPreview::TopbarPanel | MarkdownPreview::EditButtons;
    preview->resized();

    juce::Array<juce::Component*> visible;

    for (auto* c : bar.getChildren())
        if (c->isVisible())
            visible.add (c);

    // The children's order in the bar need not be their order on screen, so they are sorted by x
    // before the comparison.
    std::sort (visible.begin(), visible.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });

    const juce::Array<juce::Component*> expected { &bar.refreshButton, &bar.lightSchemeButton, &bar.selectButton, &bar.editButton };
    EXPECT_EQ (visible, expected);
    EXPECT_EQ (bar.editButton.getRight(), bar.getWidth() - 12) << "the edit button sits at the right end";
    EXPECT_FALSE (bar.searchBar.isVisible());
    EXPECT_TRUE (bar.searchPath.isEmpty());

    // A bar 20 high: 20 px slices, buttons 12 px in on every side have no size.
    preview->viewOptions = 255;
    bar.setSize (600, 20);
    // The button's slice starts at x = 20. Taking 12 px off each side moves its corner to (32,
    // 12), and 20 - 24 is below 0, so width and height become 0, not negative.
    EXPECT_EQ (bar.refreshButton.getBounds(), juce::Rectangle<int> (32, 12, 0, 0));
    EXPECT_TRUE (bar.searchBar.isVisible());
}

TEST_F (PreviewFixture, LightSchemeOnTheFirstClick)
{
    makePreview();
    auto& bar = preview->topbar;
    EXPECT_FALSE (bar.lightSchemeButton.getToggleState());

    // triggerClick() only posts the click, so the messages are dispatched before the state is
    // read. The first round must already give the light colours, the second the dark ones.
    for (const auto light : { true, false })
    {
        bar.lightSchemeButton.triggerClick();
        dispatchPendingMessages();
        EXPECT_EQ (bar.lightSchemeButton.getToggleState(), light);
        EXPECT_EQ (preview->internalComponent.styleData.bgColour, juce::Colour (light ? 0xFFEEEEEE : 0xff333333));
        EXPECT_EQ (preview->renderer.getStyleData().textColour, juce::Colour (light ? 0xFF333333 : 0xffffffff));
    }

    bar.selectButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE (preview->internalComponent.selectMode);
    // In select mode a drag marks elements, so the viewport must not scroll by dragging.
    EXPECT_EQ (preview->viewport.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::never);
}

TEST_F (PreviewFixture, ReturnInTheSearchField)
{
    makePreview();
    auto& bar = preview->topbar;

    // A "/" path opens that page, empties the field and closes the popup.
    bar.searchBar.setText ("/guide/setup", juce::dontSendNotification);
    bar.showSearchResults();
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), nullptr));
    EXPECT_EQ (shownPage(), "/guide/setup");
    EXPECT_TRUE (bar.searchBar.getText().isEmpty());
    EXPECT_EQ (preview->currentSearchResults, nullptr);

    // Any other text opens the selected result, or nothing without one.
    bar.searchBar.setText ("intro", juce::dontSendNotification);
    bar.showSearchResults();
    ASSERT_NE (preview->currentSearchResults, nullptr);
    // With the popup open but no row selected the key is still taken, and the page stays as it
    // was.
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), nullptr));
    EXPECT_EQ (shownPage(), "/guide/setup");
    preview->currentSearchResults->selectNextItem (true);
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), nullptr));
    EXPECT_EQ (shownPage(), "/guide/intro");
    // Opening a result may close the popup only once the message loop runs, so this waits for it;
    // after a path the popup is already gone when the key returns.
    ASSERT_TRUE (runMessageLoopUntil ("the popup to close", [&] { return preview->currentSearchResults == nullptr; }));

    // The keys with a modifier are not the bar's.
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), nullptr));
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress ('a'), nullptr));
}

TEST_F (PreviewFixture, ThePreviewOfAGeneratedFolderLooksAsBefore)
{
    // The size decides the size of the picture, so it must change only together with the reference
    // images.
    makePreview (1000, 900);
    open ("/guide/setup");
    dispatchPendingMessages();
    preview->resized();
    ASSERT_NE (preview->toc.tree.getSelectedItem (0), nullptr);

    // The page ends in its footer: 144 high below a margin of 30 at the default style.
    auto* footer = dynamic_cast<MarkdownParser::ContentFooter*> (preview->renderer.getElements().getLast());
    ASSERT_NE (footer, nullptr);
    EXPECT_FLOAT_EQ (footer->cachedHeight, 144.0f);
    EXPECT_FLOAT_EQ (footer->getTopMargin(), 30.0f);

    EXPECT_MATCHES_REFERENCE_IMAGES (*preview, "preview-guide-setup");
}

//==============================================================================
namespace searchTests
{
    /** Sixty pages whose keywords hold "match", with weights that order them. */
    void addMatchingPages (const juce::File& root, int count)
    {
        // The weight is the page number, so the last page ranks first. The files have to be
        // written before makePreview(), which builds the database.
        for (int i = 0; i < count; ++i)
            writeDocFile (root, "many/p" + juce::String (i) + ".md",
                          "---\nkeywords: Match" + juce::String (i) + "\nsummary: Page number " + juce::String (i)
                              + "\nweight: " + juce::String (i) + "!\n---\n\nText.\n");
    }
} // namespace searchTests

TEST_F (PreviewFixture, SearchListsAtMostFiftyOfSixtyMatches)
{
    searchTests::addMatchingPages (docs.getFolder(), 60);
    makePreview();
    auto& bar = preview->topbar;

    struct Case { const char* text; int rows; const char* firstHeader; };

    // Case is ignored, and 60 matches are cut to the 50 heaviest, led by Match59. "match1" finds
    // Match1 and Match10 to Match19, eleven pages. A text that begins with / is looked up as a
    // path. A null header is not checked.
    for (const auto& c : { Case { "MATCH", 50, "Match59" }, Case { "match1", 11, "Match19" }, Case { "()", 50, nullptr },
                           Case { "/many/p7", 1, "Match7" }, Case { "/many/none", 0, nullptr }, Case { "zzz", 0, nullptr } })
    {
        preview->closeSearchResults();
        bar.searchBar.setText (c.text, juce::dontSendNotification);
        bar.showSearchResults();
        auto* r = preview->currentSearchResults.get();
        ASSERT_NE (r, nullptr);

        EXPECT_EQ (r->matchedItems.size(), c.rows) << c.text;
        EXPECT_EQ (r->displayedItems.size(), c.rows) << c.text;
        EXPECT_LE (r->getHeight(), PreviewSearchResults::maxHeight + PreviewSearchResults::hitRowHeight) << c.text;

        // Null marks the first row, which is checked for its header; each later row must be no
        // heavier than the one before and start at or below its lower edge.
        const PreviewSearchResults::ItemComponent* previous = nullptr;

        for (const auto* row : r->displayedItems)
        {
            if (previous == nullptr)
            {
                if (c.firstHeader != nullptr)
                {
                    EXPECT_EQ (row->getHeaderText(), c.firstHeader) << c.text;
                }
            }
            else
            {
                EXPECT_GE (previous->item.getWeight(), row->item.getWeight()) << c.text;
                EXPECT_GE (row->getY(), previous->getBottom()) << c.text;
            }

            previous = row;
        }
    }
}

TEST_F (PreviewFixture, SearchComparesTheFirst64Characters)
{
    // Six groups of ten letters and one of four: exactly 64 characters. With six more typed the
    // text is 70 long and still finds the page, since the tail lies behind the compared part.
    const juce::String description ("abcdefghij" "klmnopqrst" "uvwxyzabcd" "efghijklmn" "opqrstuvwx" "yzabcdefgh" "ijkl");
    writeDocFile (docs.getFolder(), "long.md", "---\nkeywords: Long\nsummary: " + description + "\n---\n\nText.\n");
    makePreview();

    for (const auto& [tail, rows] : { std::pair { "", 1 }, std::pair { "zzzzzz", 1 } })
    {
        preview->closeSearchResults();
        preview->topbar.searchBar.setText (description + tail, juce::dontSendNotification);
        preview->topbar.showSearchResults();
        EXPECT_EQ (preview->currentSearchResults->matchedItems.size(), rows) << tail;
    }
}

TEST_F (PreviewFixture, PageHitsAreCountedAndSteppedThrough)
{
    // The word occurs seven times, 3, 2 and 2 in the three paragraphs, which is the total in the
    // labels below.
    writeDocFile (docs.getFolder(), "hits.md",
                  "---\nkeywords: Hits\n---\n\nword one, word two, word three\n\nword four and word five\n\nword six, word seven\n");
    makePreview();
    open ("/hits");
    auto& bar = preview->topbar;

    bar.searchBar.setText ("nothing-like-it", juce::dontSendNotification);
    bar.showSearchResults();
    auto* r = preview->currentSearchResults.get();
    EXPECT_EQ (r->pageHitLabel.getText(), "No matches");
    EXPECT_FALSE (r->nextButton.isVisible());

    preview->closeSearchResults();
    bar.searchBar.setText ("word", juce::dontSendNotification);
    bar.showSearchResults();
    // Closing the popup ends the life of the old object, so r has to be fetched again.
    r = preview->currentSearchResults.get();
    ASSERT_EQ (r->pageHits.size(), 7);
    EXPECT_TRUE (r->nextButton.isVisible());

    struct Step { juce::Button* button; const char* label; };
    // The count starts at 0, before any hit. Stepping goes round at both ends: previous from 1
    // gives 7, next from 7 gives 1.
    const Step steps[] = { { nullptr, "Search in current page:0/7" }, { &r->nextButton, "Search in current page:1/7" },
                           { &r->prevButton, "Search in current page:7/7" }, { &r->nextButton, "Search in current page:1/7" } };

    for (const auto& s : steps)
    {
        if (s.button != nullptr)
            r->buttonClicked (s.button);

        EXPECT_EQ (r->pageHitLabel.getText(), s.label);
    }

    // No page is listed for this word, so the popup is only as high as the hit row. The last step
    // stood on hit 1 of 7, which is index 0.
    EXPECT_EQ (r->getHeight(), PreviewSearchResults::hitRowHeight);
    EXPECT_EQ (preview->internalComponent.highlightArea, r->pageHits[0]);
}

TEST_F (PreviewFixture, CursorKeysMoveTheSelectionThroughTheRows)
{
    searchTests::addMatchingPages (docs.getFolder(), 3);
    makePreview();
    auto& bar = preview->topbar;
    bar.searchBar.setText ("match", juce::dontSendNotification);
    bar.showSearchResults();
    auto* r = preview->currentSearchResults.get();
    ASSERT_EQ (r->displayedItems.size(), 3);

    // indexOf() gives -1 when nothing is selected, so -1 in the steps stands for no row.
    auto selected = [r] { return r->displayedItems.indexOf (r->selectedItem.get()); };

    struct Step { int key; int row; };

    // The steps build on each other. The first up key starts at row 0, the next one leaves the
    // list, and the third comes back in at the last row, 2; down from there goes to 0 without
    // passing through no selection.
    for (const auto& s : { Step { juce::KeyPress::upKey, 0 }, Step { juce::KeyPress::upKey, -1 }, Step { juce::KeyPress::upKey, 2 },
                           Step { juce::KeyPress::downKey, 0 }, Step { juce::KeyPress::downKey, 1 } })
    {
        EXPECT_TRUE (bar.keyPressed (juce::KeyPress (s.key), nullptr));
        EXPECT_EQ (selected(), s.row);

        if (auto* sel = r->selectedItem.get())
        {
            for (auto* row : r->displayedItems)
                EXPECT_EQ (row->hover, row == sel);
        }
    }

    // Typing restarts the search timer; Escape closes the popup and keeps the text.
    juce::TextEditor editor;
    // A separate editor stands in for the field: the popup takes the text from the editor it is
    // handed, while the search bar keeps "match", as the last check shows.
    editor.setText ("match2", false);
    bar.textEditorTextChanged (editor);
    EXPECT_TRUE (r->isTimerRunning());
    // The new text is stored at once; the search waits for the timer.
    EXPECT_EQ (r->searchString, "match2");
    bar.textEditorEscapeKeyPressed (editor);
    EXPECT_EQ (preview->currentSearchResults, nullptr);
    EXPECT_EQ (bar.searchBar.getText(), "match");
}

TEST (MarkdownPreviewResolvers, TheHolderGivesThemAllAndThePageViewKeepsTheFirstOfEachKind)
{
    /** Serves nothing; notes its name when it is asked for a page. */
    struct Recorder : public MarkdownParser::LinkResolver
    {
        Recorder (juce::String nameToUse, juce::Identifier idToUse, int priorityToUse, juce::StringArray& askedToUse)
            : name (nameToUse), id (idToUse), priority (priorityToUse), asked (askedToUse) {}

        // Empty content lets the page view go on to its next resolver, so the list shows every one
        // it holds, in the order asked.
        juce::String getContent (const MarkdownLink&) override  { asked.add (name); return {}; }
        // Copies write into the same list through the reference, so the list has to outlive them;
        // the test declares it before the holder and the preview.
        LinkResolver* clone (MarkdownParser*) const override    { return new Recorder (name, id, priority, asked); }
        juce::Identifier getId() const override                 { return id; }
        int getPriority() const override                        { return priority; }

        juce::String name;
        juce::Identifier id;
        int priority;
        juce::StringArray& asked;
    };

    /** Gives every processor resolvers of the priorities 1, 3 and 3, a fourth of priority
        2 and five more of priority 3 (all of one kind but the first).
    */
    struct Holder : public TestDocHolder
    {
        explicit Holder (juce::StringArray& askedToUse) : TestDocHolder ({}, {}), asked (askedToUse) {}

        void setupContentProcessor (MarkdownContentProcessor& p) override
        {
            p.addLinkResolver (new Recorder ("low", "Low", 1, asked));
            p.addLinkResolver (new Recorder ("first", "Shared", 3, asked));
            p.addLinkResolver (new Recorder ("second", "Shared", 3, asked));
            p.addLinkResolver (new Recorder ("middle", "Shared", 2, asked));

            for (auto* name : { "a", "b", "c", "d", "e" })
                p.addLinkResolver (new Recorder (name, "Shared", 3, asked));
        }

        juce::StringArray& asked;
    };

    juce::StringArray asked;
    Holder holder (asked);
    MarkdownPreview preview (holder);
    holder.rebuildDatabase();

    juce::StringArray order;

    for (auto* r : preview.linkResolvers)
        order.add (dynamic_cast<Recorder*> (r)->name);

    // Nine in all, sorted by falling priority: seven of 3, then middle with 2 and low with 1. The
    // sort must be stable, or another than first could lead its kind and be the one the page view
    // keeps.
    EXPECT_EQ (order.joinIntoString (" "), "first second a b c d e middle low") << "equal priorities as they were added";

    // The browser's page view holds one resolver of each kind: the first of the processor's
    // list; the later ones of a kind it holds are refused.
    preview.renderer.gotoLink (MarkdownLink ({}, "/somewhere"));
    // Second, middle and a to e share the kind of first and are not asked; low has its own.
    EXPECT_EQ (asked.joinIntoString (" "), "first low");

    // So does a page shown after a second rebuild (the copies are replaced, not added).
    asked.clear();
    holder.rebuildDatabase();
    preview.renderer.gotoLink (MarkdownLink ({}, "/elsewhere"));
    EXPECT_EQ (asked.joinIntoString (" "), "first low");

    // A new text adds the copies to what the page view holds: every kind is there already.
    asked.clear();
    preview.internalComponent.setNewText ("# Edited", false);
    preview.renderer.gotoLink (MarkdownLink ({}, "/again"));
    EXPECT_EQ (asked.joinIntoString (" "), "first low");
}

} // namespace kobu::test
