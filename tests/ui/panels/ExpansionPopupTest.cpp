// The popups of the expansion edit bar: the handler's status report, the edit popup of the
// current expansion, and their closing when another expansion is loaded.

#include "resources/PoolTestHelpers.h"

#include "identifiers/StaticTypefaces.h"
#include "markdown/ui/MarkdownTableCells.h"
#include "markdown/ui/ProjectDocDatabaseHolder.h"
#include "support/ReferenceImage.h"

#include "ui/panels/ExpansionEditBar.h"
#include "ui/panels/ExpansionEditPopup.h"
#include "ui/panels/ExpansionHandlerPopup.h"
#include "plugin/ui/ProcessorPanels.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace kobu::test
{

// Keeps the controller behind a pointer because its life has to lie inside that of the base
// fixture: made after the base's SetUp and destroyed before the base's TearDown.
class ExpansionPopupTest : public ProductFolderTest
{
protected:
    void SetUp() override
    {
        ProductFolderTest::SetUp();
        mc = std::make_unique<PoolTestController>();
    }

    void TearDown() override
    {
        // Messages still queued by the test are delivered while the controller they may refer to
        // exists; after the reset they would arrive too late.
        dispatchPendingMessages();
        mc.reset();
        ProductFolderTest::TearDown();
    }

    ExpansionHandler& handler()     { return mc->getExpansions(); }

    // Writes the folder and its info file to disk and no more; the handler learns of them with
    // scan(). The name goes into the XML attribute as it stands, so it must not contain quotes,
    // "&" or "<".
    juce::File addExpansion (const juce::String& name)
    {
        auto folder = handler().getExpansionFolder().getChildFile (name);
        folder.createDirectory();
        folder.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"" + name + "\"/>");
        return folder;
    }

    // Sets the expansion class before scanning, so that the scan already knows what to make of the
    // folders it finds. Call it after addExpansion.
    void scan()
    {
        handler().setExpansionType<Expansion>();
        handler().scanForNewExpansions();
    }

    std::unique_ptr<PoolTestController> mc;
};

TEST_F (ExpansionPopupTest, TheStatusReportListsTheExpansionsTheCurrentOneAndTheErrors)
{
    // Nothing loaded: 0 expansions, the list's header rows only, no error section; the
    // allowed types are the handler's list, also when no expansion tells of them.
    EXPECT_EQ (ExpansionHandlerPopup::createReport (handler()),
               "### Global Expansion Properties\n"
               "There are 0 expansions that have been initialised successfully.  \n"
               "The current expansion has not been set\n"
               "#### Allowed expansion types\n"
               "- **FileBased**\n"
               "#### Expansion list\n"
               "| Expansion | Type |\n"
               "| ==== | === |\n"
               "\n");

    // An empty list leaves the heading with no lines under it. The FileBased type is put back
    // right after, since the two expansions added below have to load.
    handler().setAllowedExpansionTypes ({});
    EXPECT_TRUE (ExpansionHandlerPopup::createReport (handler()).contains ("#### Allowed expansion types\n#### Expansion list\n"));
    handler().setAllowedExpansionTypes ({ Expansion::FileBased });
    EXPECT_TRUE (ExpansionHandlerPopup::createReport (handler()).contains ("#### Allowed expansion types\n- **FileBased**\n#### Expansion list\n"));

    addExpansion ("Alpha");
    addExpansion ("Beta");
    scan();
    // The synchronous notification has reached the listeners when the call returns, so the report
    // can be read without dispatching messages.
    handler().setCurrentExpansion (handler().getExpansion (0), juce::sendNotificationSync);

    const auto report = ExpansionHandlerPopup::createReport (handler());
    EXPECT_TRUE (report.contains ("There are 2 expansions that have been initialised successfully.  \n"));
    EXPECT_TRUE (report.contains ("The current expansion is: Alpha\n"));
    // The current expansion's name is set in bold and the other one's is plain; the empty line
    // after the last row closes the table.
    EXPECT_TRUE (report.contains ("| ==== | === |\n| **Alpha** | File-Based |\n| Beta | File-Based |\n\n"));
    EXPECT_FALSE (report.contains ("Initialisation error"));

    // No type allowed: both fail and are listed with their error.
    handler().setAllowedExpansionTypes ({});
    // No new scan is made here: changing the allowed types is enough to turn the two loaded
    // expansions into failed ones. The checks stop after "| Alpha | ", which leaves the wording of
    // the error free.
    const auto failed = ExpansionHandlerPopup::createReport (handler());
    EXPECT_TRUE (failed.contains ("There are 0 expansions")) << failed;
    EXPECT_TRUE (failed.contains ("#### Allowed expansion types\n#### Expansion list\n")) << failed;
    EXPECT_TRUE (failed.contains ("##### Initialisation error details\n| Expansion | Error |\n| === | ======== |\n| Alpha | ")) << failed;
    EXPECT_TRUE (failed.contains ("| Beta | ")) << failed;
}

TEST_F (ExpansionPopupTest, TheStatusPopupIs500WideWithItsRefreshButtonAtTheTopRight)
{
    ExpansionHandlerPopup popup (mc.get());
    popup.initialise();

    EXPECT_EQ (popup.getWidth(), 500);
    EXPECT_EQ (popup.getTopHeight(), 50);
    // The markdown area below is the popup's height less 70, so a height of 70 or less would leave
    // it empty.
    EXPECT_GT (popup.getHeight(), 70);
    EXPECT_EQ (popup.getRefreshButton().getButtonText(), "Refresh expansions");
    // The button ends 10 pixels from the right edge (500 - 10 - 160 = 330) and is centred in the
    // top area: 10 above, 30 high, 10 below.
    EXPECT_EQ (popup.getRefreshButton().getBounds(), juce::Rectangle<int> (330, 10, 160, 30));
    // Starts 10 below the top area (50 + 10 = 60) and keeps 10 at the sides and the bottom: 500 -
    // 20 = 480 wide, and 60 + 10 = 70 off the height.
    EXPECT_EQ (popup.getMarkdownArea(), juce::Rectangle<int> (10, 60, 480, popup.getHeight() - 70));
}

TEST_F (ExpansionPopupTest, TheReportsRendererReadsLinksAgainstTheProductsDocumentation)
{
    // An expansion's name may hold a link: the report's renderer reads it against the
    // documentation of the controller, not against no folder at all.
    ExpansionHandlerPopup popup (mc.get());
    popup.initialise();

    // Compares addresses: the renderer has to use the controller's own holder, and an equal copy
    // would not pass.
    EXPECT_EQ (popup.getRenderer().databaseHolder, &ProjectDocDatabaseHolder::getFor (*mc));
}

TEST_F (ExpansionPopupTest, TheEditPopupEditsTheCurrentExpansionsInfoAndCountsItsContent)
{
    // Without a current expansion it stays empty.
    {
        // Lives in its own scope so that it is gone before an expansion becomes current, and the
        // notification further down does not reach it.
        ExpansionEditPopup empty (mc.get());
        empty.initialise();
        EXPECT_EQ (empty.getName(), "Edit expansion");
        EXPECT_EQ (empty.getBounds(), juce::Rectangle<int>());
        EXPECT_EQ (empty.getProperties().getTotalContentHeight(), 0);
    }

    auto folder = addExpansion ("Alpha");
    scan();
    auto* alpha = handler().getExpansion (0);
    ASSERT_NE (alpha, nullptr);
    handler().setCurrentExpansion (alpha, juce::sendNotificationSync);

    // 1.5 MB of audio and two scripts, one in a sub-folder; no images.
    const auto audio = alpha->getSubDirectory (FileHandlerBase::AudioFiles);
    // 1536 * 1024 bytes divided twice by 1024 gives the 1.5 MB expected below. The block is
    // zero-filled and is no real wave file, which is enough because the table needs the file's
    // size and not its sound. The temporary block lives until the end of the statement, so its
    // data pointer is valid during the write.
    ASSERT_TRUE (audio.getChildFile ("big.wav").replaceWithData (juce::MemoryBlock (1536 * 1024, true).getData(), 1536 * 1024));
    const auto scripts = alpha->getSubDirectory (FileHandlerBase::AdditionalSourceCode);
    ASSERT_TRUE (scripts.getChildFile ("a.js").replaceWithText ("x"));
    // create() makes the missing "lib" folder too. The count of 2 below shows that sub-folders are
    // searched and that the folder itself is not counted as an item.
    ASSERT_TRUE (scripts.getChildFile ("lib/b.js").create().wasOk());

    ExpansionEditPopup popup (mc.get());
    popup.initialise();

    EXPECT_EQ (popup.getName(), "Edit Alpha");
    EXPECT_EQ (popup.getWidth(), 350);
    EXPECT_EQ (popup.getTopHeight(), popup.getProperties().getTotalContentHeight());
    // The property fields fill the whole top area, and that area is exactly as high as their
    // content, so nothing has to scroll.
    EXPECT_EQ (popup.getProperties().getBounds(), juce::Rectangle<int> (0, 0, 350, popup.getTopHeight()));

    // Content types without files keep their row with 0 items. Sizes are given to one decimal, so
    // the two scripts, one byte together, read as 0.0 MB.
    EXPECT_EQ (popup.getMarkdownText(),
               "### Expansion Content\n"
               "| Type | Items | Size |\n"
               "| ===== | == | == |\n"
               "| **AdditionalSourceCode** | 2 | `0.0 MB` |\n"
               "| **AudioFiles** | 1 | `1.5 MB` |\n"
               "| **SampleMaps** | 0 | `0.0 MB` |\n"
               "| **Images** | 0 | `0.0 MB` |\n"
               "| **MidiFiles** | 0 | `0.0 MB` |\n");

    // One field per info property: typing a name changes the tree in memory, undoably.
    juce::Array<juce::TextPropertyComponent*> fields;
    // Searches the component tree depth first, because the text fields sit below the panel at a
    // depth the test need not know. It is a std::function since the lambda has to call itself by
    // name, and it captures that name by reference.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* t = dynamic_cast<juce::TextPropertyComponent*> (&c))
            fields.add (t);

        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (popup.getProperties());

    juce::StringArray names;

    for (auto* f : fields)
        names.add (f->getName());

    // The order counts as well: the edit below takes fields[0] to be "Name".
    EXPECT_EQ (names, juce::StringArray ({ "Name", "Version", "ProjectName", "ProjectVersion", "Tags" }));
    ASSERT_FALSE (fields.isEmpty());

    // Opens a transaction of its own, so that the single undo() below takes back the renaming and
    // nothing done earlier.
    mc->getControlUndoManager()->beginNewTransaction();
    fields[0]->setText ("Renamed");
    EXPECT_EQ (alpha->getProperty ("Name").toString(), "Renamed");
    mc->getControlUndoManager()->undo();
    EXPECT_EQ (alpha->getProperty ("Name").toString(), "Alpha");
    EXPECT_EQ (folder.getChildFile ("expansion_info.xml").loadFileAsString().contains ("Renamed"), false) << "no file is written";
}

TEST_F (ExpansionPopupTest, TheEditPopupsContentTableKeepsEachTextInItsColumn)
{
    addExpansion ("Alpha");
    scan();
    handler().setCurrentExpansion (handler().getExpansion (0), juce::sendNotificationSync);

    ExpansionEditPopup popup (mc.get());
    popup.initialise();
    ASSERT_EQ (popup.getWidth(), 350);

    MarkdownParser::MarkdownTable* table = nullptr;

    // The report is a list of mixed elements, heading and table among them, so the table is found
    // by its type. If there were several, the last would win.
    for (auto* e : popup.getRenderer().getElements())
        if (auto* t = dynamic_cast<MarkdownParser::MarkdownTable*> (e))
            table = t;

    ASSERT_NE (table, nullptr);
    // One row for each of the five content types; the header is not counted among the rows.
    ASSERT_EQ (table->rows.size(), 5);
    EXPECT_EQ (table->rows[0].cells[0].content.getText().trim(), "AdditionalSourceCode");

    // "AdditionalSourceCode" is wider than its column's share of the 330 pixels: the column
    // widens, and no text runs into the "Items" column or out of the table.
    const auto outside = findCellsOutsideTheirColumns (*table);
    EXPECT_TRUE (outside.isEmpty()) << outside.joinIntoString ("\n");

    EXPECT_MATCHES_REFERENCE_IMAGES (popup, "expansion-edit-popup");
}

TEST_F (ExpansionPopupTest, TheEditPopupNamesTheExpansionTypeInLatoBold)
{
    addExpansion ("Alpha");
    scan();
    handler().setCurrentExpansion (handler().getExpansion (0), juce::sendNotificationSync);

    ExpansionEditPopup popup (mc.get());
    popup.initialise();
    // The comparison below reads the lowest 16 pixel rows of the top area, so that area has to be
    // higher than the strip.
    ASSERT_GT (popup.getTopHeight(), 30);

    // What is drawn at the bottom of the top area: one mark per clearly covered pixel.
    const auto inkOf = [&popup] (const std::function<void (juce::Graphics&)>& draw)
    {
        // Draws into a transparent image of the popup's size and returns one flag per pixel of the
        // strip, row by row. Each result has the same length and order, which is what lets two of
        // them be compared by index.
        juce::Image image (juce::Image::ARGB, popup.getWidth(), popup.getHeight(), true);
        {
            // The inner scope ends the Graphics object before the pixels are read, so that the
            // drawing is complete by then.
            juce::Graphics g (image);
            draw (g);
        }

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        std::vector<bool> ink;

        // The name is drawn with alpha 0xcc (204), so a pixel counts once the glyph covers about
        // 63 % of it (128 / 204). The faint icon behind the text stays below the limit and leaves
        // no marks.
        for (int y = popup.getTopHeight() - 16; y < popup.getTopHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ink.push_back (pixels.getPixelColour (x, y).getAlpha() > 0x80);

        return ink;
    };

    // Counts the positions where the two masks differ. It runs over the length of a, so b must not
    // be shorter.
    const auto difference = [] (const std::vector<bool>& a, const std::vector<bool>& b)
    {
        int n = 0;

        for (size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i] ? 1 : 0;

        return n;
    };

    const auto nameIn = [&popup] (juce::Font font)
    {
        // The font is captured by value, because the returned function is called after nameIn has
        // returned and its parameter is gone.
        return [&popup, font] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
            g.setFont (font);
            g.drawText ("File based", 0, 0, popup.getWidth(), popup.getTopHeight(), juce::Justification::centredBottom, true);
        };
    };

    // The popup's own drawing (the property fields lie over it): the type's name over the
    // faint icon looks as the name in Lato Bold at 14, also where the process's default
    // look-and-feel (a host's) gives a bold font the system's face.
    juce::LookAndFeel_V4 hosts;
    auto& previous = juce::LookAndFeel::getDefaultLookAndFeel();
    // The default is global to the process and "hosts" is a local, so the previous one has to be
    // back before this test ends. No ASSERT stands between the two calls, since an early return
    // would skip the restoring.
    juce::LookAndFeel::setDefaultLookAndFeel (&hosts);

    const auto drawn = inkOf ([&popup] (juce::Graphics& g) { popup.paint (g); });
    const auto lato = inkOf (nameIn (StaticTypefaces::getDefaultFont (14.0f)));
    const auto system = inkOf (nameIn (juce::Font (14.0f, juce::Font::bold)));

    juce::LookAndFeel::setDefaultLookAndFeel (&previous);

    const int inLato = (int) std::count (lato.begin(), lato.end(), true);
    ASSERT_GT (inLato, 50) << "the name is drawn";
    // Makes sure that the comparison below can tell something: with 200 marked pixels in Lato,
    // more than 50 have to differ between the two faces.
    ASSERT_GT (difference (lato, system), inLato / 4) << "the two faces can be told apart";
    // A ratio leaves room for small differences in the drawing. If the popup differs from the
    // system face in 80 pixels, it may differ from Lato in at most 19.
    EXPECT_LT (difference (drawn, lato), difference (drawn, system) / 4);
}

TEST_F (ExpansionPopupTest, TheBarsButtonsOpenThePopupsWhichCloseWhenAnExpansionIsLoaded)
{
    // Comes before the tile is built, because the tile makes its content from the type named in
    // the JSON and the cast below needs the real bar.
    ProcessorPanels::installInterfaceCreators();
    addExpansion ("Alpha");
    addExpansion ("Beta");
    scan();
    handler().setCurrentExpansion (handler().getExpansion (0), juce::sendNotificationSync);

    FloatingTile root (mc.get(), nullptr, juce::JSON::parse (R"({"Type": "ExpansionEditBar"})"));
    root.setSize (600, 400);
    auto* bar = dynamic_cast<ExpansionEditBar*> (root.getCurrentContent());
    ASSERT_NE (bar, nullptr);

    // With Alpha current, the "Edit" popup bears its name, while the popup behind "Rebuild" is
    // called "Edit expansion" whatever is current.
    struct Case { const char* button; juce::String expectedName; };

    for (const auto& tc : { Case { "Rebuild", "Edit expansion" }, Case { "Edit", "Edit Alpha" } })
    {
        SCOPED_TRACE (tc.button);
        bar->getButton (tc.button)->triggerClick();
        // The click is only posted, so the popup appears some messages later and has to be waited
        // for.
        ASSERT_TRUE (runMessageLoopUntil ("the popup to open", [&] { return root.getCurrentPopup() != nullptr; }));

        auto* content = dynamic_cast<ExpansionPopupBase*> (root.getCurrentPopup()->getContent());
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->getName(), tc.expectedName);

        // Another expansion loaded: the popup closes.
        handler().setCurrentExpansion (handler().getExpansion (1), juce::sendNotificationSync);
        EXPECT_TRUE (runMessageLoopUntil ("the popup to close", [&] { return root.getCurrentPopup() == nullptr; }));
        // Makes Alpha current again, since the next case expects the name "Edit Alpha", and lets
        // the messages of this change pass before the next click.
        handler().setCurrentExpansion (handler().getExpansion (0), juce::sendNotificationSync);
        dispatchPendingMessages();
    }
}

} // namespace kobu::test
