// The product's interface as the host sees it: 56 parameters, each slot's network chooser and
// its five knobs grouped "Slot 1" to "Slot 9", then the gain and the balance; a chosen network loads into its
// slot and its knobs follow its parameters. Then the built plug-ins through the command-line
// host: "--info" lists the parameters, "--set" changes them before the render, and a saved
// state brings networks, knobs and parameters back.

#include "core/effects/EffectProcessorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"
#include "plugin/PluginCreation.h"
#include "plugin/ScriptedControlAudioParameter.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "PluginHostTestHelpers.h"
#include "ProductHomeTest.h"
#include "support/DemoSetInstall.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace kobu::test
{

namespace
{
    const juce::StringArray effectNames { "Wobble", "Width", "Tone", "Saturation", "Reverb", "Gate", "Filter", "Delay", "Chorus" };

    /** The host's names in the host's order. */
    juce::StringArray getExpectedNames()
    {
        juce::StringArray names;

        for (int n = 1; n <= 9; ++n)
        {
            names.add ("Slot " + juce::String (n) + " Effect");

            for (int k = 1; k <= 5; ++k)
                names.add ("Slot " + juce::String (n) + " Param " + juce::String (k));
        }

        names.add ("Gain");
        names.add ("Balance");
        return names;
    }
} // namespace

class InterfaceParameters : public ProductHomeTest
{
protected:
    void SetUp() override
    {
        ProductHomeTest::SetUp();
        fp = createProduct();
        ASSERT_NE (fp, nullptr);

        interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
        ASSERT_NE (interface, nullptr);
        ASSERT_TRUE (interface->isCompiledOK());
    }

    void TearDown() override
    {
        fp.reset();
        ProductHomeTest::TearDown();
    }

    juce::AudioProcessorParameter& parameter (const juce::String& name)
    {
        for (auto* p : fp->getParameters())
            if (p->getName (100) == name)
                return *p;

        throw std::runtime_error ("no parameter " + name.toStdString());
    }

    Processor* module (const juce::String& id)
    {
        ProcessorHelpers::ProcessorList list;
        ProcessorHelpers::collectAllProcessors (list, fp->getRootChain());

        for (auto& p : list)
            if (p != nullptr && p->getId() == id)
                return p.get();

        return nullptr;
    }

    /** The network that slot n holds, and an attribute of a module (NaN without it). */
    juce::String effectId (int n)
    {
        auto* slot = dynamic_cast<HardcodedMasterFX*> (module ("Effect Slot " + juce::String (n)));
        return slot != nullptr ? slot->getCurrentEffectId() : juce::String ("no slot");
    }

    float attribute (const juce::String& id, int index)
    {
        auto* m = module (id);
        return m != nullptr ? m->getAttribute (index) : std::numeric_limits<float>::quiet_NaN();
    }

    float slotAttribute (int n, int index)      { return attribute ("Effect Slot " + juce::String (n), index); }
    ScriptingApi::Content::ScriptComponent* component (const juce::String& name) { return interface->getScriptingContent()->getComponent (name); }

    std::unique_ptr<FrontendProcessor> fp;
    JavascriptMidiProcessor* interface = nullptr;
};

TEST_F (InterfaceParameters, TheHostSeesFiftySixParametersGroupedBySlot)
{
    juce::StringArray names;

    for (auto* p : fp->getParameters())
        names.add (p->getName (100));

    EXPECT_EQ (names, getExpectedNames());

    const auto& tree = fp->getParameterTree();
    const auto groups = tree.getSubgroups (false);
    ASSERT_EQ (groups.size(), 9);

    for (int n = 1; n <= 9; ++n)
    {
        EXPECT_EQ (groups[n - 1]->getName(), "Slot " + juce::String (n));
        EXPECT_EQ (groups[n - 1]->getParameters (false).size(), 6);
    }

    // Each chooser offers the nine networks and starts with its slot's own.
    for (int n = 1; n <= 9; ++n)
    {
        auto* chooser = dynamic_cast<ScriptedControlAudioParameter*> (&parameter ("Slot " + juce::String (n) + " Effect"));
        ASSERT_NE (chooser, nullptr);
        EXPECT_EQ (chooser->getItems(), effectNames);
        EXPECT_EQ (chooser->getNumSteps(), 9);
        EXPECT_EQ (chooser->getText (chooser->getValue(), 100), effectNames[n - 1]);
        EXPECT_EQ (effectId (n), effectNames[n - 1]);
    }

    EXPECT_EQ (parameter ("Slot 1 Param 1").getNumSteps(), 0x7FFFFFFF) << "the knobs are continuous";
}

TEST_F (InterfaceParameters, AChosenNetworkLoadsAndItsKnobsFollowItsParameters)
{
    auto& chooser = parameter ("Slot 3 Effect");
    chooser.setValue (chooser.getValueForText ("Reverb"));

    ASSERT_TRUE (runMessageLoopUntil ("the Reverb to load into slot 3", [this] { return effectId (3) == "Reverb"; }));
    dispatchPendingMessages();

    // The Reverb's four parameters: Mix, Damping, Width, Size; the fifth knob is hidden.
    const char* names[] = { "Mix", "Damping", "Width", "Size" };

    for (int k = 0; k < 4; ++k)
    {
        auto* knob = component ("Effect3Param" + juce::String (k + 1));
        ASSERT_NE (knob, nullptr);
        EXPECT_EQ (knob->getPropertyValue ("text").toString(), names[k]);
        EXPECT_TRUE ((bool) knob->getPropertyValue ("visible"));
        EXPECT_NEAR ((double) knob->getValue(), (double) slotAttribute (3, k), 1.0e-4) << "0 ... 1 ranges show as they are";
    }

    auto* fifth = component ("Effect3Param5");
    ASSERT_NE (fifth, nullptr);
    EXPECT_FALSE ((bool) fifth->getPropertyValue ("visible"));

    // A knob sets its parameter through the parameter's range.
    parameter ("Slot 3 Param 1").setValue (1.0f);
    EXPECT_TRUE (runMessageLoopUntil ("the Reverb's mix to follow", [this] { return slotAttribute (3, 0) == 1.0f; }));

    // A skewed range: the Wobble's fade time (0 ... 1000 ms) at the middle of its knob.
    parameter ("Slot 1 Param 2").setValue (0.5f);
    const auto middle = 1000.0 * std::pow (0.5, 1.0 / 0.2313782125711441);
    EXPECT_TRUE (runMessageLoopUntil ("the Wobble's fade time to follow", [this, middle] { return std::abs (slotAttribute (1, 1) - middle) < 0.06; }))
        << slotAttribute (1, 1);

    // A knob's text (the window's and the host's) shows its parameter's value with its unit:
    // for a parameter that its network maps onto a time, that time.
    struct KnobText { const char* knob; const char* parameter; double value; const char* text; };

    const KnobText texts[] = {
        { "Effect1Param2", "Slot 1 Param 2", 0.5, "50.0 ms" },      // the Wobble's fade time, skewed
        { "Effect1Param3", "Slot 1 Param 3", 1.0, "20.0 Hz" },      // the Wobble's rate
        { "Effect3Param1", "Slot 3 Param 1", 0.25, "25 %" },        // the Reverb's mix, a proportion
        { "Effect6Param4", "Slot 6 Param 4", 0.5, "50.0 ms" },      // the Gate's release, 0 ... 250 ms
    };

    for (const auto& t : texts)
    {
        SCOPED_TRACE (t.knob);
        auto* knob = dynamic_cast<ScriptingApi::Content::ScriptSlider*> (component (t.knob));
        ASSERT_NE (knob, nullptr);
        auto converter = knob->getValueTextSource()->getConverter();
        ASSERT_NE (converter, nullptr);
        EXPECT_EQ (converter->valueToText (t.value), t.text);
        EXPECT_EQ (parameter (t.parameter).getText ((float) t.value, 100), t.text);
    }

    // The gain knob drives the output gain in decibels.
    auto& gain = parameter ("Gain");
    gain.setValue (gain.getValueForText ("-6"));
    EXPECT_TRUE (runMessageLoopUntil ("the output gain to follow", [this] { return std::abs (attribute ("Master Gain", 0) + 6.0f) < 0.01f; }));
}

TEST_F (InterfaceParameters, TheBalanceKnobDrivesTheMasterGainAndTheMeterReadsTheOutputPeaks)
{
    // The balance knob drives the balance of the master gain effect, from 100 left to 100 right.
    auto& balance = parameter ("Balance");
    balance.setValue (balance.getValueForText ("50L"));
    EXPECT_TRUE (runMessageLoopUntil ("the output balance to follow", [this] { return std::abs (attribute ("Master Gain", 3) + 50.0f) < 0.01f; }))
        << attribute ("Master Gain", 3);
    EXPECT_EQ (balance.getText (balance.getValue(), 100), "50L");

    // The meter reads the output peaks that the root chain leaves after its block, left and
    // right (without audio nothing else writes them).
    fp->getRootChain()->setDisplayValue (1, 0.5f);
    fp->getRootChain()->setDisplayValue (3, 0.25f);

    auto* level = component ("Level");
    ASSERT_NE (level, nullptr);
    auto* data = level->getConstantValue (0).getDynamicObject();
    ASSERT_NE (data, nullptr);
    EXPECT_TRUE (runMessageLoopUntil ("the meter to read the output peaks", [data]
    {
        return std::abs ((float) (double) data->getProperty ("left") - 0.5f) < 1.0e-6f
            && std::abs ((float) (double) data->getProperty ("right") - 0.25f) < 1.0e-6f;
    })) << data->getProperty ("left").toString() << " " << data->getProperty ("right").toString();
}

TEST_F (InterfaceParameters, EveryTextCarriesItsUnitWithTheWindowsPrecisionAndATypedTextSetsIt)
{
    // What the host shows after a text was typed for the parameter: a number with or without
    // its unit sets it, and the text reads as the window shows it (numbers with three
    // significant digits, the gain with its step's one decimal); a text that names no value
    // leaves the parameter as it was.
    struct Case { const char* parameter; const char* typed; const char* shown; };

    const Case cases[] = {
        { "Gain",           "-6 dB",      "-6.0 dB" },
        { "Gain",           "-6",         "-6.0 dB" },
        { "Gain",           "3.2dB",      "3.2 dB" },
        { "Gain",           "0",          "0.0 dB" },
        { "Gain",           "loud",       "0.0 dB" },
        { "Gain",           "-6 Hz",      "0.0 dB" },
        { "Slot 7 Param 2", "736 Hz",     "736 Hz" },     // the Filter's high cut
        { "Slot 7 Param 2", "735.927 Hz", "736 Hz" },
        { "Slot 7 Param 2", "99.5 Hz",    "99.5 Hz" },
        { "Slot 7 Param 2", "999.8",      "1.00 kHz" },
        { "Slot 7 Param 2", "1.72 kHz",   "1.72 kHz" },
        { "Slot 7 Param 1", "250 Hz",     "250 Hz" },     // the Filter's low cut
        { "Slot 7 Param 1", "9.996 kHz",  "10.0 kHz" },
        { "Balance",        "50L",        "50L" },        // the output balance, as the knob shows it
        { "Balance",        "25 r",       "25R" },
        { "Balance",        "-30",        "30L" },
        { "Balance",        "c",          "C" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " = " + c.typed);
        auto& p = parameter (c.parameter);

        // Each case starts from the parameter's default (the gain's 0 dB).
        p.setValue (p.getDefaultValue());
        p.setValue (p.getValueForText (c.typed));
        EXPECT_EQ (p.getText (p.getValue(), 100), juce::String (c.shown));
    }
}

TEST_F (InterfaceParameters, AValueTheHostSetsReadsTheSameBeforeAndAfterItsStateIsRestored)
{
    // A validator's round trip: every slot runs one network, the host sets every knob to a
    // value between the steps of a stepped parameter, reads the values, saves the state,
    // restores it into a second instance and reads again: each parameter reads what it read
    // before, and the knob reads the value its network parameter holds.
    for (const auto& effect : effectNames)
    {
        SCOPED_TRACE (effect);

        for (int n = 1; n <= 9; ++n)
        {
            auto& chooser = parameter ("Slot " + juce::String (n) + " Effect");
            chooser.setValue (chooser.getValueForText (effect));
        }

        ASSERT_TRUE (runMessageLoopUntil ("the networks to load", [&] { for (int n = 1; n <= 9; ++n) if (effectId (n) != effect) return false; return true; }));
        dispatchPendingMessages();

        for (int n = 1; n <= 9; ++n)
            for (int k = 1; k <= 5; ++k)
                parameter ("Slot " + juce::String (n) + " Param " + juce::String (k)).setValue (0.9755f - 0.1f * (float) (n - 1));

        dispatchPendingMessages();

        juce::Array<float> before;

        for (auto* p : fp->getParameters())
            before.add (p->getValue());

        juce::MemoryBlock state;
        fp->getStateInformation (state);

        auto restored = createProduct();
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (state.getData(), (int) state.getSize());
        dispatchPendingMessages();

        for (int i = 0; i < fp->getParameters().size(); ++i)
        {
            auto* p = fp->getParameters()[i];
            EXPECT_NEAR (restored->getParameters()[i]->getValue(), before[i], 1.0e-6f) << p->getName (100);
        }
    }
}

//==============================================================================
// The built plug-ins through the command-line host.

class InterfaceParametersInHost : public ::testing::TestWithParam<const char*>
{
protected:
    TemporaryFolder folder;
};

TEST_P (InterfaceParametersInHost, InfoListsTheParametersInTheHostsOrder)
{
    using namespace quillmere::test;

    const auto host = runHost ({ "--plugin", GetParam(), "--info" });
    ASSERT_EQ (host.summaries.size(), 1) << host.output;

    const auto* list = host.summaries[0]["parameters"].getArray();
    ASSERT_NE (list, nullptr) << host.output;

    juce::StringArray names;

    for (const auto& p : *list)
        names.add (p["name"].toString());

    EXPECT_EQ (names, getExpectedNames());

    const auto& first = list->getReference (0);
    EXPECT_TRUE (first.hasProperty ("id") && first.hasProperty ("default"));
    EXPECT_EQ (list->getReference (54)["group"].toString(), "");

    // The LV2 bundle describes its parameters without groups and choices (they are properties
    // of ports in LV2): the host lists them by their ids, in the same order.
    if (formatName (GetParam()) == "LV2")
    {
        EXPECT_EQ (first["group"].toString(), "");
        return;
    }

    EXPECT_EQ (first["group"].toString(), "Slot 1");
    EXPECT_EQ ((int) first["steps"], 9);
    EXPECT_EQ (first["text"].toString(), "Wobble");
}

TEST_P (InterfaceParametersInHost, ABadSettingIsAnErrorWithTheChoicesAndWritesNothing)
{
    using namespace quillmere::test;

    struct Case { const char* setting; const char* mentions; };

    const auto isLv2 = formatName (GetParam()) == "LV2";

    const Case cases[] = {
        { "Slot 10 Effect=Reverb", "Slot 9 Param 5" },          // names the parameters
        { "Slot 3 Effect=Plate", isLv2 ? "from 0" : "Reverb" }, // names the choices (LV2: the range)
        { isLv2 ? "Slot 3 Param 1=2" : "Slot 3 Param 1=200 %", "0" }, // beyond the knob's end (LV2: 0 to 1)
        { isLv2 ? "Slot 3 Param 1=x" : "Slot 3 Param 1=5 ms", "0" },   // no value of the knob
        { isLv2 ? "Slot 1 Param 1=1.5" : "Slot 3 Param 2=0.5", isLv2 ? "from 0" : "Not used by Tone" }, // (VST3: no knob)
        { "Slot 3 Param 1", "Name=value" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        const auto output = folder.getChildFile ("bad.wav");
        const auto host = runHost ({ "--plugin", GetParam(), "--set", c.setting, "--output", output.getFullPathName(), "--tail", "0.1" });

        EXPECT_EQ (host.exitCode, 1);
        EXPECT_TRUE (host.summaries.isEmpty());
        EXPECT_FALSE (output.exists());
        EXPECT_EQ (juce::StringArray::fromLines (host.errors.trim()).size(), 1) << host.errors;
        EXPECT_TRUE (host.errors.contains (c.mentions)) << host.errors;
    }
}

TEST_P (InterfaceParametersInHost, SettingsChangeTheRenderAndAStateBringsThemBack)
{
    using namespace quillmere::test;

    const auto render = [this] (const juce::String& name, const juce::StringArray& extra, double rate, int block)
    {
        const auto file = folder.getChildFile (name + ".wav");
        juce::StringArray arguments { "--plugin", GetParam(), "--rate", juce::String (rate), "--block", juce::String (block),
                                      "--tail", "0.5", "--output", file.getFullPathName() };
        arguments.addArray (extra);

        const auto host = runHost (arguments);
        EXPECT_EQ (host.exitCode, 0) << host.output;
        EXPECT_EQ (host.summaries.size(), 1) << host.output;

        if (! host.summaries.isEmpty())
        {
            EXPECT_EQ ((int) host.summaries[0]["nan"], 0);
        }

        return readWav (file);
    };

    // The LV2 bundle has no choices and no texts: the chooser takes its normalised value (the
    // Reverb is the fifth of nine networks) and the knob its position; through the VST3 both
    // read as the window shows them.
    const auto isLv2 = formatName (GetParam()) == "LV2";
    const juce::String reverb = isLv2 ? "0.5" : "Reverb";
    const juce::StringArray settings { "--set", "Slot 3 Effect=" + reverb, "--set", isLv2 ? "Slot 3 Param 1=1" : "Slot 3 Param 1=100 %" };

    struct Case { double rate; int block; };
    const Case cases[] = { { 22050.0, 1 }, { 48000.0, 441 }, { 192000.0, 8192 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.block));
        const auto plain = render ("plain", {}, c.rate, c.block);
        const auto changed = render ("changed", settings, c.rate, c.block);

        ASSERT_EQ (plain.getNumSamples(), changed.getNumSamples());
        ASSERT_GT (plain.getNumSamples(), 0);

        double difference = 0.0;

        for (int ch = 0; ch < plain.getNumChannels(); ++ch)
            for (int i = 0; i < plain.getNumSamples(); ++i)
                difference = juce::jmax (difference, (double) std::abs (plain.getSample (ch, i) - changed.getSample (ch, i)));

        EXPECT_GT (difference, 1.0e-3) << "the reverb at full mix changes the sound";
    }

    // The state of a render with the settings brings the network, the knob and the parameters
    // back in a fresh instance: it renders as the settings do.
    const auto state = folder.getChildFile ("set.state");
    auto withState = settings;
    withState.addArray ({ "--state-out", state.getFullPathName() });
    const auto saved = render ("saved", withState, 48000.0, 512);
    const auto restored = render ("restored", { "--state-in", state.getFullPathName() }, 48000.0, 512);
    const auto plain = render ("plain", {}, 48000.0, 512);

    ASSERT_EQ (saved.getNumSamples(), restored.getNumSamples());
    double toSaved = 0.0, toPlain = 0.0;

    for (int ch = 0; ch < saved.getNumChannels(); ++ch)
    {
        for (int i = 0; i < saved.getNumSamples(); ++i)
        {
            toSaved = juce::jmax (toSaved, (double) std::abs (saved.getSample (ch, i) - restored.getSample (ch, i)));
            toPlain = juce::jmax (toPlain, (double) std::abs (plain.getSample (ch, i) - restored.getSample (ch, i)));
        }
    }

    EXPECT_LT (toSaved, 1.0e-4);
    EXPECT_GT (toPlain, 1.0e-3);

    // The VST3 host reads the restored parameters at once (an LV2 host learns them from the
    // plug-in's first rendered block).
    if (formatName (GetParam()) != "VST3")
        return;

    const auto host = runHost ({ "--plugin", GetParam(), "--state-in", state.getFullPathName(), "--info" });
    ASSERT_EQ (host.summaries.size(), 1) << host.output;
    const auto* list = host.summaries[0]["parameters"].getArray();
    ASSERT_NE (list, nullptr);

    for (const auto& p : *list)
    {
        const auto name = p["name"].toString();

        if (name == "Slot 3 Effect")
        {
            EXPECT_EQ (p["text"].toString(), "Reverb");
        }
        else if (name == "Slot 3 Param 1")
        {
            EXPECT_NEAR ((double) p["value"], 1.0, 1.0e-4);
        }
        else if (name == "Slot 3 Param 2")
        {
            EXPECT_NEAR ((double) p["value"], 0.36, 1.0e-3) << "the Reverb's damping, its default";
        }
    }
}

TEST_P (InterfaceParametersInHost, AStateSavedBeforeThePanelsRestoresTheSameParametersAndSound)
{
    using namespace quillmere::test;

    // States that the plug-in of the first interface (nine slots, no panels, no look-and-feel)
    // saved with these settings, as a host project keeps them.
    const auto isLv2 = formatName (GetParam()) == "LV2";
    const auto state = juce::File (KOBU_RENDER_REFERENCE_FILE).getSiblingFile ("states")
                           .getChildFile (isLv2 ? "main-lv2.state" : "main-vst3.state");
    ASSERT_TRUE (state.existsAsFile()) << state.getFullPathName();

    const juce::StringArray settings { "--set", isLv2 ? "Slot 3 Effect=0.875" : "Slot 3 Effect=Delay",
                                       "--set", isLv2 ? "Slot 3 Param 2=0.25" : "Slot 3 Param 2=25 %",
                                       "--set", isLv2 ? "Slot 5 Param 1=0.8" : "Slot 5 Param 1=80 %",
                                       "--set", isLv2 ? "Gain=0.6" : "Gain=-6 dB" };

    const auto render = [this] (const juce::String& name, const juce::StringArray& extra)
    {
        const auto file = folder.getChildFile (name + ".wav");
        juce::StringArray arguments { "--plugin", GetParam(), "--rate", "48000", "--block", "512",
                                      "--tail", "0.5", "--output", file.getFullPathName() };
        arguments.addArray (extra);

        const auto host = runHost (arguments);
        EXPECT_EQ (host.exitCode, 0) << host.output;
        return readWav (file);
    };

    const auto restored = render ("restored", { "--state-in", state.getFullPathName() });
    const auto set = render ("set", settings);
    const auto plain = render ("plain", {});

    ASSERT_GT (restored.getNumSamples(), 0);
    ASSERT_EQ (restored.getNumSamples(), set.getNumSamples());
    double toSet = 0.0, toPlain = 0.0;

    for (int ch = 0; ch < restored.getNumChannels(); ++ch)
    {
        for (int i = 0; i < restored.getNumSamples(); ++i)
        {
            toSet = juce::jmax (toSet, (double) std::abs (restored.getSample (ch, i) - set.getSample (ch, i)));
            toPlain = juce::jmax (toPlain, (double) std::abs (restored.getSample (ch, i) - plain.getSample (ch, i)));
        }
    }

    EXPECT_LT (toSet, 1.0e-4) << "the old state sounds as its settings do now";
    EXPECT_GT (toPlain, 1.0e-3);

    if (isLv2)
        return;

    // The VST3 host reads the parameters: the same names, groups and order, the state's values.
    const auto host = runHost ({ "--plugin", GetParam(), "--state-in", state.getFullPathName(), "--info" });
    ASSERT_EQ (host.summaries.size(), 1) << host.output;
    const auto* list = host.summaries[0]["parameters"].getArray();
    ASSERT_NE (list, nullptr);

    juce::StringArray names;

    for (const auto& p : *list)
    {
        const auto name = p["name"].toString();
        names.add (name);

        const auto expectedGroup = (name == "Gain" || name == "Balance") ? juce::String() : name.upToLastOccurrenceOf (name.contains ("Effect") ? " Effect" : " Param", false, false);
        EXPECT_EQ (p["group"].toString(), expectedGroup) << name;

        if (name == "Slot 3 Effect")
        {
            EXPECT_EQ (p["text"].toString(), "Delay");
        }
        else if (name == "Slot 3 Param 2")
        {
            EXPECT_NEAR ((double) p["value"], 0.25, 1.0e-4);
        }
        else if (name == "Slot 5 Param 1")
        {
            EXPECT_NEAR ((double) p["value"], 0.8, 1.0e-4);
        }
        else if (name == "Gain")
        {
            EXPECT_EQ (p["text"].toString(), "-6.0 dB");
        }
    }

    EXPECT_EQ (names, getExpectedNames());
}

TEST_P (InterfaceParametersInHost, InfoAfterAChoiceOfEffectShowsTheKnobsAsTheWindowShowsThem)
{
    using namespace quillmere::test;

    // A choice of a slot's effect gives the slot's knobs the effect's start values, which the
    // plug-in reports to the host a moment after the host's call (the VST3 from its own message
    // thread), as a DAW shows them when they come. --info lists what a state saved after the
    // same choice brings back: the window's values, with the window's texts. The VST3's --info
    // read the host's copy at once and showed the old effect's positions with the new effect's
    // texts ("1/8T | Not used by Gate | Not used by Gate | 0.01 ms | Off" for the Gate).
    const auto isLv2 = formatName (GetParam()) == "LV2";

    const auto knobsOf = [] (const HostOutput& host, int slot)
    {
        juce::StringArray knobs;

        if (host.summaries.size() == 1)
            if (auto* list = host.summaries[0]["parameters"].getArray())
                for (const auto& p : *list)
                    if (p["name"].toString().startsWith ("Slot " + juce::String (slot) + " Param "))
                        knobs.add (juce::String ((double) p["value"], 4) + " \"" + p["text"].toString() + "\"");

        return knobs.joinIntoString (" | ");
    };

    for (int e = 0; e < effectNames.size(); ++e)
    {
        // The Wobble goes into the second slot: the first one holds it already.
        const auto slot = e == 0 ? 2 : 1;
        const auto setting = "Slot " + juce::String (slot) + " Effect=" + (isLv2 ? juce::String (e / 8.0) : effectNames[e]);
        SCOPED_TRACE (setting);

        const auto state = folder.getChildFile ("chosen-" + juce::String (e) + ".state");
        const auto saved = runHost ({ "--plugin", GetParam(), "--set", setting, "--tail", "0", "--state-out", state.getFullPathName() });
        ASSERT_EQ (saved.exitCode, 0) << saved.output;

        const auto restored = runHost ({ "--plugin", GetParam(), "--state-in", state.getFullPathName(), "--info" });
        const auto chosen = runHost ({ "--plugin", GetParam(), "--set", setting, "--info" });
        ASSERT_EQ (chosen.exitCode, 0) << chosen.output;

        EXPECT_EQ (knobsOf (chosen, slot), knobsOf (restored, slot));

        if (effectNames[e] == "Gate" && ! isLv2)
        {
            EXPECT_EQ (knobsOf (chosen, slot), "0.6111 \"1/16\" | 0.3142 \"Not used by Gate\" | 1.0000 \"Not used by Gate\" | 0.1320 \"2.27 ms\" | 1.0000 \"On\"");
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, InterfaceParametersInHost,
                          ::testing::Values (QUILLMERE_VST3_BUNDLE, QUILLMERE_LV2_BUNDLE),
                          [] (const auto& info) { return quillmere::test::formatName (info.param).toStdString(); });

} // namespace kobu::test
