// The data editors in the graph's look: the widgets of a node's data slots are dark panels
// with a near-black outline and draw their curves, bars and dots in the node's colour (a pale
// grey in a node without one); a table's points and curve handles brighten for the mouse and
// for a button held on them; the segment of a table under the mouse is lit faintly and the
// flexible envelope gets its guide lines; the slot editor gives each widget that look, names
// its slot button after the kind and opens a ring's properties as JSON in the tile's popup.

#include "../data/SlotTestNode.h"

#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "complexdata/ui/KobuAudioThumbnail.h"
#include "ui/widgets/SliderPack.h"
#include "complexdata/ui/TableEditor.h"
#include "complexdata/ui/TableEditorDragPoint.h"
#include "complexdata/FFT.h"
#include "nodegraph/analyse/analyse_base.h"
#include "nodegraph/analyse/ui/AnalyserEditors.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/data/DynamicSliderPack.h"
#include "nodegraph/data/DynamicT.h"
#include "nodegraph/data/FlexAhdsrBase.h"
#include "nodegraph/envelope/ui/flex_ahdsr_graph.h"
#include "nodegraph/ui/DataEditors.h"
#include "nodegraph/ui/VantraExtraComponentBase.h"
#include "nodegraph/ui/complex_ui_laf.h"
#include "support/ComponentImage.h"
#include "support/Display.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/RepaintRecorder.h"
#include "support/PointerWindow.h"
#include "support/ScopedPointerPosition.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/widgets/JSONEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <tuple>

namespace vantra::data_look_tests
{

namespace
{
    using TableHolder = data::pimpl::dynamicT<kobu::SampleLookupTable>;

    struct Receiver : public data::base {};

    /** What the node's component is to its editors: the parent that sets the node colour. */
    struct NodeStandIn : public juce::Component
    {
        explicit NodeStandIn (std::optional<juce::uint32> colour = {})
        {
            if (colour.has_value())
                setColour (VantraExtraComponentBase::nodeColourId, juce::Colour (*colour));
        }

        void paint (juce::Graphics& g) override    { g.fillAll (juce::Colour (0xff1d1d1d)); }
    };

    /** A table slot of a bare node, with the editor the graph shows for it. */
    struct TableSlot
    {
        TableSlot()                                 { holder.initialise (&node); }

        kobu::SampleLookupTable* getTable()         { return dynamic_cast<kobu::SampleLookupTable*> (holder.getCurrentData()); }

        data_tests::SlotTestNode node;
        Receiver receiver;
        TableHolder holder { receiver, 0 };
        kobu::PooledUIUpdater updater;
    };

    int channelMax (juce::Colour c)                 { return juce::jmax ((int) c.getRed(), (int) c.getGreen(), (int) c.getBlue()); }

    /** The brightest pixel of the image's columns from x0 to x1 (by its largest channel). */
    juce::Colour brightestPixel (const juce::Image& image, int x0, int x1)
    {
        juce::Colour best;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                if (const auto p = image.getPixelAt (x, y); channelMax (p) > channelMax (best))
                    best = p;

        return best;
    }

    /** The first row whose pixel in the column is mostly opaque, or -1. */
    int firstOpaqueRow (const juce::Image& image, int x)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0x80)
                return y;

        return -1;
    }

    bool isEmptyImage (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }
} // namespace

//==============================================================================
TEST (DataEditorLook, ATablesPanelOutlineAndCurveFollowTheNodeColour)
{
    struct Case { const char* name; std::optional<juce::uint32> nodeColour; double ruler; juce::uint32 expectedCurve; };

    // The curve is the node colour at full brightness with alpha 0.8 over the panel: without a
    // colour (or with a transparent one) 0xFFDADADA brightened to white. The part left of the
    // playback ruler is stroked again, thicker, at alpha 0xE6.
    const auto overPanel = [] (juce::uint32 c) { return juce::Colour (0xff262626).interpolatedWith (juce::Colour (c), 0.8f); };
    const auto played = overPanel (0xffffffff).interpolatedWith (juce::Colours::white, 0xe6 / 255.0f);

    const Case cases[] = {
        { "no colour", std::nullopt, 0.0, overPanel (0xffffffff).getARGB() },
        { "transparent colour", 0x00ff0000u, 0.0, overPanel (0xffffffff).getARGB() },
        { "a dark blue node", 0xff102040u, 0.0, overPanel (complex_ui_laf::withBrightness (juce::Colour (0xff102040), 1.0f).getARGB()).getARGB() },
        { "played through", std::nullopt, 1.0, played.getARGB() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TableSlot slot;
        slot.getTable()->setDisplayIndex (c.ruler);
        NodeStandIn node (c.nodeColour);
        data::ui::table_editor editor (&slot.updater, &slot.holder);
        node.setSize (editor.getWidth(), editor.getHeight());
        node.addAndMakeVisible (editor);

        auto* table = editor.getDataEditor();
        ASSERT_NE (table, nullptr);
        ASSERT_NE (dynamic_cast<complex_ui_laf*> (table->getEditorLookAndFeel()), nullptr);

        const auto image = kobu::test::paintIntoImage (*table);
        const int w = image.getWidth(), h = image.getHeight();

        // Inside a grid cell, away from the rising curve: the panel; on the bottom edge: the
        // outline.
        EXPECT_EQ (image.getPixelAt (w / 8, h / 8).getARGB(), 0xff262626u);
        EXPECT_EQ (image.getPixelAt (w / 2, h - 1).getARGB(), 0xff060609u);

        // Away from the ruler, the brightest pixels are the inside of the curve's dashes.
        const auto curve = brightestPixel (image, 20, w - 20);
        const auto expected = juce::Colour (c.expectedCurve);
        EXPECT_NEAR (curve.getRed(), expected.getRed(), 4);
        EXPECT_NEAR (curve.getGreen(), expected.getGreen(), 4);
        EXPECT_NEAR (curve.getBlue(), expected.getBlue(), 4);
    }
}

TEST (DataEditorLook, AMovedRulerRepaintsItsShadeAndTheStretchPlayedBetween)
{
    // The node's table editor draws the curve thicker up to the ruler: a move repaints both
    // shades and the stretch of the curve between them, not the whole editor.
    TableSlot slot;
    slot.getTable()->setDisplayIndex (0.2);
    NodeStandIn node;
    data::ui::table_editor editor (&slot.updater, &slot.holder);
    node.setSize (editor.getWidth(), editor.getHeight());
    node.addAndMakeVisible (editor);

    auto* table = editor.getDataEditor();
    ASSERT_NE (table, nullptr);
    auto& recorder = kobu::test::RepaintRecorder::attachTo (*table);
    const auto before = kobu::test::paintIntoImage (*table);

    // As the audio side announces it: delivered by the pooled tick.
    slot.getTable()->setDisplayIndex (0.7);
    slot.updater.timerCallback();
    ASSERT_FLOAT_EQ (table->getRulerPosition(), 0.7f);
    EXPECT_FALSE (recorder.wholeComponent);

    const auto changed = kobu::test::changedPixels (before, kobu::test::paintIntoImage (*table));
    EXPECT_FALSE (changed.empty());

    for (const auto& p : changed)
        EXPECT_TRUE (recorder.areas.containsPoint (p)) << p.toString();

    EXPECT_LT (recorder.coveredPixels (table->getLocalBounds()), table->getWidth() * table->getHeight() * 3 / 4);
    table->setCachedComponentImage (nullptr);
}

TEST (DataEditorLook, TheTableSegmentUnderTheMouseIsLitFaintlyBelowTheCurve)
{
    // Points at 0, 0.5 and 1: two segments, the mouse over the right one.
    kobu::SampleLookupTable table;
    const kobu::Table::GraphPoint points[] = { { 0.0f, 0.0f, 0.5f }, { 0.5f, 0.2f, 0.5f }, { 1.0f, 1.0f, 0.5f } };
    table.setGraphPoints (points, 3, juce::dontSendNotification);
    kobu::TableEditor editor (nullptr, &table);
    editor.setSize (200, 100);
    editor.setEditorLookAndFeel (new complex_ui_laf(), true);

    const auto before = kobu::test::paintIntoImage (editor);
    const juce::Point<float> at (150.0f, 50.0f);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              &editor, &editor, now, at, now, 0, false);
    editor.mouseMove (e);
    ASSERT_EQ (editor.getHoveredSegment(), juce::Range<int> (100, 200));
    const auto after = kobu::test::paintIntoImage (editor);

    // Below the curve on the right segment: lighter; on the left one: as before.
    EXPECT_GT (after.getPixelAt (175, 90).getBrightness(), before.getPixelAt (175, 90).getBrightness());
    EXPECT_EQ (after.getPixelAt (30, 95).getARGB(), before.getPixelAt (30, 95).getARGB());

    editor.mouseExit (e);
    EXPECT_TRUE (editor.getHoveredSegment().isEmpty());
    EXPECT_EQ (kobu::test::paintIntoImage (editor).getPixelAt (175, 90).getARGB(), before.getPixelAt (175, 90).getARGB());
}

TEST (DataEditorLook, APointBrightensForTheMouseOverItAndAgainForAButtonHeldOnIt)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // A point at the middle of the table; the node's colour is a saturated blue, so that each
    // brightness shows in the channels.
    kobu::SampleLookupTable table;
    const kobu::Table::GraphPoint points[] = { { 0.0f, 0.0f, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1.0f, 1.0f, 0.5f } };
    table.setGraphPoints (points, 3, juce::dontSendNotification);

    const juce::Colour nodeColour (0xff2050c0);
    NodeStandIn window (nodeColour.getARGB());
    kobu::TableEditor editor (nullptr, &table);
    auto* laf = new complex_ui_laf();
    editor.setEditorLookAndFeel (laf, true);
    editor.settings.midPointSize = 10;
    window.addAndMakeVisible (editor);
    editor.setBounds (10, 10, 200, 100);

    kobu::test::PointerWindow mouse (window, { 220, 120 });
    ASSERT_TRUE (mouse.isShown());

    kobu::TableEditor::DragPoint* middle = nullptr;

    for (auto* c : editor.getChildren())
        if (auto* p = dynamic_cast<kobu::TableEditor::DragPoint*> (c); p != nullptr && ! p->isStart && ! p->isEnd)
            middle = p;

    ASSERT_NE (middle, nullptr);
    ASSERT_FALSE (editor.getMidPointAreas().empty());

    // The most opaque pixel of a point painted alone: its fill, or its outline without one.
    const auto strongestPixel = [] (const juce::Image& image)
    {
        juce::Colour best;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > best.getAlpha())
                    best = c;

        return best;
    };

    const auto pointColour = [&]
    {
        return strongestPixel (kobu::test::paintIntoImage (*middle));
    };

    // A curve handle measures the mouse on the editor, not on the handle.
    const auto handleColour = [&]
    {
        const auto area = editor.getMidPointAreas().front().area;
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::translation (10.0f - area.getCentreX(), 10.0f - area.getCentreY()));
            laf->drawTableMidPoint (g, editor, area, false, false);
        }
        return strongestPixel (image);
    };

    const auto brightened = [&] (float b) { return complex_ui_laf::withBrightness (nodeColour, b); };
    const auto onPoint = middle->getBoundsInParent().getCentre() + editor.getPosition();

    const struct
    {
        const char* what;
        juce::Point<int> position;
        bool buttonDown;
        float pointBrightness, handleBrightness;
    } steps[] = {
        { "the mouse beside the editor",           { 215, 5 },          false, 0.81f, 0.81f },
        { "the mouse over the editor",             { 30, 90 },          false, 0.81f, 0.9f },
        { "the mouse over the point",              onPoint,             false, 0.9f,  0.9f },
        { "a button held on the point",            onPoint,             true,  1.0f,  1.0f },
        { "the button released",                   onPoint,             false, 0.9f,  0.9f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        mouse.move (step.position, step.buttonDown);

        for (const auto& [actual, brightness, which] : { std::tuple (pointColour(), step.pointBrightness, "point"),
                                                         std::tuple (handleColour(), step.handleBrightness, "curve handle") })
        {
            const auto expected = brightened (brightness);
            EXPECT_NEAR (actual.getRed(), expected.getRed(), 3) << which;
            EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 3) << which;
            EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 3) << which;
        }
    }
}

TEST (DataEditorLook, TheFlexibleEnvelopeHasGuideLinesAtItsStagesAndLevels)
{
    using Graph = envelope::ui::flex_ahdsr_graph;

    // The graph lays out only the buffer of a flexible envelope.
    struct Envelope : public kobu::flex_ahdsr_base
    {
        void getDisplayState (float*) const override {}
        void setParameterFromDisplay (int, double) override {}
    } envelope;

    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    ring->setCurrentWriter (&envelope);
    ring->setRingBufferSize (1, kobu::flex_ahdsr_base::numDisplayValues);

    // Attack 100 ms to 1, hold 50, decay 200 to 0.5, release 300.
    const float values[10] = { 100.0f, 50.0f, 200.0f, 0.5f, 300.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f };
    const float* channels[1] = { values };
    ring->write (channels, 1, 10);

    Graph graph;
    graph.setSize (300, 120);
    graph.setComplexDataUIBase (ring.get());
    graph.setEditorLookAndFeel (new complex_ui_laf(), true);
    const auto image = kobu::test::paintIntoImage (graph);
    const auto panel = juce::Colour (0xff262626);

    // The right edge of the attack, low in the graph where the envelope is not: a faint line.
    const int attackEnd = (int) graph.getSegmentArea (Graph::Attack).getRight();
    EXPECT_GT (image.getPixelAt (attackEnd, 105).getBrightness(), panel.getBrightness());
    EXPECT_EQ (image.getPixelAt (attackEnd + 4, 105).getARGB(), panel.getARGB());

    // The sustain level, left of the envelope's rise: a faint line across.
    const int sustainY = (int) graph.getLevelY (graph.getSustainLevel());
    EXPECT_GT (image.getPixelAt (12, sustainY).getBrightness(), panel.getBrightness());
    EXPECT_EQ (image.getPixelAt (12, sustainY + 4).getARGB(), panel.getARGB());

    // Nothing outside the 10-pixel margin.
    EXPECT_EQ (image.getPixelAt (5, sustainY).getARGB(), panel.getARGB());
}

TEST (DataEditorLook, DisplayLayersFillAtTheirAlpha)
{
    struct Case { int layer; int alpha; };
    const Case cases[] = { { 0, 255 }, { 1, 128 }, { 2, 64 }, { 3, 32 }, { 5, 8 }, { 9, 8 } };

    complex_ui_laf laf;
    NodeStandIn node (0xffffffffu);
    node.setSize (8, 8);
    analyse::ui::simple_gon_display display;
    node.addAndMakeVisible (display);
    juce::RectangleList<float> dots;
    dots.add ({ 0.0f, 0.0f, 8.0f, 8.0f });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layer);
        juce::Image image (juce::Image::ARGB, 8, 8, true);

        {
            juce::Graphics g (image);
            laf.drawGonioMeterDots (g, display, dots, c.layer);
        }

        EXPECT_NEAR (image.getPixelAt (4, 4).getAlpha(), c.alpha, 1);
    }
}

TEST (DataEditorLook, SliderBarsAreDrawnOnlyInTheVerticalBarStyle)
{
    struct Case { juce::Slider::SliderStyle style; double value; int handleTop; };

    // A 20 x 100 slider of 0 ... 1: the handle (6 pixels) sits at 94 * (1 - value).
    const Case cases[] = {
        { juce::Slider::LinearBarVertical, 0.0, 94 },
        { juce::Slider::LinearBarVertical, 0.5, 47 },
        { juce::Slider::LinearBarVertical, 1.0, 0 },
        { juce::Slider::LinearVertical, 0.5, -1 },
        { juce::Slider::LinearBar, 0.5, -1 },
        { juce::Slider::RotaryHorizontalVerticalDrag, 0.5, -1 },
    };

    complex_ui_laf laf;
    NodeStandIn node;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        juce::Slider s (c.style, juce::Slider::NoTextBox);
        s.setRange (0.0, 1.0);
        s.setValue (c.value, juce::dontSendNotification);
        s.setBounds (0, 0, 20, 100);
        node.addAndMakeVisible (s);

        juce::Image image (juce::Image::ARGB, 20, 100, true);

        {
            juce::Graphics g (image);
            laf.drawLinearSlider (g, 0, 0, 20, 100, 0.0f, 0.0f, 0.0f, c.style, s);
        }

        if (c.handleTop < 0)
            EXPECT_TRUE (isEmptyImage (image));
        else
            EXPECT_EQ (firstOpaqueRow (image, 10), c.handleTop);

        node.removeChildComponent (&s);
    }
}

TEST (DataEditorLook, AToggledButtonsTextContrastsWithItsFill)
{
    struct Case { const char* name; juce::uint32 nodeColour; bool expectDarkText; };
    const Case cases[] = {
        { "light node", 0xffffffc0u, true },
        { "dark node", 0xff2020ffu, false },
    };

    complex_ui_laf laf;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NodeStandIn node (c.nodeColour);
        juce::TextButton button ("WWWWWW");
        button.setToggleState (true, juce::dontSendNotification);
        button.setBounds (0, 0, 120, 40);
        node.addAndMakeVisible (button);

        juce::Image image (juce::Image::ARGB, 120, 40, true);

        {
            juce::Graphics g (image);
            laf.drawButtonBackground (g, button, {}, false, false);
        }

        // The fill is the node colour at brightness 0.6; the text is black on a light fill and
        // white on a dark one.
        float darkest = 1.0f, brightest = 0.0f;

        for (int x = 30; x < 90; ++x)
        {
            const auto p = image.getPixelAt (x, 20);
            darkest = juce::jmin (darkest, p.getBrightness());
            brightest = juce::jmax (brightest, p.getBrightness());
        }

        if (c.expectDarkText)
            EXPECT_LT (darkest, 0.2f);
        else
            EXPECT_GT (brightest, 0.9f);
    }
}

TEST (DataEditorLook, AThumbnailsDropHintIsCentredAndOtherTextsSitTopRight)
{
    struct Case { const char* text; juce::Point<int> inside, outside; };

    // In a 300 x 100 thumbnail, the text of the area (100, 10, 60, 20) gets a 60 x 25 box:
    // centred on the area for the drop hint, else 10 pixels from the right edge at the top.
    const Case cases[] = {
        { "Drop a file here", { 106, 20 }, { 240, 22 } },
        { "sample.wav", { 240, 22 }, { 106, 20 } },
    };

    complex_ui_laf laf;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        NodeStandIn node;
        kobu::KobuAudioThumbnail thumbnail;
        thumbnail.setBounds (0, 0, 300, 100);
        node.addAndMakeVisible (thumbnail);

        juce::Image image (juce::Image::ARGB, 300, 100, true);

        {
            juce::Graphics g (image);
            laf.drawThumbnailText (g, thumbnail, c.text, { 100.0f, 10.0f, 60.0f, 20.0f });
        }

        EXPECT_GT (image.getPixelAt (c.inside.x, c.inside.y).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (c.outside.x, c.outside.y).getAlpha(), 0);
    }
}

//==============================================================================
TEST (DataEditorLook, TheSlotButtonIsNamedAfterTheKindAndShowsItsIcon)
{
    TableSlot slot;
    data::ui::table_editor editor (&slot.updater, &slot.holder);

    auto& button = editor.getSlotButton();
    EXPECT_EQ (button.getName(), "table");
    EXPECT_FALSE (button.onShape.isEmpty());
    EXPECT_FALSE (button.getToggleState()) << "embedded";

    // A rebuilt display gets a look-and-feel of its own again.
    auto* before = editor.getDataEditor();
    editor.sourceHasChanged (nullptr, slot.getTable());
    kobu::test::dispatchPendingMessages();
    ASSERT_NE (editor.getDataEditor(), nullptr);
    EXPECT_NE (editor.getDataEditor(), before);
    EXPECT_NE (dynamic_cast<complex_ui_laf*> (editor.getDataEditor()->getEditorLookAndFeel()), nullptr);
}

TEST (DataEditorLook, TheSlotMenuOpensWhereTheMouseIsNotAtTheButton)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    TableSlot slot;
    data::ui::table_editor editor (&slot.updater, &slot.holder);

    // The button sits in the bottom-right corner; the mouse is far from it, near the top-left
    // of the editor. The display's pointer, which the other programs on the display move, stays
    // away from the editor's window, and JUCE finds the mouse where the test puts it.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    editor.setTopLeftPosition (screen.getX() + 100, screen.getY() + 100);
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the editor's window", [&] { return editor.isShowing() && editor.getPeer() != nullptr; }));
    ASSERT_TRUE (kobu::test::keepTheDisplaysPointerAway (editor));

    const auto pointer = editor.localPointToGlobal (juce::Point<int> (40, 20));
    kobu::test::ScopedPointerPosition mouse (pointer);

    editor.buttonClicked (&editor.getSlotButton());

    const auto findMenu = [&]() -> juce::Component*
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &editor && c->isVisible())
                return c;

        return nullptr;
    };

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the slot menu", [&] { return findMenu() != nullptr; }));
    const auto menuBounds = findMenu()->getScreenBounds();

    EXPECT_LE (menuBounds.getPosition().getDistanceFrom (pointer), 4) << menuBounds.toString() << " pointer " << pointer.toString();
    EXPECT_FALSE (menuBounds.intersects (editor.getSlotButton().getScreenBounds().expanded (0, 4)))
        << "not below the button";

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the menu to close", [&] { return findMenu() == nullptr; }));
    EXPECT_EQ ((int) slot.holder.getDataTree().getProperty ("Index", -1), -1) << "dismissed: nothing changes";

    editor.removeFromDesktop();
}

TEST (DataEditorLook, ARingsPropertiesOpenAsEditableJSONInTheTilesPopup)
{
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    auto* properties = ring->getPropertyObject();
    ASSERT_NE (properties, nullptr);
    properties->setProperty ("Mode", "Peak");
    properties->setProperty ("Decay", 0.5);

    kobu::FloatingTile tile (nullptr);
    tile.setSize (1200, 800);
    juce::Component anchor;
    anchor.setBounds (100, 100, 20, 20);
    tile.addAndMakeVisible (anchor);

    data::ui::pimpl::editor_base::showProperties (ring.get(), &anchor);

    auto* popup = tile.getCurrentPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getAttachedComponent(), &anchor);
    auto* json = dynamic_cast<kobu::JSONEditor*> (popup->getContent());
    ASSERT_NE (json, nullptr);
    EXPECT_EQ (json->getWidth(), 500);
    EXPECT_EQ (json->getHeight(), 400);
    EXPECT_TRUE (json->getText().contains ("\"Mode\"")) << json->getText();
    EXPECT_TRUE (json->getText().contains ("\"Decay\""));
    EXPECT_FALSE (json->closeAfterApply);

    struct Case { const char* text; juce::var mode; juce::var decay; };
    const Case cases[] = {
        { R"({ "Mode": "Average", "Decay": 0.25 })", "Average", 0.25 },
        { R"([ 1, 2 ])", "Average", 0.25 },             // no object: nothing written
        { R"({ "Decay": 0.75 })", "Average", 0.75 },     // only what the edit names
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        json->getDocument().replaceAllContent (c.text);
        json->executeCallback();
        EXPECT_EQ (properties->getProperty ("Mode"), c.mode);
        EXPECT_EQ (properties->getProperty ("Decay"), c.decay);
    }

    // Without a ring nothing opens.
    tile.showComponentInPopup (nullptr, nullptr, {});
    data::ui::pimpl::editor_base::showProperties (nullptr, &anchor);
    EXPECT_EQ (tile.getCurrentPopup(), nullptr);
}

//==============================================================================
TEST (DataEditorLook, ATableSliderPackAndAnalyserInANodeLookAsBefore)
{
    TableSlot tableSlot;
    const kobu::Table::GraphPoint points[] = { { 0.0f, 0.1f, 0.5f }, { 0.4f, 0.9f, 0.3f }, { 1.0f, 0.3f, 0.7f } };
    tableSlot.getTable()->setGraphPoints (points, 3, juce::dontSendNotification);

    data_tests::SlotTestNode packNode;
    Receiver packReceiver;
    data::dynamic::sliderpack packHolder (packReceiver, 0);
    packHolder.initialise (&packNode);
    auto* pack = dynamic_cast<kobu::SliderPackData*> (packHolder.getCurrentData());
    ASSERT_NE (pack, nullptr);
    pack->setNumSliders (8);

    for (int i = 0; i < 8; ++i)
        pack->setValue (i, (float) ((i * 3) % 8) / 7.0f, juce::dontSendNotification);

    data_tests::SlotTestNode fftNode;
    analyse::analyse_base<analyse::Helpers::FFT> fft;
    data::dynamic::displaybuffer fftHolder (fft, 0);
    fftHolder.initialise (&fftNode);

    kobu::PooledUIUpdater updater;
    NodeStandIn node (0xff4a9fdfu);

    data::ui::table_editor tableEditor (&updater, &tableSlot.holder);
    data::ui::sliderpack_editor packEditor (&updater, &packHolder);
    analyse::ui::fft_editor fftEditor (&updater, &fftHolder);

    node.setSize (512, 3 * 130);
    int y = 0;

    for (auto* e : { (juce::Component*) &tableEditor, (juce::Component*) &packEditor, (juce::Component*) &fftEditor })
    {
        node.addAndMakeVisible (*e);
        e->setBounds (0, y, 512, 130);
        y += 130;
    }

    kobu::test::dispatchPendingMessages();
    EXPECT_MATCHES_REFERENCE_IMAGES (node, "data-editors-in-node-look");
}

} // namespace vantra::data_look_tests
