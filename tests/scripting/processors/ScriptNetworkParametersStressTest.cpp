// Root parameters of a script module's network set on a control thread while the module's
// audio thread renders the network: for the script FX, the polyphonic script FX, the script
// envelope and time-variant modulators and the script synthesiser, a thread that the engine
// does not know (a host's own parameter thread) sets the module's attribute, which the network
// forwards to the gain of its gain node, while a registered audio thread renders. The value
// reaches the node from the audio thread, and the module's attribute answers the value set
// last at once; so does every root parameter of a network with more than 64 of them, and the
// parameter of a node inside the network that a script sets itself. Run under
// ThreadSanitizer in the stress leg.

#include "ScriptAudioModuleTestHelpers.h"

#include "nodegraph/Parameter.h"
#include "support/RenderingAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace kobu::test
{

namespace script_network_parameters
{
    /** A root parameter "Gain" (-60 to 0 dB) that drives the gain node "g". */
    juce::ValueTree makeRootGainNetwork()
    {
        return juce::ValueTree::fromXml (R"(
<Network ID="gainer">
  <Node ID="gainer" FactoryPath="container.chain">
    <Nodes>
      <Node ID="g" FactoryPath="core.gain"><Parameters><Parameter ID="Gain" MinValue="-60.0" MaxValue="0.0" Value="-6.0"/></Parameters></Node>
    </Nodes>
    <Parameters>
      <Parameter ID="Gain" MinValue="-60.0" MaxValue="0.0" Value="-6.0">
        <Connections><Connection NodeId="g" ParameterId="Gain"/></Connections>
      </Parameter>
    </Parameters>
  </Node>
</Network>)");
    }

    /** A module kind, the index of its attribute for the network's first root parameter (after
        its own), and one round of its audio thread.
    */
    struct ScriptHostCase
    {
        const char* name;
        int attribute;
        std::function<Processor* (MainController*)> create;
        std::function<void (Processor&, int round)> render;
    };

    /** numParameters root parameters "P0" ... (-60 to 0 dB), each driving the gain node of
        its number ("g0" ...).
    */
    juce::ValueTree makeWideRootNetwork (int numParameters)
    {
        juce::String nodes, parameters;

        for (int i = 0; i < numParameters; ++i)
        {
            const auto n = juce::String (i);
            nodes << "<Node ID=\"g" << n << "\" FactoryPath=\"core.gain\"><Parameters><Parameter ID=\"Gain\" MinValue=\"-60.0\" MaxValue=\"0.0\" Value=\"0.0\"/></Parameters></Node>\n";
            parameters << "<Parameter ID=\"P" << n << "\" MinValue=\"-60.0\" MaxValue=\"0.0\" Value=\"0.0\">"
                       << "<Connections><Connection NodeId=\"g" << n << "\" ParameterId=\"Gain\"/></Connections></Parameter>\n";
        }

        return juce::ValueTree::fromXml ("<Network ID=\"wide\"><Node ID=\"wide\" FactoryPath=\"container.chain\"><Nodes>" + nodes
                                         + "</Nodes><Parameters>" + parameters + "</Parameters></Node></Network>");
    }

    float computedValues[64] {};

    const std::vector<ScriptHostCase>& getScriptHostCases()
    {
        static const std::vector<ScriptHostCase> cases {
            { "script FX", 0, [] (MainController* mc) -> Processor* { return new JavascriptMasterEffect (mc, "FX"); },
              [] (Processor& p, int)
              {
                  juce::AudioBuffer<float> b (2, 64);
                  b.clear();
                  static_cast<JavascriptMasterEffect&> (p).renderWholeBuffer (b);
              } },
            { "polyphonic script FX", 0, [] (MainController* mc) -> Processor* { return new JavascriptPolyphonicEffect (mc, "Poly", 8); },
              [] (Processor& p, int r)
              {
                  auto& fx = static_cast<JavascriptPolyphonicEffect&> (p);
                  juce::AudioBuffer<float> b (2, 64);
                  b.clear();
                  KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
                  on.setEventId ((uint16_t) (r % 60000 + 1));
                  fx.startVoice (r % 8, on);
                  fx.renderVoice (r % 8, b, 0, 64);
                  fx.resetVoice (r % 8);
              } },
            { "script envelope", (int) EnvelopeModulator::numEnvelopeAttributes, [] (MainController* mc) -> Processor* { return new JavascriptEnvelopeModulator (mc, "Env", 8, Modulation::Gain); },
              [] (Processor& p, int r)
              {
                  auto& env = static_cast<JavascriptEnvelopeModulator&> (p);
                  env.setComputedValuesBuffer (computedValues, 64);
                  KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
                  on.setEventId ((uint16_t) (r % 60000 + 1));
                  env.handleKobuEvent (on);
                  env.startVoice (r % 8);
                  env.setCurrentVoice (r % 8);
                  env.calculateBlock (0, 64);
                  env.setCurrentVoice (-1);
                  env.reset (r % 8);
              } },
            { "script time-variant modulator", 0, [] (MainController* mc) -> Processor* { return new JavascriptTimeVariantModulator (mc, "TV", Modulation::Gain); },
              [] (Processor& p, int)
              {
                  auto& tv = static_cast<JavascriptTimeVariantModulator&> (p);
                  tv.setComputedValuesBuffer (computedValues, 64);
                  tv.calculateBlock (0, 64);
              } },
            { "script synthesiser", (int) ModulatorSynth::numModulatorSynthParameters, [] (MainController* mc) -> Processor* { return new JavascriptSynthesiser (mc, "Synth", 8); },
              [] (Processor& p, int r)
              {
                  auto& synth = static_cast<JavascriptSynthesiser&> (p);
                  auto* voice = synth.getVoiceAt (0);
                  KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
                  on.setEventId ((uint16_t) (r % 60000 + 1));
                  voice->setCurrentEvent (on);
                  synth.prepareVoiceStart (0, on);
                  voice->calculateBlock (0, 64);
                  voice->resetVoice();
              } },
        };

        return cases;
    }
} // namespace script_network_parameters

using script_network_parameters::getScriptHostCases;
using script_network_parameters::makeRootGainNetwork;
using script_network_parameters::makeWideRootNetwork;

class ScriptNetworkParametersStress : public ScriptAudioModuleTest
{
protected:
    /** Makes the case's module with the root gain network, forwarding its controls to the
        network's parameters, prepared; gain is the root parameter (null on a failure).
    */
    std::unique_ptr<Processor> makePreparedModule (const script_network_parameters::ScriptHostCase& c, vantra::Parameter*& gain)
    {
        gain = nullptr;
        std::unique_ptr<Processor> module (c.create (&mc));
        auto* holder = dynamic_cast<vantra::DspNetwork::Holder*> (module.get());
        auto* network = holder != nullptr ? holder->addNetwork (makeRootGainNetwork()) : nullptr;

        if (network == nullptr)
            return module;

        network->setForwardControlsToParameters (true);
        module->prepareToPlay (48000.0, 512);

        if (network->isPrepared())
            gain = network->getRootNode()->getParameter (0);

        return module;
    }
};

TEST_F (ScriptNetworkParametersStress, RootParametersSetOnAControlThreadReachTheNodesFromTheAudioThread)
{
    for (const auto& c : getScriptHostCases())
    {
        SCOPED_TRACE (c.name);

        vantra::Parameter* gain = nullptr;
        const auto module = makePreparedModule (c, gain);
        ASSERT_NE (gain, nullptr) << "a prepared network with its root parameter";

        RenderingAudioThread rendering (mc, [&] (int r) { c.render (*module, r); });
        ASSERT_TRUE (rendering.waitForAudio());

        // A host's own parameter thread moves the knob, and reads it back at once.
        std::atomic<bool> answersLast { true };

        std::thread setter ([&]
        {
            juce::Random random (0x9a1);

            for (int i = 0; i < 3000; ++i)
            {
                const auto v = -60.0f + 60.0f * random.nextFloat();
                module->setAttribute (c.attribute, v, dispatch::dontDispatch);

                if (const auto a = module->getAttribute (c.attribute); std::abs (a - v) > 1.0e-4f)
                {
                    if (answersLast.exchange (false))
                        ADD_FAILURE() << "set " << v << ", read " << a;
                }
            }

            module->setAttribute (c.attribute, -12.0f, dispatch::dontDispatch);
        });

        setter.join();
        EXPECT_TRUE (answersLast.load()) << "the attribute answered another value than the one set last";
        EXPECT_NEAR (module->getAttribute (c.attribute), -12.0f, 1.0e-4f);

        // The audio thread gives the value to the node before it renders again.
        ASSERT_TRUE (rendering.waitForRounds (3));
        EXPECT_NEAR (gain->getDynamicParameter()->getDisplayValue(), -12.0, 1.0e-4);
    }
}

TEST_F (ScriptNetworkParametersStress, AValueSetAtOnceIsNotReplacedByAnOlderOneThatWaitedForTheAudioThread)
{
    for (const auto& c : getScriptHostCases())
    {
        SCOPED_TRACE (c.name);

        vantra::Parameter* gain = nullptr;
        const auto module = makePreparedModule (c, gain);
        ASSERT_NE (gain, nullptr) << "a prepared network with its root parameter";

        // The host goes on calling back, but for a while its blocks do not reach the module.
        std::atomic<bool> rendersModule { true };
        RenderingAudioThread rendering (mc, [&] (int r) { if (rendersModule.load()) c.render (*module, r); });
        ASSERT_TRUE (rendering.waitForAudio());
        rendersModule.store (false);
        ASSERT_TRUE (rendering.waitForRounds (2));

        // A value that waits for the audio thread, then the host restores a state, which sets
        // its values at once (as the plug-in's state restore does).
        module->setAttribute (c.attribute, -20.0f, dispatch::dontDispatch);
        ASSERT_NEAR (module->getAttribute (c.attribute), -20.0f, 1.0e-4f);

        auto& killState = mc.getKillStateHandler();
        killState.setStateRestore (true);
        module->setAttribute (c.attribute, -30.0f, dispatch::dontDispatch);
        EXPECT_NEAR (module->getAttribute (c.attribute), -30.0f, 1.0e-4f) << "the restored value is the one answered";
        killState.setStateRestore (false);

        rendersModule.store (true);
        ASSERT_TRUE (rendering.waitForRounds (3));
        EXPECT_NEAR (gain->getDynamicParameter()->getDisplayValue(), -30.0, 1.0e-4) << "the older value came back after the restore";
        EXPECT_NEAR (module->getAttribute (c.attribute), -30.0f, 1.0e-4f);
    }
}

TEST_F (ScriptNetworkParametersStress, EveryRootParameterOfANetworkWiderThanSixtyFourReachesItsNodeFromTheAudioThread)
{
    constexpr int numParameters = 80;

    for (const auto& c : getScriptHostCases())
    {
        SCOPED_TRACE (c.name);

        std::unique_ptr<Processor> module (c.create (&mc));
        auto* holder = dynamic_cast<vantra::DspNetwork::Holder*> (module.get());
        ASSERT_NE (holder, nullptr);

        auto* network = holder->addNetwork (makeWideRootNetwork (numParameters));
        ASSERT_NE (network, nullptr);
        ASSERT_EQ (network->getRootNode()->getNumParameters(), numParameters);
        network->setForwardControlsToParameters (true);
        module->prepareToPlay (48000.0, 512);
        ASSERT_TRUE (network->isPrepared());

        RenderingAudioThread rendering (mc, [&] (int r) { c.render (*module, r); });
        ASSERT_TRUE (rendering.waitForAudio());

        // A host's own parameter thread moves every knob, those past 64 most, and then gives
        // each its last value: -1 dB for P0, -2 dB for P1 ...
        std::atomic<bool> answersLast { true };

        std::thread setter ([&]
        {
            juce::Random random (0x80a);

            for (int i = 0; i < 3000; ++i)
            {
                const int p = i % 2 == 0 ? 64 + random.nextInt (numParameters - 64) : random.nextInt (numParameters);
                const auto v = -60.0f + 60.0f * random.nextFloat();
                module->setAttribute (c.attribute + p, v, dispatch::dontDispatch);

                if (std::abs (module->getAttribute (c.attribute + p) - v) > 1.0e-4f)
                    answersLast.store (false);
            }

            for (int p = 0; p < numParameters; ++p)
                module->setAttribute (c.attribute + p, (float) -(p % 59 + 1), dispatch::dontDispatch);
        });

        setter.join();
        EXPECT_TRUE (answersLast.load()) << "an attribute answered another value than the one set last";

        ASSERT_TRUE (rendering.waitForRounds (3));

        for (int p = 0; p < numParameters; ++p)
        {
            auto* gain = network->getNodeWithId ("g" + juce::String (p));
            ASSERT_NE (gain, nullptr);
            EXPECT_NEAR (gain->getParameter (0)->getDynamicParameter()->getDisplayValue(), (double) -(p % 59 + 1), 1.0e-4) << "P" << p;
        }
    }
}

TEST_F (ScriptNetworkParametersStress, AParameterOfANodeInsideTheNetworkThatAScriptSetsReachesItFromTheAudioThread)
{
    auto* fx = addScriptFX();
    fx->prepareToPlay (48000.0, 256);

    setCallback (*fx, JavascriptMasterEffect::onInit, R"(
const var n = Engine.createDspNetwork("inner");
const var m = n.createAndAdd("math.mul", "m", "inner");
const var value = n.get("m").getParameter("Value");
value.setValueSync(1.0);
)");

    const auto r = compile (*fx);
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    auto* network = fx->getActiveNetwork();
    ASSERT_NE (network, nullptr);
    ASSERT_TRUE (network->isPrepared());
    auto* value = network->getNodeWithId ("m")->getParameter (0);

    std::atomic<float> lastOutput { 0.0f };
    RenderingAudioThread rendering (mc, [&] (int)
    {
        const auto b = renderThrough (*fx, 2, 256);
        lastOutput.store (b.getSample (1, 255));
    });

    ASSERT_TRUE (rendering.waitForAudio());

    // The script sets the node's value on a thread of its own, both straight to the node and
    // through the node's tree, and reads it back at once.
    std::atomic<bool> answersLast { true };

    std::thread script ([&]
    {
        juce::Random random (0x1a7);

        for (int i = 0; i < 1000; ++i)
        {
            const auto v = juce::String (random.nextFloat(), 4);
            const auto set = juce::String (i % 2 == 0 ? "value.setValueAsync(" : "value.setValueSync(") + v + ");";
            get (*fx, set + "value.getValue()");

            if (std::abs (value->getValue() - v.getDoubleValue()) > 1.0e-6)
                answersLast.store (false);
        }

        get (*fx, "value.setValueAsync(0.5)");
    });

    script.join();
    EXPECT_TRUE (answersLast.load()) << "the parameter answered another value than the one set last";

    ASSERT_TRUE (rendering.waitForRounds (3));
    EXPECT_FLOAT_EQ (lastOutput.load(), 0.125f);
    EXPECT_DOUBLE_EQ (value->getDynamicParameter()->getDisplayValue(), 0.5);
}

} // namespace kobu::test
