// The matrix editors as they look: the table with a bipolar row, the slider matrix and the
// controller of the control tile with its three drag handles, each compared with its
// reference images.

#include "MatrixTestHelpers.h"

#include "support/ReferenceImage.h"
#include "ui/css/StyleSheetLookAndFeel.h"
#include "modules/modulators/ui/mpe/MatrixContent.h"
#include "modules/modulators/ui/mpe/MatrixContentRow.h"
#include "modules/modulators/ui/mpe/ModulationMatrixControlPanel.h"
#include "modules/modulators/ui/mpe/SliderMatrix.h"

namespace kobu::test
{

class MatrixEditorImagesTest : public MatrixEditorTest
{
protected:
    /** The sheet of a script interface that shows a matrix editor. */
    static juce::String matrixSheet()
    {
        return R"(
.matrix { background: #2a2a2a; padding: 4px; color: rgba(255,255,255,0.6); font-family: Lato; font-size: 13px; }
th { background: rgba(0,0,0,0.2); }
td { color: rgba(255,255,255,0.5); font-family: Lato; font-size: 12px; }
tr { background: rgba(255,255,255,0.05); border-radius: 3px; margin: 2px; padding: 2px 8px; gap: 8px; }
.targetLabel { color: white; font-family: Lato; font-size: 12px; }
select { background: #444; color: white; border-radius: 3px; font-family: Lato; font-size: 12px; padding: 0px 6px; }
button { background: #444; border-radius: 3px; }
button:checked { background: #9c6; }
.slider { background: #333; border-radius: 3px; }
.slider::before { content: ''; background: #6ac; width: calc(var(--value) * 100%); border-radius: 3px; }
.bipolar::before { background: #c96; }
.slider:empty::before { background: #555; }
.search { background: #1c1c1c; color: white; font-family: Lato; font-size: 13px; padding: 6px; }
#plotter { background: #222; }
)";
    }

    struct Host : public MatrixRoot
    {
        Host() : MatrixRoot (matrixSheet()), laf (*this)
        {
            setLookAndFeel (&laf);
        }

        ~Host() override
        {
            deleteAllChildren();
            setLookAndFeel (nullptr);
        }

        simple_css::StyleSheetLookAndFeel laf;
    };
};

TEST_F (MatrixEditorImagesTest, TheTableWithABipolarRow)
{
    connect ("Cutoff", 0, 0, 0.75);
    auto bipolar = connect ("Pitch", 1, 2, -0.5);
    bipolar.setProperty (MatrixIds::Inverted, true, nullptr);

    Host host;
    auto* table = new MatrixContent (&mc, {});
    host.addAndMakeVisible (table);
    host.setSize (1100, 200);
    deliver();
    table->resized();
    deliver();

    ASSERT_EQ (table->getNumRows(), 2);
    EXPECT_EQ (classesOf (table->getRow (1)->intensitySlider), juce::StringArray ({ "slider", "bipolar" }));
    EXPECT_MATCHES_REFERENCE_IMAGES (host, "table-matrix-bipolar-row");
}

TEST_F (MatrixEditorImagesTest, TheSliderMatrix)
{
    connect ("Cutoff", 0, 0, 0.75);
    connect ("Cutoff", 2, 0, 0.25);
    connect ("Pitch", 1, 2, -0.5);

    Host host;
    auto* matrix = new SliderMatrix (&mc, {});
    host.addAndMakeVisible (matrix);
    host.setSize (500, 160);
    deliver();
    matrix->setSliderStyle ((int) juce::Slider::LinearHorizontal);
    matrix->resized();

    // The intensities read as their modes say: the scaling ones of "Cutoff" as the percentage
    // set, the bipolar one of "Pitch" as a band; an unconnected slider of the bipolar "Pitch"
    // reads as a band too.
    ASSERT_EQ (matrix->getNumRows(), 2);
    const struct { int row, source; const char* text; } texts[] = {
        { 0, 0, "75%" }, { 0, 1, "0%" }, { 0, 2, "25%" }, { 1, 1, "+-25%" }, { 1, 0, "+-50%" },
    };

    for (const auto& t : texts)
    {
        auto* slider = matrix->getRow (t.row)->getSlider (t.source);
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (slider->getTextFromValue (slider->getValue()), juce::String (t.text)) << "row " << t.row << ", source " << t.source;
    }

    EXPECT_MATCHES_REFERENCE_IMAGES (host, "slider-matrix");
}

TEST_F (MatrixEditorImagesTest, TheControllerWithThreeHandles)
{
    ModulationMatrixControlPanel panel (&mc, nullptr);
    panel.setContentWithUndo (container, -1);

    auto* content = panel.getContentComponent();
    ASSERT_NE (content, nullptr);
    content->setSize (640, 64);
    deliver();

    EXPECT_MATCHES_REFERENCE_IMAGES (*content, "matrix-controller-three-handles");
}

} // namespace kobu::test
