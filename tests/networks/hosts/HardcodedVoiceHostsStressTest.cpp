// Networks exchanged while voices render through them: an audio thread starts, renders, ends
// and resets voices of a polyphonic effect, an envelope modulator and a synthesiser while the
// message thread loads one network after another into each. The audio thread meets either
// network whole (or skips the block), never a network being destroyed. Run under
// ThreadSanitizer in the stress leg.

#include "../../core/synth/SynthTestHelpers.h"
#include "VoiceProbeNetwork.h"

#include "modules/generators/HardcodedSynthesiser.h"
#include "modules/modulators/HostedModulators.h"
#include "networks/hosts/HardcodedNetworkEffects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace kobu::test
{

namespace
{
    /** Runs the audio job on its own thread until the exchanges are done (and at least a few
        rounds ran), while the calling thread makes the exchanges.
    */
    void runBesideExchanges (const std::function<void (int round)>& audioRound, const std::function<void (int exchange)>& exchange)
    {
        constexpr int numExchanges = 120;
        constexpr int minRounds = 200;

        std::atomic<bool> exchangesDone { false };
        std::atomic<int> rounds { 0 };

        std::thread audio ([&]
        {
            for (int r = 0; ! exchangesDone.load() || r < minRounds; ++r)
            {
                audioRound (r);
                rounds.store (r + 1);
            }
        });

        for (int i = 0; i < numExchanges; ++i)
            exchange (i);

        exchangesDone = true;
        audio.join();

        EXPECT_GE (rounds.load(), minRounds);
    }

    const char* networkForExchange (int i, const char* a, const char* b)
    {
        return i % 2 == 0 ? a : b;
    }
} // namespace

class HardcodedVoiceHostsStress : public SynthTest {};

TEST_F (HardcodedVoiceHostsStress, PolyphonicEffectRendersWhileItsNetworkIsExchanged)
{
    HardcodedPolyphonicFX fx (&mc, "Poly", 16);
    fx.setNetworkFactory (std::make_unique<voiceprobe::Factory>());
    fx.prepareToPlay (44100.0, 128);
    ASSERT_TRUE (fx.setEffect ("Stereo", false));

    juce::AudioBuffer<float> buffer (2, 128);

    runBesideExchanges ([&] (int r)
    {
        const int voice = r % 16;
        fx.startVoice (voice, voiceprobe::makeNote (KobuEvent::Type::NoteOn, 1, 40 + voice, r + 1));
        buffer.clear();
        fx.renderVoice (voice, buffer, 0, 128);
        fx.handleKobuEvent (voiceprobe::makeNote (KobuEvent::Type::NoteOff, 1, 40 + voice, r + 1));
        fx.resetVoice (voice);
    },
    [&] (int i)
    {
        fx.setEffect (networkForExchange (i, "Ending", "Stereo"), false);
    });

    EXPECT_LE (fx.getNumActiveVoices(), 16);
}

TEST_F (HardcodedVoiceHostsStress, EnvelopeModulatorStartsVoicesWhileItsNetworkIsExchanged)
{
    HardcodedEnvelopeModulator envelope (&mc, "Env", 16, Modulation::Gain);
    envelope.setNetworkFactory (std::make_unique<voiceprobe::Factory>());
    envelope.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (envelope.setEffect ("Mono", false));

    float values[32] {};
    envelope.setComputedValuesBuffer (values, 32);

    runBesideExchanges ([&] (int r)
    {
        const int voice = r % 16;
        envelope.handleKobuEvent (voiceprobe::makeNote (KobuEvent::Type::NoteOn, 1, 60, r + 1));

        if (const float start = envelope.startVoice (voice); start != 0.0f)
        {
            EXPECT_FLOAT_EQ (start, 60.0f / 128.0f + 0.25f);
        }

        envelope.setCurrentVoice (voice);
        envelope.calculateBlock (0, 32);
        envelope.setCurrentVoice (-1);
        envelope.handleKobuEvent (voiceprobe::makeNote (KobuEvent::Type::NoteOff, 1, 60, r + 1));
        envelope.reset (voice);
    },
    [&] (int i)
    {
        envelope.setEffect (networkForExchange (i, "MonoEnding", "Mono"), false);
    });
}

TEST_F (HardcodedVoiceHostsStress, SynthesiserRendersNotesWhileItsNetworkIsExchanged)
{
    HardcodedSynthesiser synth (&mc, "Synth", 8);
    synth.setNetworkFactory (std::make_unique<voiceprobe::Factory>());
    synth.addDefaultEnvelope();
    prepare (synth, 48000.0, 256);
    setDefaultEnvelope (synth, 0.0f, 0.0f);
    ASSERT_TRUE (synth.setEffect ("Stereo", false));

    juce::AudioBuffer<float> out (2, 256);
    KobuEventBuffer events;

    runBesideExchanges ([&] (int r)
    {
        events.clear();
        events.addEvent (SynthTest::noteOn (60 + r % 12, 0, (uint16_t) (r + 1)));

        if (r > 0)
            events.addEvent (SynthTest::noteOff (60 + (r - 1) % 12, 10, (uint16_t) r));

        out.clear();
        synth.renderWithModulators (out, events);
    },
    [&] (int i)
    {
        synth.setEffect (networkForExchange (i, "Ending", "Stereo"), false);
    });
}

} // namespace kobu::test
