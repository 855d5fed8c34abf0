// The MIDI channel and source panels: seventeen toggles that show and switch the channel
// filter of the main synth chain, their layout, and the device list's timer.

#include "core/synth/ModulatorSynthChain.h"
#include "ui/panels/ActivityLedPanel.h"
#include "ui/panels/FrontendMacroPanel.h"
#include "ui/panels/MidiChannelPanel.h"
#include "scripting/components/ui/MidiLearnPanel.h"
#include "ui/panels/MidiSourcePanel.h"
#include "plugin/ui/ProcessorPanels.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTileContainer.h"

#include "../tiles/TileTestHelpers.h"
#include "support/ComponentImage.h"
#include "ProcessorPanelTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kobu::test
{

// The fixture supplies a plain tile on the inherited main controller and access to the channel
// filter of root, the state that the toggles show and switch. Tests either set the filter and then
// read the buttons of a new panel, or click buttons, let the pending messages run and read the
// filter. The layout and drawing tests use the same panels without touching the filter.
class MidiChannelPanelTest : public ProcessorPanelTest
{
protected:
    void SetUp() override
    {
        ProcessorPanelTest::SetUp();
        // The tile is built with mc, so the base set-up comes first. A spacer keeps the tile
        // neutral: the tests construct their own panels and pass this tile as the parent.
        tile = std::make_unique<FloatingTile> (&mc, nullptr, json (R"({"Type": "Spacer"})"));
    }

    void TearDown() override
    {
        // The tile goes before the base class tears down, since it was built on the main
        // controller.
        tile.reset();
        ProcessorPanelTest::TearDown();
    }

    MidiChannelFilterData& filter() { return root->getChannelFilter(); }

    std::unique_ptr<FloatingTile> tile;
};

TEST_F (MidiChannelPanelTest, SeventeenRowsShowTheFilterOfAFreshChain)
{
    MidiChannelPanel panel (tile.get());
    auto& list = panel.getList();

    // Row 0 is the switch for all channels and rows 1 to 16 match the MIDI channel numbers, so no
    // offset is needed. The assertion stops the test before a missing row is indexed.
    ASSERT_EQ (list.getNumButtons(), 17);
    EXPECT_EQ (list.getButton (0)->getButtonText(), "All Channels");
    EXPECT_TRUE (list.getButton (0)->getToggleState());

    for (int i = 1; i <= 16; ++i)
    {
        EXPECT_EQ (list.getButton (i)->getButtonText(), "Channel " + juce::String (i));
        EXPECT_FALSE (list.getButton (i)->getToggleState()) << i;
    }

    EXPECT_EQ (panel.getTypeId().toString(), "MidiChannelList");
    EXPECT_TRUE (panel.wantsTitleBar());
}

TEST_F (MidiChannelPanelTest, AStoredFilterIsShownWhenThePanelIsBuilt)
{
    // Set before the panel exists, so the toggles have to pick the values up while it is built.
    // The loop below includes row 0, which must be off; of the channel rows just 3 and 16 may be
    // on.
    filter().setEnableAllChannels (false);
    filter().setEnableMidiChannel (3, true);
    filter().setEnableMidiChannel (16, true);

    MidiChannelPanel panel (tile.get());

    for (int i = 0; i <= 16; ++i)
        EXPECT_EQ (panel.getList().getButton (i)->getToggleState(), i == 3 || i == 16) << i;
}

TEST_F (MidiChannelPanelTest, ClicksSwitchOnlyTheirOwnFlag)
{
    MidiChannelPanel panel (tile.get());
    auto& list = panel.getList();

    // triggerClick posts the click as a message, so the queue has to be run before the filter is
    // read.
    list.getButton (0)->triggerClick();   // "All Channels" off
    dispatchPendingMessages();

    EXPECT_FALSE (filter().areAllChannelsEnabled());

    // With the common switch off a channel passes on its own flag alone, and a fresh chain has
    // none of those set.
    for (int ch = 1; ch <= 16; ++ch)
        EXPECT_FALSE (filter().isChannelEnabled (ch)) << "every channel is ignored now: " << ch;

    list.getButton (3)->triggerClick();
    dispatchPendingMessages();

    for (int ch = 1; ch <= 16; ++ch)
        EXPECT_EQ (filter().isChannelEnabled (ch), ch == 3) << ch;

    list.getButton (0)->triggerClick();   // on again: the channel flags stay as they are
    dispatchPendingMessages();

    EXPECT_TRUE (filter().areAllChannelsEnabled());
    // Asks for the stored flag, because that is what must outlive the common switch: channel 3 was
    // turned on above, channel 4 was not.
    EXPECT_TRUE (filter().getChannelFlag (3));
    EXPECT_FALSE (filter().getChannelFlag (4));
}

TEST_F (MidiChannelPanelTest, TheViewportIsInsetAndTheListFitsBesideTheScrollBar)
{
    MidiChannelPanel panel (tile.get());
    panel.setSize (300, 200);

    // An inset of 5 on each side turns 300 by 200 into 290 by 190.
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (5, 5, 290, 190));
    // The list is measured from the panel's width less one inset, 300 - 5 = 295, and then gives up
    // the width of the scroll bar.
    EXPECT_EQ (panel.getList().getWidth(), 295 - panel.getViewport().getScrollBarThickness());
    // Seventeen rows of 28 pixels make 476, more than the 190 visible, so the list scrolls
    // vertically.
    EXPECT_EQ (panel.getList().getHeight(), 17 * 28);
    EXPECT_FALSE (panel.getViewport().isHorizontalScrollBarShown());

    // Two insets of 5 out of 3 pixels would give -7; the width has to stop at 0.
    panel.setSize (3, 3);
    EXPECT_EQ (panel.getViewport().getWidth(), 0) << "no negative sizes";
    EXPECT_GE (panel.getList().getWidth(), 0);
}

TEST_F (MidiChannelPanelTest, InATileWithATitleBarTheListLiesBelowTheTitle)
{
    // The channel panel shows its tile's title bar; the source panel shows it when its
    // layout forces it. Either list is inset in the tile's content area, not over the title.
    ProcessorPanels::installInterfaceCreators();
    // This local root, like the tile inside the loop, hides the fixture's member of the same name.
    FloatingTile root (&mc, nullptr, json (R"({"Type": "VerticalTile", "Content": [)"
                                           R"({"Type": "MidiChannelList"},)"
                                           R"({"Type": "MidiSources", "LayoutData": {"ForceShowTitle": 2}}]})"));
    root.setSize (300, 400);

    auto* split = panelOf<FloatingTileContainer> (&root);
    ASSERT_NE (split, nullptr);
    ASSERT_EQ (split->getNumComponents(), 2);

    for (int i = 0; i < 2; ++i)
    {
        auto& tile = *split->getComponent (i);
        SCOPED_TRACE (tile.getCurrentContent()->getTypeId().toString());
        ASSERT_TRUE (tile.showTitle());

        juce::Viewport* viewport = nullptr;

        // Searches the direct children by type, so one loop serves both panels without knowing
        // their classes.
        for (auto* c : tile.getCurrentPanelComponent()->getChildren())
            if (auto* v = dynamic_cast<juce::Viewport*> (c))
                viewport = v;

        ASSERT_NE (viewport, nullptr);
        const auto content = tile.getContentBounds();
        // The title bar takes the top 18 pixels, so with the inset of 5 the viewport starts at y =
        // 23.
        EXPECT_EQ (content.getY(), 18);
        EXPECT_EQ (viewport->getBounds(), content.reduced (5));
        // The same sum as in a panel without a title, with the content area's width in place of
        // the panel's.
        EXPECT_EQ (viewport->getViewedComponent()->getWidth(), content.getWidth() - 5 - viewport->getScrollBarThickness());
    }
}

TEST_F (MidiChannelPanelTest, TheTogglesTextsTakeThePanelsFontSize)
{
    // How far right the text of "Channel 16" reaches: a larger panel font draws it wider.
    const auto textRight = [this] (float fontSize)
    {
        MidiChannelPanel panel (tile.get());
        // Starts from everything the panel writes and changes two entries, so reading it back
        // alters the font and nothing else.
        auto object = panel.toDynamicObject();
        object.getDynamicObject()->setProperty ("Font", "Oxygen Bold");
        object.getDynamicObject()->setProperty ("FontSize", fontSize);
        panel.fromDynamicObject (object);
        panel.setSize (300, 200);
        panel.resized();

        auto* button = panel.getList().getButton (16);
        const auto image = paintIntoImage (*button);
        int right = -1;

        // Columns left of 30 are skipped because the check box is drawn from x = 0. Faint edge
        // pixels, up to half opaque, do not count. As x is the outer loop, the last hit is the
        // rightmost one; -1 means no text was found.
        for (int x = 30; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0x80)
                    right = x;

        return right;
    };

    const auto small = textRight (10.0f);
    const auto large = textRight (24.0f);
    ASSERT_GT (small, 30) << "the text is drawn";
    EXPECT_GT (large, small + 40) << "the font size reaches the toggles";
}

TEST_F (MidiChannelPanelTest, TheTogglesDrawAsTheListsOwnCheckBoxes)
{
    MidiChannelPanel panel (tile.get());
    panel.setSize (300, 200);
    panel.resized();

    auto& list = panel.getList();
    // Compares addresses: the list and its toggles must use the very same look-and-feel object,
    // not merely one of the same class.
    ASSERT_EQ (&list.getLookAndFeel(), &list.getButtonLookAndFeel());

    // "All Channels" is on, "Channel 1" off: each shows its check-box image at (0, 3).
    for (const auto index : { 0, 1 })
    {
        auto* toggle = list.getButton (index);
        ASSERT_NE (toggle, nullptr);
        EXPECT_EQ (&toggle->getLookAndFeel(), &list.getButtonLookAndFeel());

        const auto image = paintIntoImage (*toggle);
        const auto expected = BlackTextButtonLookAndFeel::createTickImage (toggle->getToggleState());
        int differing = 0;

        // The reference image is laid over the toggle 3 pixels down. Alpha alone is compared, and
        // a difference of up to 24 of 255 passes, which leaves room for rounding in the drawing.
        // Colour is not tested by this loop.
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                if (std::abs ((int) image.getPixelAt (x, y + 3).getAlpha() - (int) expected.getPixelAt (x, y).getAlpha()) > 24)
                    ++differing;

        EXPECT_EQ (differing, 0) << toggle->getButtonText();
    }

    // The panel's text colour reaches the list's look.
    EXPECT_EQ (list.getButtonLookAndFeel().textColour, panel.getColour (FloatingTileContent::ColourHolder::textColour));
}

TEST_F (MidiChannelPanelTest, WithoutAMainChainClicksChangeOnlyTheToggle)
{
    // Without a tile the panel reaches no main controller and so no filter. It still has to build
    // its rows and let a toggle switch on.
    MidiChannelPanel panel (nullptr);
    ASSERT_EQ (panel.getList().getNumButtons(), 17);

    panel.getList().getButton (5)->triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE (panel.getList().getButton (5)->getToggleState());
}

TEST_F (MidiChannelPanelTest, TheSourcePanelHasNoTitleBarAndChecksEveryFourSeconds)
{
    MidiSourcePanel panel (tile.get());

    EXPECT_FALSE (panel.wantsTitleBar());
    EXPECT_EQ (panel.getTypeId().toString(), "MidiSources");
    EXPECT_EQ (panel.getList().getNumButtons(), 0) << "a plain main controller drives no MIDI devices";
    // The timer runs although the list is empty; its interval is in milliseconds.
    EXPECT_TRUE (panel.getList().isTimerRunning());
    EXPECT_EQ (panel.getList().getTimerInterval(), 4000);

    // Called directly, so the test need not wait for the timer. Neither the check nor a click on
    // row 3, which does not exist, may add rows.
    panel.periodicCheck (&panel.getList());
    panel.toggleClicked (&panel.getList(), 3, true);   // no such device: nothing happens
    EXPECT_EQ (panel.getList().getNumButtons(), 0);
}

TEST_F (MidiChannelPanelTest, TheTileRegistryBuildsEachPanelByItsType)
{
    // The creators have to be installed before a tile looks up its type name.
    ProcessorPanels::installInterfaceCreators();

    // Each row carries a function because panelOf takes the panel class as a template argument,
    // which a table cannot store as a value.
    struct Case { const char* type; std::function<bool (FloatingTile&)> isRightPanel; };

    const Case cases[] = {
        { "FrontendMacroPanel", [] (FloatingTile& t) { return panelOf<FrontendMacroPanel> (&t) != nullptr; } },
        { "MidiLearnPanel", [] (FloatingTile& t) { return panelOf<MidiLearnPanel> (&t) != nullptr; } },
        { "MidiChannelList", [] (FloatingTile& t) { return panelOf<MidiChannelPanel> (&t) != nullptr; } },
        { "MidiSources", [] (FloatingTile& t) { return panelOf<MidiSourcePanel> (&t) != nullptr; } },
        { "ActivityLed", [] (FloatingTile& t) { return panelOf<ActivityLedPanel> (&t) != nullptr; } },
    };

    for (const auto& c : cases)
    {
        // Each case gets a new tile that ends with the loop pass, so no panel is carried over to
        // the next type.
        FloatingTile t (&mc, nullptr, json (juce::String (R"({"Type": ")") + c.type + "\"}"));
        EXPECT_TRUE (c.isRightPanel (t)) << c.type;
    }
}

} // namespace kobu::test
