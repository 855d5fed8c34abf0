// Network parameters set on a control thread while the host's audio thread renders the network:
// for a polyphonic effect, an envelope modulator, a time-variant modulator and a synthesiser, a
// thread that the engine does not know (a host's own parameter thread) sets and reads the
// network's parameters through the module's attributes, while a registered audio thread
// renders blocks and the message thread loads one network after another. The values reach the
// network from the audio thread; a reader sees the values of one network, never a list that a
// load is rewriting. A network with more parameters than 64 gets every one of them from the audio
// thread, and the module's attribute ids, read on another thread while loads switch between
// networks, are always those of one of them. A value set at once while an older one still waits
// for the audio thread (a state restore) is the one the network keeps, and one set while two
// hosts swap their networks goes with the network it was set for, and so does one that the
// host's audio thread sets meanwhile, which never waits for the swap. The parameter ranges read on
// an interface thread while loads switch networks are those of one of them, and so is the network
// id that the audio thread reads meanwhile. Run under ThreadSanitizer in the stress leg.

#include "VoiceHostTest.h"

#include "support/RenderingAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace kobu::test
{

namespace host_parameters
{
    /** The probe networks' "Scale" (output gain) and "Offset" (added to every sample). */
    constexpr int scaleParameter = 0, offsetParameter = 1;

    /** Sets the network parameter through the module's attribute (after the host's own). */
    void setParameter (Processor& module, HardcodedSwappableEffect& host, int parameter, float value)
    {
        module.setAttribute (host.getNumFixedAttributes() + parameter, value, dispatch::dontDispatch);
    }

    /** While the audio thread renders the host, a thread of the host's own sets and reads the
        network's parameters and the message thread exchanges the network (exchange (i)). Then
        that thread sets "Scale" 0 and "Offset" 1.5, and the rounds after show them: the host's
        output, which sounded() reads after a round (where it is given), is then 1.5 plus the
        voice's level.
    */
    void setParametersBesideRendering (MainController& mc, Processor& module, HardcodedSwappableEffect& host,
                                       const std::function<void (int round)>& audioRound,
                                       const std::function<void (int exchange)>& exchange,
                                       const std::function<float()>& sounded, float level)
    {
        constexpr int numExchanges = 60;

        std::atomic<float> lastOutput { 0.0f };
        RenderingAudioThread rendering (mc, [&] (int r)
        {
            audioRound (r);

            if (sounded != nullptr)
                lastOutput.store (sounded());
        });

        ASSERT_TRUE (rendering.waitForAudio());

        std::atomic<bool> exchangesDone { false }, valuesInRange { true };
        std::atomic<int> numSets { 0 };

        std::thread setter ([&]
        {
            juce::Random random (0x5e7);

            while (! exchangesDone.load() || numSets.load() < 2000)
            {
                const int p = random.nextInt (2);
                setParameter (module, host, p, random.nextFloat() * 2.0f);

                // Every value of both networks lies within their range (0 to 2).
                const int n = host.getNumNetworkParameters();
                const float v = module.getAttribute (host.getNumFixedAttributes() + p);

                if (n != 2 || ! (v >= 0.0f && v <= 2.0f))
                    valuesInRange.store (false);

                numSets.fetch_add (1);
            }
        });

        for (int i = 0; i < numExchanges; ++i)
            exchange (i);

        exchangesDone.store (true);
        setter.join();
        EXPECT_TRUE (valuesInRange.load());

        // The last values that a control thread set reach the network the audio thread plays.
        std::thread ([&]
        {
            setParameter (module, host, scaleParameter, 0.0f);
            setParameter (module, host, offsetParameter, 1.5f);
        }).join();

        EXPECT_FLOAT_EQ (module.getAttribute (host.getNumFixedAttributes() + offsetParameter), 1.5f);
        ASSERT_TRUE (rendering.waitForRounds (3));
        rendering.stopRendering();

        if (sounded != nullptr)
        {
            EXPECT_FLOAT_EQ (lastOutput.load(), 1.5f + level);
        }
    }

    const char* alternate (int i, const char* a, const char* b)
    {
        return i % 2 == 0 ? b : a;
    }

    /** While the audio thread renders the modulator, the message thread loads "MonoWide" and
        "Mono" in turn (the last load "Mono") and an interface thread calls read() again and
        again, at least minReads times; true when every read() was true.
    */
    bool readWhileLoadsSwitchNetworks (MainController& mc, HardcodedTimeVariantModulator& lfo, int minReads,
                                       const std::function<bool()>& read)
    {
        float values[8] {};
        lfo.setComputedValuesBuffer (values, 8);
        RenderingAudioThread rendering (mc, [&] (int) { lfo.calculateBlock (0, 8); });
        EXPECT_TRUE (rendering.waitForAudio());

        std::atomic<bool> loadsDone { false }, allTrue { true };
        std::atomic<int> numReads { 0 };

        std::thread reader ([&]
        {
            while (! loadsDone.load() || numReads.load() < minReads)
            {
                if (! read())
                    allTrue.store (false);

                numReads.fetch_add (1);
            }
        });

        for (int i = 0; i < 60; ++i)
            EXPECT_TRUE (lfo.setEffect (alternate (i, "Mono", "MonoWide"), false));

        loadsDone.store (true);
        reader.join();
        rendering.stopRendering();
        lfo.setComputedValuesBuffer (nullptr, 0);
        return allTrue.load();
    }
} // namespace host_parameters

using host_parameters::alternate;
using host_parameters::readWhileLoadsSwitchNetworks;
using host_parameters::setParametersBesideRendering;

class HardcodedHostParametersStress : public VoiceHostTest
{
protected:
    /** The probe's "Offset" (added to every sample). */
    static constexpr int swapOffset = voiceprobe::Network<1, voiceprobe::Plain>::offsetParameter;

    /** The two modulators that the swap cases exchange, each writing into its own values. */
    struct SwapPair
    {
        explicit SwapPair (MainController& mc) : a (&mc, "A", Modulation::Gain), b (&mc, "B", Modulation::Gain) {}

        HardcodedTimeVariantModulator a, b;
        float aValues[8] {}, bValues[8] {};
    };

    /** Loads "Mono" into both with "Offset" 0 and gives each its values. */
    static ::testing::AssertionResult prepareToSwap (SwapPair& pair)
    {
        for (auto* host : { &pair.a, &pair.b })
        {
            if (auto loaded = loadProbe (*host, 44100.0, 64, "Mono"); ! loaded)
                return loaded;

            host->setAttribute (swapOffset, 0.0f, dispatch::dontDispatch);
        }

        pair.a.setComputedValuesBuffer (pair.aValues, 8);
        pair.b.setComputedValuesBuffer (pair.bValues, 8);
        return ::testing::AssertionSuccess();
    }
};

TEST_F (HardcodedHostParametersStress, PolyphonicEffect)
{
    HardcodedPolyphonicFX fx (&mc, "Poly", 16);
    ASSERT_TRUE (loadProbe (fx, 44100.0, 128, "Stereo"));

    juce::AudioBuffer<float> buffer (2, 128);

    setParametersBesideRendering (mc, fx, fx, [&] (int r)
    {
        const int voice = r % 16;
        fx.startVoice (voice, voiceprobe::makeNote (KobuEvent::Type::NoteOn, 1, 64, r + 1));
        renderVoiceBlock (fx, voice, buffer);
        fx.resetVoice (voice);
    },
    [&] (int i) { fx.setEffect (alternate (i, "Ending", "Stereo"), false); },
    [&] { return buffer.getSample (1, 127); }, 64.0f / 128.0f);
}

TEST_F (HardcodedHostParametersStress, EnvelopeModulator)
{
    HardcodedEnvelopeModulator envelope (&mc, "Env", 16, Modulation::Gain);
    ASSERT_TRUE (loadProbe (envelope, 48000.0, 256, "Mono"));

    float values[32] {};
    envelope.setComputedValuesBuffer (values, 32);

    setParametersBesideRendering (mc, envelope, envelope, [&] (int r)
    {
        const int voice = r % 16;
        envelope.handleKobuEvent (voiceprobe::makeNote (KobuEvent::Type::NoteOn, 1, 64, r + 1));
        envelope.startVoice (voice);
        computeVoiceBlock (envelope, voice, 32);
        envelope.reset (voice);
    },
    [&] (int i) { envelope.setEffect (alternate (i, "MonoEnding", "Mono"), false); },
    [&] { return values[31]; }, 64.0f / 128.0f);
}

TEST_F (HardcodedHostParametersStress, TimeVariantModulator)
{
    HardcodedTimeVariantModulator lfo (&mc, "Lfo", Modulation::Gain);
    ASSERT_TRUE (loadProbe (lfo, 44100.0, 64, "Mono"));

    float values[8] {};
    lfo.setComputedValuesBuffer (values, 8);

    // Without voices the network adds nothing but the offset.
    setParametersBesideRendering (mc, lfo, lfo, [&] (int) { lfo.calculateBlock (0, 8); },
                                  [&] (int i) { lfo.setEffect (alternate (i, "MonoEnding", "Mono"), false); },
                                  [&] { return values[7]; }, 0.0f);
}

TEST_F (HardcodedHostParametersStress, Synthesiser)
{
    HardcodedSynthesiser synth (&mc, "Synth", 8);
    ASSERT_TRUE (loadProbe (synth, 48000.0, 256, "Stereo"));

    juce::AudioBuffer<float> out (2, 256);
    KobuEventBuffer events;

    // The voice's gain chain scales what the network gives: its output is not compared.
    setParametersBesideRendering (mc, synth, synth, [&] (int r)
    {
        events.clear();

        if (r % 8 == 0)
            events.addEvent (SynthTest::noteOn (64, 0, (uint16_t) (r + 1)));
        else if (r % 8 == 7)
            events.addEvent (SynthTest::noteOff (64, 0, (uint16_t) (r - 6)));

        renderBlock (synth, out, events);
    },
    [&] (int i) { synth.setEffect (alternate (i, "Ending", "Stereo"), false); },
    nullptr, 0.0f);
}

TEST_F (HardcodedHostParametersStress, EveryParameterOfANetworkWiderThanSixtyFourReachesItFromTheAudioThread)
{
    using Wide = voiceprobe::Network<1, voiceprobe::Wide>;
    constexpr int numParameters = Wide::offsetParameter + 1;
    static_assert (numParameters > 64);

    HardcodedTimeVariantModulator lfo (&mc, "Lfo", Modulation::Gain);
    ASSERT_TRUE (loadProbe (lfo, 44100.0, 64, "MonoWide"));
    ASSERT_EQ (lfo.getNumNetworkParameters(), numParameters);

    float values[8] {};
    lfo.setComputedValuesBuffer (values, 8);

    std::atomic<float> lastOutput { 0.0f };
    RenderingAudioThread rendering (mc, [&] (int)
    {
        lfo.calculateBlock (0, 8);
        lastOutput.store (values[7]);
    });

    ASSERT_TRUE (rendering.waitForAudio());

    // A host's own parameter thread moves every knob, those past 64 most, and reads each back.
    std::atomic<bool> answersLast { true };

    std::thread ([&]
    {
        juce::Random random (0x64a);

        for (int i = 0; i < 4000; ++i)
        {
            const int p = i % 2 == 0 ? 64 + random.nextInt (numParameters - 64) : random.nextInt (numParameters);
            const float v = random.nextFloat() * 2.0f;
            lfo.setAttribute (p, v, dispatch::dontDispatch);

            if (lfo.getAttribute (p) != v)
                answersLast.store (false);
        }

        lfo.setAttribute (0, 0.0f, dispatch::dontDispatch);
        lfo.setAttribute (Wide::offsetParameter, 1.5f, dispatch::dontDispatch);
    }).join();

    EXPECT_TRUE (answersLast.load()) << "an attribute answered another value than the one set last";

    // Without voices the network gives its offset (index 81) alone.
    ASSERT_TRUE (rendering.waitForRounds (3));
    EXPECT_FLOAT_EQ (lastOutput.load(), 1.5f);
}

TEST_F (HardcodedHostParametersStress, AValueSetAtOnceIsNotReplacedByAnOlderOneThatWaitedForTheAudioThread)
{
    constexpr int offset = voiceprobe::Network<1, voiceprobe::Plain>::offsetParameter;

    HardcodedTimeVariantModulator lfo (&mc, "Lfo", Modulation::Gain);
    ASSERT_TRUE (loadProbe (lfo, 44100.0, 64, "Mono"));

    float values[8] {};
    lfo.setComputedValuesBuffer (values, 8);

    // The host goes on calling back, but for a while its blocks do not reach the module.
    std::atomic<bool> rendersModule { true };
    std::atomic<float> lastOutput { 0.0f };
    RenderingAudioThread rendering (mc, [&] (int)
    {
        if (! rendersModule.load())
            return;

        lfo.calculateBlock (0, 8);
        lastOutput.store (values[7]);
    });

    ASSERT_TRUE (rendering.waitForAudio());
    rendersModule.store (false);
    ASSERT_TRUE (rendering.waitForRounds (2));

    // A value that waits for the audio thread, then the host restores a state, which sets its
    // values at once (as the plug-in's state restore does).
    lfo.setAttribute (offset, 0.25f, dispatch::dontDispatch);

    auto& killState = mc.getKillStateHandler();
    killState.setStateRestore (true);
    lfo.setAttribute (offset, 1.5f, dispatch::dontDispatch);
    killState.setStateRestore (false);
    EXPECT_FLOAT_EQ (lfo.getAttribute (offset), 1.5f) << "the restored value is the one answered";

    // Without voices the network gives its offset alone.
    rendersModule.store (true);
    ASSERT_TRUE (rendering.waitForRounds (3));
    EXPECT_FLOAT_EQ (lastOutput.load(), 1.5f) << "the older value came back after the restore";
    EXPECT_FLOAT_EQ (lfo.getAttribute (offset), 1.5f);
}

TEST_F (HardcodedHostParametersStress, AValueSetWhileTwoHostsSwapGoesWithTheNetworkItWasSetFor)
{
    constexpr int offset = swapOffset;
    constexpr int numSwaps = 400;

    SwapPair pair (mc);
    ASSERT_TRUE (prepareToSwap (pair));
    auto& [a, b, aValues, bValues] = pair;

    // The audio runs throughout, but the hosts' blocks reach the modules only between swaps
    // (a swap prepares both modules again).
    std::atomic<bool> rendersModules { true };
    std::atomic<float> aOutput { 0.0f }, bOutput { 0.0f };
    RenderingAudioThread rendering (mc, [&] (int)
    {
        if (! rendersModules.load())
            return;

        a.calculateBlock (0, 8);
        b.calculateBlock (0, 8);
        aOutput.store (aValues[7]);
        bOutput.store (bValues[7]);
    });

    ASSERT_TRUE (rendering.waitForAudio());

    juce::Random random (0x5a9);
    int numApart = 0;

    for (int i = 0; i < numSwaps && numApart == 0; ++i)
    {
        rendersModules.store (false);
        ASSERT_TRUE (rendering.waitForRounds (2));

        // A host's own parameter thread sets "Offset" of the first host at some moment of the
        // swap (before, during or after it); without voices each network gives its offset.
        const float value = 0.001f * (float) (i + 1);
        const int delay = random.nextInt (4000);
        std::atomic<bool> ready { false }, go { false };

        std::thread setter ([&]
        {
            ready.store (true);

            while (! go.load()) {}

            for (std::atomic<int> k { 0 }; k.fetch_add (1, std::memory_order_relaxed) < delay;) {}

            a.setAttribute (offset, value, dispatch::dontDispatch);
        });

        const auto started = waitUntil ("the setter to start", [&] { return ready.load(); });
        go.store (true);
        EXPECT_TRUE (a.swap (&b));
        setter.join();
        ASSERT_TRUE (started);

        rendersModules.store (true);
        ASSERT_TRUE (rendering.waitForRounds (3));

        // Each host answers the value that its network plays.
        if (aOutput.load() != a.getAttribute (offset) || bOutput.load() != b.getAttribute (offset))
        {
            ++numApart;
            ADD_FAILURE() << "swap " << i << ": host A answers " << a.getAttribute (offset) << " and plays " << aOutput.load()
                          << ", host B answers " << b.getAttribute (offset) << " and plays " << bOutput.load();
        }
    }
}

TEST_F (HardcodedHostParametersStress, ValuesTheAudioThreadSetsWhileTwoHostsSwapReachTheNetworksTheHostsHoldAfterwards)
{
    constexpr int offset = swapOffset;
    constexpr int numSwaps = 300;

    SwapPair pair (mc);
    ASSERT_TRUE (prepareToSwap (pair));
    auto& [a, b, aValues, bValues] = pair;

    // The host's automation moves the first host's "Offset" on the audio thread, round after
    // round, while the message thread swaps the hosts; its blocks reach the modules only
    // between swaps (a swap prepares both modules again). Without voices each network gives
    // its offset.
    // A value set outside a swap reads back at once; a swap between the set and the read hands
    // the host the other network and its value (the values go with their networks), and the
    // values parked during a swap are read back by the realtime leg's test.
    std::atomic<bool> rendersModules { true }, answeredAtOnce { true };
    std::atomic<int> numSet { 0 }, swapsBegun { 0 }, swapsEnded { 0 };
    std::atomic<float> lastSet { 0.0f }, aOutput { 0.0f }, bOutput { 0.0f };
    RenderingAudioThread rendering (mc, [&] (int r)
    {
        if (! rendersModules.load())
        {
            const float value = 0.001f * (float) (r % 1000 + 1);
            const int endedBefore = swapsEnded.load();
            const int begunBefore = swapsBegun.load();
            a.setAttribute (offset, value, dispatch::dontDispatch);
            const float answered = a.getAttribute (offset);
            const bool noSwapMeanwhile = begunBefore == endedBefore && swapsBegun.load() == begunBefore;

            if (noSwapMeanwhile && answered != value)
                answeredAtOnce.store (false);

            lastSet.store (value);
            numSet.fetch_add (1);
            return;
        }

        a.calculateBlock (0, 8);
        b.calculateBlock (0, 8);
        aOutput.store (aValues[7]);
        bOutput.store (bValues[7]);
    });

    ASSERT_TRUE (rendering.waitForAudio());

    int numApart = 0;

    for (int i = 0; i < numSwaps && numApart == 0; ++i)
    {
        rendersModules.store (false);
        const int setBefore = numSet.load();
        ASSERT_TRUE (waitUntil ("the audio thread to set a value", [&] { return numSet.load() > setBefore; }));

        swapsBegun.fetch_add (1);
        EXPECT_TRUE (a.swap (&b));
        swapsEnded.fetch_add (1);

        ASSERT_TRUE (rendering.waitForRounds (2));
        rendersModules.store (true);
        ASSERT_TRUE (rendering.waitForRounds (3));

        // Each host answers the value that its network plays, and one of them the value set
        // last (the first host's network before the swap, which the second holds after it,
        // or the first host's network after it).
        const float last = lastSet.load();

        if (aOutput.load() != a.getAttribute (offset) || bOutput.load() != b.getAttribute (offset)
            || (a.getAttribute (offset) != last && b.getAttribute (offset) != last))
        {
            ++numApart;
            ADD_FAILURE() << "swap " << i << ": the last value set was " << last << "; host A answers " << a.getAttribute (offset)
                          << " and plays " << aOutput.load() << ", host B answers " << b.getAttribute (offset) << " and plays " << bOutput.load();
        }
    }

    rendering.stopRendering();
    EXPECT_TRUE (answeredAtOnce.load()) << "a value set on the audio thread did not read back at once";
}

TEST_F (HardcodedHostParametersStress, AttributeIdsReadWhileLoadsSwitchNetworksAreThoseOfOneNetwork)
{
    constexpr int numWide = voiceprobe::numSpare + 2;

    HardcodedTimeVariantModulator lfo (&mc, "Lfo", Modulation::Gain);
    ASSERT_TRUE (loadProbe (lfo, 44100.0, 64, "Mono"));

    // The ids at an index in either network ("Mono": Scale, Offset; "MonoWide": Scale,
    // Spare0 ... Spare79, Offset), and the null id past the end of a list.
    const auto isIdOfEither = [] (int index, const juce::Identifier& id)
    {
        if (id.isNull())
            return true;

        const auto text = id.toString();

        if (index == 0)
            return text == "Scale";

        if (index == 1)
            return text == "Offset" || text == "Spare0";

        return index == numWide - 1 ? text == "Offset" : text == "Spare" + juce::String (index - 1);
    };

    juce::Random random (0x1d5);

    EXPECT_TRUE (readWhileLoadsSwitchNetworks (mc, lfo, 5000, [&]
    {
        const int index = random.nextInt (numWide + 2);
        const int offsetIndex = lfo.getAttributeIndex ("Offset");
        const int numIds = lfo.getNumAttributes();

        return isIdOfEither (index, lfo.getAttributeId (index))
            && (offsetIndex == 1 || offsetIndex == numWide - 1)
            && (numIds == 2 || numIds == numWide);
    })) << "a reader met an id that neither network has at its index";

    // The last load's ids.
    EXPECT_EQ (lfo.getCurrentEffectId(), "Mono");
    EXPECT_EQ (lfo.getNumAttributes(), 2);
    EXPECT_EQ (lfo.getAttributeId (1).toString(), "Offset");
    EXPECT_EQ (lfo.getAttributeIndex ("Spare3"), -1);
}

TEST_F (HardcodedHostParametersStress, ParameterRangesReadWhileLoadsSwitchNetworksAreThoseOfOneNetwork)
{
    constexpr int numWide = voiceprobe::numSpare + 2;

    HardcodedTimeVariantModulator lfo (&mc, "Lfo", Modulation::Gain);
    ASSERT_TRUE (loadProbe (lfo, 44100.0, 64, "Mono"));

    // A list is that of "Mono" (2) or "MonoWide" (82), and every parameter of both runs from 0
    // to 2.
    EXPECT_TRUE (readWhileLoadsSwitchNetworks (mc, lfo, 2000, [&]
    {
        const auto ranges = lfo.getParameterRanges();
        bool whole = ranges.size() == 2 || ranges.size() == numWide;

        for (const auto& r : ranges)
            whole = whole && r.range.start == 0.0 && r.range.end == 2.0 && ! r.inverted;

        return whole;
    })) << "a reader met a list of ranges that neither network has";

    EXPECT_EQ (lfo.getParameterRanges().size(), 2);
}

TEST_F (HardcodedHostParametersStress, TheNetworkIdReadOnTheAudioThreadWhileLoadsSwitchNetworksIsThatOfOneNetwork)
{
    HardcodedTimeVariantModulator lfo (&mc, "Lfo", Modulation::Gain);
    ASSERT_TRUE (loadProbe (lfo, 44100.0, 64, "Mono"));

    float values[8] {};
    lfo.setComputedValuesBuffer (values, 8);

    // A script callback on the audio thread asks for the id while the message thread loads.
    std::atomic<bool> idOfOneNetwork { true };
    std::atomic<int> numReads { 0 };
    RenderingAudioThread rendering (mc, [&] (int)
    {
        lfo.calculateBlock (0, 8);

        if (const auto id = lfo.getCurrentEffectId(); id != "Mono" && id != "MonoWide")
            idOfOneNetwork.store (false);

        numReads.fetch_add (1);
    });

    ASSERT_TRUE (rendering.waitForAudio());

    for (int i = 0; i < 60; ++i)
    {
        EXPECT_TRUE (lfo.setEffect (alternate (i, "Mono", "MonoWide"), false));
        EXPECT_EQ (lfo.getCurrentEffectId(), alternate (i, "Mono", "MonoWide"));
    }

    ASSERT_TRUE (rendering.waitForRounds (3));
    rendering.stopRendering();

    EXPECT_TRUE (idOfOneNetwork.load()) << "the audio thread met an id that neither network has";
    EXPECT_GT (numReads.load(), 0);
    EXPECT_EQ (lfo.getCurrentEffectId(), "Mono");
}

} // namespace kobu::test
