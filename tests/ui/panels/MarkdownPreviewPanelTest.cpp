// The documentation panel: the view options its properties choose, the fixed text, the keys it
// writes, the preview built once, the holder of its controller, the server refresh started once
// per address, the updaters kept outside a window, the editing layout and the pages made for
// links without a file.

#include "core/settings/GlobalSettingManager.h"
#include "core/settings/KobuSettingsData.h"
#include "frontend/controller/MainController.h"
#include "markdown/ui/DatabaseCrawler.h"
#include "markdown/ui/DocUpdater.h"
#include "markdown/ui/MarkdownImageElement.h"
#include "markdown/ui/preview/MarkdownPreviewSyncer.h"
#include "resources/handlers/FrontendHandler.h"
#include "ui/panels/MarkdownEditorPanel.h"
#include "ui/panels/MarkdownPreviewPanel.h"
#include "ui/tiles/ComponentWithBackendConnection.h"
#include "ui/tiles/FloatingTabComponent.h"
#include "plugin/ui/ProcessorPanels.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTileContainer.h"

#include "../../markdown/ui/DocumentationFolder.h"
#include "../tiles/TileTestHelpers.h"
#include "support/Display.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/TemporaryFolder.h"
#include "support/TestGif.h"
#include "support/Display.h"

#include <gtest/gtest.h>

namespace kobu::test
{

// Each test runs on a fixture object of its own, so what a controller remembers, such as its
// documentation holder, its current preview and the server addresses already refreshed, does not
// pass from one test to the next through `mc`. A test builds a tile from a JSON layout with
// makeTile, reaches the panel through panelIn and then works on the preview the panel made.
class MarkdownPreviewPanelTest : public ::testing::Test
{
protected:
    // Runs before the test body, so the creators are installed before the first tile is read from
    // a layout.
    void SetUp() override
    {
        ProcessorPanels::installInterfaceCreators();
    }

    /** A root tile of the controller showing a documentation panel read from the layout. */
    std::unique_ptr<FloatingTile> makeTile (const juce::String& layout, int w = 700, int h = 420)
    {
        // The tile keeps the address of `mc`, so it must not outlive the fixture. The tests hold
        // their tiles in local variables, which go before the fixture's members do.
        auto tile = std::make_unique<FloatingTile> (&mc, nullptr, json (layout));
        tile->setSize (w, h);
        return tile;
    }

    // Returns a reference into the tile, which still owns the panel: it is valid only as long as
    // the caller keeps the tile alive.
    static MarkdownPreviewPanel& panelIn (FloatingTile& tile)
    {
        auto* p = panelOf<MarkdownPreviewPanel> (&tile);
        EXPECT_NE (p, nullptr) << "no documentation panel in the tile";
        return *p;
    }

    MainController mc;
};

// Compares the flags in three places, since they are handed on: the panel computes them, the
// preview stores them and the top bar's visibility follows from them. A mismatch in only one of
// the three shows which step went wrong.
TEST_F (MarkdownPreviewPanelTest, TheShowPropertiesChooseTheViewOptions)
{
    struct Case { const char* flags; int expected; };

    // The rows differ by one property at a time, which gives each its bit: ShowSearch adds 0x04,
    // ShowBack 0x02 and ShowToc 0x40, while 0x08 is set in all rows. 0x80 comes with either search
    // or back, so both give 0x08 + 0x04 + 0x02 + 0x80 = 0x8E, and with the contents list added
    // 0xCE.
    const Case cases[] = {
        { R"("ShowSearch": true,  "ShowBack": true,  "ShowToc": false)", 0x8E },
        { R"("ShowSearch": true,  "ShowBack": false, "ShowToc": false)", 0x8C },
        { R"("ShowSearch": false, "ShowBack": true,  "ShowToc": false)", 0x8A },
        { R"("ShowSearch": false, "ShowBack": false, "ShowToc": false)", 0x08 },
        { R"("ShowSearch": false, "ShowBack": false, "ShowToc": true)",  0x48 },
        { R"("ShowSearch": true,  "ShowBack": true,  "ShowToc": true)",  0xCE },
    };

    for (const auto& c : cases)
    {
        // The fixed start ends in a comma and the closing brace is added last, so a row's flags
        // must be complete JSON pairs without a comma at either end.
        auto tile = makeTile (juce::String (R"({"Type": "MarkdownPanel", "CustomContent": "x", )") + c.flags + "}");
        auto& panel = panelIn (*tile);
        ASSERT_NE (panel.getPreview(), nullptr) << c.flags;
        EXPECT_EQ (panel.getViewOptions(), c.expected) << c.flags;
        EXPECT_EQ ((int) panel.getPreview()->viewOptions, c.expected) << c.flags;
        // With neither search nor back the 0x80 bit is missing and the bar has to be hidden, even
        // when the contents list is on, as in the 0x48 row.
        EXPECT_EQ (panel.getPreview()->topbar.isVisible(), (c.expected & 0x80) != 0) << c.flags;
    }
}

TEST_F (MarkdownPreviewPanelTest, CustomContentIsShownAndNothingIsOpened)
{
    // The layout names a start page as well, so the test also proves that the fixed text wins over
    // StartURL. In this raw string each \n reaches the JSON parser as an escape and becomes a line
    // feed there; the expected text below holds real line feeds already.
    auto tile = makeTile (R"({"Type": "MarkdownPanel", "CustomContent": "# Fixed\n\nSome text.", "StartURL": "/guide"})");
    auto* preview = panelIn (*tile).getPreview();
    ASSERT_NE (preview, nullptr);

    EXPECT_EQ (preview->renderer.getMarkdownCode(), "# Fixed\n\nSome text.");
    EXPECT_TRUE (preview->renderer.getLastLink().toString (MarkdownLink::UrlWithAnchor).isEmpty())
        << "a fixed text opens no page";
    EXPECT_EQ (preview->getBounds(), tile->getContentBounds()) << "the preview covers the content area";
}

// The counterpart of the test before: the same kind of layout without CustomContent. Only the link
// is compared, so the page itself need not exist in the documentation.
TEST_F (MarkdownPreviewPanelTest, WithoutAFixedTextTheStartPageIsOpened)
{
    auto tile = makeTile (R"({"Type": "MarkdownPanel", "StartURL": "/guide/intro"})");
    auto* preview = panelIn (*tile).getPreview();
    ASSERT_NE (preview, nullptr);

    EXPECT_EQ (preview->renderer.getLastLink().toString (MarkdownLink::UrlWithAnchor), "/guide/intro");
}

// Reads two layouts into one panel, one after the other, to separate what the panel stores from
// what the preview took over when it was built. The written properties follow the second read; the
// preview keeps the width 120 and the contents list of the first.
TEST_F (MarkdownPreviewPanelTest, WritesEveryKeyAndALaterReadLeavesThePreviewAlone)
{
    auto tile = makeTile (R"({"Type": "MarkdownPanel", "CustomContent": "x", "FixTocWidth": 120, "ShowToc": true})");
    auto& panel = panelIn (*tile);
    auto* preview = panel.getPreview();
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (preview->toc.fixedWidth, 120);

    auto written = panel.toDynamicObject();

    for (auto* key : { "ShowBack", "ShowSearch", "ShowToc", "BoldFontName", "FixTocWidth", "StartURL", "ServerUpdateURL", "CustomContent" })
        EXPECT_TRUE (written.hasProperty (key)) << key << " is always written: " << keysOf (written);

    // The layout above gives no StartURL, so this value can only come from the panel's defaults.
    EXPECT_EQ (written["StartURL"].toString(), "/") << "the default start page";
    // Valid indices run from 0 to 14, and 15, the first one past the end, has to give a null
    // identifier. A property added to the panel changes both of these lines.
    EXPECT_EQ (panel.getNumDefaultableProperties(), 15);
    EXPECT_TRUE (panel.getDefaultablePropertyId (15).isNull());

    // Both values differ from the first layout, 120 to 200 and true to false, so that a preview
    // which wrongly followed the second read would show up below.
    panel.fromDynamicObject (json (R"({"Type": "MarkdownPanel", "CustomContent": "x", "FixTocWidth": 200, "ShowToc": false})"));
    written = panel.toDynamicObject();

    EXPECT_EQ (panel.getPreview(), preview) << "the preview is built once";
    EXPECT_EQ ((int) written["FixTocWidth"], 200);
    EXPECT_FALSE ((bool) written["ShowToc"]);
    EXPECT_EQ (preview->toc.fixedWidth, 120) << "the built preview keeps its first values";
    EXPECT_NE ((preview->viewOptions & MarkdownPreview::TocPanel), 0);
}

// The layout writes its colours as hexadecimal text with the alpha first and without a prefix. The
// panel hands textColour and bgColour on under the same names, while itemColour1 becomes the
// headline colour and itemColour2 the link colour; four different values make a swapped pair
// visible.
TEST_F (MarkdownPreviewPanelTest, TheStyleTakesThePanelsColoursAndTheBoldFontOnlyWhenNamed)
{
    auto plain = makeTile (R"({"Type": "MarkdownPanel", "CustomContent": "x", "FontSize": 17,
                               "ColourData": {"textColour": "ff112233", "itemColour1": "ff445566", "itemColour2": "ff778899", "bgColour": "ff010203"}})");
    const auto& style = panelIn (*plain).getStyle();
    EXPECT_FALSE (style.useSpecialBoldFont) << "no bold font named";
    EXPECT_EQ (style.textColour, juce::Colour (0xff112233));
    EXPECT_EQ (style.headlineColour, juce::Colour (0xff445566));
    EXPECT_EQ (style.linkColour, juce::Colour (0xff778899));
    EXPECT_EQ (style.bgColour, juce::Colour (0xff010203));
    // Compared with the height of the panel's own font and not with the 17 of the layout, so the
    // test asks only that the style and the panel agree.
    EXPECT_FLOAT_EQ (style.fontSize, panelIn (*plain).getFont().getHeight());

    // Naming a font is what turns the flag on, even when the name is "Default".
    auto bold = makeTile (R"({"Type": "MarkdownPanel", "CustomContent": "x", "BoldFontName": "Default"})");
    EXPECT_TRUE (panelIn (*bold).getStyle().useSpecialBoldFont);
}

// Two previews live at once under one controller. The one made last becomes the current one, and
// when it goes the current preview is null: it does not fall back to the first one, though that is
// still alive.
TEST_F (MarkdownPreviewPanelTest, PanelsOfOneControllerShareItsHolderAndTheLastPreviewIsCurrent)
{
    auto first = makeTile (R"({"Type": "MarkdownPanel", "CustomContent": "a"})");
    auto second = makeTile (R"({"Type": "MarkdownPanel", "CustomContent": "b"})");

    auto* a = panelIn (*first).getPreview();
    auto* b = panelIn (*second).getPreview();
    ASSERT_TRUE (a != nullptr && b != nullptr);

    EXPECT_EQ (&a->getHolder(), &b->getHolder());
    EXPECT_EQ (&a->getHolder(), &MarkdownPreviewPanel::getDocumentationHolder (mc));
    EXPECT_EQ (MarkdownPreviewPanel::getCurrentPreview (mc), b);

    second.reset();
    EXPECT_EQ (MarkdownPreviewPanel::getCurrentPreview (mc), nullptr) << "a preview that is gone is not current";

    // Another controller gets a holder of its own.
    MainController other;
    // `first` is still alive here, so `a` is valid and its holder can be compared with the other
    // controller's.
    EXPECT_NE (&MarkdownPreviewPanel::getDocumentationHolder (other), &a->getHolder());
}

// The count belongs to the panel, while the memory of addresses already used belongs to the
// controller. That is why the first panel can report 1 and the next one with the same address 0.
// The web address points at the local machine, so the test needs no outside server.
TEST_F (MarkdownPreviewPanelTest, TheSameServerAddressStartsTheRefreshOnce)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    struct Case { const char* address; int expected; };

    // An address that is empty or no web address must never start a refresh. The rows share one
    // controller, so a row that expects 1 needs an address that no earlier row has used.
    const Case cases[] = {
        { "http://127.0.0.1:9/docs/", 1 },
        { "not a web address", 0 },
        { "", 0 },
    };

    for (const auto& c : cases)
    {
        auto tile = makeTile (juce::String (R"({"Type": "MarkdownPanel", "CustomContent": "x", "ServerUpdateURL": ")") + c.address + "\"}");
        auto& panel = panelIn (*tile);
        // Showing the panel is what may start the refresh, so it is hidden and shown twice; a
        // panel that forgot its address would count 2.
        panel.setVisible (false);
        panel.setVisible (true);
        panel.setVisible (false);
        panel.setVisible (true);
        EXPECT_EQ (panel.getNumServerUpdatesStarted(), c.expected) << c.address;

        // The next panel of the same controller and address starts nothing either.
        auto again = makeTile (juce::String (R"({"Type": "MarkdownPanel", "CustomContent": "x", "ServerUpdateURL": ")") + c.address + "\"}");
        EXPECT_EQ (panelIn (*again).getNumServerUpdatesStarted(), 0) << c.address;
    }
}

// Walks one preview through on, on again, off, off again, and on and off with the other answer.
// Two things are followed on the way: the layout around the panel and the kind of updater the
// preview holds.
TEST_F (MarkdownPreviewPanelTest, EditingShowsTheEditingTilesAndTitlesThePreview)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // The positions matter: the tiles at 0 and 1 stand before the preview and are the ones that
    // editing shows and hides, and the preview's own tile is at 2.
    auto root = makeTile (R"({"Type": "HorizontalTile", "Content": [{"Type": "Note"}, {"Type": "Note"},
                             {"Type": "MarkdownPanel", "CustomContent": "x"}]})", 900, 400);
    auto* container = dynamic_cast<FloatingTileContainer*> (root->getCurrentContent());
    ASSERT_NE (container, nullptr);
    ASSERT_EQ (container->getNumComponents(), 3);

    auto& previewTile = container->getTile (2);
    auto& panel = panelIn (previewTile);
    auto* preview = panel.getPreview();
    ASSERT_NE (preview, nullptr);

    // The documentation's source folder is there: no question about setting it up.
    ASSERT_TRUE (preview->getHolder().getSourceFolder().createDirectory().wasOk());

    juce::StringArray asked;
    bool answer = true;
    // Takes the place of the question box and answers at once, so the whole effect of
    // enableEditing can be checked on the next line. `answer` is captured by reference, which lets
    // the test change the reply later without installing a new callback.
    preview->askQuestion = [&] (const juce::String& title, const juce::String& text, KobuMarkdownPreview::QuestionCallback cb)
    {
        asked.add (title + ": " + text);
        cb (answer);
    };

    preview->enableEditing (true);
    EXPECT_TRUE (preview->isEditing());
    ASSERT_NE (preview->getUnshownUpdater(), nullptr);
    EXPECT_TRUE (preview->getUnshownUpdater()->isSilent()) << "switched on, the fast updater starts at once";
    EXPECT_TRUE (asked.isEmpty());
    EXPECT_TRUE (preview->editingEnabled) << "the link menu offers the editing tools";
    EXPECT_EQ (panel.getTitleProperty(), "Preview");
    EXPECT_TRUE (container->getTile (0).getLayoutData().isVisible());
    EXPECT_TRUE (container->getTile (1).getLayoutData().isVisible());

    // A marker: had the second call run the switch again, it would have set the title back to
    // "Preview".
    panel.setTitleProperty ("changed");
    preview->enableEditing (true);
    EXPECT_EQ (panel.getTitleProperty(), "changed") << "switching on twice does nothing the second time";

    auto* updaterBefore = preview->getUnshownUpdater();
    preview->enableEditing (true);
    EXPECT_EQ (preview->getUnshownUpdater(), updaterBefore) << "no second updater";

    preview->enableEditing (false);
    EXPECT_FALSE (preview->isEditing());
    ASSERT_EQ (asked.size(), 1);
    EXPECT_EQ (asked[0], "Update local cached documentation: Do you want to update the local cached documentation from your edited files");
    ASSERT_NE (preview->getUnshownUpdater(), nullptr);
    EXPECT_FALSE (preview->getUnshownUpdater()->isSilent()) << "yes: the updater that offers the rebuild";

    preview->enableEditing (false);
    EXPECT_EQ (asked.size(), 1) << "switching off twice asks once";

    // The same steps with a no. The question is still asked when editing ends, but the updater
    // that follows is the silent one.
    answer = false;
    preview->enableEditing (true);
    preview->enableEditing (false);
    ASSERT_NE (preview->getUnshownUpdater(), nullptr);
    EXPECT_TRUE (preview->getUnshownUpdater()->isSilent()) << "no: the fast updater";
    EXPECT_EQ (panel.getTitleProperty(), "KOBU Documentation");
    EXPECT_FALSE (container->getTile (0).getLayoutData().isVisible());
    EXPECT_FALSE (container->getTile (1).getLayoutData().isVisible());
}

/** A documentation whose server cannot be reached and whose rebuild on a worker waits, while
    held, until it is let go (or the test's time-out passes).
*/
struct HeldRebuildHolder : public TestDocHolder
{
    using TestDocHolder::TestDocHolder;

    // An address on the local machine, which keeps an updater of this holder from reaching a real
    // server.
    juce::URL getDocumentationBaseUrl() const override  { return juce::URL ("http://127.0.0.1:9/"); }

    // Waits only on a worker thread. On the message thread a wait would stop the very loop that
    // the test needs to let the worker go, so there the call goes straight on to the normal work.
    void addItemGenerators() override
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (held && ! (mm != nullptr && mm->isThisTheMessageThread()))
        {
            // Set before the wait, so the test can tell that the worker has arrived and is held.
            entered = true;

            // The wait returns false when the time runs out without a signal. The flag records
            // that, and the rebuild then goes on, so a failed test ends instead of hanging.
            if (! released.wait (defaultTimeoutMilliseconds))
                timedOut = true;
        }

        TestDocHolder::addItemGenerators();
    }

    // Atomic because the test and the worker thread share them: the test sets `held`, the worker
    // sets the other two.
    std::atomic<bool> held { false }, entered { false }, timedOut { false };
    juce::WaitableEvent released { true };   // manual reset: stays set once let go
};

TEST_F (MarkdownPreviewPanelTest, AnUpdaterOutsideAWindowStaysWithThePreviewUntilItGoesAndNeverHoldsItUp)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    TemporaryFolder source, cache;
    // Declared before the preview and after the folders, since the order of destruction is the
    // reverse. The worker runs inside this holder, so the holder has to outlive the updater as
    // well as the preview.
    HeldRebuildHolder holder (source.getFolder(), cache.getFolder());
    holder.setForceCachedDatabase (true);

    auto preview = std::make_unique<KobuMarkdownPreview> (holder);
    preview->askQuestion = [] (const juce::String&, const juce::String&, KobuMarkdownPreview::QuestionCallback cb) { cb (false); };

    // A task that has ended leaves the updater to the preview, which deletes it once.
    preview->enableEditing (true);
    // A safe pointer reads null once its component is deleted. It lets the test ask whether the
    // updater still exists without keeping it alive or touching freed memory.
    juce::Component::SafePointer<DocUpdater> finished (preview->getUnshownUpdater());
    ASSERT_NE (finished, nullptr);
    ASSERT_TRUE (waitUntil ("the fast update to end", [&] { return finished->getWorker() == nullptr
                                                                  || ! finished->getWorker()->isThreadRunning(); }));
    // Deletions that are put off arrive as messages. Running them now gives an updater that wanted
    // to delete itself the chance to do so before the check below.
    dispatchPendingMessages();
    ASSERT_NE (finished, nullptr) << "the updater deleted itself while the preview held it";
    EXPECT_EQ (preview->getUnshownUpdater(), finished.getComponent());

    // A preview that goes while the task of its updater runs waits for the task no longer than
    // the updater's stop time-out; the updater goes once its task has ended.
    preview->enableEditing (false);
    EXPECT_EQ (finished, nullptr) << "the next updater replaced the finished one";

    holder.setForceCachedDatabase (true);
    // Has to be set before editing is switched on, because that starts the worker, which reads the
    // flag when it enters the rebuild.
    holder.held = true;
    preview->enableEditing (true);
    juce::Component::SafePointer<DocUpdater> running (preview->getUnshownUpdater());
    ASSERT_NE (running, nullptr);
    // From here on the worker is known to sit in the held rebuild, so deleting the preview really
    // meets a running task and not one that has yet to start or is already over.
    ASSERT_TRUE (waitUntil ("the rebuild of the fast update to start", [&] { return holder.entered.load(); }));
    // A short time-out in milliseconds, far less than the worker's own wait, so the two can be
    // told apart below.
    running->setStopTimeout (20);

    // Nobody has let the worker go yet. If the deletion waited for the task to end, the worker
    // would wait until its time ran out and set `timedOut`; a flag that is still false proves that
    // the preview left earlier.
    preview.reset();
    EXPECT_FALSE (holder.timedOut) << "deleting the preview waited until the task ended";
    ASSERT_NE (running, nullptr) << "the task still uses its updater";

    holder.released.signal();
    // The updater is gone only when this has passed, and the holder and the folders go right after
    // it, at the end of the test. Leaving the wait out would pull them away from under the running
    // task.
    EXPECT_TRUE (runMessageLoopUntil ("the updater to go once its task ended", [&] { return running == nullptr; }));
}

TEST_F (MarkdownPreviewPanelTest, TheEditButtonWithoutARepositoryOffersToSetOneUp)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // The plug-in's controller keeps the global settings.
    struct ControllerWithSettings : public MainController,
                                    public GlobalSettingManager
    {
    } controller;

    // The repository path is stored in this data and read back after each case, so it has to be in
    // place before the edit button is used.
    controller.setSettingsData (std::make_unique<KobuSettings::Data> (&controller));

    // Built by hand because makeTile binds its tiles to the fixture's `mc`, which is not this
    // controller with settings.
    auto tile = std::make_unique<FloatingTile> (&controller, nullptr, json (R"({"Type": "MarkdownPanel", "CustomContent": "x"})"));
    tile->setSize (700, 420);
    auto* preview = panelIn (*tile).getPreview();
    ASSERT_NE (preview, nullptr);
    // A source folder that exists would let editing start without a question, as the layout test
    // above relies on, so here it is removed first.
    ASSERT_TRUE (preview->getHolder().getSourceFolder().deleteRecursively());

    TemporaryFolder repository, other;
    // This subfolder is what sets the accepted folder apart from `other`, which is an empty one.
    ASSERT_TRUE (repository.getFolder().getChildFile ("kobu-modules").createDirectory().wasOk());

    struct Case
    {
        const char* what;
        bool setUp;             // the answer to the set-up question
        juce::File chosen;      // the folder chosen (empty: cancelled)
        bool editing;
        const char* message;    // the title of the message shown, or null
        juce::String stored;    // the "DocRepository" setting afterwards
    };

    const auto repositoryPath = repository.getFolder().getFullPathName();

    // The order counts, since all rows share one controller and its setting. The rows that fail
    // leave the setting empty, the fourth stores the path, and the cancelled one after it expects
    // that same path to be still there and editing to go on without a message.
    const Case cases[] = {
        { "refused", false, {}, false, nullptr, "" },
        { "a folder that is no repository", true, other.getFolder(), false, "Invalid folder", "" },
        { "a missing folder", true, other.getFolder().getChildFile ("gone"), false, "Invalid folder", "" },
        { "the repository", true, repository.getFolder(), true, "Success", repositoryPath },
        { "cancelled", true, {}, true, nullptr, repositoryPath },
    };

    auto& editButton = preview->topbar.editButton;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringArray asked, messages, choices;

        preview->askQuestion = [&] (const juce::String& title, const juce::String&, KobuMarkdownPreview::QuestionCallback cb)
        {
            asked.add (title);
            // Any other question gets a no, such as the one about the local cache when editing is
            // switched off at the end of a pass.
            cb (title == "Setup documentation repository for editing" ? c.setUp : false);
        };
        preview->showMessage = [&] (const juce::String& title, const juce::String& text) { messages.add (title + ": " + text); };
        preview->chooseFolder = [&] (const juce::String& title, KobuMarkdownPreview::FolderCallback cb) { choices.add (title); cb (c.chosen); };

        // The user switches the top bar's edit button on.
        ASSERT_FALSE (editButton.getToggleState());
        // The click is posted as a message and not carried out at once, so the pending messages
        // must run before anything can be checked.
        editButton.triggerClick();
        dispatchPendingMessages();

        // Compared before the button is switched off again, because that may add a question of its
        // own to the list.
        EXPECT_EQ (asked, juce::StringArray ("Setup documentation repository for editing"));
        EXPECT_EQ (choices.size(), c.setUp ? 1 : 0);
        EXPECT_EQ (preview->isEditing(), c.editing);
        EXPECT_EQ (editButton.getToggleState(), c.editing) << "a refusal switches the button off again";

        if (c.editing)
        {
            EXPECT_NE (preview->getUnshownUpdater(), nullptr) << "editing goes on with the fast updater";
        }

        const auto expectedMessages = c.message == nullptr ? 0 : 1;
        ASSERT_EQ (messages.size(), expectedMessages) << messages.joinIntoString ("\n");

        // A null title makes an empty juce::String, which matches neither branch, so the rows
        // without a message check only that none was shown.
        if (juce::String (c.message) == "Invalid folder")
        {
            EXPECT_EQ (messages[0], "Invalid folder: The directory you specified isn't the repository root folder.\n"
                                    "Please pull the latest state and select the root folder");
        }
        else if (c.message != nullptr)
        {
            EXPECT_TRUE (messages[0].startsWith (juce::String (c.message) + ": ")) << messages[0];
        }

        EXPECT_EQ (controller.getSettingsData()->getSetting ("DocRepository").toString(), c.stored);

        // Switched off within the pass, while the lists that the callbacks refer to still exist,
        // and so that the next pass finds the button off, as it asserts at its start.
        if (preview->isEditing())
        {
            editButton.triggerClick();
            dispatchPendingMessages();
            EXPECT_FALSE (preview->isEditing());
        }
    }
}

// The page is made below rootDirectory, which points at a temporary folder here. A yes writes the
// template file, and a no must leave the folder as it was.
TEST_F (MarkdownPreviewPanelTest, ALinkWithoutAPageMakesOneFromTheTemplateWhenTheUserAgrees)
{
    TemporaryFolder docs;
    auto tile = makeTile (R"({"Type": "MarkdownPanel", "CustomContent": "x"})");
    auto* preview = panelIn (*tile).getPreview();
    ASSERT_NE (preview, nullptr);
    preview->rootDirectory = docs.getFolder();
    // This folder exists before its link is followed, and that decides the file name:
    // "/getting-started" gives a Readme.md inside the folder with the keyword "Getting Started",
    // while "/guide/first-steps", which has no folder, gives first-steps.md with the last part of
    // the link as its keyword.
    docs.getFolder().getChildFile ("getting-started").createDirectory();

    struct Case { const char* link; bool agree; const char* file; const char* keyword; };

    // A null keyword marks the row in which the user declines and no file is expected.
    const Case cases[] = {
        { "/guide/first-steps", true, "guide/first-steps.md", "first-steps" },
        { "/getting-started", true, "getting-started/Readme.md", "Getting Started" },
        { "/declined/page", false, "declined/page.md", nullptr },
    };

    for (const auto& c : cases)
    {
        juce::StringArray asked, messages;
        preview->askQuestion = [&] (const juce::String& title, const juce::String& text, KobuMarkdownPreview::QuestionCallback cb)
        {
            asked.add (title + ": " + text);
            cb (c.agree);
        };
        preview->showMessage = [&] (const juce::String& title, const juce::String& text) { messages.add (title + ": " + text); };

        const auto expected = docs.getFolder().getChildFile (c.file);
        preview->editCurrentPage (MarkdownLink (docs.getFolder(), c.link), false);

        ASSERT_EQ (asked.size(), 1) << c.link;
        EXPECT_EQ (asked[0], "No file found: Do you want to create the file " + expected.getFullPathName()) << c.link;

        if (c.keyword == nullptr)
        {
            EXPECT_FALSE (expected.exists()) << "a declined page is not made";
            EXPECT_TRUE (messages.isEmpty());
            continue;
        }

        ASSERT_TRUE (expected.existsAsFile()) << c.link;
        const auto lines = juce::StringArray::fromLines (expected.loadFileAsString());
        EXPECT_EQ (lines[0], "---");
        EXPECT_EQ (lines[1], juce::String ("keywords: ") + c.keyword);
        EXPECT_EQ (lines[2], "summary:  Please enter a brief description.");
        // The date is today's, written as day, month and year, so the expected line is worked out
        // when the test runs.
        EXPECT_EQ (lines[4], "modified: " + juce::Time::getCurrentTime().formatted ("%d.%m.%Y"));
        EXPECT_EQ (lines[5], "---");
        EXPECT_EQ (lines[7], "![warning](/images/icon_warning:64px)  ");
        EXPECT_TRUE (lines[8].startsWith ("> Oops, this document has not been created yet."));
        // The line ends have to be plain line feeds on all platforms; fromLines above would hide a
        // carriage return, so the raw text is searched.
        EXPECT_FALSE (expected.loadFileAsString().containsChar ('\r'));
        EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
    }

    // An existing page is opened without a question; with no interface to open a tab in,
    // nothing more happens.
    juce::StringArray asked;
    // Never calls its callback; it only records that a question came. The page opened next is the
    // one the first row of the loop has made, so the loop has to run first.
    preview->askQuestion = [&] (const juce::String& t, const juce::String&, KobuMarkdownPreview::QuestionCallback) { asked.add (t); };
    preview->editCurrentPage (MarkdownLink (docs.getFolder(), "/guide/first-steps"), false);
    EXPECT_TRUE (asked.isEmpty());
    EXPECT_FALSE (preview->openInEditorTab ({}, "text", "Edit"));
}

namespace markdownPanelTests
{
    /** An interface of tabs beside the documentation panel, as the preview finds it. */
    struct Interface : public juce::Component,
                       public ComponentWithBackendConnection
    {
        Interface (MainController& mc, const juce::String& layout)
            : root (&mc, nullptr, json (layout))
        {
            // The size is set before the root's bounds, as these are taken from it. Nothing here
            // lays the root out again, so a later change of size would leave it at 900 by 500.
            addAndMakeVisible (root);
            setSize (900, 500);
            root.setBounds (getLocalBounds());
        }

        // The component keeps the tile; the caller gets only a pointer, valid as long as the
        // component lives.
        FloatingTile* getInterfaceTile() override           { return &root; }

        FloatingTile root;
    };
} // namespace markdownPanelTests

// Opens both kinds of tab from one preview. With a link the editor is bound to the page's file;
// with an empty link and `currentText` set it gets the text the preview shows and no file.
TEST_F (MarkdownPreviewPanelTest, EditorTabsShowThePageFileOrTheCurrentText)
{
    TemporaryFolder docs;
    docs.getFolder().getChildFile ("guide").createDirectory();
    // The last argument keeps the line ends as plain line feeds, so the text read back can be
    // compared exactly on all platforms.
    docs.getFolder().getChildFile ("guide/setup.md").replaceWithText ("# Setup\n\nThe page file.", false, false, "\n");

    markdownPanelTests::Interface ui (mc, R"({"Type": "HorizontalTile", "Content": [{"Type": "Tabs", "Content": [{"Type": "Note"}]},
                                            {"Type": "MarkdownPanel", "CustomContent": "# Shown\n\nThe text shown now."}]})");
    auto* container = dynamic_cast<FloatingTileContainer*> (ui.root.getCurrentContent());
    ASSERT_NE (container, nullptr);
    auto* tabs = dynamic_cast<FloatingTabComponent*> (container->getTile (0).getCurrentContent());
    ASSERT_NE (tabs, nullptr);
    auto* preview = panelIn (container->getTile (1)).getPreview();
    ASSERT_NE (preview, nullptr);
    preview->rootDirectory = docs.getFolder();

    struct Case { bool currentText; const char* title; const char* text; bool bound; };
    // The link "/guide/setup" has no file ending, yet the title names the file it was resolved to,
    // "setup.md". The two texts differ, so a tab that took the wrong source is noticed.
    const Case cases[] = {
        { false, "Editor - setup.md", "# Setup\n\nThe page file.", true },
        { true, "Edit", "# Shown\n\nThe text shown now.", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        // The count before is also the index of the new tab, because tabs are added at the end:
        // with one tab there at first, the first pass finds its editor at 1 and the second at 2.
        const auto before = tabs->getNumComponents();
        preview->editCurrentPage (c.currentText ? MarkdownLink() : MarkdownLink (docs.getFolder(), "/guide/setup"), c.currentText);
        ASSERT_EQ (tabs->getNumComponents(), before + 1) << "a new tab";

        auto* editor = panelOf<MarkdownEditorPanel> (tabs->getComponent (before));
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getTitleProperty(), c.title);
        EXPECT_EQ (tabs->getTabNames()[before], c.title);
        EXPECT_EQ (editor->getEditor().codeDocument.getAllContent(), c.text);
        EXPECT_EQ (editor->getFile() != juce::File(), c.bound);
        EXPECT_EQ (editor->getPreview(), preview);
        EXPECT_NE (editor->getSyncer(), nullptr);
    }

    // The tabs outlive the preview; their reference to it reads null.
    auto* editor = panelOf<MarkdownEditorPanel> (tabs->getComponent (tabs->getNumComponents() - 1));
    // This deletes the preview along with its tile, so `preview` must not be used from here on;
    // only the editor, which lives in the other tile, is.
    container->removeFloatingTile (&container->getTile (1));
    EXPECT_EQ (editor->getPreview(), nullptr);
}

// The preview holds one syncer at a time, and opening a tab replaces it. The test follows that
// hand-over from the first tab to the second, through the closing of the second, and on to a
// third.
TEST_F (MarkdownPreviewPanelTest, ThePreviewKeepsTheLatestEditorTabInStep)
{
    TemporaryFolder docs;
    docs.getFolder().getChildFile ("guide").createDirectory();
    docs.getFolder().getChildFile ("guide/setup.md").replaceWithText ("# Setup\n\nThe page file.", false, false, "\n");

    markdownPanelTests::Interface ui (mc, R"({"Type": "HorizontalTile", "Content": [{"Type": "Tabs", "Content": [{"Type": "Note"}]},
                                            {"Type": "MarkdownPanel", "CustomContent": "# Shown\n\nThe text shown now."}]})");
    auto* container = dynamic_cast<FloatingTileContainer*> (ui.root.getCurrentContent());
    ASSERT_NE (container, nullptr);
    auto* tabs = dynamic_cast<FloatingTabComponent*> (container->getTile (0).getCurrentContent());
    ASSERT_NE (tabs, nullptr);
    auto* preview = panelIn (container->getTile (1)).getPreview();
    ASSERT_NE (preview, nullptr);
    preview->rootDirectory = docs.getFolder();

    ui.setVisible (true);
    // The component goes on the desktop so that the preview counts as showing, which is asserted
    // before the syncer is put to work.
    ui.addToDesktop (0);
    ASSERT_TRUE (preview->isShowing());

    // Returns null when no tab was added, so a failed opening is caught by the caller's assertion
    // and an older tab is never taken for the new one.
    const auto openTab = [&] (bool currentText) -> MarkdownEditorPanel*
    {
        const auto before = tabs->getNumComponents();
        preview->editCurrentPage (currentText ? MarkdownLink() : MarkdownLink (docs.getFolder(), "/guide/setup"), currentText);
        return before + 1 == tabs->getNumComponents() ? panelOf<MarkdownEditorPanel> (tabs->getComponent (before)) : nullptr;
    };

    // The preview owns the syncer of the tab it opened; typing there shows the text in it.
    auto* first = openTab (false);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (preview->editorSyncer, nullptr) << "the preview keeps the syncer";
    EXPECT_EQ (first->getSyncer(), preview->editorSyncer.get());

    // The text travels by way of the syncer's timer and not at once, so the message loop has to
    // run until both texts are equal.
    first->getEditor().codeDocument.replaceAllContent ("# Typed\n\nWritten in the first tab.");
    EXPECT_TRUE (runMessageLoopUntil ("the typed text in the preview", [&]
    {
        return preview->renderer.getMarkdownCode() == first->getEditor().codeDocument.getAllContent();
    }));

    // A second tab takes the syncer over: the first one no longer reaches the preview.
    auto* second = openTab (true);
    ASSERT_NE (second, nullptr);
    ASSERT_NE (preview->editorSyncer, nullptr);
    EXPECT_EQ (preview->editorSyncer->editor.get(), &second->getEditor());
    EXPECT_EQ (second->getSyncer(), preview->editorSyncer.get());
    EXPECT_EQ (first->getSyncer(), nullptr);

    // An edit that still reached the syncer would start its timer, and the second tab has not been
    // edited yet, so a stopped timer shows that the first tab is cut off. It is checked at once,
    // before the loop runs.
    first->getEditor().codeDocument.insertText (0, "ignored ");
    EXPECT_FALSE (preview->editorSyncer->isTimerRunning()) << "the first tab's edits start nothing";

    second->getEditor().codeDocument.replaceAllContent ("# Second\n\nWritten in the second tab.");
    EXPECT_TRUE (runMessageLoopUntil ("the second tab's text in the preview", [&]
    {
        return preview->renderer.getMarkdownCode() == second->getEditor().codeDocument.getAllContent();
    }));

    // Closing the second tab leaves the preview with a syncer whose editor is gone: scrolling
    // the preview does nothing, and the next tab replaces it.
    tabs->removeFloatingTile (tabs->getComponent (tabs->getNumComponents() - 1));
    ASSERT_NE (preview->editorSyncer, nullptr);
    EXPECT_EQ (preview->editorSyncer->editor.get(), nullptr);
    // The scroll bar tells its listeners later, through a message, so the pending messages have to
    // run for the syncer to hear of the move at all.
    preview->viewport.getVerticalScrollBar().setCurrentRangeStart (10.0);
    dispatchPendingMessages();

    auto* third = openTab (false);
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (third->getSyncer(), preview->editorSyncer.get());
    preview->viewport.getVerticalScrollBar().setCurrentRangeStart (0.0);
    dispatchPendingMessages();

    ui.removeFromDesktop();
}

// Both kinds of cached bytes must look alike on the page. The GIF alternates between red and blue
// and its first frame is red; the PNG is plain red. A picture that moved on to the next frame
// would turn blue and fail the comparison of pixels.
TEST_F (MarkdownPreviewPanelTest, AGifOfTheCachedDocumentationShowsItsStillPictureUnderAnOverlayThatAClickLeavesAlone)
{
    // The product's pictures come from "images.dat" of its documentation folder: there a GIF
    // keeps its own bytes, or (as an older cache has it) a still PNG under the GIF's name.
    std::vector<TestGifFrame> frames;

    for (int i = 0; i < 4; ++i)
        frames.push_back ({ { 0, 0, 120, 80 }, [i] (int, int) { return i % 2; }, 10 });

    const auto gif = writeTestGif (120, 80, { 0xff0000u, 0x0000ffu }, frames);

    juce::Image red (juce::Image::ARGB, 120, 80, true);
    red.clear (red.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (red, png));

    struct Case { const char* what; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "the GIF's own bytes", gif },
        { "a still PNG", png.getMemoryBlock() },
    };

    const auto folder = FrontendHandler::getAppDataDirectory().getChildFile ("Documentation");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Each controller gets a holder of its own, which reads the cache files anew.
        MainController controller;

        {
            juce::ValueTree images ("Images");
            // The URL has to be exactly the link used in the page below, since the picture is
            // looked up by it.
            images.appendChild (juce::ValueTree ("Image").setProperty ("URL", "/images/anim.gif", nullptr)
                                                         .setProperty ("Data", c.bytes, nullptr), nullptr);
            DatabaseCrawler writer (MarkdownPreviewPanel::getDocumentationHolder (controller));
            writer.contentTree = juce::ValueTree ("Content");
            writer.imageTree = images;
            // The files are written before the tile is made, so they are in place when the preview
            // asks for its picture.
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_TRUE (writer.writeDataFiles (folder).wasOk());
        }

        // Bound to this pass's controller, whose holder the cache was written for. The controller
        // is declared first and so outlives the tile.
        auto tile = std::make_unique<FloatingTile> (&controller, nullptr,
                                                    json (R"({"Type": "MarkdownPanel", "ShowToc": false, "CustomContent": "# A GIF\n\n![anim](/images/anim.gif)\n"})"));
        tile->setSize (500, 400);
        auto* preview = panelIn (*tile).getPreview();
        ASSERT_NE (preview, nullptr);

        MarkdownParser::ImageElement* image = nullptr;

        for (auto* e : preview->renderer.getElements())
            if (auto* i = dynamic_cast<MarkdownParser::ImageElement*> (e))
                image = i;

        ASSERT_NE (image, nullptr);
        // The picture may arrive after the page is laid out, so the loop runs until it is valid;
        // reading a pixel earlier could hit an empty image.
        ASSERT_TRUE (runMessageLoopUntil ("the picture", [&] { return image->getImage().isValid(); }));
        EXPECT_EQ (image->getImage().getPixelAt (5, 5).getARGB(), 0xffff0000u) << "the still picture is shown either way";

        // Every ".gif" link gets the play overlay; its frames are never animated, and a click
        // on it changes nothing in the page.
        MarkdownParser::ImageElement::GifPlayer* player = nullptr;
        ASSERT_TRUE (runMessageLoopUntil ("the overlay in the page", [&]
        {
            player = image->getGifPlayer();
            // The overlay must also have a parent: the conversion of its coordinates to the tile's
            // below works only when both are in one tree of components.
            return player != nullptr && player->getParentComponent() != nullptr;
        }));

        // Half of 120 by 80, in the overlay's own coordinates, turned into a point of the tile, so
        // that the painted tile is sampled inside the overlay.
        const auto centre = tile->getLocalPoint (player, juce::Point<int> (60, 40));
        const auto before = paintAtScale (*tile, 1.0f).getPixelAt (centre.x, centre.y).getARGB();

        // Calls the handler directly, so the test depends neither on the real pointer's place nor
        // on the window having the focus.
        player->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier,
                                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, player, player, juce::Time::getCurrentTime(), { 10.0f, 10.0f },
                                             juce::Time::getCurrentTime(), 1, false));
        // Gives a playback that was started by the click time to change the picture before it is
        // compared.
        runMessageLoopFor (100);
        EXPECT_EQ (paintAtScale (*tile, 1.0f).getPixelAt (centre.x, centre.y).getARGB(), before) << "a click plays nothing";
        EXPECT_EQ (image->getImage().getPixelAt (5, 5).getARGB(), 0xffff0000u) << "the first frame stays";
    }
}

TEST_F (MarkdownPreviewPanelTest, ReferenceImageOfAFixedPage)
{
    // The size, the font size, the background and the text are all part of the stored picture, so
    // a change to one of them needs a new reference. The text holds two levels of headline, bold
    // text, a link, a list and code, so a changed style of one of these shows up here.
    auto tile = makeTile (R"({"Type": "MarkdownPanel", "ShowToc": false, "FontSize": 16, "ColourData": {"bgColour": "ff202428"},
                             "CustomContent": "# Quillmere\n\nA fixed page with **bold** text and a [link](/guide).\n\n## Notes\n\n- first item\n- second item\n\n`some code`"})",
                          640, 400);
    auto& panel = panelIn (*tile);
    ASSERT_NE (panel.getPreview(), nullptr);
    EXPECT_MATCHES_REFERENCE_IMAGES (*tile, "markdown-preview-panel-fixed-page");
}

} // namespace kobu::test
