// The polyphonic script effect with a network whose root records what reaches it: events
// routed to the voices they concern, the full voice table, a voice start that meets a network
// change on another thread, and voices that end with the network or with their generator.

#include "ScriptAudioModuleTestHelpers.h"

#include "ScriptVoiceProbe.h"

#include <thread>

namespace kobu::test
{

using namespace scriptprobe;

/** The effect, with the probe family in its networks. */
struct ProbedPolyFX : public JavascriptPolyphonicEffect
{
    using JavascriptPolyphonicEffect::JavascriptPolyphonicEffect;

    void addExtraFactories (vantra::DspNetwork& network) override { network.addFactory (new ProbeFamily (&network)); }
};

class ScriptPolyphonicEffect : public ScriptAudioModuleTest
{
protected:
    void SetUp() override
    {
        ScriptAudioModuleTest::SetUp();
        probeLog = {};
        fx = std::make_unique<ProbedPolyFX> (&mc, "Poly", 256);
        probeLog.handler = &fx->getPolyHandler();
        fx->prepareToPlay (48000.0, blockSize);
    }

    void TearDown() override
    {
        fx.reset();
        ScriptAudioModuleTest::TearDown();
    }

    /** Makes the probe network active and prepares it. */
    void addProbeNetwork()
    {
        ASSERT_NE (fx->addNetwork (makeProbeNetwork()), nullptr);
        fx->prepareToPlay (48000.0, blockSize);
        ASSERT_TRUE (fx->getActiveNetwork()->isPrepared());
        probeLog.events.clear();
        probeLog.resets.clear();
    }

    /** Renders one block of the voice (every sample 0.5) and gives its first sample. */
    float renderVoice (int voiceIndex, float input = 0.5f)
    {
        juce::AudioBuffer<float> b (2, blockSize);
        fill (b, input);
        fx->renderVoice (voiceIndex, b, 0, blockSize);
        return b.getSample (0, 0);
    }

    static constexpr int blockSize = 128;
    std::unique_ptr<ProbedPolyFX> fx;
};

TEST_F (ScriptPolyphonicEffect, WithoutANetworkTheVoicesPassUnchanged)
{
    EXPECT_EQ (fx->getDescription(), "A polyphonic scriptable audio effect.");
    EXPECT_FALSE (fx->hasTail());
    EXPECT_TRUE (fx->isSuspendedOnSilence());

    fx->startVoice (0, makeNote (Type::NoteOn, 1, 60, 1));
    EXPECT_EQ (fx->getNumActiveVoices(), 0);
    EXPECT_EQ (renderVoice (0), 0.5f);
}

TEST_F (ScriptPolyphonicEffect, EventsReachTheVoicesTheyConcern)
{
    addProbeNetwork();

    // Voices 0 and 1 play the same key on channel 1 with different event ids; voice 2 is on
    // channel 2.
    fx->startVoice (0, makeNote (Type::NoteOn, 1, 60, 11));
    fx->startVoice (1, makeNote (Type::NoteOn, 1, 60, 12));
    fx->startVoice (2, makeNote (Type::NoteOn, 2, 64, 13));

    EXPECT_EQ (probeLog.resets, (std::vector<int> { 0, 1, 2 })) << "each start resets the root for its voice";
    EXPECT_EQ (sortedEvents(), (std::vector<Delivery> { { 0, Type::NoteOn, 11, 100 }, { 1, Type::NoteOn, 12, 100 },
                                                        { 2, Type::NoteOn, 13, 100 } }));

    KobuEvent controller (Type::Controller, 2, 1, 64);
    controller.setEventId (50);

    const struct
    {
        const char* name;
        KobuEvent event;
        std::vector<Delivery> expected;
    } cases[] = {
        { "a note-off reaches the voice of its event id", makeNote (Type::NoteOff, 1, 60, 12), { { 1, Type::NoteOff, 12, 100 } } },
        { "a note-on reaches nobody", makeNote (Type::NoteOn, 1, 60, 20), {} },
        { "a controller reaches the voices of its channel", controller, { { 2, Type::Controller, 50, 64 } } },
        { "an all-notes-off reaches every voice as a note-off with velocity 0", KobuEvent (Type::AllNotesOff, 1, 0, 0),
          { { 0, Type::NoteOff, 11, 0 }, { 1, Type::NoteOff, 12, 0 }, { 2, Type::NoteOff, 13, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        probeLog.events.clear();
        fx->handleKobuEvent (c.event);
        EXPECT_EQ (sortedEvents(), c.expected);
    }

    // Each block runs the root for its own voice and processes the buffer.
    probeLog.processedVoices.clear();
    EXPECT_EQ (renderVoice (1), 0.25f);
    EXPECT_EQ (probeLog.processedVoices, (std::vector<int> { 1 }));
    EXPECT_EQ (fx->getPolyHandler().getRawVoiceIndex(), -1);
}

TEST_F (ScriptPolyphonicEffect, StartsBeyond255VoicesAreRefusedCountedAndReportedOnce)
{
    addProbeNetwork();

    for (int i = 0; i < 300; ++i)
        fx->startVoice (i % 256, makeNote (Type::NoteOn, 1, 60, i + 1));

    const auto& stack = fx->getNetworkVoices().getStack();
    EXPECT_EQ (stack.getNumActiveVoices(), 255);
    EXPECT_EQ (stack.getNumRefusedStarts(), 45);
    EXPECT_EQ (stack.getEntry (254).startEvent.getEventId(), 255) << "nothing was overwritten";
    EXPECT_EQ ((int) probeLog.events.size(), 255) << "the network heard of the stored voices only";

    const auto expected = VoiceRefusalReporter::getMessage (45);
    ASSERT_TRUE (runMessageLoopUntil ("the refusals to be reported", [&] { return fx->getLastResult().getErrorMessage() == expected; }));

    // The last stored voice is still routed and removed; a freed place takes a new start.
    probeLog.events.clear();
    fx->handleKobuEvent (makeNote (Type::NoteOff, 1, 60, 255));
    EXPECT_EQ (sortedEvents(), (std::vector<Delivery> { { 254, Type::NoteOff, 255, 100 } }));
    fx->resetVoice (254);
    fx->startVoice (7, makeNote (Type::NoteOn, 1, 60, 1000));
    EXPECT_EQ (stack.getNumActiveVoices(), 255);

    fx->getLastResultReference() = juce::Result::ok();
    fx->startVoice (8, makeNote (Type::NoteOn, 1, 60, 1001));
    EXPECT_EQ (stack.getNumRefusedStarts(), 46);
    runMessageLoopFor (200);
    EXPECT_TRUE (fx->getLastResult().wasOk()) << "the report is made once";
}

TEST_F (ScriptPolyphonicEffect, AStartThatMeetsANetworkChangeRunsAtTheVoicesFirstBlock)
{
    addProbeNetwork();

    {
        WriterThread writer (fx->getNetworkLock());

        while (! writer.holding.load())
            std::this_thread::yield();

        fx->startVoice (3, makeNote (Type::NoteOn, 1, 62, 7));

        EXPECT_TRUE (probeLog.resets.empty()) << "the audio thread does not wait for the writer";
        EXPECT_TRUE (probeLog.events.empty());
        EXPECT_TRUE (fx->getNetworkVoices().isStartPending (3));

        EXPECT_EQ (renderVoice (3), 0.5f) << "the block meets the writer and passes";
    }

    EXPECT_EQ (renderVoice (3), 0.25f);
    EXPECT_EQ (probeLog.resets, (std::vector<int> { 3 }));
    EXPECT_EQ (sortedEvents(), (std::vector<Delivery> { { 3, Type::NoteOn, 7, 100 } }));
    EXPECT_TRUE (fx->getNetworkVoices().containsVoice (3));
    EXPECT_FALSE (fx->getNetworkVoices().isStartPending (3));
}

TEST_F (ScriptPolyphonicEffect, EventsThatMeetANetworkChangeReachTheVoicesAfterItInOrder)
{
    addProbeNetwork();
    fx->startVoice (1, makeNote (Type::NoteOn, 1, 60, 5));
    probeLog.events.clear();

    KobuEvent pedal (Type::Controller, 1, 64, 0);
    pedal.setEventId (40);

    {
        WriterThread writer (fx->getNetworkLock());

        while (! writer.holding.load())
            std::this_thread::yield();

        // A released pedal, a voice that starts and the ends of both voices.
        fx->handleKobuEvent (pedal);
        fx->startVoice (3, makeNote (Type::NoteOn, 1, 62, 7));
        fx->handleKobuEvent (makeNote (Type::NoteOff, 1, 62, 7));
        fx->handleKobuEvent (makeNote (Type::NoteOff, 1, 60, 5));

        EXPECT_TRUE (probeLog.events.empty()) << "the audio thread does not wait for the writer";
    }

    // The next call that holds the network hands it what met the change, as it came.
    renderVoice (1);
    EXPECT_EQ (probeLog.events, (std::vector<Delivery> { { 1, Type::Controller, 40, 0 }, { 3, Type::NoteOn, 7, 100 },
                                                         { 3, Type::NoteOff, 7, 100 }, { 1, Type::NoteOff, 5, 100 } }));
}

TEST_F (ScriptPolyphonicEffect, AVoiceEndsWithTheNetworkOrWithItsGenerator)
{
    addProbeNetwork();
    ASSERT_TRUE (fx->hasTail()) << "networks have a tail by default";

    const struct
    {
        const char* name;
        std::function<void (ProbedPolyFX&)> end;
    } ends[] = {
        { "the generator resets (kills) the voice", [] (ProbedPolyFX& e) { e.resetVoice (4); } },
        { "the network resets the voice", [] (ProbedPolyFX& e)
          {
              e.getPolyHandler().setVoiceIndex (4);
              e.getPolyHandler().sendVoiceResetMessage (false);
              e.getPolyHandler().setVoiceIndex (-1);
          } },
        { "the network resets every voice", [] (ProbedPolyFX& e) { e.onVoiceReset (true, -1); } },
    };

    for (const auto& c : ends)
    {
        SCOPED_TRACE (c.name);
        fx->startVoice (4, makeNote (Type::NoteOn, 1, 60, 1));
        renderVoice (4);
        EXPECT_TRUE (fx->isTailActive()) << "a stored voice keeps its generator voice playing";

        c.end (*fx);
        EXPECT_EQ (fx->getNumActiveVoices(), 0);

        renderVoice (4);
        EXPECT_FALSE (fx->isTailActive());
    }
}

TEST_F (ScriptPolyphonicEffect, ASilentVoiceIsSuspendedUntilSoundComes)
{
    addProbeNetwork();
    fx->getActiveNetwork()->getValueTree().setProperty ("SuspendOnSilence", true, nullptr);
    ASSERT_TRUE (fx->isSuspendedOnSilence());

    fx->startVoice (0, makeNote (Type::NoteOn, 1, 60, 1));
    const int wait = fx->getNumSilentBlocksToWait();

    for (int block = 0; block <= wait + 2; ++block)
        renderVoice (0, 0.0f);

    EXPECT_EQ ((int) probeLog.processedVoices.size(), wait + 1) << "the blocks after the wait are skipped";
    EXPECT_TRUE (fx->getVoiceState (0).suspended);

    EXPECT_EQ (renderVoice (0), 0.25f) << "sound wakes the voice";
    EXPECT_FALSE (fx->getVoiceState (0).suspended);
    EXPECT_EQ (fx->getVoiceState (0).numSilentBlocks, 0);
}

TEST_F (ScriptPolyphonicEffect, ANetworkWithErrorsLetsTheVoicesPass)
{
    addProbeNetwork();
    auto* n = fx->getActiveNetwork();
    vantra::Error e;
    e.code = vantra::Error::ChannelCountDiffers;
    n->addError (n->getRootNode(), e);
    ASSERT_FALSE (n->getErrorHandler().isEmpty());

    fx->startVoice (0, makeNote (Type::NoteOn, 1, 60, 1));
    EXPECT_EQ (renderVoice (0), 0.5f);
    EXPECT_TRUE (probeLog.processedVoices.empty());
}

TEST_F (ScriptPolyphonicEffect, EachVoiceKeepsItsOwnStateInTheNetworksNodes)
{
    // An oscillator takes its frequency from each voice's note-on and runs its phase on from
    // block to block: a second voice that starts (resetting the phase, another note) and
    // renders between two blocks of the first leaves the first voice's second block as it
    // would have been alone.
    const auto makeFX = [this]
    {
        auto poly = std::make_unique<JavascriptPolyphonicEffect> (&mc, "Poly", 256);
        poly->prepareToPlay (48000.0, blockSize);

        const auto network = juce::ValueTree::fromXml (R"(
<Network ID="voices">
  <Node ID="voices" FactoryPath="container.chain">
    <Nodes><Node ID="osc" FactoryPath="core.oscillator"/></Nodes>
  </Node>
</Network>)");
        EXPECT_NE (poly->addNetwork (network), nullptr);
        poly->prepareToPlay (48000.0, blockSize);
        EXPECT_TRUE (poly->getActiveNetwork()->isPrepared());
        EXPECT_TRUE (poly->getActiveNetwork()->getNodeWithId ("osc")->isPolyphonic());
        return poly;
    };

    const auto render = [] (JavascriptPolyphonicEffect& poly, int v)
    {
        juce::AudioBuffer<float> b (2, blockSize);
        b.clear();
        poly.renderVoice (v, b, 0, blockSize);
        return b;
    };

    const auto same = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (0, i) != b.getSample (0, i))
                return false;

        return true;
    };

    auto alone = makeFX();
    alone->startVoice (0, makeNote (Type::NoteOn, 1, 60, 1));
    const auto first = render (*alone, 0);
    const auto second = render (*alone, 0);
    ASSERT_FALSE (same (first, second)) << "the phase runs on";

    auto together = makeFX();
    together->startVoice (0, makeNote (Type::NoteOn, 1, 60, 1));
    EXPECT_TRUE (same (render (*together, 0), first));

    together->startVoice (1, makeNote (Type::NoteOn, 1, 72, 2));
    const auto other = render (*together, 1);
    EXPECT_FALSE (same (other, first)) << "the second voice plays its own note";

    EXPECT_TRUE (same (render (*together, 0), second)) << "the first voice's phase and note are its own";

    // A change from another thread (the interface, a script) while the audio thread renders
    // voice 0 reaches both voices.
    auto* gain = together->getActiveNetwork()->getNodeWithId ("osc")->getParameter ("Gain");
    ASSERT_NE (gain, nullptr);

    {
        const brel::Types::PolyHandler::ScopedVoiceSetter rendering (together->getPolyHandler(), 0);
        std::thread ui ([gain] { gain->setValueAsync (0.0); });
        ui.join();
    }

    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    EXPECT_TRUE (same (render (*together, 0), silence));
    EXPECT_TRUE (same (render (*together, 1), silence));
}

TEST_F (ScriptPolyphonicEffect, ANodeAddedWhileAVoiceRendersIsSetUpForEveryVoice)
{
    // The interface adds a gain node into a container while the audio thread renders voice 2:
    // the node is prepared (and the container prepared again) for every voice. A later change
    // of its gain then glides over the node's 20 ms in voice 0 as in voice 2, where voice 0
    // jumped, left without its smoothing.
    auto poly = std::make_unique<JavascriptPolyphonicEffect> (&mc, "Poly", 256);
    poly->prepareToPlay (48000.0, blockSize);

    ASSERT_NE (poly->addNetwork (juce::ValueTree::fromXml (R"(
<Network ID="voices">
  <Node ID="voices" FactoryPath="container.chain">
    <Nodes><Node ID="inner" FactoryPath="container.chain"><Nodes/></Node></Nodes>
  </Node>
</Network>)")), nullptr);
    poly->prepareToPlay (48000.0, blockSize);

    auto* network = poly->getActiveNetwork();
    ASSERT_TRUE (network->isPrepared());

    const auto firstSample = [&] (int voice)
    {
        juce::AudioBuffer<float> b (2, blockSize);
        fill (b, 0.5f);
        poly->renderVoice (voice, b, 0, blockSize);
        return b.getSample (0, 0);
    };

    for (const int voice : { 0, 2 })
        poly->startVoice (voice, makeNote (Type::NoteOn, 1, 60 + voice, (uint16_t) (voice + 1)));

    {
        const brel::Types::PolyHandler::ScopedVoiceSetter rendering (poly->getPolyHandler(), 2);

        std::thread ui ([network]
        {
            auto* gain = network->create ("core.gain", "g");
            ASSERT_NE (gain, nullptr);
            gain->setParent ("inner", -1);
        });

        ui.join();
    }

    ASSERT_NE (network->getNodeWithId ("g"), nullptr);
    ASSERT_EQ (network->getNodeWithId ("g")->getParentNode(), network->getNodeWithId ("inner"));
    EXPECT_TRUE (network->getNodeWithId ("g")->isPolyphonic());

    for (const int voice : { 2, 0 })
        EXPECT_FLOAT_EQ (firstSample (voice), 0.5f) << "voice " << voice;

    network->getNodeWithId ("g")->getParameter ("Gain")->setValueAsync (-100.0);

    const auto voice2 = firstSample (2);
    EXPECT_GT (voice2, 0.4f) << "the gain glides down";
    EXPECT_FLOAT_EQ (firstSample (0), voice2);
}

TEST_F (ScriptPolyphonicEffect, TheNetworksVoiceNodesEndTheVoiceTheyRender)
{
    // Voice 1 ends, voices 0 and 2 (which sound) stay: a voice manager's "Kill Voice" driven
    // to 0 while voice 1 is the current voice, or a silent killer that hears voice 1 go silent
    // after its note-off.
    const struct
    {
        const char* name;
        const char* node;
        bool killThroughTheParameter;
    } cases[] = {
        { "a voice manager", R"(<Node ID="node" FactoryPath="envelope.voice_manager"/>)", true },
        { "a silent killer", R"(<Node ID="node" FactoryPath="envelope.silent_killer"/>)", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        JavascriptPolyphonicEffect poly (&mc, "Poly", 256);
        poly.prepareToPlay (48000.0, blockSize);

        const auto network = juce::ValueTree::fromXml (juce::String (R"(
<Network ID="voices">
  <Node ID="voices" FactoryPath="container.chain">
    <Nodes>)") + c.node + R"(</Nodes>
  </Node>
</Network>)");
        ASSERT_TRUE (network.isValid());
        auto* n = poly.addNetwork (network);
        ASSERT_NE (n, nullptr);
        poly.prepareToPlay (48000.0, blockSize);
        ASSERT_TRUE (n->isPrepared());
        ASSERT_EQ (n->getCreationErrors().size(), 0);

        auto* node = n->getNodeWithId ("node");
        ASSERT_NE (node, nullptr);

        for (int v = 0; v < 3; ++v)
            poly.startVoice (v, makeNote (Type::NoteOn, 1, 60 + v, v + 1));

        ASSERT_EQ (poly.getNumActiveVoices(), 3);

        const auto render = [&poly] (int v)
        {
            juce::AudioBuffer<float> b (2, blockSize);
            fill (b, v == 1 ? 0.0f : 0.8f);
            poly.renderVoice (v, b, 0, blockSize);
        };

        if (c.killThroughTheParameter)
        {
            auto* killVoice = node->getParameter ("Kill Voice");
            ASSERT_NE (killVoice, nullptr);

            // As a connection inside the graph drives it while voice 1 renders; a change from
            // outside the graph would be one of every voice.
            ASSERT_NE (killVoice->getDynamicParameter(), nullptr);
            const brel::Types::PolyHandler::ScopedVoiceSetter rendering (poly.getPolyHandler(), 1);
            killVoice->getDynamicParameter()->call (0.0);
        }
        else
        {
            poly.handleKobuEvent (makeNote (Type::NoteOff, 1, 61, 2));
        }

        for (int v = 0; v < 3; ++v)
            render (v);

        EXPECT_TRUE (poly.getNetworkVoices().containsVoice (0));
        EXPECT_FALSE (poly.getNetworkVoices().containsVoice (1));
        EXPECT_TRUE (poly.getNetworkVoices().containsVoice (2));
        EXPECT_EQ (poly.getNumActiveVoices(), 2);
        EXPECT_EQ (poly.getPolyHandler().getRawVoiceIndex(), -1);
    }
}

} // namespace kobu::test
