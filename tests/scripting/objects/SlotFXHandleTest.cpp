// The "SlotFX" handle: a compiled-network slot and a network holder chosen by name, the
// exchange of two slots, and the exchange asked for on an audio thread, which the loading
// thread makes.

#include "ModuleHandleTestHelpers.h"

#include "modules/effects/SlotFX.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "scripting/objects/ScriptingSlotFX.h"
#include "../../frontend/controller/ControllerTestHelpers.h"

#include <thread>

namespace kobu::test
{

class SlotFXHandleTest : public ModuleHandleTest
{
protected:
    void compileSlots (const juce::String& extra = {})
    {
        compileOnInit ("const var s1 = Synth.getSlotFX('Slot 1');\n"
                       "const var s2 = Synth.getSlotFX('Slot 2');\n"
                       "const var h = Synth.getSlotFX('Holder');\n"
                       "const var fx = Synth.getEffect('Gain');\n" + extra);
    }

    ScriptingObjects::ScriptingSlotFX* slotHandle (const juce::String& name)
    {
        return dynamic_cast<ScriptingObjects::ScriptingSlotFX*> (eval (name).getObject());
    }
};

TEST_F (SlotFXHandleTest, SetEffectLoadsANetworkAndGivesTheSlotsEffectHandle)
{
    compileSlots ("const var reverb = s1.setEffect('Reverb');\n");

    EXPECT_EQ (slot1->getCurrentEffectId(), "Reverb");
    EXPECT_EQ (eval ("s1.getCurrentEffectId()").toString(), "Reverb");
    EXPECT_EQ (eval ("reverb.getId()").toString(), "Slot 1");

    // The handle made after the load has the network's parameters as constants.
    eval ("reverb.setAttribute(reverb.Mix, 0.25)");
    EXPECT_EQ (slot1->getAttribute (slot1->getAttributeIndex ("Mix")), 0.25f);
    EXPECT_EQ (eval ("s1.getCurrentEffect().getId()").toString(), "Slot 1");
    EXPECT_EQ (eval ("s1.getParameterProperties().length"), juce::var (slot1->getNumAttributes()));
}

// A compiled network's parameters as a script reads them: the network's own keys in their
// order (name, range, middle, default), then the knob's label and whether the window shows it.
TEST_F (SlotFXHandleTest, TheParameterPropertiesOfACompiledNetworkKeepTheirKeyOrder)
{
    compileSlots ("s1.setEffect('Reverb');\n");

    const auto list = eval ("s1.getParameterProperties()");
    ASSERT_GT (list.size(), 0);

    for (int i = 0; i < list.size(); ++i)
    {
        juce::StringArray keys;

        for (const auto& nv : list[i].getDynamicObject()->getProperties())
            keys.add (nv.name.toString());

        EXPECT_EQ (keys.joinIntoString (","), juce::String ("text,min,max,stepSize,middlePosition,defaultValue,label,hasKnob")) << "parameter " << i;
    }
}

// The handle of an effect slot's effect is the held effect: its attributes are the effect's.
TEST_F (SlotFXHandleTest, AnEffectSlotsHandlesAreToTheEffectItHolds)
{
    auto* slot = addEffect (new SlotFX (&mc, "FX1"));
    compileOnInit ("const var slot = Synth.getSlotFX('FX1');\n"
                   "const var gain = slot.setEffect('SimpleGain');\n"
                   "gain.setAttribute(0, -6.0);\n");

    auto* held = dynamic_cast<GainEffect*> (slot->getCurrentEffect());
    ASSERT_NE (held, nullptr);
    EXPECT_EQ (eval ("gain.getId()").toString(), "FX1_SimpleGain");
    EXPECT_FLOAT_EQ (held->getAttribute (GainEffect::Gain), -6.0f);

    eval ("slot.getCurrentEffect().setAttribute(0, -12.0)");
    EXPECT_EQ (eval ("slot.getCurrentEffect().getId()").toString(), "FX1_SimpleGain");
    EXPECT_FLOAT_EQ (held->getAttribute (GainEffect::Gain), -12.0f);
    EXPECT_EQ (slot->getAttribute (0), -1.0f) << "the slot has no attributes of its own";

    // The type that is loaded already keeps its effect; a cleared slot holds the empty effect.
    EXPECT_EQ (eval ("slot.setEffect('SimpleGain').getId()").toString(), "FX1_SimpleGain");
    EXPECT_EQ (slot->getCurrentEffect(), held);
    eval ("slot.clear()");
    EXPECT_EQ (eval ("slot.getCurrentEffect().getId()").toString(), "FX1_Empty");
    EXPECT_EQ (eval ("slot.getCurrentEffectId()").toString(), "No Effect");
}

// A network loaded now starts with the object's values; the one loaded already keeps its own,
// and values that are not an object are none.
TEST_F (SlotFXHandleTest, SetEffectWithValuesStartsANetworkLoadedNowWithThem)
{
    compileSlots ("const var reverb = s1.setEffectWithValues('Reverb', { 'Mix': 0.2, 'NoSuchParameter': 3 });\n");

    EXPECT_EQ (slot1->getCurrentEffectId(), "Reverb");
    EXPECT_EQ (eval ("reverb.getId()").toString(), "Slot 1");
    EXPECT_EQ (slot1->getAttribute (slot1->getAttributeIndex ("Mix")), 0.2f);
    EXPECT_FLOAT_EQ (slot1->getAttribute (slot1->getAttributeIndex ("Damping")), 0.36f);

    eval ("s1.setEffectWithValues('Reverb', { 'Mix': 0.9 })");
    EXPECT_EQ (slot1->getAttribute (slot1->getAttributeIndex ("Mix")), 0.2f);

    eval ("s1.setEffectWithValues('Delay', 5)");
    EXPECT_EQ (slot1->getCurrentEffectId(), "Delay");
    EXPECT_EQ (eval ("s1.setEffectWithValues('undefined', {}).getId()").toString(), "");
}

TEST_F (SlotFXHandleTest, TheLoadedNameChangesNothingAndAnUnknownNameEmptiesTheSlot)
{
    compileSlots ("s1.setEffect('Reverb');\n");

    const auto mix = slot1->getAttributeIndex ("Mix");
    slot1->setAttribute (mix, 0.3f, dispatch::dontDispatch);

    eval ("s1.setEffect('Reverb')");
    EXPECT_EQ (slot1->getCurrentEffectId(), "Reverb");
    EXPECT_EQ (slot1->getAttribute (mix), 0.3f);

    eval ("s1.setEffect('NoSuchNetwork')");
    EXPECT_EQ (eval ("s1.getCurrentEffectId()").toString(), "");
    EXPECT_EQ (eval ("s1.getModuleList().length"), juce::var (9));
    EXPECT_EQ (eval ("s1.getModuleList()[4]").toString(), slot1->getModuleList()[4]);
}

TEST_F (SlotFXHandleTest, AnUndefinedNameIsRefusedAndTheSlotKeepsItsNetwork)
{
    compileSlots ("s1.setEffect('Delay');\n"
                  "var undefinedName;\n"
                  "const var refused = s1.setEffect(undefinedName);\n"
                  "const var refusedText = s1.setEffect('undefined');\n");

    EXPECT_EQ (eval ("refused.getId()").toString(), "");
    EXPECT_EQ (eval ("refusedText.getId()").toString(), "");
    EXPECT_EQ (slot1->getCurrentEffectId(), "Delay");
}

TEST_F (SlotFXHandleTest, SwapExchangesNetworksAndParameterStateOfTwoSlotsOnly)
{
    compileSlots ("s1.setEffect('Reverb');\n"
                  "s2.setEffect('Delay');\n");

    slot1->setAttribute (slot1->getAttributeIndex ("Mix"), 0.3f, dispatch::dontDispatch);

    for (const auto* expression : { "s1.swap(h)", "h.swap(s1)", "s1.swap(fx)", "s1.swap(3)", "s1.swap('Slot 2')" })
    {
        EXPECT_FALSE ((bool) eval (expression)) << expression;
        EXPECT_EQ (slot1->getCurrentEffectId(), "Reverb") << expression;
    }

    EXPECT_TRUE ((bool) eval ("s1.swap(s2)"));
    EXPECT_EQ (slot1->getCurrentEffectId(), "Delay");
    EXPECT_EQ (slot2->getCurrentEffectId(), "Reverb");
    EXPECT_EQ (slot2->getAttribute (slot2->getAttributeIndex ("Mix")), 0.3f);
}

TEST_F (SlotFXHandleTest, ANetworkHolderSlotMakesItsActiveNetworkByName)
{
    compileSlots ("const var n = h.setEffect('MyNetwork');\n");

    EXPECT_EQ (eval ("h.getCurrentEffectId()").toString(), "MyNetwork");
    ASSERT_NE (holder->getActiveNetwork(), nullptr);
    EXPECT_EQ (eval ("n").getObject(), holder->getActiveNetwork());

    // The same name gives the same network; another replaces it.
    EXPECT_EQ (eval ("h.setEffect('MyNetwork')").getObject(), holder->getActiveNetwork());
    eval ("h.setEffect('Second')");
    EXPECT_EQ (holder->getNumNetworks(), 1);
    EXPECT_EQ (eval ("h.getCurrentEffectId()").toString(), "Second");
    EXPECT_EQ (eval ("h.getModuleList().length"), juce::var (0));

    eval ("h.clear()");
    EXPECT_EQ (holder->getActiveNetwork(), nullptr);
    EXPECT_TRUE (eval ("h.getParameterProperties()").isVoid());
}

TEST_F (SlotFXHandleTest, ANetworkHoldersParametersAreListedWithTheirRangesAndDefaults)
{
    compileSlots ("h.setEffect('MyNetwork');\n");

    auto* network = holder->getActiveNetwork();
    ASSERT_NE (network, nullptr);

    auto parameters = network->getValueTree().getChildWithName ("Node").getChildWithName ("Parameters");
    ASSERT_TRUE (parameters.isValid());

    // A frequency from 20 Hz to 20 kHz whose middle is at 1 kHz.
    juce::ValueTree p ("Parameter");
    p.setProperty ("ID", "Freq", nullptr);
    p.setProperty ("MinValue", 20.0, nullptr);
    p.setProperty ("MaxValue", 20000.0, nullptr);
    p.setProperty ("StepSize", 0.5, nullptr);
    p.setProperty ("SkewFactor", vantra::RangeHelpers::skewForMiddle (20.0, 20000.0, 1000.0), nullptr);
    p.setProperty ("DefaultValue", 440.0, nullptr);
    parameters.appendChild (p, nullptr);

    const auto list = eval ("h.getParameterProperties()");
    ASSERT_EQ (list.size(), 1);

    // The range keys of a script component, then the parameter's id and default.
    const auto& properties = list[0].getDynamicObject()->getProperties();
    juce::StringArray keys;

    for (const auto& nv : properties)
        keys.add (nv.name.toString());

    EXPECT_EQ (keys.joinIntoString (","), "min,max,stepSize,middlePosition,text,defaultValue");
    EXPECT_EQ (list[0]["min"], juce::var (20.0));
    EXPECT_EQ (list[0]["max"], juce::var (20000.0));
    EXPECT_EQ (list[0]["stepSize"], juce::var (0.5));
    EXPECT_NEAR ((double) list[0]["middlePosition"], 1000.0, 1.0e-6);
    EXPECT_EQ (list[0]["text"], juce::var ("Freq"));
    EXPECT_EQ (list[0]["defaultValue"], juce::var (440.0));
}

TEST_F (SlotFXHandleTest, ASlotIsFoundBeforeANetworkHolderOfTheSameId)
{
    // The holder comes first in the walk.
    root->getEffectChain()->getHandler()->add (new JavascriptMasterEffect (&mc, "Twin"), slot1);
    auto* twinSlot = addEffect (new HardcodedMasterFX (&mc, "Twin"));

    compileSlots ("const var twin = Synth.getSlotFX('Twin');\n");

    auto* handle = slotHandle ("twin");
    ASSERT_NE (handle, nullptr);
    EXPECT_EQ (handle->getModule(), twinSlot);
}

TEST_F (SlotFXHandleTest, AHandleWhoseSlotWasRemovedAnswersLikeNoSlot)
{
    compileSlots ("s1.setEffect('Reverb');\n");
    removeAndDelete (root->getEffectChain(), slot1);

    EXPECT_EQ (eval ("s1.getCurrentEffectId()").toString(), "");
    EXPECT_EQ (eval ("s1.getModuleList().length"), juce::var (0));
    EXPECT_EQ (eval ("s1.setEffect('Delay').getId()").toString(), "");
    EXPECT_FALSE ((bool) eval ("s1.swap(s2)"));
    EXPECT_TRUE (eval ("s1.getCurrentEffect()").isVoid());
    EXPECT_EQ (takeConsole(), "");
}

// An effect slot that can't change its effect under sounding voices waits for them to be
// killed before the exchange; the wait is not the script's time. Here a host calls back but
// never gets round to killing the voices: the wait lasts as long as it may, longer than the
// script may run, and the script goes on after the exchange.
TEST_F (SlotFXHandleTest, TheWaitOfAnEffectSlotsExchangeForTheVoicesIsNotTheScriptsTime)
{
    auto* slot = addEffect (new SlotFX (&mc, "FX1"));
    compileOnInit ("const var slot = Synth.getSlotFX('FX1');\n");

    const auto run = runWhileTheVoicesAreNeverKilled ("slot.setEffect('SimpleGain'); var n = 0; for (i = 0; i < 100; i++) n += i;");

    ASSERT_TRUE (run.result.has_value());
    EXPECT_GT (run.took, timeLimitOfTimedRuns) << "the exchange did not wait for the voices";
    EXPECT_TRUE (run.result->wasOk()) << run.result->getErrorMessage();
    EXPECT_EQ (eval ("n"), juce::var (4950));
    EXPECT_NE (dynamic_cast<GainEffect*> (slot->getCurrentEffect()), nullptr);
}

TEST_F (SlotFXHandleTest, OnAnAudioThreadTheLoadingThreadMakesTheExchange)
{
    compileSlots ("s1.setEffect('Reverb');\n");
    auto* handle = slotHandle ("s1");
    ASSERT_NE (handle, nullptr);

    AudioThread audio (mc, 256);
    ASSERT_TRUE (audio.waitForBlocks (2));
    juce::var returned;

    std::thread midiCallback ([&]
    {
        const auto id = juce::Thread::getCurrentThreadId();
        mc.getEngineLocks().addAudioThread (id);
        returned = handle->setEffect ("Chorus");
        mc.getEngineLocks().removeAudioThread (id);
    });

    midiCallback.join();

    auto* effect = ScriptingObjects::ScriptingModuleHandle::fromVar (returned);
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->getModule(), slot1);

    EXPECT_TRUE (waitUntil ("the loading thread to load the network", [this] { return slot1->getCurrentEffectId() == "Chorus"; }));
    audio.stop();
}

} // namespace kobu::test
