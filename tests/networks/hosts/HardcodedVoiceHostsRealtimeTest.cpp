// The audio path of the hosts that drive a network per voice: once prepared and loaded,
// voice starts, renders, events, network-ended voices and resets of the polyphonic effect, the
// two modulators and the synthesiser never touch the heap (the heap-call counter in the
// ordinary build, RealtimeSanitizer in its build), nor does the refusal of a start to a full
// voice table. The polyphonic effect's tail question, asked on the audio thread while a network
// change holds the network, never waits for the change.

#include "VoiceHostTest.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/AudioThreadWhileHeld.h"

#include <gtest/gtest.h>

namespace kobu::test
{

class HardcodedVoiceHostsRealtime : public VoiceHostTest
{
protected:
    static KobuEvent note (KobuEvent::Type t, int n, int id)    { return voiceprobe::makeNote (t, 1, n, id); }
};

TEST_F (HardcodedVoiceHostsRealtime, PolyphonicEffectRendersVoicesWithoutTheHeap)
{
    HardcodedPolyphonicFX fx (&mc, "Poly", 256);
    useProbe (fx, 48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);

    for (auto* id : { "Stereo", "Ending" })
    {
        SCOPED_TRACE (id);
        ASSERT_TRUE (fx.setEffect (id, false));
        ScopedAllocationCounter allocations;

        {
            ScopedRealtimeContext realtime;

            for (int i = 0; i < 300; ++i)
                fx.startVoice (i % 256, note (KobuEvent::Type::NoteOn, 60, i + 1));

            for (int v : { 0, 17, 200 })
            {
                renderVoiceBlock (fx, v, buffer);
                fx.applyEffect (v, buffer, 100, 37);
            }

            fx.handleKobuEvent (note (KobuEvent::Type::NoteOff, 60, 18));
            fx.handleKobuEvent (KobuEvent (KobuEvent::Type::AllNotesOff, 1, 0, 0));

            for (int v = 0; v < 256; ++v)
                fx.resetVoice (v);
        }

        EXPECT_EQ (allocations.getCount(), 0);
    }
}

namespace
{
    /** A polyphonic effect whose network lock the test can hold, as a load holds it. */
    struct HeldPolyphonicFX : public HardcodedPolyphonicFX
    {
        using HardcodedPolyphonicFX::HardcodedPolyphonicFX;
        using HardcodedSwappableEffect::getNetworkLock;
    };
} // namespace

TEST_F (HardcodedVoiceHostsRealtime, PolyphonicEffectAnswersItsTailDuringANetworkChangeWithoutWaiting)
{
    struct Case
    {
        const char* network;
        bool hasTail;
    };

    for (const auto& c : { Case { "Stereo", false }, Case { "Ending", true } })
    {
        SCOPED_TRACE (c.network);
        HeldPolyphonicFX fx (&mc, "Poly", 256);
        ASSERT_TRUE (loadProbe (fx, 48000.0, 512, c.network));

        // The voice bookkeeping of the audio thread asks while a change holds the network.
        bool tail = false, resets = false;
        ASSERT_TRUE (runOnAudioThreadWhileHeld (mc, fx.getNetworkLock(), [&] { tail = fx.hasTail(); resets = fx.usesVoiceResets(); }))
            << "the audio thread waited for the network change";
        EXPECT_TRUE (tail) << "during the change the voices keep their tails";
        EXPECT_TRUE (resets);

        EXPECT_EQ (fx.hasTail(), c.hasTail) << "after the change the network answers";
        EXPECT_EQ (fx.usesVoiceResets(), c.hasTail);
    }
}

TEST_F (HardcodedVoiceHostsRealtime, PolyphonicEffectKeepsWhatMeetsANetworkChangeWithoutTheHeap)
{
    HeldPolyphonicFX fx (&mc, "Poly", 256);
    ASSERT_TRUE (loadProbe (fx, 48000.0, 512, "Ending"));

    for (int v = 0; v < 8; ++v)
        fx.startVoice (v, note (KobuEvent::Type::NoteOn, 60 + v, v + 1));

    juce::AudioBuffer<float> buffer (2, 512);
    voiceprobe::log.clear();

    // Starts, ends and more controller values than are kept meet the change; the block after
    // it hands them over.
    ASSERT_TRUE (runOnAudioThreadWhileHeld (mc, fx.getNetworkLock(), [&]
    {
        for (int v = 8; v < 16; ++v)
            fx.startVoice (v, note (KobuEvent::Type::NoteOn, 60 + v, v + 1));

        for (int i = 0; i < 3000; ++i)
        {
            fx.handleKobuEvent (KobuEvent (KobuEvent::Type::Controller, (uint8_t) (1 + i % 16), (uint8_t) (i % 128), (uint8_t) (i % 100)));
            fx.handleKobuEvent (note (KobuEvent::Type::NoteOff, 60 + i % 16, 1 + i % 16));
        }

        fx.handleKobuEvent (KobuEvent (KobuEvent::Type::AllNotesOff, 1, 0, 0));
    },
    [&] { renderVoiceBlock (fx, 0, buffer); })) << "the audio thread waited for the network change, or used the heap";

    EXPECT_EQ (fx.getNumActiveVoices(), 0) << "the network ended every voice, the kept ones too";

    int numStarts = 0, numControllers = 0;

    for (int i = 0; i < voiceprobe::log.numDeliveries; ++i)
    {
        numStarts += voiceprobe::log.deliveries[(size_t) i].event.isNoteOn() ? 1 : 0;
        numControllers += voiceprobe::log.deliveries[(size_t) i].event.isController() ? 1 : 0;
    }

    EXPECT_EQ (numStarts, 8) << "the voices started during the change never reached the network";
    EXPECT_GT (numControllers, 0) << "the controller values never reached the network";
}

TEST_F (HardcodedVoiceHostsRealtime, ModulatorsComputeWithoutTheHeap)
{
    HardcodedTimeVariantModulator lfo (&mc, "Lfo", Modulation::Gain);
    ASSERT_TRUE (loadProbe (lfo, 48000.0, 512, "Mono"));

    HardcodedEnvelopeModulator envelope (&mc, "Env", 16, Modulation::Gain);
    ASSERT_TRUE (loadProbe (envelope, 48000.0, 512, "MonoEnding"));

    float values[64] {};
    lfo.setComputedValuesBuffer (values, 64);
    envelope.setComputedValuesBuffer (values, 64);

    ScopedAllocationCounter allocations;

    {
        ScopedRealtimeContext realtime;

        lfo.handleKobuEvent (note (KobuEvent::Type::NoteOn, 60, 1));
        lfo.calculateBlock (0, 64);

        for (int v = 0; v < 16; ++v)
        {
            envelope.handleKobuEvent (note (KobuEvent::Type::NoteOn, 40 + v, v + 1));
            envelope.startVoice (v);
            computeVoiceBlock (envelope, v, 64);
            envelope.handleKobuEvent (note (KobuEvent::Type::NoteOff, 40 + v, v + 1));
        }
    }

    EXPECT_EQ (allocations.getCount(), 0);
    EXPECT_EQ (envelope.getNumActiveVoices(), 0) << "the network ended every voice";
}

TEST_F (HardcodedVoiceHostsRealtime, SynthesiserRendersNotesWithoutTheHeap)
{
    HardcodedSynthesiser synth (&mc, "Synth", 8);
    ASSERT_TRUE (loadProbe (synth, 48000.0, 512, "Ending"));

    // A first note outside: the generator's own first-use work is not the host's.
    render (synth, { noteOn (60, 0, 1) });
    render (synth, { noteOff (60, 0, 1) });

    juce::AudioBuffer<float> out (2, 512);
    KobuEventBuffer on, off;
    on.addEvent (noteOn (64, 0, 2));
    on.addEvent (noteOn (67, 100, 3));
    off.addEvent (noteOff (64, 0, 2));
    off.addEvent (noteOff (67, 5, 3));

    ScopedAllocationCounter allocations;

    {
        ScopedRealtimeContext realtime;

        renderBlock (synth, out, on);
        renderBlock (synth, out, off);
    }

    EXPECT_EQ (allocations.getCount(), 0);
    EXPECT_EQ (synth.getNumActiveVoices(), 0);
}

} // namespace kobu::test
