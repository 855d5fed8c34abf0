// The plotter panel: the modulations it offers, the plotter it links to the connected one,
// and the colours the plotter takes.

#include "ProcessorPanelTestHelpers.h"

#include "ui/widgets/Plotter.h"
#include "modules/modulators/LfoModulator.h"
#include "ui/panels/PlotterPanel.h"
#include "plugin/ui/ProcessorPanels.h"

namespace kobu::test
{

// Follows the link between a modulation and the plotter that draws it. A panel creates the plotter
// for its connected module, the modulation keeps a pointer to it, and that pointer has to go when
// the plotter does. Some tests go through the panel or a whole tile, others call setPlotter()
// directly to try replacement and labels. The fixture's LFO sits in the sine's gain chain, whose
// text converter supplies the label texts.
class PlotterPanelTest : public ProcessorPanelTest
{
protected:
    void SetUp() override
    {
        ProcessorPanelTest::SetUp();
        ProcessorPanels::installInterfaceCreators();
        lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
        sine->getGainChain()->getHandler()->add (lfo, nullptr);
    }

    LfoModulator* lfo = nullptr;
};

TEST_F (PlotterPanelTest, LinksAPlotterToTheConnectedModulationOnly)
{
    FloatingTile tile (&mc);
    EXPECT_NE (dynamic_cast<PlotterPanel*> (tile.getPanelFactory().createContent ("Plotter", &tile).get()), nullptr);

    PlotterPanel panel (&mc, nullptr);
    panel.setContentWithUndo (lfo, -1);
    auto* plotter = dynamic_cast<Plotter*> (panel.getContentComponent());
    ASSERT_NE (plotter, nullptr);
    EXPECT_EQ (lfo->getPlotter(), plotter);

    // Another module: the plotter goes, and the LFO's link with it.
    panel.setContentWithUndo (sine, -1);
    EXPECT_EQ (lfo->getPlotter(), nullptr);
    EXPECT_NE (dynamic_cast<Plotter*> (panel.getContentComponent()), nullptr) << "an unlinked plotter";

    // A second plotter stays linked when the first one goes.
    auto first = std::make_unique<Plotter>();
    Plotter second;
    lfo->setPlotter (first.get());
    lfo->setPlotter (&second);
    // The first plotter is destroyed when the LFO already points to the second. A destructor that
    // cleared the link without checking whose it is would leave null here.
    first.reset();
    EXPECT_EQ (lfo->getPlotter(), &second);
    // The second plotter lives on the stack and the LFO outlives it, so the link is cut before the
    // test ends.
    lfo->setPlotter (nullptr);

    juce::StringArray ids;
    panel.fillModuleList (ids);
    EXPECT_TRUE (ids.contains ("LFO"));
    // The sine could be connected by hand above, but it is not a modulation and so is not offered.
    EXPECT_FALSE (ids.contains ("Sine"));
}

TEST_F (PlotterPanelTest, ALinkedPlotterSpeaksTheModulationsModeAndItsChainsTexts)
{
    Plotter plain;
    lfo->setPlotter (&plain);
    EXPECT_EQ (plain.mode, 0);
    // The converter is called on the next line, so an unset one has to stop the test here.
    ASSERT_TRUE (sine->getGainChain()->getTextConverter());
    EXPECT_EQ (plain.getBottomLabel(), sine->getGainChain()->getTextConverter() (0.0f)) << "the gain chain's decibels";

    // A chain shown itself speaks its own texts: the gain chain's decibels, not percentages.
    {
        PlotterPanel panel (&mc, nullptr);
        panel.setContentWithUndo (sine->getGainChain(), -1);
        auto* chainPlotter = dynamic_cast<Plotter*> (panel.getContentComponent());
        ASSERT_NE (chainPlotter, nullptr);
        ASSERT_EQ (sine->getGainChain()->getPlotter(), chainPlotter);
        EXPECT_EQ (chainPlotter->getTopLabel(), sine->getGainChain()->getTextConverter() (1.0f));
        EXPECT_EQ (chainPlotter->getBottomLabel(), sine->getGainChain()->getTextConverter() (0.0f));
        EXPECT_NE (chainPlotter->getTopLabel(), "100%");
    }

    // The converter and the mode change before the new plotter is linked. In pitch mode the labels
    // stand for 1 and -1, so this converter gives 12 st and -12 st; in gain mode the bottom label
    // stood for 0.
    sine->getGainChain()->setTextConverter ([] (float v) { return juce::String (juce::roundToInt (v * 12.0f)) + " st"; });
    lfo->setMode (Modulation::Pitch, juce::dontSendNotification);

    Plotter plotter;
    lfo->setPlotter (&plotter);
    EXPECT_EQ (plotter.mode, 1);
    EXPECT_EQ (plotter.getTopLabel(), "12 st");
    EXPECT_EQ (plotter.getBottomLabel(), "-12 st");
    lfo->setPlotter (nullptr);
}

TEST_F (PlotterPanelTest, PlotterTakesThePanelsColours)
{
    PlotterPanel panel (&mc, nullptr);
    auto* layout = new juce::DynamicObject();
    auto* colours = new juce::DynamicObject();
    colours->setProperty ("itemColour1", "ffff0000");
    layout->setProperty ("ColourData", juce::var (colours));
    layout->setProperty ("ProcessorId", "LFO");
    panel.fromDynamicObject (juce::var (layout));

    auto* plotter = dynamic_cast<Plotter*> (panel.getContentComponent());
    ASSERT_NE (plotter, nullptr);
    // The numbers are the plotter's colour ids. The layout names only itemColour1, found under id
    // 1; the other three show what a plotter gets when nothing is set, such as white at alpha
    // 0x44, 68 of 255, for id 2.
    EXPECT_EQ (plotter->findColour (1), juce::Colour (0xffff0000));
    EXPECT_EQ (plotter->findColour (16), juce::Colour (0x00ffffff));
    EXPECT_EQ (plotter->findColour (2), juce::Colour (0x44ffffff));
    EXPECT_EQ (plotter->findColour (256), juce::Colour (0x00000000));
}

TEST_F (PlotterPanelTest, ALinkedPlotterLabelsItsValuesInTheTilesFont)
{
    struct Case
    {
        const char* font;
        double size;
        float expectedHeight;
    };

    const Case cases[] = {
        { "Oxygen", 30.0, 30.0f },
        { "Oxygen Bold", 9.0, 9.0f },
        { "", 30.0, 30.0f },    // no font named: the panel's default font at the tile's size
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.font);
        auto description = connection ("LFO", -1);
        auto* object = description.getDynamicObject();
        object->setProperty ("Type", "Plotter");

        // For an empty name the property is left out altogether, so this case covers a layout
        // without a font, not one with an empty string.
        if (juce::String (c.font).isNotEmpty())
            object->setProperty ("Font", c.font);

        object->setProperty ("FontSize", c.size);

        // The tile creates its panel and connects it to the LFO from the description alone, so the
        // plotter is already linked when the checks begin.
        FloatingTile tile (&mc, nullptr, description);
        auto* panel = dynamic_cast<PlotterPanel*> (tile.getCurrentContent());
        ASSERT_NE (panel, nullptr);
        auto* plotter = dynamic_cast<Plotter*> (panel->getContentComponent());
        ASSERT_NE (plotter, nullptr);
        ASSERT_EQ (lfo->getPlotter(), plotter);

        EXPECT_FLOAT_EQ (plotter->getLabelFont().getHeight(), c.expectedHeight);
        // The typeface is compared with the panel's own and not with a fixed name, so the check
        // also covers the case without a named font.
        EXPECT_EQ (plotter->getLabelFont().getTypefaceName(), panel->getFont().getTypefaceName());
        EXPECT_EQ (plotter->getLabelFont().getTypefacePtr(), panel->getFont().getTypefacePtr());
    }
}

} // namespace kobu::test
