// A slider aimed at a target of the modulation matrix: the rows of its target modulate its
// value as the sources' cables deliver theirs (an auxiliary source scaling a row's intensity),
// the modulated value reaches "onControl", the display shows the reachable band, each row's
// ring shows what it does as the audio renders (a voice-start source's through a timer) and
// is what the matrix editor's row plots, the knob and its rows look as before while the
// sources play, and the script processor adds and names connections.

#include "MatrixConnectionTestHelpers.h"

#include "modules/modulators/VelocityModulator.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/components/ui/SliderWrapper.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "modules/modulators/ui/mpe/MatrixContent.h"
#include "modules/modulators/ui/mpe/MatrixContentRow.h"
#include "ui/widgets/KoSlider.h"
#include "ui/widgets/KoSliderHoverPopup.h"
#include "core/modulation/ui/IntensityTextConverter.h"

namespace kobu::test
{

TEST_F (MatrixConnectionTest, RowsModulateTheValueThatReachesTheControlCallback)
{
    struct Case
    {
        const char* what;
        double sliderValue, intensity;
        int mode;
        bool inverted;
        double sourceValue, expected;
    };

    const Case cases[] = {
        { "scaling, source at 1",                 0.8, 0.5, 0, false, 1.0,  0.8 },
        { "scaling, source at 0",                 0.8, 0.5, 0, false, 0.0,  0.4 },
        { "unipolar add, limited to 1",           0.8, 0.5, 1, false, 1.0,  1.0 },
        { "bipolar add, source at 0",             0.8, 0.5, 2, false, 0.0,  0.3 },
        { "inverted: 0.25 acts as 0.75",          0.8, 1.0, 0, true,  0.25, 0.6 },
        { "intensity 3 acts as 1",                0.8, 3.0, 0, false, 0.0,  0.0 },
        { "negative intensity adds downwards",    0.5, -0.25, 1, false, 1.0, 0.25 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        buildKnob (c.sliderValue);
        ASSERT_NE (connection(), nullptr);

        auto row = addRow (0, c.intensity, c.mode, c.inverted);
        EXPECT_EQ (connection()->getNumTargets(), 1);

        cableOf ("LFO1")->sendValue (nullptr, c.sourceValue);
        EXPECT_NEAR ((double) get ("last"), c.expected, 1.0e-6);

        matrixData().removeChild (row, nullptr);
        EXPECT_EQ (connection()->getNumTargets(), 0);
    }
}

TEST_F (MatrixConnectionTest, RowsOfOtherTargetsOrWithoutASourceAreIgnoredAndTwoRowsCombine)
{
    buildKnob (0.8);
    ASSERT_NE (connection(), nullptr);

    // Another target's row and rows whose source is outside the list give no target.
    auto other = MatrixIds::Helpers::addConnection (matrixData(), "Resonance", 0);
    auto missing = MatrixIds::Helpers::addConnection (matrixData(), "Cutoff", 7);
    EXPECT_EQ (connection()->getNumTargets(), 0);

    // A row that is re-aimed at the target joins it; one aimed away leaves it.
    other.setProperty (MatrixIds::TargetId, "Cutoff", nullptr);
    EXPECT_EQ (connection()->getNumTargets(), 1);
    other.setProperty (MatrixIds::TargetId, "Resonance", nullptr);
    EXPECT_EQ (connection()->getNumTargets(), 0);

    // A scaling row of the first source and an adding row of the second.
    addRow (0, 0.5);
    addRow (1, 0.25, 1);
    cableOf ("LFO1")->sendValue (nullptr, 0.0);
    cableOf ("LFO2")->sendValue (nullptr, 1.0);
    EXPECT_NEAR ((double) get ("last"), 0.8 * 0.5 + 0.25, 1.0e-6);

    // Changing a row's mode moves it between the lists.
    matrixData().getChild (matrixData().getNumChildren() - 1).setProperty (MatrixIds::Mode, 0, nullptr);
    EXPECT_NEAR ((double) get ("last"), 0.8 * 0.5 * 1.0, 1.0e-6);
    juce::ignoreUnused (missing);
}

TEST_F (MatrixConnectionTest, AnAuxiliarySourceScalesTheIntensityOfItsRow)
{
    struct Case
    {
        const char* what;
        int auxIndex;
        double auxIntensity, auxValue, expected;
    };

    // The knob's 0.8 under one scaling row of intensity 0.5 whose source sends 0: 0.8 * (1 - I),
    // I the intensity times (AuxIntensity * aux value + 1 - AuxIntensity).
    const Case cases[] = {
        { "no auxiliary source",                          -1, 1.0, 0.0, 0.4 },
        { "AuxIntensity 1, aux value 0: no intensity",     1, 1.0, 0.0, 0.8 },
        { "AuxIntensity 1, aux value 1: all of it",        1, 1.0, 1.0, 0.4 },
        { "AuxIntensity 0.5, aux value 0: half of it",     1, 0.5, 0.0, 0.6 },
        { "an AuxIntensity that is no number counts as 0", 1, std::nan (""), 0.0, 0.4 },
        { "an index outside the sources receives nothing", 7, 1.0, 1.0, 0.8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        buildKnob (0.8);
        auto row = addRow (0, 0.5);
        row.setProperty (MatrixIds::AuxIndex, c.auxIndex, nullptr);
        row.setProperty (MatrixIds::AuxIntensity, c.auxIntensity, nullptr);

        cableOf ("LFO2")->sendValue (nullptr, c.auxValue);
        cableOf ("LFO1")->sendValue (nullptr, 0.0);
        EXPECT_NEAR ((double) get ("last"), c.expected, 1.0e-6);

        // The auxiliary source goes: the row's own intensity again.
        row.setProperty (MatrixIds::AuxIndex, -1, nullptr);
        cableOf ("LFO1")->sendValue (nullptr, 0.0);
        EXPECT_NEAR ((double) get ("last"), 0.4, 1.0e-6);
        matrixData().removeChild (row, nullptr);
    }
}

TEST_F (MatrixConnectionTest, EachRowsRingShowsWhatItDoesToTheValueAsTheAudioRenders)
{
    buildKnob (0.8);
    addRow (0, 0.5);        // scales by 0.5 + 0.5 * LFO1
    addRow (1, 0.25, 1);    // adds 0.25 * LFO2
    auto* c = connection();
    ASSERT_NE (c, nullptr);

    const auto scaling = c->getDisplayBuffer (0), adding = c->getDisplayBuffer (1);
    ASSERT_TRUE (scaling != nullptr && adding != nullptr);
    EXPECT_NE (scaling, adding);
    EXPECT_EQ (c->getDisplayBuffer (2), nullptr) << "no row of that source";
    EXPECT_EQ (scaling->getRingBufferSize(), 5513);
    EXPECT_EQ (scaling->getNumChannels(), 1);

    juce::AudioSampleBuffer shown;
    renderOnAudioThread (1);
    scaling->read (shown);
    adding->read (shown);

    // One value per 8 samples of every block, the last the one for the cable's last value.
    constexpr int numBlocks = 6;
    renderOnAudioThread (numBlocks);

    const struct { const char* what; SimpleRingBuffer::Ptr ring; double expected; } rings[] = {
        { "the scaling row's factor", scaling, 0.5 + 0.5 * cableOf ("LFO1")->getValue() },
        { "the adding row's contribution", adding, 0.25 * cableOf ("LFO2")->getValue() },
    };

    for (const auto& r : rings)
    {
        SCOPED_TRACE (r.what);
        EXPECT_EQ (r.ring->read (shown), numBlocks * blockSize / 8);
        EXPECT_NEAR (shown.getSample (0, shown.getNumSamples() - 1), r.expected, 1.0e-5);
    }

    // Values that no audio thread sends (a script's, the editor's) are not plotted.
    cableOf ("LFO1")->sendValue (nullptr, 0.3);
    EXPECT_EQ (scaling->read (shown), 0);

    // A row that goes takes its ring along.
    matrixData().removeChild (matrixData().getChild (0), nullptr);
    EXPECT_EQ (c->getDisplayBuffer (0), nullptr);
    EXPECT_EQ (c->getDisplayBuffer (1), adding);
}

TEST_F (MatrixConnectionTest, AVoiceStartSourcesRingIsKeptMovingByATimerWithItsLastValue)
{
    container->getModulatorChain()->getHandler()->add (new VelocityModulator (&mc, "Velocity", 8, Modulation::Raw), nullptr);
    buildKnob (0.8);
    auto row = addRow (2, 0.5);
    auto* c = connection();
    ASSERT_NE (c, nullptr);
    const auto ring = c->getDisplayBuffer (2);
    ASSERT_NE (ring, nullptr);

    // A note's value arrives on the audio thread; the timer writes the row's factor from then
    // on, at the control rate of the main chain's sample rate.
    renderOnAudioThread (1);
    onAudioThread ([this] { cableOf ("Velocity")->sendValue (nullptr, 0.2); });
    // What a display shows: the read buffer that the ring refreshes at each display tick (or,
    // while nobody watches it, for the reader that asks).
    ASSERT_TRUE (runMessageLoopUntil ("the timer to plot the note's factor", [&]
    {
        ring->bringReadBufferUpToDate();
        const auto& shown = ring->getReadBuffer();
        return shown.getNumSamples() > 0 && std::abs (shown.getSample (0, shown.getNumSamples() - 1) - 0.6f) < 1.0e-5f;
    }));

    // A source that is not a voice-start one: the timer stops and the ring waits for audio.
    row.setProperty (MatrixIds::SourceIndex, 0, nullptr);
    ASSERT_EQ (c->getDisplayBuffer (0), ring) << "the row keeps its ring";
    runMessageLoopFor (100);
    const auto writeIndex = ring->getWriteIndex();
    runMessageLoopFor (100);
    EXPECT_EQ (ring->getWriteIndex(), writeIndex) << "nothing written without audio";
}

TEST_F (MatrixConnectionTest, AKnobDrivenByCablesShowsItsModulationAndItsRowsPlotItWhileTheSourcesPlay)
{
    // A slow LFO scales the knob, a faster one moves it both ways.
    for (auto [id, hz] : { std::pair { "LFO1", 2.0f }, std::pair { "LFO2", 5.0f } })
        ProcessorHelpers::getFirstProcessorWithId (root.get(), id)->setAttribute (LfoModulator::Frequency, hz, dispatch::dontDispatch);

    buildKnob (0.6);
    addRow (0, 0.5);
    addRow (1, 0.2, 2);

    // A second of audio fills the rings (5513 values at an eighth of 44.1 kHz).
    renderOnAudioThread (87);
    waitForScriptThread();
    dispatchPendingMessages();

    struct Shown : public juce::Component
    {
        Shown (JavascriptMidiProcessor* script, MainController& mc) : content (script), matrix (&mc, "Cutoff")
        {
            addAndMakeVisible (content);
            addAndMakeVisible (matrix);
            setSize (1000, 220);
        }

        void paint (juce::Graphics& g) override      { g.fillAll (juce::Colour (0xff202020)); }

        void resized() override
        {
            content.setBounds (0, 0, getWidth(), 60);
            matrix.setBounds (0, 60, getWidth(), getHeight() - 60);
        }

        ScriptContentComponent content;
        MatrixContent matrix;
    };

    // The menus' fonts are found when the editor lays them out: from JUCE's typeface cache,
    // which another test of the process may have filled with other faces for the same names.
    juce::Typeface::clearTypefaceCache();
    Shown shown (script, mc);
    dispatchPendingMessages();
    shown.matrix.resized();
    dispatchPendingMessages();

    // The knob asks the connection what to draw.
    auto* wrapper = dynamic_cast<ScriptCreatedComponentWrappers::SliderWrapper*> (shown.content.getWrapper (content().getComponentIndex ("Knob")));
    ASSERT_NE (wrapper, nullptr);
    auto* knob = wrapper->getSlider();
    ASSERT_TRUE (knob != nullptr && knob->getModUpdater() != nullptr && knob->getModUpdater()->getUpdateFunction() != nullptr);
    knob->getModUpdater()->timerCallback();
    EXPECT_TRUE (knob->getModUpdater()->getLastValues().modulationActive);

    // Each row of the editor plots its source's ring of the knob's connection.
    ASSERT_EQ (shown.matrix.getNumRows(), 2);

    for (int i = 0; i < 2; ++i)
    {
        auto& row = *shown.matrix.getRow (i);
        EXPECT_EQ (row.plotter.getComplexData(), connection()->getDisplayBuffer ((int) row.data[MatrixIds::SourceIndex]).get()) << "row " << i;
    }

    // Each row's box shows the intensity as its mode reads it: the scaling row as a percentage,
    // the bipolar one as the band it spans in the knob's own unit.
    const std::pair<int, const char*> texts[] = { { 0, "50%" }, { 1, "+-0.6" } };

    for (auto [i, text] : texts)
    {
        auto& slider = shown.matrix.getRow (i)->intensitySlider;
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), juce::String (text)) << "row " << i;

        juce::String boxText;

        for (auto* child : slider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
                boxText = box->getText();

        EXPECT_EQ (boxText, juce::String (text)) << "the box of row " << i;
    }

    // The rows' plotters draw their rings' read buffers, which the rings refresh at the next
    // display tick.
    for (int i = 0; i < 2; ++i)
    {
        const auto ring = connection()->getDisplayBuffer ((int) shown.matrix.getRow (i)->data[MatrixIds::SourceIndex]);
        ASSERT_NE (ring, nullptr);
        ASSERT_TRUE (runMessageLoopUntil ("the display tick of row " + std::to_string (i),
                                          [&ring] { return ring->getPendingEvent() == ComplexDataUIUpdaterBase::EventType::Idle; }));
    }

    dispatchPendingMessages();
    EXPECT_MATCHES_REFERENCE_IMAGES (shown, "cable-knob-modulated");
}

TEST_F (MatrixConnectionTest, TheTargetIdDecidesWhetherTheConnectionStays)
{
    buildKnob (0.5);
    auto* first = connection();
    ASSERT_NE (first, nullptr);
    EXPECT_NE (script->getModulationQueryFunction (content().getComponentIndex ("Knob")), nullptr);

    // The same id keeps it; another id makes a new one; an empty id deletes it and its query.
    ASSERT_TRUE (run ("knob.set(\"matrixTargetId\", \"Cutoff\");").wasOk());
    EXPECT_EQ (connection(), first);

    ASSERT_TRUE (run ("knob.set(\"matrixTargetId\", \"\");").wasOk());
    EXPECT_EQ (connection(), nullptr);
    EXPECT_EQ (script->getModulationQueryFunction (content().getComponentIndex ("Knob")), nullptr);

    // Aimed at the target again: a new connection that takes the rows already there.
    addRow (0, 0.5);
    ASSERT_TRUE (run ("knob.set(\"matrixTargetId\", \"Cutoff\");").wasOk());
    ASSERT_NE (connection(), nullptr);
    EXPECT_EQ (connection()->getNumTargets(), 1);
}

using MatrixConnectionWithoutContainer = ContentTest;

TEST_F (MatrixConnectionWithoutContainer, ASliderGetsNoConnectionWithoutAGlobalContainer)
{
    runInit ("const var knob = Content.addKnob(\"Knob\", 0, 0);\n"
             "knob.set(\"matrixTargetId\", \"Cutoff\");\n");
    auto* s = slider ("Knob");
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->getMatrixConnection(), nullptr);
    EXPECT_EQ (s->getPropertyValueByIndex (ScriptSlider::matrixTargetId).toString(), "Cutoff");
}

TEST_F (MatrixConnectionTest, TheDisplayShowsTheScaledValueAndTheReachableBand)
{
    buildKnob (0.5);
    const auto index = content().getComponentIndex ("Knob");
    auto query = script->getModulationQueryFunction (index);
    ASSERT_NE (query, nullptr);

    // No row: nothing to show.
    auto d = query->getModulationDisplayValue (script, { 0.0, 1.0 }, 0.5);
    EXPECT_FALSE (d.modulationActive);
    EXPECT_DOUBLE_EQ (d.valueNormalized, 0.5);

    addRow (0, 0.5);
    cableOf ("LFO1")->sendValue (nullptr, 0.6);
    d = query->getModulationDisplayValue (script, { 0.0, 1.0 }, 0.5);
    EXPECT_TRUE (d.modulationActive);
    EXPECT_NEAR (d.scaledValue, 0.5 * (0.5 * 0.6 + 0.5), 1.0e-9);
    EXPECT_NEAR (d.modMinValue, 0.25, 1.0e-9);
    EXPECT_NEAR (d.modMaxValue, 0.5, 1.0e-9);

    // A bipolar adding row widens the band both ways.
    addRow (1, 0.2, 2);
    d = query->getModulationDisplayValue (script, { 0.0, 1.0 }, 0.5);
    EXPECT_NEAR (d.modMinValue, 0.05, 1.0e-9);
    EXPECT_NEAR (d.modMaxValue, 0.7, 1.0e-9);

    // The connection goes: the query the widget may still hold answers without its rows.
    ASSERT_TRUE (run ("knob.set(\"matrixTargetId\", \"\");").wasOk());
    d = query->getModulationDisplayValue (script, { 0.0, 1.0 }, 0.5);
    EXPECT_FALSE (d.modulationActive);
}

TEST_F (MatrixConnectionTest, TheProcessorAddsAndNamesConnectionsOfItsControls)
{
    buildKnob (0.5, "const var plain = Content.addKnob(\"Plain\", 0, 100);\n");
    const auto knob = content().getComponentIndex ("Knob");
    const auto plain = content().getComponentIndex ("Plain");

    EXPECT_EQ (script->getMatrixTargetId (knob), "Cutoff");
    EXPECT_EQ (script->getMatrixTargetId (plain), "Plain");

    script->addMatrixConnection (knob, 1);
    script->addMatrixConnection (plain, 0);      // no id, no module: nothing
    script->addMatrixConnection (-1, 0);
    script->addMatrixConnection (99, 0);

    ASSERT_EQ (matrixData().getNumChildren(), 1);
    EXPECT_EQ (matrixData().getChild (0)[MatrixIds::TargetId].toString(), "Cutoff");
    EXPECT_EQ ((int) matrixData().getChild (0)[MatrixIds::SourceIndex], 1);
    EXPECT_EQ (connection()->getNumTargets(), 1);
}

TEST_F (MatrixConnectionTest, TheHoverPopupOfAKnobShowsEachIntensityInTheKnobsRangeAndUnit)
{
    buildKnob (0.5, "knob.set(\"mode\", \"Frequency\"); knob.set(\"min\", 20); knob.set(\"max\", 20000);\n");
    addRow (1, 0.5, 1);

    auto* knob = dynamic_cast<ScriptingApi::Content::ScriptSlider*> (component ("Knob"));
    ASSERT_NE (knob, nullptr);
    ASSERT_NE (knob->getMatrixConnection(), nullptr);

    // What the knob's own connection says for the source, in the row's mode.
    const auto target = knob->getMatrixConnection()->getTargetData (1);
    MatrixIds::Helpers::IntensityTextConverter::ConstructData cd;
    cd.modulatedModule = target.processor;
    cd.targetAttribute = target.index;
    cd.converterModeName = target.textMode;
    cd.targetRange = target.range.range;
    cd.intensityMode = 1;
    const auto expected = ValueToTextConverter::createForCustomConverter (new MatrixIds::Helpers::IntensityTextConverter (cd)) (0.5);
    ASSERT_TRUE (expected.contains ("Hz")) << expected;

    // The widget of the knob: a slider of the script processor's attribute at its index.
    juce::Component parent;
    parent.setSize (400, 300);
    KoSlider slider ("Knob");
    slider.setup (script, content().getComponentIndex ("Knob"), "Knob");
    slider.setBounds (10, 10, 128, 48);
    parent.addAndMakeVisible (slider);

    auto* popup = slider.openHoverPopup (matrixData(), "Cutoff", { 1 }, { "LFO2" });
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getValueText (0), expected);
}

} // namespace kobu::test
