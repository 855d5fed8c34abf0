// The grid editor of the modulation matrix: a row per target and a slider per source; moving
// a slider makes or edits the connection, dragging it back to 0 removes it, the connection
// menu sets its flag and mode, and the sliders follow changes made elsewhere.

#include "MatrixTestHelpers.h"

#include "modules/modulators/ui/mpe/SliderMatrix.h"

namespace kobu::test
{

// Works a SliderMatrix through its rows and sliders and compares them with the container's
// connection tree, in both directions. A slider moved with a synchronous notification has changed
// the tree when setValue() returns, whereas a change made in the tree reaches the sliders only
// after deliver(). The rows stand for targets rather than connections, so they are there as soon
// as makeMatrix() returns. Slider i of a row belongs to source i: "LFO", "Env", "Vel".
class SliderMatrixTest : public MatrixEditorTest
{
protected:
    std::unique_ptr<SliderMatrix> makeMatrix (const juce::String& filter = {})
    {
        // The editor has no CSS root above it, so the tests see the built-in layout.
        auto m = std::make_unique<SliderMatrix> (&mc, filter);
        m->setSize (600, 300);
        return m;
    }

    int connectionsOf (const juce::String& target, int source) const
    {
        int n = 0;

        // Counts instead of looking for the first match, so that a second connection for the same
        // pair shows as 2 rather than passing unnoticed.
        for (const auto& c : data())
            n += (c[MatrixIds::TargetId].toString() == target && (int) c[MatrixIds::SourceIndex] == source) ? 1 : 0;

        return n;
    }
};

TEST_F (SliderMatrixTest, OneRowPerTargetOneSliderPerSourceAnd38PixelRowsWithoutCSS)
{
    auto matrix = makeMatrix();

    ASSERT_EQ (matrix->getNumRows(), 2);
    EXPECT_EQ (matrix->getRow (0)->getTargetId(), "Cutoff");
    EXPECT_EQ (matrix->getRow (1)->getTargetId(), "Pitch");

    for (int r = 0; r < 2; ++r)
    {
        auto* row = matrix->getRow (r);
        ASSERT_EQ (row->getNumSliders(), 3);
        // The width is compared with itself, so only position and height are fixed here: row 0
        // starts at 0, row 1 at 38.
        EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 38 * r, row->getWidth(), 38)) << r;

        // Integer division: the remainder stays unused at the right edge. A row 100 pixels wide
        // would give three sliders of 33 and leave 1 pixel.
        const int w = row->getWidth() / 3;

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (row->sliders.getUnchecked (i)->getBounds(), juce::Rectangle<int> (w * i, 0, w, 38)) << r << " " << i;
    }

    EXPECT_EQ (matrix->getRow (0)->sliders.getUnchecked (1)->getName(), "Env");
    EXPECT_EQ (matrix->getMatrixTypeId(), "SliderMatrix");
}

TEST_F (SliderMatrixTest, ATargetFilterGivesExactlyOneRow)
{
    // No target of this name exists. The filter is not checked against the targets, it simply
    // becomes the id of the one row.
    auto matrix = makeMatrix ("Anything");
    ASSERT_EQ (matrix->getNumRows(), 1);
    EXPECT_EQ (matrix->getRow (0)->getTargetId(), "Anything");
}

TEST_F (SliderMatrixTest, DraggingCreatesTheConnectionAndReleasingAtZeroRemovesIt)
{
    auto matrix = makeMatrix();
    auto* row = matrix->getRow (1);   // "Pitch"
    auto* slider = row->sliders.getUnchecked (2);

    // The synchronous notification runs the slider's listeners before setValue() returns, so the
    // tree can be read on the next line without deliver().
    slider->setValue (0.3, juce::sendNotificationSync);
    EXPECT_EQ (connectionsOf ("Pitch", 2), 1) << "the first change creates the connection";
    slider->setValue (0.6, juce::sendNotificationSync);
    EXPECT_EQ (connectionsOf ("Pitch", 2), 1) << "and later changes edit it";
    EXPECT_EQ ((double) MatrixIds::Helpers::getConnection (data(), 2, "Pitch")[MatrixIds::Intensity], 0.6);

    // A release anywhere but 0 keeps it.
    row->sliderDragEnded (slider);
    EXPECT_EQ (connectionsOf ("Pitch", 2), 1);

    // Closes the transaction that holds the creation. Without it the undo below could take back
    // the creation along with the removal, and the count would stay 0.
    undo().beginNewTransaction();
    slider->setValue (0.0, juce::sendNotificationSync);
    // setValue() does not imitate a mouse, so the end of the drag is reported by hand.
    row->sliderDragEnded (slider);
    EXPECT_EQ (connectionsOf ("Pitch", 2), 0) << "dragged back to 0 and released";

    // The edits lie on the control undo manager.
    undo().undo();
    EXPECT_EQ (connectionsOf ("Pitch", 2), 1);
}

TEST_F (SliderMatrixTest, TheConnectionMenuSetsTheFlagAndTheModeOnlyWhereAConnectionIs)
{
    auto matrix = makeMatrix();
    auto* row = matrix->getRow (0);

    EXPECT_EQ (row->createConnectionMenu (0).getNumItems(), 0) << "no connection, no menu";

    auto c = connect ("Cutoff", 0, 0, 0.5);
    // No deliver() came before this: the menu finds the new connection in the tree itself and does
    // not wait for the queued listener.
    auto menu = row->createConnectionMenu (0);
    juce::StringArray items;

    // Flattens each item to its id, its text and a star when ticked, such as "2 Scale *", so that
    // ids, order and ticks are compared at once.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSeparator ? "---" : juce::String (it.getItem().itemID) + " " + it.getItem().text
                                                          + (it.getItem().isTicked ? " *" : ""));

    EXPECT_EQ (items, juce::StringArray ({ "1 Invert", "---", "2 Scale *", "3 Unipolar", "4 Bipolar" }));

    struct Case { int result; bool inverted; int mode; double start; const char* cssClass; };

    // The cases share one connection and build on each other, so their order matters: result 1
    // flips the flag, from false to true in the first case and back in the fifth. Results 2 to 4
    // choose mode result - 2, for example 4 gives mode 2. Result 0 is what JUCE reports for a
    // closed menu.
    const Case cases[] = {
        { 1, true, 0, 0.0, "scaled" },
        { 4, true, 2, -1.0, "bipolar" },
        { 3, true, 1, -1.0, "unipolar" },
        { 0, true, 1, -1.0, "unipolar" },   // dismissed
        { 1, false, 1, -1.0, "unipolar" },
        { 2, false, 0, 0.0, "scaled" },
    };

    for (const auto& k : cases)
    {
        row->applyMenuResult (0, k.result);
        deliver();

        EXPECT_EQ ((bool) c[MatrixIds::Inverted], k.inverted) << k.result;
        EXPECT_EQ ((int) c[MatrixIds::Mode], k.mode) << k.result;
        // The mode decides the range: a scaling connection starts at 0, the two others at -1.
        EXPECT_EQ (row->sliders.getUnchecked (0)->getMinimum(), k.start) << k.result;
        EXPECT_EQ (classesOf (*row->sliders.getUnchecked (0)), juce::StringArray ({ "slider", k.cssClass })) << k.result;
    }
}

TEST_F (SliderMatrixTest, SlidersFollowConnectionsMadeAndRemovedElsewhere)
{
    auto matrix = makeMatrix();
    auto* cutoffEnv = matrix->getRow (0)->sliders.getUnchecked (1);

    // Mode 2 is needed for the negative intensity: a scaling slider starts at 0 and would clamp
    // -0.5 to 0.
    auto c = connect ("Cutoff", 1, 2, -0.5);
    deliver();
    EXPECT_EQ (cutoffEnv->getValue(), -0.5);
    EXPECT_EQ (cutoffEnv->pseudoState, 0);

    c.setProperty (MatrixIds::Intensity, 0.25, nullptr);
    deliver();
    EXPECT_EQ (cutoffEnv->getValue(), 0.25);

    data().removeChild (c, nullptr);
    deliver();
    EXPECT_EQ (cutoffEnv->getValue(), 0.0);
    EXPECT_EQ (cutoffEnv->pseudoState, (int) simple_css::PseudoClassType::Empty);

    // A removed connection without target: only sliders left without a connection change.
    connect ("Pitch", 0, 2, 0.5);
    // Shares source 0 with the connection of "Pitch" but names no target. If the row compared only
    // the source, removing this one would empty the slider of "Pitch".
    juce::ValueTree free (MatrixIds::Connection);
    free.setProperty (MatrixIds::TargetId, "", nullptr);
    free.setProperty (MatrixIds::SourceIndex, 0, nullptr);
    free.setProperty (MatrixIds::Intensity, 0.5, nullptr);
    free.setProperty (MatrixIds::Mode, 2, nullptr);
    data().appendChild (free, nullptr);
    deliver();
    auto* pitchLfo = matrix->getRow (1)->sliders.getUnchecked (0);
    EXPECT_EQ (pitchLfo->getValue(), 0.5);

    data().removeChild (free, nullptr);
    deliver();
    EXPECT_EQ (pitchLfo->getValue(), 0.5) << "Pitch keeps its own LFO connection";
    EXPECT_EQ (pitchLfo->pseudoState, 0);
}

TEST_F (SliderMatrixTest, SearchKeepsTheMatchingSlidersOrTheMatchingRows)
{
    auto matrix = makeMatrix();
    auto* cutoff = matrix->getRow (0);

    // Called directly, so the typing delay plays no part. "env" is a source name and in neither
    // target id.
    matrix->searchBar.updateSearch ("env");
    EXPECT_TRUE (cutoff->childInfo[cutoff->sliders.getUnchecked (1)].forceHide == false);
    EXPECT_TRUE (cutoff->childInfo[cutoff->sliders.getUnchecked (0)].forceHide);
    EXPECT_TRUE (cutoff->isVisible()) << "a row with matching sources stays";

    matrix->searchBar.updateSearch ("pit");
    EXPECT_FALSE (cutoff->isVisible());
    EXPECT_TRUE (matrix->getRow (1)->isVisible());
    // "pit" is found in a target id and in no source name. The flags left by the "env" search must
    // be cleared again, otherwise the rows that remain would still lack sliders.
    EXPECT_FALSE (cutoff->childInfo[cutoff->sliders.getUnchecked (0)].forceHide) << "no source matches: every slider shows";

    matrix->searchBar.updateSearch ({});
    EXPECT_TRUE (cutoff->isVisible());
    EXPECT_EQ (matrix->getContent().getHeight(), 2 * 38);
}

TEST_F (SliderMatrixTest, WithoutTargetsTheMatrixIsEmpty)
{
    // A tree without matrix targets.
    root->getHandler()->remove (sine);
    // The generator has left the tree and took both targets with it; the fixture's pointer must
    // not be used after that.
    sine = nullptr;
    deliver();

    auto matrix = makeMatrix();
    EXPECT_EQ (matrix->getNumRows(), 0);
    EXPECT_EQ (matrix->getContent().getHeight(), 0);
    // The style sheet's :empty state is kept as a component property, so it can be read without
    // painting.
    EXPECT_EQ (matrix->getProperties()["manualPseudoState"], juce::var ((int) simple_css::PseudoClassType::Empty));
}

TEST_F (SliderMatrixTest, TheSliderStyleReachesEverySlider)
{
    auto matrix = makeMatrix();

    matrix->setSliderStyle ((int) juce::Slider::LinearVertical);

    for (int r = 0; r < matrix->getNumRows(); ++r)
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (matrix->getRow (r)->sliders.getUnchecked (i)->getSliderStyle(), juce::Slider::LinearVertical);
            // The text box is checked along with the style, because a linear style has to drop it
            // too.
            EXPECT_EQ (matrix->getRow (r)->sliders.getUnchecked (i)->getTextBoxPosition(), juce::Slider::NoTextBox);
        }
}

} // namespace kobu::test
