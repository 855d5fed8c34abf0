// The modulation items of a matrix target's slider: the right-click menu of the slider shows
// the container's sources to assign, the connected ones to remove and the custom items, and a
// chosen item changes the matrix data and the slider's rings.

#include "../GlobalModulationTestHelpers.h"

#include "core/modulation/MatrixIds.h"
#include "core/modulation/ui/IntensityTextConverter.h"
#include "modules/generators/ui/GlobalContainerMatrixModulationPopup.h"
#include "modules/modulators/MatrixModulator.h"
#include "ui/widgets/KoSlider.h"
#include "ui/widgets/KoSliderHoverPopup.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

class GlobalContainerMatrixModulationPopupTest : public GlobalModulationTest
{
protected:
    void SetUp() override
    {
        GlobalModulationTest::SetUp();
        sine = new SineSynth (&mc, "Sine", 8);
        root->getHandler()->add (sine, nullptr);

        parent.setSize (400, 300);
        // The slider of a matrix target: it shows modulation and names the target "Cutoff".
        auto* cutoff = new MatrixModulator (&mc, "Cutoff", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (cutoff, nullptr);

        slider = std::make_unique<KoSlider> ("Cutoff");
        slider->setup (cutoff, MatrixModulator::Value, "Value");
        slider->setBounds (10, 10, 128, 48);
        parent.addAndMakeVisible (*slider);
    }

    void TearDown() override
    {
        slider = nullptr;
        GlobalModulationTest::TearDown();
    }

    /** The menu's entries as "id text" lines, sub-menus indented, headers as "# text". */
    static void describe (const juce::PopupMenu& menu, juce::StringArray& lines, const juce::String& indent = {})
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSectionHeader)
                lines.add (indent + "# " + item.text);
            else if (item.isSeparator)
                lines.add (indent + "---");
            else if (item.subMenu != nullptr)
            {
                lines.add (indent + item.text + (item.isEnabled ? "" : " (disabled)"));
                describe (*item.subMenu, lines, indent + "  ");
            }
            else if (item.itemID >= 9000)
                lines.add (indent + juce::String (item.itemID) + " " + item.text);
        }
    }

    juce::String modulationItems()
    {
        juce::StringArray lines;
        describe (slider->createAutomationMenu(), lines);

        // Only what follows the modulation header is this popup's.
        const int header = lines.indexOf ("# Modulation for Cutoff");
        lines.removeRange (0, header);
        return lines.joinIntoString ("\n");
    }

    int connectionsOfCutoff (GlobalModulatorContainer& c) const
    {
        int n = 0;

        for (const auto& connection : c.getRuntimeSource().getMatrixData())
            n += connection[MatrixIds::TargetId].toString() == "Cutoff" ? 1 : 0;

        return n;
    }

    SineSynth* sine = nullptr;
    juce::Component parent;
    std::unique_ptr<KoSlider> slider;
};

TEST_F (GlobalContainerMatrixModulationPopupTest, ATreeWithoutAContainerGivesTheSliderNoItems)
{
    EXPECT_FALSE (GlobalContainerMatrixModulationPopup::attachTo (*slider, "Cutoff"));
    EXPECT_EQ (GlobalContainerMatrixModulationPopup::create (nullptr, "Sine"), nullptr);

    juce::StringArray lines;
    describe (slider->createAutomationMenu(), lines);
    EXPECT_FALSE (lines.contains ("# Modulation for Cutoff"));
}

TEST_F (GlobalContainerMatrixModulationPopupTest, TheSlidersMenuAssignsAndRemovesSourcesAndRefreshesItsRings)
{
    auto* container = addContainer();
    MatrixIds::Helpers::addConnection (container->getRuntimeSource().getMatrixData(), "Cutoff", 1);
    container->setCustomPopupItems ({ "Reset", "Randomise" });

    ASSERT_TRUE (GlobalContainerMatrixModulationPopup::attachTo (*slider, "Cutoff"));

    const juce::StringArray expected { "# Modulation for Cutoff",
                                       "Assign", "  10000 LFO", "  10002 Vel",
                                       "11000 Remove Env",
                                       "---", "12000 Reset", "12001 Randomise" };
    EXPECT_EQ (modulationItems(), expected.joinIntoString ("\n"));

    struct Case { const char* name; int chosenId; int connections; int rings; };

    // In order: assign the LFO (the rings show again, with it), remove the envelope (the first
    // removable of the menu shown; the rings close), assign it again, then a custom item (sent
    // on the container's broadcaster), which leaves the connections and the rings alone.
    // rings -1: no hover popup.
    const Case cases[] = {
        { "assign LFO", 10000, 2, 2 },
        { "remove Env", 11000, 1, -1 },
        { "assign Env again", 10001, 2, 2 },
        { "custom item", 12001, 2, 2 },
        { "remove Env again", 11000, 1, -1 },
    };

    for (const auto& c : cases)
    {
        slider->handleAutomationMenuResult (c.chosenId);
        EXPECT_EQ (connectionsOfCutoff (*container), c.connections) << c.name;

        auto* popup = slider->getHoverPopup();

        if (c.rings < 0)
        {
            EXPECT_EQ (popup, nullptr) << c.name;
            continue;
        }

        ASSERT_NE (popup, nullptr) << c.name;
        EXPECT_EQ (popup->getNumRows(), c.rings) << c.name;
    }

    // The menu built now offers the envelope again and removes the LFO.
    const juce::StringArray after { "# Modulation for Cutoff",
                                    "Assign", "  10001 Env", "  10002 Vel",
                                    "11000 Remove LFO",
                                    "---", "12000 Reset", "12001 Randomise" };
    EXPECT_EQ (modulationItems(), after.joinIntoString ("\n"));
}

TEST_F (GlobalContainerMatrixModulationPopupTest, TheHoverPopupShowsIntensitiesInTheRangeOfTheModulatorThatServesTheTarget)
{
    auto* container = addContainer();
    auto* cutoff = dynamic_cast<MatrixModulator*> (slider->getProcessor());
    ASSERT_NE (cutoff, nullptr);

    // The modulator serves a filter frequency; the connection adds half of it (mode 1).
    cutoff->setTargetData (MatrixModulator::TargetData::fromPreset ("FilterFreq"));
    auto connection = MatrixIds::Helpers::addConnection (container->getRuntimeSource().getMatrixData(), "Cutoff", 1);
    connection.setProperty (MatrixIds::Mode, 1, nullptr);
    connection.setProperty (MatrixIds::Intensity, 0.5f, nullptr);

    MatrixIds::Helpers::IntensityTextConverter::ConstructData cd;
    const auto range = cutoff->getRangeReference();
    cd.modulatedModule = range.processor;
    cd.targetAttribute = range.index;
    cd.converterModeName = range.textMode;
    cd.targetRange = range.range.range;
    cd.intensityMode = 1;
    const auto expected = ValueToTextConverter::createForCustomConverter (new MatrixIds::Helpers::IntensityTextConverter (cd)) (0.5);
    ASSERT_TRUE (expected.contains ("Hz")) << expected;

    // The modulator's own slider, opened as the mouse opens it: the source is named from the
    // container's list.
    slider->showModHoverPopup (true);
    auto* popup = slider->getHoverPopup();
    ASSERT_NE (popup, nullptr);
    ASSERT_EQ (popup->getNumRows(), 1);
    EXPECT_EQ (popup->getSourceName (0), "Env");
    EXPECT_EQ (popup->getValueText (0), expected);

    // A slider of another module whose target the modulator carries as its custom id finds
    // the modulator in the tree.
    cutoff->setCustomId ("Gain");
    connection.setProperty (MatrixIds::TargetId, "Gain", nullptr);

    KoSlider gain ("Gain");
    gain.setup (sine, ModulatorSynth::Gain, "Gain");
    gain.setBounds (10, 100, 128, 48);
    parent.addAndMakeVisible (gain);
    ASSERT_EQ (gain.getMatrixTargetId(), "Gain");

    auto* other = gain.openHoverPopup (container->getRuntimeSource().getMatrixData(), "Gain", { 1 }, { "Env" });
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->getValueText (0), expected);
}

TEST_F (GlobalContainerMatrixModulationPopupTest, TheHoverPopupStaysWhileTheMouseIsBackOverItsSlider)
{
    auto* container = addContainer();
    MatrixIds::Helpers::addConnection (container->getRuntimeSource().getMatrixData(), "Cutoff", 0);

    const auto at = [this] (juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, slider.get(), slider.get(), juce::Time::getCurrentTime(),
                                 { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
    };

    slider->showModHoverPopup (true);
    auto* popup = slider->getHoverPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_FALSE (popup->isMouseOverSlider());

    // Shown again (the mouse came back): the same popup, now held by the slider.
    slider->showModHoverPopup (true);
    EXPECT_EQ (slider->getHoverPopup(), popup);
    EXPECT_TRUE (popup->isMouseOverSlider());

    slider->showModHoverPopup (false);
    EXPECT_EQ (slider->getHoverPopup(), popup) << "held while the mouse is over the slider";

    slider->mouseDown (at());
    EXPECT_EQ (slider->getHoverPopup(), popup) << "a press on the slider under the mouse keeps it";
    slider->mouseUp (at (juce::ModifierKeys()));

    // The mouse leaves: now the slider lets it go, and a press closes it.
    slider->mouseExit (at (juce::ModifierKeys()));
    EXPECT_FALSE (popup->isMouseOverSlider());
    slider->showModHoverPopup (false);
    EXPECT_EQ (slider->getHoverPopup(), nullptr);

    slider->showModHoverPopup (true);
    ASSERT_NE (slider->getHoverPopup(), nullptr);
    slider->mouseDown (at());
    EXPECT_EQ (slider->getHoverPopup(), nullptr);

    // Releasing the mouse shows it again; losing the focus closes it.
    slider->mouseUp (at (juce::ModifierKeys()));
    ASSERT_NE (slider->getHoverPopup(), nullptr);
    slider->focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (slider->getHoverPopup(), nullptr);

    // A source selected elsewhere closes even a held popup.
    slider->showModHoverPopup (true);
    slider->showModHoverPopup (true);
    ASSERT_NE (slider->getHoverPopup(), nullptr);
    ASSERT_TRUE (slider->getHoverPopup()->isMouseOverSlider());
    container->getMatrixSelectionBroadcaster()->sendMessage (juce::sendNotificationAsync, 1);
    ASSERT_TRUE (runMessageLoopUntil ("the popup to close", [&] { return slider->getHoverPopup() == nullptr; }));
}

} // namespace kobu::test
