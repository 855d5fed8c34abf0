// The plotter panel: the curve it builds from its ring, the menu's freeze switch and lengths,
// the labels and the read-out of the value under the mouse (pinned by a left click), the
// refresh at the interface updater's ticks, and how it looks.

#include "ui/widgets/Plotter.h"

#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include "DarkBackdrop.h"
#include "EditorMouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace kobu
{

namespace
{
    // Plain copies of the fields the tests compare, so they stay valid after the menu they came
    // from is gone.
    struct MenuItem { int id; juce::String text; bool ticked; };

    // Lists the top-level items in menu order. The result holds copies, which lets a caller pass
    // the temporary that createMenu() returns.
    std::vector<MenuItem> itemsOf (const juce::PopupMenu& m)
    {
        std::vector<MenuItem> items;

        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isTicked });

        return items;
    }

    /** The highest point (smallest y) of the curve within the columns x0 ... x1. */
    float topOfCurve (const juce::Path& p, float x0, float x1)
    {
        // A column range without a vertex returns this largest float, so a check against a real
        // height fails instead of passing by accident.
        float top = std::numeric_limits<float>::max();

        // Only lineTo points count: the start point of a sub-path is left out, and both column
        // limits are inclusive.
        for (juce::Path::Iterator it (p); it.next();)
            if (it.elementType == juce::Path::Iterator::lineTo && it.x1 >= x0 && it.x1 <= x1)
                top = juce::jmin (top, it.y1);

        return top;
    }

    // Pushes count copies of value as a single block, so the ring sees one addValues() call
    // however long the run is.
    void pushConstant (Plotter& p, float value, int count)
    {
        std::vector<float> block ((size_t) count, value);
        p.addValues (block.data(), 0, count);
    }
} // namespace

TEST (Plotter, StartsAsThePanelOfOneSecondWithItsColours)
{
    Plotter plotter;

    EXPECT_EQ (plotter.getBounds(), juce::Rectangle<int> (0, 0, 380, 200));
    EXPECT_EQ (plotter.getName(), "Plotter");
    // One second of values. The menu's 2 and 4 second lengths are multiples of it: 11024 and
    // 22048.
    EXPECT_EQ (plotter.getNumValuesKept(), 5512);
    EXPECT_TRUE (plotter.isActive());

    // The colours are ARGB with alpha first: the background starts fully transparent and the two
    // path colours are translucent white.
    const std::pair<int, juce::uint32> colours[] = { { Plotter::backgroundColour, 0x00000000 }, { Plotter::pathColour, 0x88ffffff },
                                                     { Plotter::pathColour2, 0x44ffffff }, { Plotter::textColour, 0xffffffff } };

    for (const auto& [id, argb] : colours)
        EXPECT_EQ (plotter.findColour (id), juce::Colour (argb)) << id;
}

TEST (Plotter, TheCurveShowsTheWholeRingFromZeroAtTheBottomToOneAtTheTop)
{
    Plotter plotter (400);
    // 400 values over 100 pixels give 4 values a column, which fixes the column numbers below.
    plotter.setSize (100, 50);

    // The first half of the ring never written (0), then 0.5, then a short spike of 1 that a
    // column must not lose, then values outside 0 ... 1 and not-a-number.
    pushConstant (plotter, 0.5f, 100);
    // The pushes add up to 200, so ring positions 0 ... 199 stay unwritten and the first 0.5 lands
    // at position 200, column 50. This spike is at position 300, the first of the four values in
    // column 75.
    pushConstant (plotter, 1.0f, 1);
    pushConstant (plotter, 0.5f, 51);
    // Position 352 = 200 + 100 + 1 + 51, so the four sevens fill exactly column 88.
    pushConstant (plotter, 7.0f, 4);
    pushConstant (plotter, std::numeric_limits<float>::quiet_NaN(), 4);
    // The last 40 values take positions 360 ... 399, which are columns 90 ... 99.
    pushConstant (plotter, -3.0f, 40);
    plotter.refresh();

    const auto& curve = plotter.getCurve();
    ASSERT_FALSE (curve.isEmpty());
    EXPECT_EQ (curve.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 50.0f));

    EXPECT_FLOAT_EQ (topOfCurve (curve, 0.0f, 49.0f), 50.0f) << "not yet written";
    // 0.5 on a height of 50 stands at y = 25. The spike's column 75 is left out of the range, as
    // it would pull the top to 0.
    EXPECT_FLOAT_EQ (topOfCurve (curve, 51.0f, 74.0f), 25.0f);
    EXPECT_FLOAT_EQ (topOfCurve (curve, 75.0f, 75.0f), 0.0f) << "the spike's column";
    EXPECT_FLOAT_EQ (topOfCurve (curve, 88.0f, 88.0f), 0.0f) << "7 is clamped to the top";
    EXPECT_FLOAT_EQ (topOfCurve (curve, 90.0f, 99.0f), 50.0f) << "NaN and negative values at the bottom";
}

TEST (Plotter, ValuesThatWouldPoisonTheCurveAndTheReadOutAreKeptAsZero)
{
    Plotter plotter (64);

    const float pushed[] = { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                             -0.0f, 0.3f, -0.7f };
    // Infinities, not-a-number, the denormal and -0 become 0, while -0.7 stays as it is: the ring
    // keeps negative values, and only the curve draws them at the bottom.
    const float kept[] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f, -0.7f };
    constexpr int n = (int) std::size (pushed);

    plotter.addValues (pushed, 0, n);

    for (int i = 0; i < n; ++i)
    {
        // getValueBefore() counts back from the newest value, so with n = 7 the first value pushed
        // is 6 back and the last is 0 back.
        const auto v = plotter.getValueBefore (n - 1 - i);
        EXPECT_EQ (v, kept[i]) << i;
        // The comparison above takes -0 and +0 as equal, so the sign bit needs a check of its own.
        EXPECT_FALSE (std::signbit (v) && v == 0.0f) << "a negative zero is kept as +0: " << i;
    }
}

TEST (Plotter, TheMenuFreezesAndGivesTheRingItsLengthInSeconds)
{
    Plotter plotter;
    plotter.setSize (200, 100);

    // Compares the whole menu, order and texts included, with the given state. At most one length
    // is ticked, and Freeze is ticked independently of it.
    auto expectTicks = [&] (bool frozen, int seconds)
    {
        const auto items = itemsOf (plotter.createMenu());
        // Guards the indexing of expected below. A failure here leaves only this lambda, and the
        // test goes on.
        ASSERT_EQ (items.size(), 4u);
        // The id of a length is its number of seconds; Freeze has an id well away from them.
        const struct { int id; const char* text; bool ticked; } expected[] = {
            { 1024, "Freeze", frozen }, { 1, "1 Second", seconds == 1 }, { 2, "2 Second", seconds == 2 }, { 4, "4 Second", seconds == 4 }
        };

        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].id, expected[i].id);
            EXPECT_EQ (items[i].text, expected[i].text);
            EXPECT_EQ (items[i].ticked, expected[i].ticked) << expected[i].text;
        }
    };

    expectTicks (false, 1);

    // 1 second comes last, so the freeze steps below start from a ring of 5512 values.
    const struct { int id, length; } lengths[] = { { 2, 11024 }, { 4, 22048 }, { 1, 5512 } };

    for (const auto& c : lengths)
    {
        SCOPED_TRACE (c.id);
        // Gives the ring something to lose: without these values the checks for a cleared ring
        // would pass on an untouched one.
        pushConstant (plotter, 0.8f, 300);
        plotter.performMenuAction (c.id);
        EXPECT_EQ (plotter.getNumValuesKept(), c.length);
        EXPECT_EQ (plotter.getNumPushedValues(), 0) << "cleared";
        EXPECT_EQ (plotter.getValueBefore (0), 0.0f);
        expectTicks (false, c.id);
    }

    // Frozen, new values reach the ring but not the curve; unfreezing shows them.
    pushConstant (plotter, 0.5f, 5512);
    plotter.refresh();
    // A copy, not a reference, so that it still holds the old curve after the later refresh.
    const auto before = plotter.getCurve();

    plotter.performMenuAction (Plotter::freezeId);
    EXPECT_FALSE (plotter.isActive());
    expectTicks (true, 1);

    pushConstant (plotter, 1.0f, 5512);
    // An explicit refresh must leave the curve alone while frozen, although the ring has already
    // been filled with 1.
    plotter.refresh();
    EXPECT_EQ (plotter.getCurve(), before);
    EXPECT_EQ (plotter.getValueBefore (0), 1.0f);

    // The same action switches back. No refresh() follows, so the check on the curve shows that
    // unfreezing rebuilds it by itself.
    plotter.performMenuAction (Plotter::freezeId);
    EXPECT_TRUE (plotter.isActive());
    EXPECT_FLOAT_EQ (topOfCurve (plotter.getCurve(), 0.0f, 199.0f), 0.0f);

    // 0 is the result of a menu dismissed without a choice: neither the freeze state nor the
    // length may change.
    plotter.performMenuAction (0);
    EXPECT_TRUE (plotter.isActive());
    EXPECT_EQ (plotter.getNumValuesKept(), 5512);
}

TEST (Plotter, LabelsAndTheReadOutSpeakTheModulationsMode)
{
    Plotter plotter;
    plotter.setSize (200, 100);

    struct Case { int mode; const char* bottom; int y; const char* readout; };
    // On a height of 100 the pointer at y reads 1 - y / 100, and the modes other than gain stretch
    // that to -1 ... 1. At y = 75 this is 0.25, then 2 * 0.25 - 1 = -0.5, shown as -50%.
    const Case cases[] = {
        { 0, "0%",    25, "75%" },      // gain: 0 ... 1
        { 1, "-100%", 75, "-50%" },     // pitch: -1 ... 1, the bottom named
        { 2, "-100%", 50, "0%" },       // pan
        { 4, "0%",    75, "-50%" },     // offset: read as -1 ... 1, the bottom left at 0
    };

    test::EditorMouse mouse (plotter);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        // Set before the mouse moves, so that the read-out checked below is made in the new mode.
        plotter.mode = c.mode;
        EXPECT_EQ (plotter.getTopLabel(), "100%");
        EXPECT_EQ (plotter.getBottomLabel(), c.bottom);

        plotter.mouseMove (mouse.event ({ 100.0f, (float) c.y }, {}, false));
        EXPECT_EQ (plotter.getReadoutText(), c.readout);
    }

    // The feeding modulation's own texts.
    plotter.valueToTextFunction = [] (float v) { return juce::String (v * 12.0f, 1) + " st"; };
    plotter.mode = 1;
    EXPECT_EQ (plotter.getTopLabel(), "12.0 st");
    EXPECT_EQ (plotter.getBottomLabel(), "-12.0 st");
}

TEST (Plotter, TheReadOutBoxStaysAboveThePointerAndInsideTheEdges)
{
    Plotter plotter;
    plotter.setSize (200, 100);
    test::EditorMouse mouse (plotter);

    auto boxAt = [&] (int x, int y)
    {
        plotter.mouseMove (mouse.event ({ (float) x, (float) y }, {}, false));
        return plotter.getReadoutBounds();
    };

    const auto middle = boxAt (100, 60);
    // The cast drops any fraction of the font height before the 4 pixels are added.
    const int bh = (int) Plotter::labelFontHeight + 4;
    EXPECT_EQ (middle.getHeight(), bh);
    EXPECT_GT (middle.getWidth(), 20);
    // The box is centred on the pointer, with the half width rounded down as here.
    EXPECT_EQ (middle.getX(), 100 - middle.getWidth() / 2);
    EXPECT_EQ (middle.getBottom(), 60 - 10) << "10 pixels above the pointer";

    EXPECT_EQ (boxAt (100, 20).getY(), 0) << "near the top";
    // Centred on 198, a box more than 20 pixels wide would pass the right edge at 200, so it is
    // moved left until it ends there. At x = 3 the same happens on the other side.
    EXPECT_EQ (boxAt (198, 60).getRight(), 200) << "near the right";
    EXPECT_EQ (boxAt (3, 60).getX(), 0) << "near the left";

    // Nothing is pinned here, so leaving the panel drops both the box and its text.
    plotter.mouseExit (mouse.event ({ 250.0f, 60.0f }, {}, false));
    EXPECT_TRUE (plotter.getReadoutBounds().isEmpty());
    EXPECT_TRUE (plotter.getReadoutText().isEmpty());
}

TEST (Plotter, ALeftClickPinsTheReadOutUntilTheNextOne)
{
    Plotter plotter;
    plotter.setSize (200, 100);
    test::EditorMouse mouse (plotter);

    plotter.mouseMove (mouse.event ({ 40.0f, 30.0f }, {}, false));
    // The click pins the read-out at the position of the click, and further moves are ignored from
    // here on.
    mouse.click ({ 40.0f, 30.0f });
    EXPECT_TRUE (plotter.isPinned());

    plotter.mouseMove (mouse.event ({ 150.0f, 80.0f }, {}, false));
    EXPECT_EQ (plotter.getMousePosition(), juce::Point<int> (40, 30)) << "moving leaves it in place";

    plotter.mouseExit (mouse.event ({ 250.0f, 80.0f }, {}, false));
    EXPECT_EQ (plotter.getMousePosition(), juce::Point<int> (40, 30)) << "leaving keeps it";

    // The second click releases the pin wherever it lands; the move after it shows that the
    // position follows the mouse again.
    mouse.click ({ 150.0f, 80.0f });
    EXPECT_FALSE (plotter.isPinned());
    plotter.mouseMove (mouse.event ({ 150.0f, 80.0f }, {}, false));
    EXPECT_EQ (plotter.getMousePosition(), juce::Point<int> (150, 80));
}

TEST (Plotter, TheUpdatersTicksBringNewValuesUnlessFrozen)
{
    // Declared before the plotter that is given its address, so it is destroyed after it.
    PooledUIUpdater updater;
    Plotter plotter (100, &updater);
    plotter.setSize (100, 50);

    pushConstant (plotter, 1.0f, 100);
    EXPECT_FLOAT_EQ (topOfCurve (plotter.getCurve(), 0.0f, 99.0f), 50.0f) << "not before the tick";

    // Each try runs a tick by hand and then looks at the curve, so the test does not depend on the
    // updater's own timer. A full ring of 1 stands at y = 0.
    ASSERT_TRUE (test::runMessageLoopUntil ("a tick to bring the values", [&]
    {
        updater.timerCallback();
        return topOfCurve (plotter.getCurve(), 0.0f, 99.0f) == 0.0f;
    }));

    plotter.setActive (false);
    // Drawn, these zeros would put the whole curve at y = 50, so a top still at 0 shows that the
    // tick left it alone.
    pushConstant (plotter, 0.0f, 100);
    updater.timerCallback();
    EXPECT_FLOAT_EQ (topOfCurve (plotter.getCurve(), 0.0f, 99.0f), 0.0f);
}

TEST (PlotterWindow, ARightClickOpensTheMenuThatDoesNothingWhenDismissedEvenAfterThePlotterWent)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: a menu needs a window";

    // Held by pointer, because the test destroys the plotter while its menu is still open.
    auto plotter = std::make_unique<Plotter>();
    plotter->addToDesktop (0);
    plotter->setVisible (true);
    test::EditorMouse mouse (*plotter);
    // The menu counts as a modal component, so this manager's count tells when it has opened and
    // closed.
    auto& modal = *juce::ModalComponentManager::getInstance();

    mouse.click ({ 50.0f, 50.0f }, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (test::runMessageLoopUntil ("the menu to open", [&] { return modal.getNumModalComponents() > 0; }));
    EXPECT_FALSE (plotter->isPinned()) << "a right click does not pin";

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (test::runMessageLoopUntil ("the menu to close", [&] { return modal.getNumModalComponents() == 0; }));
    EXPECT_TRUE (plotter->isActive());
    EXPECT_EQ (plotter->getNumValuesKept(), Plotter::defaultNumValues);

    // The plotter goes while its menu is open: the menu's answer finds nothing to act on.
    mouse.click ({ 50.0f, 50.0f }, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (test::runMessageLoopUntil ("the menu to open again", [&] { return modal.getNumModalComponents() > 0; }));
    // The menu is still open here. Its answer arrives only after the dismissal, when the plotter
    // no longer exists.
    plotter = nullptr;
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (test::runMessageLoopUntil ("the menu to close", [&] { return modal.getNumModalComponents() == 0; }));
}

TEST (PlotterLook, APitchModulationWithItsReadOut)
{
    Plotter plotter;
    plotter.mode = 1;
    plotter.setColour (Plotter::backgroundColour, juce::Colour (0xff1c1c1c));
    // Exactly one ring full, so the first value stands at the left edge and the last at the right.
    std::vector<float> values (Plotter::defaultNumValues);

    // A sine LFO that fades in over the second, around the middle of the panel.
    for (size_t i = 0; i < values.size(); ++i)
    {
        const float t = (float) i / (float) values.size();
        // Four cycles around 0.5, at full depth from t = 0.5 on. The values stay within 0.05 ...
        // 0.95, so the curve is not clamped at either edge.
        values[i] = 0.5f + 0.45f * juce::jmin (1.0f, t * 2.0f) * std::sin (t * juce::MathConstants<float>::twoPi * 4.0f);
    }

    plotter.addValues (values.data(), 0, (int) values.size());
    plotter.refresh();

    test::EditorMouse mouse (plotter);
    // y = 150 of the default height of 200 is 0.25 from the bottom, which pitch mode reads as
    // -50%.
    plotter.mouseMove (mouse.event ({ 250.0f, 150.0f }, {}, false));

    test::DarkBackdrop backdrop (plotter);
    EXPECT_MATCHES_REFERENCE_IMAGES (backdrop, "plotter-pitch-readout");
}

} // namespace kobu
