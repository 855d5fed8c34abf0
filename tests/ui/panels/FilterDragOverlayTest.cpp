// The draggable filter overlay on the equaliser: bands added by clicks, Q from the wheel,
// bands removed and brought back by undo, its menus and tooltip, the panel's settings in the
// layout JSON, and its picture.

#include "ProcessorPanelTestHelpers.h"

#include "../../complexdata/ui/EditorMouse.h"
#include "core/effects/EffectProcessorChain.h"
#include "identifiers/StaticTypefaces.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/PolyFilterEffect.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "modules/effects/ui/FilterDragOverlayPanel.h"
#include "plugin/ui/ProcessorPanels.h"

namespace kobu::test
{

// These tests drive the overlay as a user or a layout would and check the result in the
// equaliser's own parameters. SetUp puts one equaliser into the root's effect chain, and each test
// adds bands to its statistics or lets the overlay add them. makeOverlay then builds a panel from
// a layout, and the events, menu choices or undo steps that follow are read back through band.
// Most expectations rest on fixed geometry: the graph area spans 20 Hz to 20 kHz logarithmically
// and, by default, +24 to -24 dB from top to bottom. Handles can lag behind the bands they stand
// for, so a test that adds bands while an overlay exists waits for them.
class FilterDragOverlayTest : public ProcessorPanelTest
{
protected:
    using Stats = ProcessorFilterStatistics;

    void SetUp() override
    {
        ProcessorPanelTest::SetUp();
        ProcessorPanels::installInterfaceCreators();

        // The module goes into the root's effect chain and the fixture keeps a raw pointer that it
        // does not delete. Layouts find it by its id "EQ", so the id has to match the one
        // makeOverlay connects to.
        eq = new CurveEq (&mc, "EQ");
        root->getEffectChain()->getHandler()->add (eq, nullptr);
        stats = eq->getFilterStatistics();
    }

    // The order matters: the panel goes while the module it shows is still there, then the counted
    // reference to the statistics is dropped. The undo history is emptied before the base class
    // tears down, as its steps refer to modules and their statistics.
    void TearDown() override
    {
        panel.reset();
        stats = nullptr;
        mc.getControlUndoManager()->clearUndoHistory();
        ProcessorPanelTest::TearDown();
    }

    /** A panel on the equaliser whose graph area is 400 x 200 at (12, 12). */
    FilterDragOverlay* makeOverlay (juce::var layout = {})
    {
        // The new panel is built before the assignment destroys the old one, so for a moment both
        // exist. An overlay pointer from an earlier call dangles afterwards, which is why tests
        // that loop fetch it anew in each round.
        panel = std::make_unique<FilterDragOverlay::Panel> (&mc, nullptr);
        // A margin of 12 pixels on each side leaves the graph area: 424 - 24 = 400 wide and 224 -
        // 24 = 200 high.
        panel->setSize (424, 224);
        // A layout passed in replaces the default connection altogether, so it has to carry its
        // own; callers start from connection() and add properties to it.
        panel->fromDynamicObject (layout.isObject() ? layout : connection ("EQ", -1));

        auto* overlay = panel->getOverlay();

        // The overlay is null when the connected module has no filter statistics, so callers check
        // the result. Setting its size directly keeps the pixel positions in the tests independent
        // of how the panel lays out its content.
        if (overlay != nullptr)
            overlay->setSize (424, 224);

        return overlay;
    }

    // The statistics translate a band index and a parameter kind into the module's flat attribute
    // index. That index depends on the current bands, so it is looked up on each call and not kept
    // across an added or removed band.
    float band (int index, int kind) const          { return eq->getAttribute (stats->getAttributeIndex (index, kind)); }
    // Writes the value without a notification, so nothing that listens to the attribute is told.
    // Tests call it before building the overlay, or where they read only the module's value back.
    void setBand (int index, int kind, float v)     { eq->setAttribute (stats->getAttributeIndex (index, kind), v, dispatch::dontDispatch); }

    // Lists the entries in menu order, section headers included and separators left out. The
    // iterator does not descend into sub-menus, so only the top level is compared.
    static juce::StringArray menuTexts (juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                texts.add (it.getItem().text);

        return texts;
    }

    // Bands added while the overlay exists get their handles later, from the message loop, so this
    // runs the loop until the count fits. The result has to be asserted: going on after a timeout
    // would use handles that are not there.
    [[nodiscard]] ::testing::AssertionResult waitForHandles (FilterDragOverlay& overlay, int n)
    {
        return runMessageLoopUntil ("the handles to follow the bands", [&] { return overlay.getNumHandles() == n; });
    }

    CurveEq* eq = nullptr;
    Stats::Ptr stats;
    std::unique_ptr<FilterDragOverlay::Panel> panel;
};

TEST_F (FilterDragOverlayTest, AClickAddsABandAtTheFrequencyAndGainUnderTheMouse)
{
    auto* overlayPtr = makeOverlay();
    ASSERT_NE (overlayPtr, nullptr);
    auto& overlay = *overlayPtr;
    EditorMouse mouse (overlay);

    struct Case { float x, y; float expectedGain; const char* what; };

    // The gain is linear in y over the 200 pixels of the graph area: y = 112 is 100 pixels down,
    // half way, so 24 - 48 * 100 / 200 = 0 dB. The three points lie far enough apart in x that no
    // click lands on an earlier handle.
    const Case cases[] = {
        { 212.0f, 112.0f, 0.0f, "the middle is 0 dB" },
        { 100.0f, 12.0f, 24.0f, "the top edge is the gain range" },
        { 300.0f, 212.0f, -24.0f, "the bottom edge is minus the gain range" },
    };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& tc = cases[i];
        mouse.click ({ tc.x, tc.y });
        // An assertion and not an expectation, since the checks below read band i, which exists
        // only if this click added exactly one.
        ASSERT_EQ (stats->getNumFilterBands(), i + 1) << tc.what;

        // The curve is inset by 2.5 pixels on either side, leaving 395 of the 400 for three
        // decades. For x = 212 the fraction is 197.5 / 395 = 0.5, so the frequency is 20 *
        // sqrt(1000), about 632 Hz. The tolerance is relative because a pixel covers more hertz
        // the higher the frequency.
        const double expectedFrequency = 20.0 * std::pow (1000.0, (tc.x - 12.0 - 2.5) / 395.0);
        EXPECT_NEAR (band (i, Stats::FrequencyParameter), expectedFrequency, expectedFrequency * 1.0e-3) << tc.what;
        EXPECT_NEAR (band (i, Stats::GainParameter), tc.expectedGain, 0.01) << tc.what;
    }

    ASSERT_TRUE (waitForHandles (overlay, 3));

    // The handle of the middle band sits where it was clicked.
    auto* handle = overlay.getHandle (0);
    ASSERT_NE (handle, nullptr);
    const auto centre = handle->getBounds().getCentre();
    // The handle has whole-pixel bounds, so its centre may differ by one pixel from the clicked
    // point.
    EXPECT_NEAR (centre.x, 212, 1);
    EXPECT_NEAR (centre.y, 112, 1);
}

TEST_F (FilterDragOverlayTest, TheWheelScalesQAgainstTheBandsGain)
{
    // addFilterBand takes a linear gain, not decibels: 1.0 is 0 dB, and 3 dB is about 1.41. The
    // index -1 appends, so the bands end up at 0 and 1 in the order they are added.
    stats->addFilterBand (-1, 500.0, 1.0);
    stats->addFilterBand (-1, 5000.0, juce::Decibels::decibelsToGain (3.0));
    setBand (0, Stats::QParameter, 2.0f);
    setBand (1, Stats::QParameter, 2.0f);

    auto* overlayPtr = makeOverlay();
    ASSERT_NE (overlayPtr, nullptr);
    auto& overlay = *overlayPtr;
    // The bands were there before the overlay was built, so their handles exist at once and no
    // waiting is needed.
    ASSERT_EQ (overlay.getNumHandles(), 2);

    auto* flat = overlay.getHandle (0);
    auto* boosting = overlay.getHandle (1);
    ASSERT_NE (flat, nullptr);
    ASSERT_NE (boosting, nullptr);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    EditorMouse mouse (*flat);

    // The same upward turn goes to both handles and only the gain differs. From Q = 2.0 the flat
    // band reaches 2.0 * 1.3 = 2.6 and the boosted one 2.0 * 0.7 = 1.4.
    flat->mouseWheelMove (mouse.event ({ 12.0f, 12.0f }, {}, false), wheel);
    boosting->mouseWheelMove (mouse.event ({ 12.0f, 12.0f }, {}, false), wheel);

    EXPECT_NEAR (band (0, Stats::QParameter), 2.6f, 1.0e-4f) << "0 dB: times 1.3";
    EXPECT_NEAR (band (1, Stats::QParameter), 1.4f, 1.0e-4f) << "+3 dB: times 0.7";
}

TEST_F (FilterDragOverlayTest, ShiftDragsChangeQAgainstTheBandsGainAndPressesSwitchBandsOn)
{
    stats->addFilterBand (-1, 500.0, juce::Decibels::decibelsToGain (6.0));
    stats->addFilterBand (-1, 5000.0, juce::Decibels::decibelsToGain (-6.0));

    for (int i = 0; i < 2; ++i)
    {
        setBand (i, Stats::QParameter, 1.0f);
        // Both bands start switched off, so the check after each drag shows that the press itself
        // switched the band on.
        setBand (i, Stats::EnabledParameter, 0.0f);
    }

    auto* overlayPtr = makeOverlay();
    ASSERT_NE (overlayPtr, nullptr);
    auto& overlay = *overlayPtr;
    ASSERT_EQ (overlay.getNumHandles(), 2);

    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    // A shift-drag measures its distance against the overlay's height: 224 / 4 = 56 pixels is a
    // quarter of it and moves the normalised Q by 0.25, up or down depending on the sign of the
    // band's gain.
    const float quarter = (float) overlay.getHeight() / 4.0f;

    struct Case { int band; float expectedChange; const char* what; };

    for (const auto& tc : { Case { 0, 0.25f, "a boosting band: down raises Q" }, Case { 1, -0.25f, "a cutting band: down lowers Q" } })
    {
        auto* handle = overlay.getHandle (tc.band);
        ASSERT_NE (handle, nullptr);
        const auto bounds = handle->getBounds();

        EditorMouse mouse (*handle);
        mouse.drag ({ 12.0f, 12.0f }, { { 12.0f, 12.0f + quarter } }, shift);

        // The step of 0.25 is taken on the normalised scale and then turned back into a Q, so the
        // expectation goes through the overlay's own conversions. It checks direction and
        // distance, not the shape of the Q scale.
        const float expected = FilterDragOverlay::normalisedToQ (FilterDragOverlay::qToNormalised (1.0f) + tc.expectedChange);
        EXPECT_NEAR (band (tc.band, Stats::QParameter), expected, 1.0e-3f) << tc.what;
        EXPECT_EQ (band (tc.band, Stats::EnabledParameter), 1.0f) << "the press switched the band on";
        EXPECT_EQ (handle->getBounds(), bounds) << "a shift-drag does not move the handle";
        EXPECT_FALSE (handle->dragging);
    }

    // Without menus a right click switches the band; a double-click resets it when asked to.
    overlay.allowContextMenu = false;
    auto* first = overlay.getHandle (0);
    ASSERT_NE (first, nullptr);
    EditorMouse mouse (*first);
    // The drag above left band 0 switched on, so this press has to turn it off. With menus allowed
    // the right button is not a switch, which is why allowContextMenu is cleared first.
    mouse.down ({ 12.0f, 12.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (band (0, Stats::EnabledParameter), 0.0f);

    // Switched on again so that the next check can tell a double-click that does nothing from one
    // that switches the band off.
    setBand (0, Stats::EnabledParameter, 1.0f);
    first->mouseDoubleClick (mouse.event ({ 12.0f, 12.0f }, {}, false, 2));
    EXPECT_EQ (band (0, Stats::EnabledParameter), 1.0f) << "with resizing on, a double-click changes nothing";
    EXPECT_NEAR (band (0, Stats::GainParameter), 6.0f, 1.0e-3f);

    overlay.resetOnDoubleClick = true;
    first->mouseDoubleClick (mouse.event ({ 12.0f, 12.0f }, {}, false, 2));
    EXPECT_EQ (band (0, Stats::EnabledParameter), 0.0f);
    EXPECT_NEAR (band (0, Stats::GainParameter), 0.0f, 1.0e-3f);
}

TEST_F (FilterDragOverlayTest, AHandleDraggedWithTheMouseInAWindowMovesItsBand)
{
    // The test needs a real window, so it is skipped, not failed, on a machine without a display.
    // The remaining tests call the components directly and have no such condition.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to send mouse events through a window";

    stats->addFilterBand (-1, 500.0, 1.0);
    setBand (0, Stats::QParameter, 1.0f);

    auto* overlayPtr = makeOverlay();
    ASSERT_NE (overlayPtr, nullptr);
    auto& overlay = *overlayPtr;
    ASSERT_EQ (overlay.getNumHandles(), 1);

    // A temporary window takes no focus from the test programs that share the display.
    panel->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    panel->setVisible (true);
    // The window system may show the window some time later. The peer and isShowing are both
    // awaited, since the events below are sent through the peer.
    ASSERT_TRUE (runMessageLoopUntil ("the window", [&] { return panel->isShowing() && panel->getPeer() != nullptr; }));

    auto* peer = panel->getPeer();
    auto time = juce::Time::currentTimeMillis();

    // The events go through the window as the system's would: JUCE finds the handle under the
    // mouse and its dragger follows the positions the window reports.
    const auto send = [&] (juce::Point<int> inOverlay, bool buttonDown)
    {
        // Points are given in the overlay's coordinates, while the peer expects them relative to
        // its window, which is the panel.
        const auto position = panel->getLocalPoint (&overlay, inOverlay).toFloat();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                buttonDown ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 20);
    };

    // The drag starts from the handle's exact centre. With no offset between mouse and centre, the
    // centre can later be compared with the target point itself.
    const auto start = overlay.getHandlePosition (0);
    auto* handle = overlay.getHandle (0);
    ASSERT_NE (handle, nullptr);
    ASSERT_EQ (handle->getBounds().getCentre(), start);

    // Up and to the right in three steps: the graph point (288, 50) is +12 dB of the range 24.
    const juce::Point<int> target (300, 62);
    // JUCE derives presses and releases from changes in the button state. The first event only
    // places the mouse over the handle, the second presses at the same point, and the ones after
    // it, with the button still held, are drags.
    send (start, false);
    send (start, true);
    send (start + (target - start) / 3, true);
    send (start + (target - start) * 2 / 3, true);
    send (target, true);

    EXPECT_TRUE (handle->dragging) << "the press on the handle started a drag";
    EXPECT_EQ (handle->getBounds().getCentre(), target) << "the handle follows the mouse";

    // The target's x of 300 is 288 inside the graph area, giving a fraction of 285.5 / 395 = 0.723
    // and about 2947 Hz. Its y of 62 is 50 pixels below the top edge: 24 - 48 * 50 / 200 = 12 dB.
    const double expectedFrequency = 20.0 * std::pow (1000.0, (288.0 - 2.5) / 395.0);
    EXPECT_NEAR (band (0, Stats::FrequencyParameter), expectedFrequency, expectedFrequency * 1.0e-3);
    EXPECT_NEAR (band (0, Stats::GainParameter), 12.0f, 0.01f);
    EXPECT_EQ (band (0, Stats::QParameter), 1.0f) << "a plain drag leaves Q";

    // Beyond the top edge the handle stays inside and the gain stops at the range.
    send ({ 300, -80 }, true);
    EXPECT_GE (handle->getY(), 0);
    EXPECT_NEAR (band (0, Stats::GainParameter), 24.0f, 0.01f);

    // The release is sent at the same place as the last drag, so it ends the drag without another
    // move.
    send ({ 300, -80 }, false);
    EXPECT_FALSE (handle->dragging);
    EXPECT_EQ (overlay.getSelectedIndex(), -1) << "the release lets the band go";
    ASSERT_EQ (stats->getNumFilterBands(), 1) << "a drag adds no band";

    panel->removeFromDesktop();
}

TEST_F (FilterDragOverlayTest, UndoingADeletedBandPutsItBackAtItsIndex)
{
    for (double f : { 100.0, 1000.0, 10000.0 })
        stats->addFilterBand (-1, f, juce::Decibels::decibelsToGain (6.0));

    // Band 0 gets a Q, a type and an enabled state unlike those of its neighbours, so that undo
    // has to bring back more than the frequency and gain a band is created with.
    setBand (0, Stats::QParameter, 2.5f);
    setBand (0, Stats::TypeParameter, (float) CurveEq::LowShelf);
    setBand (0, Stats::EnabledParameter, 0.0f);

    auto* overlayPtr = makeOverlay();
    ASSERT_NE (overlayPtr, nullptr);
    auto& overlay = *overlayPtr;
    auto* undo = mc.getControlUndoManager();
    // Starts from an empty history, so that the deletion below is the step that the single undo
    // takes back.
    undo->clearUndoHistory();
    overlay.undoManager = undo;

    overlay.handleContextMenuResult (FilterDragOverlay::DeleteBand, 0);
    ASSERT_EQ (stats->getNumFilterBands(), 2);
    // Without its first band the list closes up: 1000 Hz moves from index 1 to 0. After the undo
    // 100 Hz is at 0 again and 10000 Hz at 2, which shows that the band was inserted and not
    // appended.
    EXPECT_FLOAT_EQ (band (0, Stats::FrequencyParameter), 1000.0f);

    ASSERT_TRUE (undo->undo());
    ASSERT_EQ (stats->getNumFilterBands(), 3);
    EXPECT_FLOAT_EQ (band (0, Stats::FrequencyParameter), 100.0f);
    EXPECT_NEAR (band (0, Stats::GainParameter), 6.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (band (0, Stats::QParameter), 2.5f);
    EXPECT_EQ ((int) band (0, Stats::TypeParameter), (int) CurveEq::LowShelf);
    EXPECT_EQ (band (0, Stats::EnabledParameter), 0.0f);
    EXPECT_FLOAT_EQ (band (2, Stats::FrequencyParameter), 10000.0f);

    // "Delete all bands": one step per band; undoing them all restores the order.
    overlay.handleContextMenuResult (FilterDragOverlay::DeleteAllBands, -1);
    EXPECT_EQ (stats->getNumFilterBands(), 0);

    // The earlier deletion has already been undone, so what remains on the history comes from
    // deleting all bands. Undoing stops when canUndo turns false, whatever the number of steps.
    while (undo->canUndo())
        undo->undo();

    ASSERT_EQ (stats->getNumFilterBands(), 3);

    // The original frequencies are powers of ten by index: 10^2 = 100 at 0, 10^3 = 1000 at 1 and
    // 10^4 = 10000 at 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (band (i, Stats::FrequencyParameter), (float) std::pow (10.0, i + 2)) << i;

}

TEST_F (FilterDragOverlayTest, DeletingAllBandsOfAFilterWhoseBandIsFixedEndsAndKeepsTheBand)
{
    // A filter module has one band that no menu removes: "Delete all bands" tries once and
    // stops, where it looped for ever on the message thread (with an undo manager, piling up
    // steps until the memory ran out).
    auto* filter = new PolyFilterEffect (&mc, "Filter", 8);
    root->getEffectChain()->getHandler()->add (filter, nullptr);
    auto filterStats = filter->getFilterStatistics();
    ASSERT_EQ (filterStats->getNumFilterBands(), 1);

    for (const bool withUndo : { false, true })
    {
        SCOPED_TRACE (withUndo ? "through the undo manager" : "without an undo manager");

        auto* overlay = makeOverlay (connection ("Filter", -1));
        ASSERT_NE (overlay, nullptr);
        // Confirms that the panel connected to the filter and not to the fixture's equaliser,
        // whose empty band list would make the checks below meaningless.
        ASSERT_EQ (overlay->getStatistics(), filterStats.get());

        juce::PopupMenu background;
        overlay->fillContextMenu (background, -1);
        ASSERT_TRUE (menuTexts (background).contains ("Delete all bands"));

        auto* undo = mc.getControlUndoManager();
        undo->clearUndoHistory();
        // The menu result is handled along two paths, directly on the statistics or as undoable
        // steps, and both have to end when the band count does not go down.
        overlay->undoManager = withUndo ? undo : nullptr;

        overlay->handleContextMenuResult (FilterDragOverlay::DeleteAllBands, -1);
        EXPECT_EQ (filterStats->getNumFilterBands(), 1);
        EXPECT_EQ (overlay->getNumHandles(), 1);
    }
}

TEST_F (FilterDragOverlayTest, AHandleWithoutAFrequencyStaysOnTheCurve)
{
    // A script may describe bands that have no frequency parameter, or whose frequency knob
    // stands at 0: their handles lie inside the graph area (spread along it, or at its low
    // end), where the logarithm of 0 threw them to the far left of the screen.
    auto* filter = new PolyFilterEffect (&mc, "Filter", 8);
    root->getEffectChain()->getHandler()->add (filter, nullptr);

    struct Case { const char* name; juce::Array<juce::var> order; int numBands; juce::Array<int> expectedX; };
    // Bands without a frequency are spread evenly: band i of n sits at 400 * (i + 1) / (n + 1), so
    // three land at 100, 200 and 300, and a single one at 200. A frequency of 0 is held at the low
    // end, whose inset of 2.5 falls on whole pixel 2.
    const Case cases[] = {
        { "no frequency, one band", { "Gain", "Q" }, 1, { 12 + 200 } },
        { "no frequency, three bands", { "Gain", "Q" }, 3, { 12 + 100, 12 + 200, 12 + 300 } },
        { "a frequency of 0", { "Freq" }, 1, { 12 + 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto description = ProcessorFilterStatistics::createDefaultFilterStatistics();
        description.getDynamicObject()->setProperty ("ParameterOrder", c.order);
        description.getDynamicObject()->setProperty ("NumFilterBands", c.numBands);
        // The bands' parameters start at this attribute, and it is set to 0 below, so in the last
        // case the band's "Freq" reads 0. The data has to be in place before the overlay is built,
        // since the handles are created from it.
        description.getDynamicObject()->setProperty ("FirstBandOffset", PolyFilterEffect::BipolarIntensity);
        filter->setCustomStatisticsData (description);
        filter->setAttribute (PolyFilterEffect::BipolarIntensity, 0.0f, dispatch::dontDispatch);

        auto* overlay = makeOverlay (connection ("Filter", -1));
        ASSERT_NE (overlay, nullptr);
        ASSERT_EQ (overlay->getNumHandles(), c.numBands);

        for (int i = 0; i < c.numBands; ++i)
        {
            // The position is the computed point and the bounds belong to the component placed
            // there. Both are checked, because a correct point would not help if the handle itself
            // lay outside the overlay.
            const auto centre = overlay->getHandlePosition (i);
            EXPECT_EQ (centre.x, c.expectedX[i]) << i;
            EXPECT_TRUE (overlay->getLocalBounds().contains (overlay->getHandle (i)->getBounds().getCentre())) << i;
        }
    }
}

TEST_F (FilterDragOverlayTest, TheTypeMenuFindsTheIconOfATypeNameAsEveryPathFactoryReadsIt)
{
    // A module's own type list may number or bracket its names; the icon is found by the
    // name's path id all the same.
    auto* filter = new PolyFilterEffect (&mc, "Filter", 8);
    root->getEffectChain()->getHandler()->add (filter, nullptr);

    struct Case { const char* typeName; bool hasIcon; };
    const Case cases[] = {
        { "Low Pass", true }, { "1 High Pass", true }, { "(Low Shelf)", true }, { "High Shelf,", true },
        { "Peak", true }, { "Band Pass", false }, { "Notch", false },
    };

    juce::Array<juce::var> typeList;

    for (const auto& c : cases)
        typeList.add (c.typeName);

    auto description = ProcessorFilterStatistics::createDefaultFilterStatistics();
    // The list replaces the default type names, and the type entries of the menu are built from
    // it, so it is set before the overlay and its menu are made.
    description.getDynamicObject()->setProperty ("TypeList", typeList);
    filter->setCustomStatisticsData (description);

    auto* overlay = makeOverlay (connection ("Filter", -1));
    ASSERT_NE (overlay, nullptr);

    juce::PopupMenu menu;
    overlay->fillContextMenu (menu, 0);

    int found = 0;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        for (const auto& c : cases)
        {
            // Comparing the id as well as the text keeps out entries that are not types. The image
            // is compared with hasIcon, so a name without a matching path has to come without an
            // image and still be offered.
            if (item.text == c.typeName && item.itemID >= FilterDragOverlay::SelectTypeOffset)
            {
                ++found;
                EXPECT_EQ (item.image != nullptr, c.hasIcon) << c.typeName;
            }
        }
    }

    // The icon check runs only for entries that were found, so this count is what catches a name
    // missing from the menu or listed twice.
    EXPECT_EQ (found, (int) std::size (cases)) << "every type of the list is offered";
}

TEST_F (FilterDragOverlayTest, AStepWhoseModuleIsGoneFails)
{
    // This equaliser is in no chain: the test owns it and can destroy it while steps and
    // statistics still refer to it. The counted reference keeps the statistics readable after the
    // module has gone.
    auto loose = std::make_unique<CurveEq> (&mc, "Loose");
    auto looseStats = loose->getFilterStatistics();

    // The step takes its gain in decibels, unlike addFilterBand: 6.0 here is read back as 6 dB.
    FilterDragOverlay::FilterResizeAction adding (loose.get(), looseStats, -1, true, 1000.0, 6.0);
    ASSERT_TRUE (adding.perform());
    EXPECT_EQ (looseStats->getNumFilterBands(), 1);
    EXPECT_NEAR (loose->getAttribute (looseStats->getAttributeIndex (0, Stats::GainParameter)), 6.0f, 1.0e-3f);

    FilterDragOverlay::FilterResizeAction removing (loose.get(), looseStats, 0, false);
    ASSERT_TRUE (removing.perform());

    loose.reset();
    // Undo reports failure and leaves the statistics alone: neither the removed band comes back
    // nor is anything taken from the empty list. The steps therefore must not rely on the module
    // outliving them.
    EXPECT_FALSE (removing.undo());
    EXPECT_FALSE (adding.undo());
    EXPECT_EQ (looseStats->getNumFilterBands(), 0);
}

TEST_F (FilterDragOverlayTest, MenusOfferWhatTheSettingsAllow)
{
    stats->addFilterBand (-1, 1000.0, 1.0);
    auto* overlayPtr = makeOverlay();
    ASSERT_NE (overlayPtr, nullptr);
    auto& overlay = *overlayPtr;

    // The analyser entry depends on whether the statistics hold an FFT buffer at this moment, and
    // the equaliser has not been prepared for playback here, so the expected list follows what is
    // found.
    const bool hasAnalyser = stats->getFFTBuffer() != nullptr;

    juce::PopupMenu background;
    overlay.fillContextMenu (background, -1);
    juce::StringArray expected { "Delete all bands" };

    if (hasAnalyser)
        expected.add ("Enable Spectrum Analyser");

    expected.add ("Cancel");
    EXPECT_EQ (menuTexts (background), expected);

    // Both settings change on the same overlay, and the menu is filled from their current values:
    // no resizing removes the deletion, mode 2 removes the analyser entry, and "Cancel" is left.
    overlay.allowFilterResizing = false;
    overlay.spectrumAnalyserMode = 2;
    juce::PopupMenu fixed;
    overlay.fillContextMenu (fixed, -1);
    EXPECT_EQ (menuTexts (fixed), juce::StringArray { "Cancel" });

    overlay.allowFilterResizing = true;
    juce::PopupMenu bandMenu;
    overlay.fillContextMenu (bandMenu, 0);
    EXPECT_EQ (menuTexts (bandMenu), (juce::StringArray { "Delete Band", "Enable Band", "Select Type", "Low Pass", "High Pass",
                                                          "Low Shelf", "High Shelf", "Peak", "Cancel" }));

    juce::PopupMenu none;
    // With one band, index 1 is out of range. Such an index leaves the menu empty, where -1 stands
    // for the background.
    overlay.fillContextMenu (none, 1);
    EXPECT_EQ (none.getNumItems(), 0);

    // The choices act on the band.
    overlay.handleContextMenuResult (FilterDragOverlay::SelectTypeOffset + 2, 0);
    EXPECT_EQ ((int) band (0, Stats::TypeParameter), 2);
    overlay.handleContextMenuResult (FilterDragOverlay::EnableBand, 0);
    EXPECT_EQ (band (0, Stats::EnabledParameter), 0.0f);
}

TEST_F (FilterDragOverlayTest, TheTooltipNamesGainAndFrequency)
{
    auto* overlayPtr = makeOverlay();
    ASSERT_NE (overlayPtr, nullptr);
    auto& overlay = *overlayPtr;
    EditorMouse mouse (overlay);

    // At the area's left edge the inset counts negatively: 20 * 1000^(-2.5 / 395) is about 19.1,
    // shown as 19 Hz. The tooltip follows the mouse's position and is not held at 20 Hz.
    overlay.mouseMove (mouse.event ({ 12.0f, 12.0f }, {}, false));
    EXPECT_TRUE (overlay.getTooltip().startsWith ("24.0 dB / 19 Hz")) << overlay.getTooltip();

    overlay.mouseMove (mouse.event ({ 100.0f, 212.0f }, {}, false));
    EXPECT_TRUE (overlay.getTooltip().startsWith ("-24.0 dB / ")) << overlay.getTooltip();
    EXPECT_TRUE (overlay.getTooltip().endsWith (" Hz"));
}

TEST_F (FilterDragOverlayTest, OutsideAPanelTheHandlesAreNumberedInTheEmbeddedFaceAt11)
{
    // A panel gives the overlay its own font; before that it is the framework's default face.
    FilterDragOverlay bare (*eq, stats);
    EXPECT_EQ (bare.font.getTypefacePtr(), StaticTypefaces::getBold());
    EXPECT_EQ (bare.font.getHeight(), 11.0f);
}

TEST_F (FilterDragOverlayTest, PanelKeepsTheOverlaysSettings)
{
    ASSERT_NE (makeOverlay(), nullptr);
    const auto saved = panel->toDynamicObject();

    const std::pair<const char*, juce::var> expected[] = {
        { "AllowFilterResizing", true }, { "AllowDynamicSpectrumAnalyser", 0 }, { "UseUndoManager", false },
        { "ResetOnDoubleClick", false }, { "ShowLines", true }, { "PathMargin", 3.0 }, { "PathType", "StrokeFullWidth" },
        { "GainRange", 24.0 }, { "AllowContextMenu", true } };

    auto* obj = saved.getDynamicObject();
    ASSERT_NE (obj, nullptr);
    const auto& props = obj->getProperties();
    // The properties keep the order in which they were written, so the nine settings are checked
    // as one consecutive run from the first. A setting that is inserted, moved or renamed breaks
    // the comparison.
    const int first = props.indexOf ("AllowFilterResizing");
    ASSERT_GE (first, 0);

    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        EXPECT_EQ (props.getName (first + i).toString(), juce::String (expected[i].first));
        EXPECT_EQ (props.getValueAt (first + i), expected[i].second) << expected[i].first;
    }

    // A gain range beyond the handles' limit, the undo manager, no resizing, no analyser.
    auto layout = connection ("EQ", -1);
    layout.getDynamicObject()->setProperty ("GainRange", 100.0);
    layout.getDynamicObject()->setProperty ("UseUndoManager", true);
    layout.getDynamicObject()->setProperty ("AllowFilterResizing", false);
    layout.getDynamicObject()->setProperty ("AllowDynamicSpectrumAnalyser", 2);
    layout.getDynamicObject()->setProperty ("PathType", "FillMinimal");

    auto* overlayPtr = makeOverlay (layout);
    ASSERT_NE (overlayPtr, nullptr);
    auto& overlay = *overlayPtr;
    // The 100 dB asked for are limited separately: to 36 for the handles and to 94 for the curve.
    // Saving writes the handles' value, so the layout reads 36 the next time and not the 100 it
    // was given.
    EXPECT_DOUBLE_EQ (overlay.gainRange, 36.0);
    EXPECT_FLOAT_EQ (overlay.getFilterGraph().gainRange, 94.0f);
    EXPECT_EQ (overlay.undoManager, mc.getControlUndoManager());
    EXPECT_FALSE (overlay.allowFilterResizing);
    EXPECT_EQ (overlay.spectrumAnalyserMode, 2);
    EXPECT_EQ (overlay.getFilterGraph().pathType, (int) FilterGraph::FilledPath);
    EXPECT_TRUE (overlay.getFilterGraph().minimalPath);

    const auto again = panel->toDynamicObject();
    EXPECT_EQ ((double) again["GainRange"], 36.0);
    EXPECT_EQ ((bool) again["UseUndoManager"], true);
    EXPECT_EQ (again["PathType"].toString(), "FillMinimal");

    // A module without filter statistics shows nothing and writes no settings.
    panel->setContentWithUndo (sine, -1);
    EXPECT_EQ (panel->getOverlay(), nullptr);
    EXPECT_FALSE (panel->toDynamicObject().hasProperty ("GainRange"));
}

TEST_F (FilterDragOverlayTest, TheAnalyserMenuShowsTheSpectrumOfTheModulesSignalBehindTheCurve)
{
    // The FFT buffer has to be there before the cases use it, so the equaliser is prepared first.
    // The buffer belongs to the statistics and not to an overlay, and all cases share it.
    eq->prepareToPlay (44100.0, 512);
    ASSERT_NE (stats->getFFTBuffer(), nullptr);

    /** Runs a loud 1 kHz sine through the equaliser and delivers what its ring announced. */
    const auto play = [this]
    {
        juce::AudioBuffer<float> block (2, 512);

        for (int n = 0; n < 40; ++n)
        {
            // The phase runs on over the blocks through n * 512 + i, as a restart in each block
            // would add clicks to the spectrum. The 40 blocks make 20480 samples, a little under
            // half a second.
            for (int i = 0; i < 512; ++i)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, i, 0.9f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (n * 512 + i) / 44100.0));

            eq->applyEffect (block, 0, 512);
        }

        // Calls the updater's timer by hand and then delivers the queued messages, so the overlay
        // gets its data at a known point and the test does not wait for a real timer.
        mc.getGlobalUIUpdater()->timerCallback();
        dispatchPendingMessages();
    };

    /** The pixels of the spectrum's fill (0x99ffffff over the opaque black background)
        in the lower half of the graph area.
    */
    const auto spectrumPixels = [] (FilterDragOverlay& overlay)
    {
        const auto image = paintIntoImage (overlay);
        int count = 0;

        for (int y = 112; y < 212; ++y)
            for (int x = 12; x < 412; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.4f)
                    ++count;

        return count;
    };

    /** The brightness of the analyser's lines at 100 Hz and 10 kHz in the graph's upper rows,
        above the spectrum of the 1 kHz sine.
    */
    const auto gridBrightness = [] (FilterDragOverlay& overlay)
    {
        const auto image = paintIntoImage (overlay);
        float sum = 0.0f;

        // The fractions are the lines' places on the logarithmic axis: log(100 / 20) / log(1000) =
        // 0.23299, and 0.89966 for 10 kHz. The first gives 12 + (int) 94.5 = 106. One column on
        // either side is added, as a line need not fall on a whole pixel.
        for (const double fraction : { 0.23299, 0.89966 })
        {
            const int x = 12 + (int) ((400.0 - 5.0) * fraction + 2.5);

            for (int y = 14; y < 50; ++y)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += image.getPixelAt (x + dx, y).getBrightness();
        }

        return sum;
    };

    struct Case { int analyserMode; bool switchedOn; bool shown; };

    const Case cases[] = {
        { 0, false, false },   // off until the menu switches it on
        { 0, true, true },
        { 1, true, true },     // no menu entry, but shown
        { 2, true, false },    // hidden
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.analyserMode);
        // The active state outlives the overlay of the previous case, so each case starts with it
        // off.
        stats->getFFTBuffer()->setActive (false);

        auto layout = connection ("EQ", -1);
        auto* colours = new juce::DynamicObject();
        colours->setProperty ("bgColour", "ff000000");
        layout.getDynamicObject()->setProperty ("ColourData", juce::var (colours));
        layout.getDynamicObject()->setProperty ("AllowDynamicSpectrumAnalyser", c.analyserMode);

        auto* overlayPtr = makeOverlay (layout);
        ASSERT_NE (overlayPtr, nullptr);
        auto& overlay = *overlayPtr;

        juce::PopupMenu menu;
        overlay.fillContextMenu (menu, -1);
        EXPECT_EQ (menuTexts (menu).contains ("Enable Spectrum Analyser"), c.analyserMode == 0);

        if (c.switchedOn)
            stats->getFFTBuffer()->setActive (true);

        if (c.switchedOn && c.analyserMode == 0)
        {
            // The buffer is turned off again so that the menu choice is what activates it. Modes 1
            // and 2 have no such entry and keep the direct call above.
            stats->getFFTBuffer()->setActive (false);
            overlay.handleContextMenuResult (FilterDragOverlay::EnableSpectrumAnalyser, -1);
            ASSERT_TRUE (stats->getFFTBuffer()->isActive());
        }

        play();

        // In mode 2 the buffer is active and fed just as in the others, so a count of 0 shows that
        // the overlay hides the spectrum, not that there was nothing to draw.
        if (c.shown)
            EXPECT_GT (spectrumPixels (overlay), 400) << "the spectrum fills the graph's lower half";
        else
            EXPECT_EQ (spectrumPixels (overlay), 0);

        // A bypassed equaliser shows no spectrum, nor the analyser's lines.
        if (c.shown)
        {
            // Taken before the bypass, as the comparison needs both states of the same overlay.
            // The bypass is lifted at the end, since the next case plays through the same
            // equaliser.
            const auto withLines = gridBrightness (overlay);
            eq->setBypassed (true);
            EXPECT_EQ (spectrumPixels (overlay), 0);
            EXPECT_GT (withLines, gridBrightness (overlay) + 2.0f) << "the analyser draws its lines at 100 Hz and 10 kHz";
            eq->setBypassed (false);
        }
    }
}

TEST_F (FilterDragOverlayTest, LooksAsBefore)
{
    eq->prepareToPlay (44100.0, 512);
    stats->addFilterBand (-1, 120.0, juce::Decibels::decibelsToGain (9.0));
    stats->addFilterBand (-1, 1500.0, juce::Decibels::decibelsToGain (-8.0));
    stats->addFilterBand (-1, 7000.0, juce::Decibels::decibelsToGain (5.0));

    auto layout = connection ("EQ", -1);
    auto* colours = new juce::DynamicObject();
    colours->setProperty ("bgColour", "ff1c1c1c");
    layout.getDynamicObject()->setProperty ("ColourData", juce::var (colours));

    auto* overlayPtr = makeOverlay (layout);
    ASSERT_NE (overlayPtr, nullptr);
    auto& overlay = *overlayPtr;
    // Selects the middle band without telling listeners, so the picture holds a selected handle
    // next to two unselected ones.
    overlay.selectBand (1, juce::dontSendNotification);
    EXPECT_MATCHES_REFERENCE_IMAGES (overlay, "filter-overlay-three-bands");
}

TEST_F (FilterDragOverlayTest, WithTheAnalyserOnLooksAsBefore)
{
    eq->prepareToPlay (44100.0, 512);
    stats->addFilterBand (-1, 250.0, juce::Decibels::decibelsToGain (6.0));
    stats->addFilterBand (-1, 4000.0, juce::Decibels::decibelsToGain (-6.0));

    auto layout = connection ("EQ", -1);
    auto* colours = new juce::DynamicObject();
    colours->setProperty ("bgColour", "ff1c1c1c");
    layout.getDynamicObject()->setProperty ("ColourData", juce::var (colours));

    auto* overlayPtr = makeOverlay (layout);
    ASSERT_NE (overlayPtr, nullptr);
    auto& overlay = *overlayPtr;
    // The choice toggles the analyser on before any audio is played, so that the blocks below
    // reach an active buffer.
    overlay.handleContextMenuResult (FilterDragOverlay::EnableSpectrumAnalyser, -1);

    // Two tones, 200 Hz and 3 kHz, through the equaliser.
    juce::AudioBuffer<float> block (2, 512);

    for (int n = 0; n < 40; ++n)
    {
        for (int i = 0; i < 512; ++i)
        {
            const double t = (n * 512 + i) / 44100.0;
            const auto v = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 200.0 * t)
                                    + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 3000.0 * t));
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }

        eq->applyEffect (block, 0, 512);
    }

    mc.getGlobalUIUpdater()->timerCallback();
    dispatchPendingMessages();
    // Guards the picture: without a spectrum the comparison would fail with no hint that the data
    // had not arrived.
    ASSERT_TRUE (overlay.getFFTDisplay().isShowingSpectrum());

    overlay.selectBand (0, juce::dontSendNotification);
    EXPECT_MATCHES_REFERENCE_IMAGES (overlay, "filter-overlay-spectrum");
}

// With bands that may not be added, a press on the background goes to the handle nearest in x
// (by its left edge), which then follows the drags of the background.
TEST_F (FilterDragOverlayTest, WithoutResizingAPressOnTheBackgroundDragsTheNearestHandle)
{
    for (const double f : { 100.0, 1000.0, 10000.0 })
        stats->addFilterBand (-1, f, 1.0);

    auto* overlayPtr = makeOverlay();
    ASSERT_NE (overlayPtr, nullptr);
    auto& overlay = *overlayPtr;
    ASSERT_EQ (overlay.getNumHandles(), 3);
    // With resizing off, a press on the background may not add a band, so it looks for an existing
    // handle to take over instead.
    overlay.allowFilterResizing = false;

    auto* middle = overlay.getHandle (1);
    ASSERT_NE (middle, nullptr);
    // Three pixels right of the middle handle's left edge is clearly nearest to that handle. The
    // event goes straight to the overlay, so it counts as a background press although the handle
    // covers the point.
    const float x = (float) middle->getX() + 3.0f, y = (float) middle->getBounds().getCentreY();

    EditorMouse mouse (overlay);
    mouse.down ({ x, y });
    EXPECT_EQ (stats->getNumFilterBands(), 3) << "no band is added";
    EXPECT_EQ (overlay.getSelectedIndex(), 1);

    const float before[] = { band (0, Stats::FrequencyParameter), band (1, Stats::FrequencyParameter), band (2, Stats::FrequencyParameter) };
    mouse.dragTo ({ x + 60.0f, y });
    // 60 pixels to the right are a factor of 1000^(60 / 395), about 2.9, so 1.5 leaves a wide
    // margin while still ruling out a handle that barely moved. The neighbours must match exactly.
    EXPECT_GT (band (1, Stats::FrequencyParameter), before[1] * 1.5f) << "the nearest handle moves";
    EXPECT_EQ (band (0, Stats::FrequencyParameter), before[0]);
    EXPECT_EQ (band (2, Stats::FrequencyParameter), before[2]);

    // The release has to reach the handle that was taken over as well: the selection goes back to
    // -1, and the handle's own flags are cleared although the mouse events went to the overlay.
    mouse.up();
    EXPECT_EQ (overlay.getSelectedIndex(), -1);
    EXPECT_FALSE (middle->down);
    EXPECT_FALSE (middle->dragging);
}

} // namespace kobu::test
