// The keyboard panel: the keys it writes and reads, the keyboard it holds and where it puts
// it, its colours on the keyboard, the MPE mode it follows and its place in the tile registry.

#include "frontend/controller/MainController.h"
#include "frontend/ui/CustomKeyboardLookAndFeel.h"
#include "ui/panels/CustomKeyboard.h"
#include "ui/panels/MPEKeyboard.h"
#include "ui/panels/MidiKeyboardPanel.h"
#include "plugin/ui/ProcessorPanels.h"
#include "ui/tiles/FloatingTile.h"

#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <juce_audio_utils/juce_audio_utils.h>

namespace kobu::test
{

namespace keyboardPanelTest
{
    // Uses EXPECT and not ASSERT, whose bare return does not compile in a function that returns a
    // value. After a failed parse the test therefore goes on with whatever v holds.
    juce::var parseLayout (const juce::String& json)
    {
        juce::var v;
        EXPECT_TRUE (juce::JSON::parse (json, v).wasOk()) << json;
        return v;
    }

    // Puts the whole object on one line of text, so that a single string comparison covers its
    // keys, their values and their order.
    juce::String describe (const juce::var& v)
    {
        return juce::JSON::toString (v, true);
    }
} // namespace keyboardPanelTest

// Each test makes its panels on the shared tile and reads the result from the panel, from the
// keyboard it holds or from the written layout. The main controller is what the panels have in
// common: its keyboard state carries the held notes, and its MPE data carries the mode that makes
// a panel exchange its keyboard.
class MidiKeyboardPanelTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Switching the mode can post work to the message thread. Turning it off and then emptying
        // the queue lets that work run while the controller and the tile still exist.
        mc.getMidiControllerAutomationHandler().getMPEData().enableMpe (false);
        dispatchPendingMessages();
    }

    /** A panel in a tile of its own, restored from a layout object (none for an empty text). */
    std::unique_ptr<MidiKeyboardPanel> makePanel (const juce::String& json = {})
    {
        // A panel made without text is not restored at all, which differs from restoring "{}": the
        // first keeps the low key 12 of its new keyboard, the second applies the default 9.
        auto panel = std::make_unique<MidiKeyboardPanel> (&tile);

        if (json.isNotEmpty())
            panel->fromDynamicObject (keyboardPanelTest::parseLayout (json));

        return panel;
    }

    static CustomKeyboard& standardKeyboard (MidiKeyboardPanel& p)
    {
        // Meant for panels that hold the standard keyboard. With the MPE keyboard in place the
        // cast gives null, and there is no object to return.
        auto* k = dynamic_cast<CustomKeyboard*> (p.getKeyboard());
        EXPECT_NE (k, nullptr);
        return *k;
    }

    // The order of these two members matters: the tile is built with the controller's address, and
    // since members are destroyed in reverse, it also goes first.
    MainController mc;
    FloatingTile tile { &mc, nullptr, keyboardPanelTest::parseLayout (R"({"Type": "Spacer"})") };
};

TEST_F (MidiKeyboardPanelTest, ANewPanelWritesAllFourteenKeysFromItsKeyboard)
{
    auto panel = makePanel();
    const auto written = panel->toDynamicObject();

    struct Case { const char* key; juce::var value; };

    // These are the values of the keyboard itself, as nothing has been restored. LowKey is
    // therefore 12 and not the property's default of 9.
    const Case cases[] = {
        { "KeyWidth", 14.0 },
        { "DisplayOctaveNumber", false },
        { "LowKey", 12 },
        { "HiKey", 127 },
        { "CustomGraphics", false },
        { "DefaultAppearance", true },
        { "BlackKeyRatio", (double) 0.7f },
        { "ToggleMode", false },
        { "MidiChannel", 1 },
        { "UseVectorGraphics", true },
        { "UseFlatStyle", false },
        { "MPEKeyboard", false },
        { "MPEStartChannel", 2 },
        { "MPEEndChannel", 16 },
    };

    for (const auto& c : cases)
    {
        // Checked on its own, since a missing key reads as a void value and would give a less
        // clear failure.
        ASSERT_TRUE (written.hasProperty (c.key)) << c.key << " missing in " << keyboardPanelTest::describe (written);
        EXPECT_EQ (written[c.key], c.value) << c.key;
    }

    // 0.7 has no exact float form, so the stored number shows the float's error once it is widened
    // to a double. Comparing with the double 0.7 would fail.
    EXPECT_EQ ((double) written["BlackKeyRatio"], 0.699999988079071) << "the float 0.7 widened";
    EXPECT_EQ (written["Type"].toString(), "Keyboard");
    // Indices 0 to 6 belong to the base class and 7 to 20 to the fourteen keys above, 21 in all.
    EXPECT_EQ (panel->getNumDefaultableProperties(), 21);

    // Written and read back, a layout keeps every key.
    auto again = makePanel (juce::JSON::toString (written));
    EXPECT_EQ (keyboardPanelTest::describe (again->toDynamicObject()), keyboardPanelTest::describe (written));
}

TEST_F (MidiKeyboardPanelTest, ANewPanelShowsKey12FirstOnceLaidOutAndALayoutItsOwnLowKey)
{
    struct Case { const char* layout; int lowest; };
    // The empty text skips restoring and keeps the new keyboard's 12; the other two cases lie
    // below and above it, so a fixed start key could not pass.
    const Case cases[] = { { "", 12 }, { R"({"LowKey": 9})", 9 }, { R"({"LowKey": 24})", 24 } };

    for (const auto& c : cases)
    {
        auto panel = makePanel (c.layout);
        auto& k = standardKeyboard (*panel);

        // Laid out as a tile lays it out: JUCE's keyboard places its keys then.
        panel->setSize (700, 80);
        panel->resized();
        EXPECT_EQ (k.getLowestVisibleKey(), c.lowest) << c.layout;
        EXPECT_EQ (k.getRangeStart(), c.lowest) << c.layout;
        // A correct range is not enough: the view also has to be scrolled so that this key starts
        // at x = 0.
        EXPECT_FLOAT_EQ (k.getKeyStartPosition (c.lowest), 0.0f) << c.layout << ": the lowest key is at the left edge";
    }
}

TEST_F (MidiKeyboardPanelTest, DefaultsAndKeysOfItsOwnIndices)
{
    auto panel = makePanel();

    struct Case { int index; const char* key; juce::var value; };

    // The index is part of the contract, so a key inserted in the middle shifts all that follow
    // and fails here. KeyWidth has the integer default 14, although a panel writes it as a double.
    const Case cases[] = {
        { 7, "CustomGraphics", false },  { 8, "KeyWidth", 14 },          { 9, "LowKey", 9 },
        { 10, "HiKey", 127 },            { 11, "BlackKeyRatio", 0.7 },   { 12, "DefaultAppearance", true },
        { 13, "DisplayOctaveNumber", false }, { 14, "ToggleMode", false }, { 15, "MidiChannel", 1 },
        { 16, "MPEKeyboard", false },    { 17, "MPEStartChannel", 2 },   { 18, "MPEEndChannel", 16 },
        { 19, "UseVectorGraphics", true }, { 20, "UseFlatStyle", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (panel->getDefaultablePropertyId (c.index).toString(), c.key) << c.index;
        const auto d = panel->getDefaultProperty (c.index);
        EXPECT_EQ (d, c.value) << c.key;
        // juce::var treats the integer 14 and the double 14.0 as equal, so the comparison above
        // cannot tell them apart; the kind is checked separately.
        EXPECT_EQ (d.isInt(), c.value.isInt()) << c.key << " keeps its kind";
        EXPECT_EQ (d.isDouble(), c.value.isDouble()) << c.key << " keeps its kind";
    }

    EXPECT_EQ (panel->getDefaultablePropertyId (0).toString(), "Type") << "the base answers its own";
    // 21 is the first index past the end. It gives a void value and a null identifier.
    EXPECT_TRUE (panel->getDefaultProperty (21).isVoid());
    EXPECT_TRUE (panel->getDefaultablePropertyId (21).isNull());
}

TEST_F (MidiKeyboardPanelTest, RestoringConfiguresTheKeyboard)
{
    struct Case
    {
        const char* json;
        int low, high;
        float keyWidth, blackRatio;
        int channel, mpeStart, mpeEnd;
        bool octaves, toggle, flat;
    };

    // The first case restores an empty object, so every value is a default, LowKey 9 included.
    // With MPEStartChannel 5 and MPEEndChannel 3 the end is raised to 5, leaving a range of one
    // channel. In the last case the text "18" becomes 18.0, the low key -5 becomes 0, the high key
    // 200 becomes 128 and channel 40 becomes 16.
    const Case cases[] = {
        { "{}", 9, 127, 14.0f, 0.7f, 1, 2, 16, false, false, false },
        { R"({"LowKey": 24, "HiKey": 96, "KeyWidth": 20, "BlackKeyRatio": 0.5, "MidiChannel": 3,
              "DisplayOctaveNumber": true, "ToggleMode": true, "UseFlatStyle": true})",
          24, 96, 20.0f, 0.5f, 3, 2, 16, true, true, true },
        { R"({"MPEStartChannel": 5, "MPEEndChannel": 3})", 9, 127, 14.0f, 0.7f, 1, 5, 5, false, false, false },
        // Values of another kind are converted; out-of-range values limited by the keyboard.
        { R"({"KeyWidth": "18", "LowKey": -5, "HiKey": 200, "MidiChannel": 40})", 0, 128, 18.0f, 0.7f, 16, 2, 16, false, false, false },
    };

    for (const auto& c : cases)
    {
        auto panel = makePanel (c.json);
        auto* k = panel->getKeyboardBase();
        ASSERT_NE (k, nullptr);

        // None of the layouts asks for the MPE keyboard and the mode is off, so the getters below
        // are answered by the standard one.
        EXPECT_FALSE (k->isMPEKeyboard()) << c.json;
        EXPECT_EQ (k->getRangeStart(), c.low) << c.json;
        EXPECT_EQ (k->getRangeEnd(), c.high) << c.json;
        EXPECT_EQ (k->getKeyWidth(), c.keyWidth) << c.json;
        EXPECT_EQ (k->getBlackNoteLengthProportion(), c.blackRatio) << c.json;
        EXPECT_EQ (k->getMidiChannel(), c.channel) << c.json;
        EXPECT_EQ (k->isShowingOctaveNumbers(), c.octaves) << c.json;
        EXPECT_EQ (k->isToggleModeEnabled(), c.toggle) << c.json;
        EXPECT_EQ (k->isUsingFlatStyle(), c.flat) << c.json;
        EXPECT_EQ (panel->getMpeStartChannel(), c.mpeStart) << c.json;
        EXPECT_EQ (panel->getMpeEndChannel(), c.mpeEnd) << c.json;
    }
}

TEST_F (MidiKeyboardPanelTest, TheDefaultAppearanceCentresAKeyboardOfAtMost868Pixels)
{
    struct Case { const char* json; int panelWidth; juce::Rectangle<int> keyboard; int fixedHeight; };

    // At 1000 pixels the space left over is 1000 - 868 = 132, half of it on each side, hence x =
    // 66. At 501 there is nothing to centre and the keyboard takes the full width. Without the
    // default appearance it fills the panel's 120 pixels of height, and the fixed height is 0.
    const Case cases[] = {
        { R"({"DefaultAppearance": true})", 1000, { 66, 0, 868, 72 }, 72 },
        { R"({"DefaultAppearance": true})", 501, { 0, 0, 501, 72 }, 72 },
        { R"({"DefaultAppearance": false})", 1000, { 0, 0, 1000, 120 }, 0 },
    };

    for (const auto& c : cases)
    {
        auto panel = makePanel (c.json);
        panel->setSize (c.panelWidth, 120);
        EXPECT_EQ (panel->getKeyboard()->getBounds(), c.keyboard) << c.json << " at " << c.panelWidth;
        EXPECT_EQ (panel->getFixedHeight(), c.fixedHeight) << c.json;
        EXPECT_FALSE (panel->wantsTitleBar());
    }
}

TEST_F (MidiKeyboardPanelTest, ATransparentBackgroundClearsTheShadowAndSeparatorLines)
{
    struct Case { const char* bg; bool cleared; };

    // The colours are written as alpha, red, green, blue. "0" and "00ff0000" both have alpha 0 and
    // count as transparent whatever their red part; an alpha of 1 is already enough to leave the
    // lines alone.
    const Case cases[] = { { "0", true }, { "00ff0000", true }, { "01ff0000", false }, { "ff646464", false } };

    for (const auto& c : cases)
    {
        auto panel = makePanel (juce::String (R"({"ColourData": {"bgColour": ")") + c.bg + "\"}}");
        auto* k = panel->getKeyboard();
        const auto bg = panel->getColour (FloatingTileContent::ColourHolder::bgColour);

        for (auto id : { juce::MidiKeyboardComponent::shadowColourId, juce::MidiKeyboardComponent::keySeparatorLineColourId })
        {
            // Cleared means both that the colour is set on the keyboard itself and that it equals
            // the background. findColour alone could return a look-and-feel colour that happens to
            // match.
            EXPECT_EQ (k->isColourSpecified (id) && k->findColour (id) == bg, c.cleared) << c.bg << " colour " << id;
        }
    }
}

TEST_F (MidiKeyboardPanelTest, FlatStyleTakesThePanelColoursUnlessScripted)
{
    auto panel = makePanel (R"({"UseFlatStyle": true, "ColourData": {"bgColour": "ff202020", "itemColour1": "ff00ff00",
                                "itemColour2": "ff0000ff", "itemColour3": "ffff8000"}})");

    auto* laf = dynamic_cast<CustomKeyboardLookAndFeel*> (&panel->getKeyboard()->getLookAndFeel());
    ASSERT_NE (laf, nullptr);
    // Background, item 1, item 2 and item 3 go to the white keys, the outline with hover, the
    // black keys and the pressed keys. Four different colours make a swapped pair show up.
    EXPECT_EQ (laf->flatWhiteKeyColour, 0xff202020u);
    EXPECT_EQ (laf->flatOutlineAndHoverColour, 0xff00ff00u);
    EXPECT_EQ (laf->flatBlackKeyColour, 0xff0000ffu);
    EXPECT_EQ (laf->flatPressedKeyColour, 0xffff8000u);

    // The shaded style keeps the look-and-feel's own colours.
    auto shaded = makePanel (R"({"UseFlatStyle": false, "ColourData": {"bgColour": "ff202020"}})");
    auto* shadedLaf = dynamic_cast<CustomKeyboardLookAndFeel*> (&shaded->getKeyboard()->getLookAndFeel());
    ASSERT_NE (shadedLaf, nullptr);
    EXPECT_EQ (shadedLaf->flatWhiteKeyColour, 0xFF646464u);
}

TEST_F (MidiKeyboardPanelTest, TheFlatKeyboardWithDefaultColoursLooksAsBefore)
{
    auto panel = makePanel (R"({"UseFlatStyle": true, "LowKey": 48, "HiKey": 84, "KeyWidth": 20})");
    panel->setSize (480, 72);

    // Note 64 is a white key and 66 a black one, both within 48 to 84, so the picture has a
    // pressed key of each kind.
    mc.getKeyboardState().noteOn (1, 64, 0.8f);
    mc.getKeyboardState().noteOn (1, 66, 0.8f);

    EXPECT_MATCHES_REFERENCE_IMAGES (*panel, "keyboard-panel-flat-coloured");

    // Releases both notes while the panel still exists, so no key is left held in the controller's
    // keyboard state.
    mc.getKeyboardState().noteOff (1, 64, 0.0f);
    mc.getKeyboardState().noteOff (1, 66, 0.0f);
}

TEST_F (MidiKeyboardPanelTest, MpeModeSwitchesToTheMpeKeyboardAndBack)
{
    auto& mpe = mc.getMidiControllerAutomationHandler().getMPEData();
    auto& state = mc.getKeyboardState();

    // Never restored: nothing to re-apply.
    auto fresh = makePanel();
    // A range set by hand marks this keyboard. If a mode change applied a layout to a panel that
    // was never restored, the 30 checked at the end of the test would be gone.
    fresh->getKeyboardBase()->setRange (30, 60);

    // Without the wish the standard keyboard stays in MPE mode.
    auto standard = makePanel (R"({"LowKey": 24})");

    auto panel = makePanel (R"({"MPEKeyboard": true, "LowKey": 24, "HiKey": 96, "DefaultAppearance": true,
                                "MPEStartChannel": 4, "MPEEndChannel": 3,
                                "ColourData": {"bgColour": "ff102030", "itemColour1": "ff405060",
                                               "itemColour2": "ff708090", "itemColour3": "ffa0b0c0"}})");
    panel->setSize (960, 100);
    ASSERT_FALSE (panel->getKeyboardBase()->isMPEKeyboard()) << "MPE mode is off";
    // Moves the start away from the layout's 24, so the checks below can tell whether the layout
    // has been applied again: 36 means not yet, 24 means it has.
    panel->getKeyboardBase()->setRange (36, 48);

    // The panel reports the mode at once, but the exchange of keyboards waits for the message
    // loop. Code that holds a keyboard pointer across a mode change cannot rely on it once
    // messages have run.
    mpe.enableMpe (true);
    EXPECT_TRUE (panel->isMpeModeEnabled());
    EXPECT_EQ (panel->getKeyboardBase()->getRangeStart(), 36) << "applied later, on the message thread";

    ASSERT_TRUE (runMessageLoopUntil ("the MPE keyboard to be made",
                                      [&] { return panel->getKeyboardBase()->isMPEKeyboard(); }));

    // Fetched after the switch, because the panel now holds a different object. It is not used
    // again once the mode is turned off below.
    auto* k = dynamic_cast<MPEKeyboard*> (panel->getKeyboard());
    ASSERT_NE (k, nullptr);
    EXPECT_TRUE (panel->isParentOf (k));
    EXPECT_TRUE (k->isVisible());
    EXPECT_EQ (k->getBounds(), panel->getLocalBounds()) << "it fills the panel";
    EXPECT_EQ (k->getRangeStart(), 24);
    EXPECT_EQ (k->getChannelRange(), juce::Range<int> (4, 4)) << "the end is at least the start";
    EXPECT_EQ (k->findColour (MPEKeyboard::bgColour), juce::Colour (0xFF102030));
    EXPECT_EQ (k->findColour (MPEKeyboard::keyColour), juce::Colour (0xFF405060));
    EXPECT_EQ (k->findColour (MPEKeyboard::noteFillColour), juce::Colour (0xFF708090));
    EXPECT_EQ (k->findColour (MPEKeyboard::glideLineColour), juce::Colour (0xFFA0B0C0));

    // The values come from the keyboard in use, not from the layout that was read: HiKey is 48
    // although the layout said 96, the key width is 40, and MidiChannel is -1.
    const auto written = panel->toDynamicObject();
    EXPECT_TRUE (written["MPEKeyboard"]);
    EXPECT_EQ ((double) written["KeyWidth"], 40.0);
    EXPECT_EQ ((int) written["HiKey"], 48);
    EXPECT_EQ ((int) written["MidiChannel"], -1);
    EXPECT_EQ ((double) written["BlackKeyRatio"], 0.5);
    // The mode alone is not enough; this panel did not ask for the MPE keyboard and keeps the
    // standard one.
    EXPECT_FALSE (standard->getKeyboardBase()->isMPEKeyboard());

    // A note held on the MPE keyboard ends when the mode goes off and the keyboard with it.
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> where (100.0f, 50.0f);
    // Calls the handler directly with a hand-made event. At 40 pixels a key, x = 100 falls on the
    // third key from 24, which is note 26, and the one channel available is 4.
    k->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where, {}, 0.0f, 0.0f, 0.0f,
                                    0.0f, 0.0f, k, k, now, where, now, 1, false));
    ASSERT_TRUE (state.isNoteOn (4, 26));

    mpe.enableMpe (false);
    ASSERT_TRUE (runMessageLoopUntil ("the standard keyboard to be back",
                                      [&] { return ! panel->getKeyboardBase()->isMPEKeyboard(); }));

    // The keyboard goes while the mouse is still down, so no mouse-up will end the note. It has to
    // be released along with the keyboard, or it would stay on in the shared state.
    EXPECT_FALSE (state.isNoteOn (4, 26));
    EXPECT_NE (dynamic_cast<CustomKeyboard*> (panel->getKeyboard()), nullptr);
    // The new standard keyboard is set up from the layout, so it starts at 24 and not at the 36
    // set by hand earlier.
    EXPECT_EQ (panel->getKeyboardBase()->getRangeStart(), 24);
    // The default appearance applies again: (960 - 868) / 2 = 46 pixels at the left, 72 high.
    EXPECT_EQ (panel->getKeyboard()->getBounds(), juce::Rectangle<int> (46, 0, 868, 72));

    EXPECT_EQ (fresh->getKeyboardBase()->getRangeStart(), 30);
}

TEST_F (MidiKeyboardPanelTest, APanelMadeInMpeModeShowsTheMpeKeyboardAtOnce)
{
    mc.getMidiControllerAutomationHandler().getMPEData().enableMpe (true);
    // Empties the queue before the panel exists, so no earlier message about the mode can do the
    // switch. No messages run after the panel is made, so the keyboard has to be right as soon as
    // the layout is read.
    dispatchPendingMessages();

    auto panel = makePanel (R"({"MPEKeyboard": true})");
    EXPECT_TRUE (panel->getKeyboardBase()->isMPEKeyboard());
}

TEST_F (MidiKeyboardPanelTest, TheTileRegistryBuildsTheKeyboardPanel)
{
    ProcessorPanels::installInterfaceCreators();

    // The panel's own keys stand beside "Type" in the same object; the low key and key width
    // checked at the end show that the tile hands them to the panel it builds.
    FloatingTile keyboardTile (&mc, nullptr, keyboardPanelTest::parseLayout (R"({"Type": "Keyboard", "LowKey": 36, "KeyWidth": 16})"));
    auto* panel = dynamic_cast<MidiKeyboardPanel*> (keyboardTile.getCurrentPanelComponent());
    ASSERT_NE (panel, nullptr);

    // Reaches the keyboard through the interface, as code that does not know the panel's class
    // would, and must arrive at a child of this panel.
    auto* withKeyboard = dynamic_cast<ComponentWithKeyboard*> (panel);
    ASSERT_NE (withKeyboard, nullptr);
    ASSERT_NE (withKeyboard->getKeyboard(), nullptr);
    EXPECT_TRUE (panel->isParentOf (withKeyboard->getKeyboard()));
    EXPECT_EQ (panel->getKeyboardBase()->getRangeStart(), 36);
    EXPECT_EQ (panel->getKeyboardBase()->getKeyWidth(), 16.0f);
}

} // namespace kobu::test
