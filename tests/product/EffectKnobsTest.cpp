// The knobs of the nine effects as a musician meets them in a host, in the product made from its
// embedded data: with each effect in a slot, every knob that the window shows changes the sound
// from its minimum to its maximum, and the knobs that it hides are exactly those that change
// nothing; the host's text of each knob is the window's, in words and units, a text that the
// host hands back sets the value it names, and an effect change asks the host to read the
// parameters again.

#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/components/ui/InterfaceContentPanel.h"
#include "ui/widgets/KoSlider.h"
#include "ProductHomeTest.h"

#include <atomic>
#include <cmath>
#include <functional>

namespace kobu::test
{

namespace effectKnobs
{
    const juce::StringArray effectNames { "Wobble", "Width", "Tone", "Saturation", "Reverb", "Gate", "Filter", "Delay", "Chorus" };

    /** An effect and the knobs set first (as texts, by their 1-based number) so that the others
        are heard: the delay and the chorus start dry.
    */
    struct EffectCase
    {
        const char* effect;
        std::vector<std::pair<int, const char*>> context;
    };

    const EffectCase effectCases[] = {
        { "Wobble", {} },
        { "Width", {} },
        { "Tone", {} },
        { "Saturation", {} },
        { "Reverb", {} },
        { "Gate", {} },                      // chosen, it chops at sixteenths
        { "Filter", {} },
        { "Delay", { { 2, "50 %" } } },      // its mix: the echoes are heard
        { "Chorus", { { 1, "50 %" } } },     // its mix
    };

    void PrintTo (const EffectCase& c, std::ostream* os)    { *os << c.effect; }

    juce::AudioProcessorParameter& findParameter (juce::AudioProcessor& p, const juce::String& name)
    {
        for (auto* parameter : p.getParameters())
            if (parameter->getName (100) == name)
                return *parameter;

        throw std::runtime_error ("no parameter " + name.toStdString());
    }

    juce::String knobName (int knob)                { return "Slot 1 Param " + juce::String (knob); }

    HardcodedMasterFX* findSlot (FrontendProcessor& fp, int n)
    {
        ProcessorHelpers::ProcessorList list;
        ProcessorHelpers::collectAllProcessors (list, fp.getRootChain());

        for (auto& p : list)
            if (p != nullptr && p->getId() == "Effect Slot " + juce::String (n))
                return dynamic_cast<HardcodedMasterFX*> (p.get());

        return nullptr;
    }

    HardcodedMasterFX* findFirstSlot (FrontendProcessor& fp)   { return findSlot (fp, 1); }

    /** Chooses the effect of slot 1 as a host does, and waits for the slot to hold it. */
    bool chooseEffect (FrontendProcessor& fp, const juce::String& effect)
    {
        auto& chooser = findParameter (fp, "Slot 1 Effect");
        chooser.setValue (chooser.getValueForText (effect));

        auto* slot = findFirstSlot (fp);
        const auto loaded = slot != nullptr && runMessageLoopUntil ("slot 1 to hold the " + effect.toStdString(),
                                                                    [&] { return slot->getCurrentEffectId() == effect; });
        dispatchPendingMessages();
        return loaded;
    }

    /** Sets a knob of slot 1 to a position as the host does, and waits for its parameter. */
    bool setKnob (FrontendProcessor& fp, int knob, float position)
    {
        findParameter (fp, knobName (knob)).setValue (position);

        auto* slot = findFirstSlot (fp);
        const auto knobs = slot != nullptr ? slot->getKnobTexts()->getKnobs() : nullptr;

        if (knobs == nullptr || knob > knobs->getNumParameters())
            return knobs != nullptr;

        const auto expected = (float) knobs->getParameterValue (knob - 1, position);
        return runMessageLoopUntil ("knob " + std::to_string (knob) + " to reach its parameter", [&]
        {
            return std::abs (slot->getAttribute (knob - 1) - expected) <= 1.0e-4f * juce::jmax (1.0f, std::abs (expected));
        });
    }

    /** A second of a note through the product: C3 for 0.3 s, then its tails. */
    juce::AudioBuffer<float> renderNote (FrontendProcessor& fp)
    {
        constexpr int blockSize = 512;
        constexpr int numBlocks = 94;
        fp.setRateAndBufferSizeDetails (48000.0, blockSize);
        fp.prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> output (2, blockSize * numBlocks);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < numBlocks; ++b)
        {
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            else if (b == 28)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

            buffer.clear();
            fp.processBlock (buffer, midi);
            midi.clear();

            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, b * blockSize, buffer, c, 0, blockSize);
        }

        fp.releaseResources();
        return output;
    }

    float getLargestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return largest;
    }

    /** Hears of the host's requests to read the parameters' descriptions again. */
    struct ParameterInfoWatch : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.parameterInfoChanged)
                ++count;
        }

        std::atomic<int> count { 0 };
    };

//==============================================================================
class EffectKnobSounds : public ProductHomeTest,
                         public ::testing::WithParamInterface<EffectCase>
{
protected:
    /** The note through a fresh instance with the effect in slot 1, its context set and one
        knob at a position.
    */
    juce::AudioBuffer<float> render (int knob, float position)
    {
        auto fp = createProduct();

        if (fp == nullptr || ! chooseEffect (*fp, GetParam().effect))
            return {};

        for (const auto& [k, text] : GetParam().context)
        {
            auto& p = findParameter (*fp, knobName (k));
            EXPECT_TRUE (setKnob (*fp, k, p.getValueForText (text))) << text;
        }

        EXPECT_TRUE (setKnob (*fp, knob, position));
        return renderNote (*fp);
    }
};

TEST_P (EffectKnobSounds, EachShownKnobChangesTheSoundAndEachHiddenOneChangesNothing)
{
    const juce::String effect (GetParam().effect);
    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    ASSERT_TRUE (chooseEffect (*fp, effect));

    auto* slot = findFirstSlot (*fp);
    ASSERT_NE (slot, nullptr);
    const auto knobs = slot->getKnobTexts()->getKnobs();
    ASSERT_NE (knobs, nullptr);

    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);

    for (int knob = 1; knob <= 5; ++knob)
    {
        SCOPED_TRACE (effect + " knob " + juce::String (knob));
        const auto shown = knobs->hasKnob (knob - 1);
        auto* widget = interface->getScriptingContent()->getComponent ("Effect1Param" + juce::String (knob));
        ASSERT_NE (widget, nullptr);
        EXPECT_EQ ((bool) widget->getPropertyValue ("visible"), shown) << "the window shows the knobs that act";

        if (knob > knobs->getNumParameters())
        {
            // No parameter behind it: nothing to hear, and the host says so.
            EXPECT_EQ (findParameter (*fp, knobName (knob)).getText (0.5f, 100), "Not used by " + effect);
            continue;
        }

        const auto atMinimum = render (knob, 0.0f);
        const auto atMaximum = render (knob, 1.0f);
        ASSERT_GT (atMinimum.getNumSamples(), 0);
        ASSERT_EQ (atMinimum.getNumSamples(), atMaximum.getNumSamples());
        // (The gate at "1/1" keeps the whole second closed: its first phase after a start.)
        EXPECT_GT (juce::jmax (atMinimum.getMagnitude (0, atMinimum.getNumSamples()),
                               atMaximum.getMagnitude (0, atMaximum.getNumSamples())), 0.001f) << "the note is heard";

        const auto difference = getLargestDifference (atMinimum, atMaximum);

        if (shown)
            EXPECT_GT (difference, 1.0e-3f) << "a shown knob that changes nothing";
        else
            EXPECT_EQ (difference, 0.0f) << "a hidden knob that changes the sound";
    }
}

INSTANTIATE_TEST_SUITE_P (Effects, EffectKnobSounds, ::testing::ValuesIn (effectCases),
                          [] (const auto& info) { return std::string (info.param.effect); });

//==============================================================================
class EffectKnobTexts : public ProductHomeTest
{
};

TEST_F (EffectKnobTexts, TheHostReadsEachKnobAsTheWindowShowsItAndATextSetsTheValueItNames)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor";

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    ParameterInfoWatch watch;
    fp->addListener (&watch);

    std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
    auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
    ASSERT_NE (editor, nullptr);
    auto* panel = dynamic_cast<InterfaceContentPanel*> (editor->getInterfaceTile()->getCurrentContent());
    ASSERT_NE (panel, nullptr);
    auto* content = panel->getContent();
    ASSERT_NE (content, nullptr);

    auto* slot = findFirstSlot (*fp);
    ASSERT_NE (slot, nullptr);

    // Every effect in turn in slot 1: the texts follow each change.
    for (const auto& effect : effectNames)
    {
        SCOPED_TRACE (effect);
        const auto requests = watch.count.load();

        if (effect != slot->getCurrentEffectId())
        {
            ASSERT_TRUE (chooseEffect (*fp, effect));
            EXPECT_TRUE (runMessageLoopUntil ("the host to be asked to read the parameters again",
                                              [&] { return watch.count.load() > requests; }));
        }

        const auto knobs = slot->getKnobTexts()->getKnobs();
        ASSERT_NE (knobs, nullptr);
        ASSERT_EQ (knobs->getNetworkId(), effect);

        for (int knob = 1; knob <= 5; ++knob)
        {
            SCOPED_TRACE ("knob " + juce::String (knob));
            auto& parameter = findParameter (*fp, knobName (knob));
            auto* widget = dynamic_cast<KoSlider*> (content->getWidgetFor ("Effect1Param" + juce::String (knob)));
            ASSERT_NE (widget, nullptr);

            const auto shown = knobs->hasKnob (knob - 1);
            ASSERT_TRUE (runMessageLoopUntil ("the window's knob to follow the effect", [&]
            {
                return widget->isVisible() == shown && widget->juce::Component::getName() == knobs->getLabel (knob - 1);
            })) << widget->juce::Component::getName();

            for (auto position : { 0.0f, 0.2f, 0.5f, 0.77f, 1.0f })
            {
                const auto text = parameter.getText (position, 100);
                EXPECT_EQ (text, widget->getTextFromValue (position)) << position;

                // Words or a number with its unit, never a bare number.
                EXPECT_FALSE (text.containsOnly ("0123456789.- ")) << text;
            }

            if (! shown)
            {
                EXPECT_EQ (parameter.getText (0.5f, 100), "Not used by " + effect);
                EXPECT_EQ (parameter.getValueForText ("50 %"), parameter.getValue()) << "no text sets it";
                continue;
            }

            // A text that the host hands back sets the value it names, in the window too; the
            // window's own text entry reads it the same way.
            const auto text = parameter.getText (0.77f, 100);
            parameter.setValue (parameter.getValue() < 0.5f ? 1.0f : 0.0f);
            ASSERT_TRUE (setKnob (*fp, knob, parameter.getValue()));
            ASSERT_NE (parameter.getCurrentValueAsText(), text);

            const auto position = parameter.getValueForText (text);
            ASSERT_TRUE (setKnob (*fp, knob, position));
            EXPECT_EQ (parameter.getCurrentValueAsText(), text);
            EXPECT_TRUE (runMessageLoopUntil ("the window's knob to show the text", [&]
            {
                return widget->getTextFromValue (widget->getValue()) == text;
            })) << widget->getTextFromValue (widget->getValue());
            EXPECT_EQ (parameter.getText ((float) widget->getValueFromText (text), 100), text);
            EXPECT_NEAR (slot->getAttribute (knob - 1), knobs->getParameterValue (knob - 1, position), 1.0e-4);
        }
    }

    created.reset();
    fp->removeListener (&watch);
}

//==============================================================================
class GateSlot : public ProductHomeTest
{
};

TEST_F (GateSlot, AGateThatAnOlderStateStoredBypassedComesBackOnWithItsRhythmOff)
{
    // Before the gate had a switch of its own, the interface bypassed its slot, which no control
    // reaches: a host's project and a preset kept it so.
    struct Case { const char* name; std::function<void (FrontendProcessor&)> restore; };

    juce::MemoryBlock hostState;

    {
        auto older = createProduct();
        ASSERT_NE (older, nullptr);
        auto* gate = findSlot (*older, 6);
        ASSERT_NE (gate, nullptr);
        gate->setAttribute (4, 1.0f, dispatch::dispatchSync);
        gate->setBypassed (true, dispatch::dispatchSync);
        older->getStateInformation (hostState);
    }

    const auto shipped = FrontendHandler::getUserPresetDirectory().getChildFile ("Bright Hall.preset");
    ASSERT_TRUE (shipped.existsAsFile());
    const auto olderPreset = shipped.getSiblingFile ("Older Gate.preset");
    const auto text = shipped.loadFileAsString();
    ASSERT_TRUE (text.contains ("ID=\"Effect Slot 6\" Bypassed=\"0\"") && text.contains ("Active=\"0.0\""));
    ASSERT_TRUE (olderPreset.replaceWithText (text.replace ("ID=\"Effect Slot 6\" Bypassed=\"0\"", "ID=\"Effect Slot 6\" Bypassed=\"1\"")
                                                  .replace ("Active=\"0.0\"", "Active=\"1.0\"")));

    const Case cases[] = {
        { "a host's project", [&hostState] (FrontendProcessor& fp) { fp.setStateInformation (hostState.getData(), (int) hostState.getSize()); } },
        { "a preset", [&olderPreset] (FrontendProcessor& fp) { EXPECT_TRUE (fp.getUserPresetHandler().loadUserPresetFromFile (olderPreset)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto fp = createProduct();
        ASSERT_NE (fp, nullptr);
        c.restore (*fp);

        auto* gate = findSlot (*fp, 6);
        ASSERT_NE (gate, nullptr);
        EXPECT_TRUE (runMessageLoopUntil ("the gate's slot to be on with its rhythm off", [&]
        {
            return ! gate->isBypassed() && gate->getAttribute (4) == 0.0f && fp->getKillStateHandler().getNumPendingTasks() == 0;
        })) << gate->isBypassed() << " " << gate->getAttribute (4);

        EXPECT_EQ (gate->getCurrentEffectId(), "Gate");
        EXPECT_EQ (findParameter (*fp, "Slot 6 Param 5").getCurrentValueAsText(), "Off");

        // Its switch turns it on from the host.
        auto& rhythm = findParameter (*fp, "Slot 6 Param 5");
        rhythm.setValue (rhythm.getValueForText ("On"));
        EXPECT_TRUE (runMessageLoopUntil ("the gate's rhythm to be on", [&] { return gate->getAttribute (4) == 1.0f; }));
    }
}

} // namespace effectKnobs

} // namespace kobu::test
