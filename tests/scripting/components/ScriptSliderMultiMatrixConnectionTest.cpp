// A slider aimed at a target that matrix modulators serve: the connection finds every matrix
// modulator of the target, hands the slider's value to their "Value", shows the first one's
// modulation (its query function, its display buffers) and describes the slider for the
// modulation popup; the knob drawn with that modulation looks as before.

#include "MatrixConnectionTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "modules/effects/GainEffect.h"
#include "modules/modulators/MatrixModulator.h"
#include "scripting/components/ScriptSliderMultiMatrixModulatorConnection.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/components/ui/SliderWrapper.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "modules/generators/ui/GlobalContainerMatrixModulationPopup.h"
#include "ui/widgets/KoSlider.h"

namespace kobu::test
{

class MultiMatrixConnectionTest : public MatrixConnectionTest
{
protected:
    void SetUp() override
    {
        MatrixConnectionTest::SetUp();

        // Two matrix modulators of the target "Cutoff": one by its id, one by its custom id.
        cutoff = new MatrixModulator (&mc, "Cutoff", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (cutoff, nullptr);
        second = new MatrixModulator (&mc, "Second", 8, Modulation::Gain);
        second->setCustomId ("Cutoff");
        sine->getGainChain()->getHandler()->add (second, nullptr);
        other = new MatrixModulator (&mc, "Resonance", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (other, nullptr);
    }

    ScriptSlider::MultiMatrixModulatorConnection* modulatorConnection()
    {
        auto* s = slider ("Knob");
        return s != nullptr ? dynamic_cast<ScriptSlider::MultiMatrixModulatorConnection*> (s->getMatrixConnection()) : nullptr;
    }

    MatrixModulator* cutoff = nullptr;
    MatrixModulator* second = nullptr;
    MatrixModulator* other = nullptr;
};

TEST_F (MultiMatrixConnectionTest, TheSliderDrivesEveryModulatorOfItsTargetAndShowsTheFirstOnesModulation)
{
    buildKnob (0.25);
    auto* connection = modulatorConnection();
    ASSERT_NE (connection, nullptr) << "a matrix modulator's target gets the modulator connection";
    EXPECT_EQ (connection->getModulators(), juce::Array<Processor*> ({ cutoff, second }));

    // The widget's display is the first modulator's own query, asked with that modulator.
    const auto index = content().getComponentIndex ("Knob");
    auto query = script->getModulationQueryFunction (index);
    ASSERT_NE (query, nullptr);
    EXPECT_FALSE (query->getModulationDisplayValue (script, { 0.0, 1.0 }, 0.25).modulationActive);

    auto row = MatrixIds::Helpers::addConnection (matrixData(), "Cutoff", 1);
    row.setProperty (MatrixIds::Intensity, 0.5, nullptr);
    row.setProperty (MatrixIds::Mode, 0, nullptr);
    const auto shown = query->getModulationDisplayValue (script, { 0.0, 1.0 }, 0.25);
    EXPECT_TRUE (shown.modulationActive);
    EXPECT_DOUBLE_EQ (shown.valueNormalized, 0.25);

    // The first modulator's display buffer of each source; none for a source without a row.
    EXPECT_NE (connection->getDisplayBuffer (1), nullptr);
    EXPECT_EQ (connection->getDisplayBuffer (1), cutoff->getMatrixDisplayBuffer (1));
    EXPECT_EQ (connection->getDisplayBuffer (0), nullptr);

    // A changed slider value reaches the "Value" of both, not of the other target's modulator.
    // What the compile announced is delivered first, so that only the script thread's changed()
    // (which routes the value through the processor's attribute) can bring the new value.
    mc.getProcessorDispatchHandler().flush (dispatch::dispatchAsync);
    const auto otherValue = other->getAttribute (MatrixModulator::Value);
    ASSERT_TRUE (runOnScriptThread ("knob.setValue(0.75); knob.changed();").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the modulators' values", [&]
    {
        return cutoff->getAttribute (MatrixModulator::Value) == 0.75f && second->getAttribute (MatrixModulator::Value) == 0.75f;
    }));
    EXPECT_EQ (other->getAttribute (MatrixModulator::Value), otherValue);

    // A value the host sets through the processor's attribute arrives at once.
    script->setAttribute (index, 0.5f, dispatch::dispatchSync);
    EXPECT_EQ (cutoff->getAttribute (MatrixModulator::Value), 0.5f);
    EXPECT_EQ (second->getAttribute (MatrixModulator::Value), 0.5f);
}

TEST_F (MultiMatrixConnectionTest, TheTargetDataDescribesTheSliderAndAnotherTargetGetsACableConnection)
{
    buildKnob (0.5, "knob.set(\"mode\", \"Frequency\");\nknob.set(\"min\", 20);\nknob.set(\"max\", 20000);\n"
                    "knob.set(\"middlePosition\", 1000);\n");
    auto* multi = modulatorConnection();
    ASSERT_NE (multi, nullptr);

    const auto data = multi->getTargetData (0);
    EXPECT_EQ (data.processor.get(), dynamic_cast<Processor*> (script));
    EXPECT_EQ (data.index, content().getComponentIndex ("Knob"));
    EXPECT_EQ (data.textMode, "Frequency");
    EXPECT_EQ (data.mode, 0);
    EXPECT_DOUBLE_EQ (data.range.range.start, 20.0);
    EXPECT_DOUBLE_EQ (data.range.range.end, 20000.0);
    EXPECT_NEAR (data.range.range.convertFrom0to1 (0.5), 1000.0, 1.0e-6);

    // Another target id that no matrix modulator uses: the slider's own value is modulated.
    ASSERT_TRUE (run ("knob.set(\"matrixTargetId\", \"Drive\");").wasOk());
    EXPECT_EQ (modulatorConnection(), nullptr);
    ASSERT_NE (connection(), nullptr);
    EXPECT_EQ (connection()->getTargetData (0).mode, 0);

    ASSERT_TRUE (run ("knob.set(\"matrixTargetId\", \"Resonance\");").wasOk());
    ASSERT_NE (modulatorConnection(), nullptr);
    EXPECT_EQ (modulatorConnection()->getModulators(), juce::Array<Processor*> ({ other }));
}

TEST_F (MultiMatrixConnectionTest, KnobsOfAModulatorTargetAndOfACableTargetShowTheirModulation)
{
    // The modulator connection draws the modulator's picture (its scaling row pulls the band
    // down from the value), the cable connection its own (a bipolar row widens it both ways).
    buildKnob (0.6, "const var cable = Content.addKnob(\"Cable\", 140, 0);\n"
                    "cable.set(\"matrixTargetId\", \"Drive\");\n");
    ASSERT_TRUE (run ("cable.setValue(0.4);").wasOk());

    auto row = MatrixIds::Helpers::addConnection (matrixData(), "Cutoff", 0);
    row.setProperty (MatrixIds::Intensity, 0.5, nullptr);
    row.setProperty (MatrixIds::Mode, 0, nullptr);
    auto cableRow = MatrixIds::Helpers::addConnection (matrixData(), "Drive", 1);
    cableRow.setProperty (MatrixIds::Intensity, 0.3, nullptr);
    cableRow.setProperty (MatrixIds::Mode, 2, nullptr);

    dispatchPendingMessages();
    ScriptContentComponent shownContent (script);
    shownContent.setBounds (0, 0, 280, 50);

    for (auto* name : { "Knob", "Cable" })
    {
        auto* w = dynamic_cast<ScriptCreatedComponentWrappers::SliderWrapper*> (shownContent.getWrapper (content().getComponentIndex (name)));
        ASSERT_NE (w, nullptr) << name;
        auto* knob = w->getSlider();
        ASSERT_NE (knob, nullptr) << name;
        ASSERT_NE (knob->getModUpdater(), nullptr) << name;
        ASSERT_NE (knob->getModUpdater()->getUpdateFunction(), nullptr) << name << ": the widget asks the connection's query";
        knob->getModUpdater()->timerCallback();
        EXPECT_TRUE (knob->getModUpdater()->getLastValues().modulationActive) << name;
    }

    EXPECT_MATCHES_REFERENCE_IMAGES (shownContent, "matrix-sliders");
}

TEST_F (MultiMatrixConnectionTest, ASliderShowsTheModulationOfTheParameterItIsConnectedTo)
{
    // By the script method, or by driving a matrix modulator's "Value": the widget asks the
    // parameter's query and its menu offers the parameter's matrix connections. An effect's
    // parameter is asked as a modulator's is.
    sine->getEffectChain()->getHandler()->add (new GainEffect (&mc, "Level"), nullptr);
    buildKnob (0.5, "const var byMethod = Content.addKnob(\"ByMethod\", 140, 0);\n"
                    "byMethod.connectToModulatedParameter(\"LFO1\", \"Frequency\");\n"
                    "const var gain = Content.addKnob(\"Gain\", 280, 0);\n"
                    "gain.connectToModulatedParameter(\"Sine\", \"GainModulation\");\n"
                    "const var byValue = Content.addKnob(\"ByValue\", 420, 0);\n"
                    "byValue.set(\"processorId\", \"Resonance\");\n"
                    "byValue.set(\"parameterId\", \"Value\");\n"
                    "const var gone = Content.addKnob(\"Gone\", 560, 0);\n"
                    "gone.connectToModulatedParameter(\"LFO1\", \"Frequency\");\n"
                    "gone.connectToModulatedParameter(\"NoSuchModule\", \"Frequency\");\n"
                    "const var plain = Content.addKnob(\"Plain\", 700, 0);\n"
                    "const var effect = Content.addKnob(\"Effect\", 840, 0);\n"
                    "effect.connectToModulatedParameter(\"Level\", \"Gain\");\n");

    struct Case { const char* name; bool query; const char* popupTarget; };
    const Case cases[] = {
        { "ByMethod", true,  "Frequency" },
        { "Gain",     true,  "GainModulation" },
        { "ByValue",  true,  "Value" },
        { "Gone",     false, "Frequency" },
        { "Plain",    false, "" },
        { "Knob",     true,  "Cutoff" },
        { "Effect",   true,  "Gain" },
    };

    dispatchPendingMessages();
    ScriptContentComponent shownContent (script);
    shownContent.setBounds (0, 0, 980, 50);

    for (const auto& c : cases)
    {
        const auto index = content().getComponentIndex (c.name);
        EXPECT_EQ (script->getModulationQueryFunction (index) != nullptr, c.query) << c.name;
        EXPECT_EQ (component (c.name)->getModulationPopupTarget(), juce::String (c.popupTarget)) << c.name;

        auto* w = dynamic_cast<ScriptCreatedComponentWrappers::SliderWrapper*> (shownContent.getWrapper (index));
        ASSERT_NE (w, nullptr) << c.name;
        auto* knob = w->getSlider();
        ASSERT_NE (knob, nullptr) << c.name;
        EXPECT_EQ (knob->getModUpdater()->getUpdateFunction() != nullptr, c.query) << c.name;

        auto* popup = dynamic_cast<GlobalContainerMatrixModulationPopup*> (knob->getModulationPopupData());
        EXPECT_EQ (popup != nullptr, juce::String (c.popupTarget).isNotEmpty()) << c.name;

        if (popup != nullptr)
        {
            EXPECT_EQ (popup->getData().getTargetId(), juce::String (c.popupTarget)) << c.name;
        }
    }

    // The matrix modulator's query: a row to "Resonance" shows on the knob that drives it.
    auto row = MatrixIds::Helpers::addConnection (matrixData(), "Resonance", 0);
    row.setProperty (MatrixIds::Intensity, 0.5, nullptr);
    auto query = script->getModulationQueryFunction (content().getComponentIndex ("ByValue"));
    ASSERT_NE (query, nullptr);
    EXPECT_TRUE (query->getModulationDisplayValue (script, { 0.0, 1.0 }, 0.5).modulationActive);

    // An empty target id takes the menu items away again.
    ASSERT_TRUE (run ("knob.set(\"matrixTargetId\", \"\");").wasOk());
    EXPECT_EQ (component ("Knob")->getModulationPopupTarget(), juce::String());
}

} // namespace kobu::test
