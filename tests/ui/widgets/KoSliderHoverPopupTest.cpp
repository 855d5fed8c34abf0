/*
 * Opens the hover popup of a modulated slider over hand-built connection data and checks its
 * layout, the editing of a connection, the removal of rows and the style of its text editor. The
 * fixture and the popup share one value tree: a test opens the popup on it, acts on a row and
 * reads the result back from the tree or from the popup. Menu results and the text editor name no
 * row, so a test sets the hovered row first. Closing happens later on the message loop, which has
 * to run before a test can see it.
 */
#include "WidgetTestHelpers.h"

#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "identifiers/SharedIdentifiers.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/widgets/KoSliderHoverPopup.h"

namespace kobu::test
{

/** A linear slider (0 ... 1) of 128 x 48 at (10, 10) in a 400 x 300 parent, bound to the
    sine, with three connections of the matrix data ending at its target (the intensities are
    typed in the target's unit).
*/
class KoSliderHoverPopupTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        parent.setSize (400, 300);
        slider = std::make_unique<KoSlider> ("Balance");
        slider->setMode (KoSlider::Linear);
        slider->setup (sine, ModulatorSynth::Gain, "Gain");
        slider->setBounds (10, 10, 128, 48);
        parent.addAndMakeVisible (*slider);

        // Source i gets mode i and an intensity of 0.25 * (i + 1): 0.25 scaling, 0.5 unipolar and
        // 0.75 in mode 2. Tests rely on these start values, for example the 0.5 of row 1.
        for (int i = 0; i < 3; ++i)
            addConnection (i, 0.25f * (float) (i + 1), i);

        // One of another target: not shown.
        addConnection (5, 1.0f, 0, "Other");
        // The undo test takes one step back, so the history has to start empty, with nothing in it
        // but the popup's own edits.
        undo().clearUndoHistory();
    }

    void TearDown() override
    {
        // The slider is bound to the sine, so it goes before the base fixture cleans up.
        slider = nullptr;
        WidgetTest::TearDown();
    }

    /** A connection to the slider's target (its module's matrix target id of the attribute). */
    void addConnection (int source, float intensity, int mode, const juce::String& target = {})
    {
        // The null undo manager in these calls keeps the set-up data out of the undo history.
        juce::ValueTree c (MatrixIds::Connection);
        c.setProperty (MatrixIds::SourceIndex, source, nullptr);
        // An empty target stands for the slider's own id; a named one makes a connection that the
        // popup has to leave out.
        c.setProperty (MatrixIds::TargetId, target.isEmpty() ? slider->getMatrixTargetId() : target, nullptr);
        c.setProperty (MatrixIds::Intensity, intensity, nullptr);
        c.setProperty (MatrixIds::Mode, mode, nullptr);
        c.setProperty (MatrixIds::Inverted, false, nullptr);
        matrixData.appendChild (c, nullptr);
    }

    // Opens the popup with one row per index handed over, not per connection in the tree: open (1)
    // shows one row although the tree holds four connections. The result is null when the
    // look-and-feel lays out no ring.
    KoSlider::HoverPopup* open (int numRows = 3)
    {
        juce::Array<int> indexes;
        juce::StringArray names;

        for (int i = 0; i < numRows; ++i)
        {
            indexes.add (i);
            names.add ("LFO " + juce::String (i + 1));
        }

        return slider->openHoverPopup (matrixData, slider->getMatrixTargetId(), indexes, names);
    }

    juce::Component parent;
    std::unique_ptr<KoSlider> slider;
    juce::ValueTree matrixData { MatrixIds::MatrixData };
};

TEST_F (KoSliderHoverPopupTest, ThreeConnectionsGiveA220By50PopupUnderTheSlider)
{
    auto* popup = open();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getParentComponent(), &parent);
    // Width: 10 margin + 3 rings of 30 + 10 gap + 100 text + 10 margin = 220; height: 10 + 30 + 10
    // = 50. The slider ends at y = 10 + 48 = 58, so a top of 53 lays 5 pixels of the popup's
    // margin over it.
    EXPECT_EQ (popup->getBounds(), juce::Rectangle<int> (0, 53, 220, 50));
    EXPECT_EQ (popup->getRowBounds (0), juce::Rectangle<int> (10, 10, 30, 30));
    EXPECT_EQ (popup->getRowBounds (2), juce::Rectangle<int> (70, 10, 30, 30));
    EXPECT_EQ (popup->getTextBounds(), juce::Rectangle<int> (110, 10, 100, 30));

    // Clicks outside the rings and the read-out (the margin over the slider) pass through.
    EXPECT_FALSE (popup->hitTest (5, 2));
    // Inside the first ring (10 ... 40 both ways); the next point lies in the read-out, which
    // spans x from 110 to 210.
    EXPECT_TRUE (popup->hitTest (15, 15));
    EXPECT_TRUE (popup->hitTest (150, 20));

    EXPECT_FLOAT_EQ (popup->getCurrentValue (1), 0.5f);
}

TEST_F (KoSliderHoverPopupTest, ALookAndFeelThatLaysOutNoRingShowsNoPopup)
{
    // As a scripted look-and-feel answers while its script cannot be asked, or with no areas.
    struct NoRings : public juce::LookAndFeel_V4,
                     public KoSlider::HoverPopupLookandFeel
    {
        PositionData getPositionData (KoSlider&, const juce::StringArray&) override
        {
            // Only the text area is filled in, so the popup has a place for its read-out but no
            // ring for its three rows.
            PositionData d;
            d.textBounds = { 10, 70, 100, 30 };
            return d;
        }
    };

    NoRings laf;
    slider->setLookAndFeel (&laf);
    const auto numChildren = parent.getNumChildComponents();

    EXPECT_EQ (open(), nullptr);
    EXPECT_EQ (slider->getHoverPopup(), nullptr);
    // A refused popup must not stay behind as a child of the parent either.
    EXPECT_EQ (parent.getNumChildComponents(), numChildren);

    // The look-and-feel is a local and the slider outlives it, so it has to be detached before the
    // test ends.
    slider->setLookAndFeel (nullptr);
    EXPECT_NE (open(), nullptr) << "the default layout has a ring per connection";
}

TEST_F (KoSliderHoverPopupTest, ATypedIntensityIsClampedAndUndoable)
{
    auto* popup = open();
    ASSERT_NE (popup, nullptr);
    // A value tree is a handle to shared data, so this copy shows what the popup writes later on.
    const auto c = matrixData.getChild (0);

    // A scaling connection (row 0) reads its text as a percentage.
    popup->setIntensityFromText (0, "40");
    EXPECT_FLOAT_EQ ((float) c[MatrixIds::Intensity], 0.4f);

    // 200 percent would be 2.0; it stops at 1.0, in the tree and in the value the popup reports.
    popup->setIntensityFromText (0, "200");
    EXPECT_FLOAT_EQ ((float) c[MatrixIds::Intensity], 1.0f);
    EXPECT_FLOAT_EQ (popup->getCurrentValue (0), 1.0f);

    popup->setIntensityFromText (0, "-500");   // a scaled connection stops at 0
    EXPECT_FLOAT_EQ ((float) c[MatrixIds::Intensity], 0.0f);

    // The unipolar one (row 1) goes down to -1.
    popup->setIntensityFromText (1, "-5");
    // As a percentage, -5 would give -0.05 and reach no limit. This row reads the text in the
    // target's unit instead, which lands beyond the end and is held at -1.
    EXPECT_FLOAT_EQ ((float) matrixData.getChild (1)[MatrixIds::Intensity], -1.0f);

    // One step brings back the 0.5 from the set-up, since the popup writes through the undo
    // manager.
    ASSERT_TRUE (undo().undo());
    EXPECT_FLOAT_EQ ((float) matrixData.getChild (1)[MatrixIds::Intensity], 0.5f);
}

TEST_F (KoSliderHoverPopupTest, ModeChangesKeepTheIntensityAndWidenTheDragRange)
{
    auto* popup = open();
    ASSERT_NE (popup, nullptr);
    // The menu results below apply to this row.
    popup->setHoverIndex (0);
    matrixData.getChild (0).setProperty (MatrixIds::Intensity, 0.5f, nullptr);

    popup->handleMenuResult (KoSlider::HoverPopup::Unipolar);
    EXPECT_EQ ((int) matrixData.getChild (0)[MatrixIds::Mode], 1);
    EXPECT_FLOAT_EQ (popup->getCurrentValue (0), 0.5f);

    // A long drag down: -1 is the end instead of 0.
    const auto press = popup->getRowBounds (0).getCentre().toFloat();
    popup->mouseDown (mouseEventAt (*popup, press));
    // The event carries the press as its mouse-down point, so the distance is 2000 pixels, far
    // more than the range needs. The press has to come first, as the start of the drag.
    popup->mouseDrag (mouseEventAt (*popup, press.translated (0.0f, 2000.0f), juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_FLOAT_EQ ((float) matrixData.getChild (0)[MatrixIds::Intensity], -1.0f);

    popup->handleMenuResult (KoSlider::HoverPopup::Inverted);
    EXPECT_TRUE ((bool) matrixData.getChild (0)[MatrixIds::Inverted]);
}

TEST_F (KoSliderHoverPopupTest, RemovingTheOnlyConnectionClosesThePopup)
{
    auto* popup = open (1);
    ASSERT_NE (popup, nullptr);
    popup->setHoverIndex (0);
    popup->handleMenuResult (KoSlider::HoverPopup::RemoveConnection);

    // Three connections of the slider and one of the other target make four; one is removed.
    EXPECT_EQ (matrixData.getNumChildren(), 3);
    EXPECT_FALSE (popup->getConnection (0).isValid());
    // Waits on the slider's answer and not on the local pointer, which no longer points to a popup
    // once it has closed.
    ASSERT_TRUE (runMessageLoopUntil ("the popup to close", [&] { return slider->getHoverPopup() == nullptr; }));

    // With more rows, only the row goes.
    popup = open (3);
    ASSERT_NE (popup, nullptr);
    popup->setHoverIndex (1);
    popup->handleMenuResult (KoSlider::HoverPopup::RemoveConnection);
    // The row count falls at once, without a run of the message loop, and the same popup stays
    // open.
    EXPECT_EQ (popup->getNumRows(), 2);
    EXPECT_EQ (slider->getHoverPopup(), popup);
}

TEST_F (KoSliderHoverPopupTest, InAStyleSheetInterfaceTheValueEditorTakesTheSheetOfTextInputs)
{
    // The smallest parent that can hold a style sheet: a component that is also a style-sheet
    // root.
    struct Root : public juce::Component,
                  public simple_css::CSSRootComponent
    {
    };

    Root root;
    root.setSize (400, 300);
    ASSERT_TRUE (root.setStyleSheets (juce::String ("input { color: #FF0000; padding: 3px; }")).wasOk());
    // The fixture's parent moves below the root before the popup opens, so the popup and its
    // editor lie inside the interface that has the sheet.
    root.addAndMakeVisible (parent);
    parent.setBounds (root.getLocalBounds());

    auto* popup = open();
    ASSERT_NE (popup, nullptr);
    popup->setHoverIndex (0);
    popup->showEditor();

    auto* editor = popup->getValueEditor();
    ASSERT_NE (editor, nullptr);
    // The sheet's colour has no alpha and comes out opaque; the padding of 3px becomes a border of
    // 3 on all four sides.
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colour (0xffff0000));
    EXPECT_EQ (editor->getBorder(), juce::BorderSize<int> (3));

    // The parent belongs to the fixture and outlives this local root, so it is taken out before
    // the root goes.
    root.removeChildComponent (&parent);
}

TEST_F (KoSliderHoverPopupTest, ThreeRingsImage)
{
    auto* popup = open();
    ASSERT_NE (popup, nullptr);
    matrixData.getChild (2).setProperty (MatrixIds::Mode, 2, nullptr);
    // Hovers the middle ring by hand, so that the picture shows a known state.
    popup->setHoverIndex (1);

    EXPECT_MATCHES_REFERENCE_IMAGES (*popup, "hoverpopup-three-rings");
}

} // namespace kobu::test
