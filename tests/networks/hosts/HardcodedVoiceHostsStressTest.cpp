// Networks exchanged while voices render through them: an audio thread starts, renders, ends
// and resets voices of a polyphonic effect, an envelope modulator and a synthesiser while the
// message thread loads one network after another into each. The audio thread meets either
// network whole (or skips the block), never a network being destroyed. Also each host while
// other threads only read its network lock (state saves): readers share the lock, so no voice
// start, note-off, event or block may be lost beside them. Run under ThreadSanitizer in the
// stress leg.

#include "VoiceHostTest.h"

#include "support/MessageLoop.h"
#include "support/ReadersBeside.h"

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

class HardcodedVoiceHostsStress : public VoiceHostTest {};

TEST_F (HardcodedVoiceHostsStress, PolyphonicEffectRendersWhileItsNetworkIsExchanged)
{
    HardcodedPolyphonicFX fx (&mc, "Poly", 16);
    ASSERT_TRUE (loadProbe (fx, 44100.0, 128, "Stereo"));

    juce::AudioBuffer<float> buffer (2, 128);

    runBesideExchanges ([&] (int r)
    {
        const int voice = r % 16;
        fx.startVoice (voice, voiceprobe::makeNote (KobuEvent::Type::NoteOn, 1, 40 + voice, r + 1));
        renderVoiceBlock (fx, voice, buffer);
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
    ASSERT_TRUE (loadProbe (envelope, 48000.0, 256, "Mono"));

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

        computeVoiceBlock (envelope, voice, 32);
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
    ASSERT_TRUE (loadProbe (synth, 48000.0, 256, "Stereo"));

    juce::AudioBuffer<float> out (2, 256);
    KobuEventBuffer events;

    runBesideExchanges ([&] (int r)
    {
        events.clear();
        events.addEvent (SynthTest::noteOn (60 + r % 12, 0, (uint16_t) (r + 1)));

        if (r > 0)
            events.addEvent (SynthTest::noteOff (60 + (r - 1) % 12, 10, (uint16_t) r));

        renderBlock (synth, out, events);
    },
    [&] (int i)
    {
        synth.setEffect (networkForExchange (i, "Ending", "Stereo"), false);
    });
}

TEST_F (HardcodedVoiceHostsStress, PolyphonicEffectControllerValuesBesideNetworkChangesArriveInOrderAndTheLastOneStays)
{
    struct HeldPolyphonicFX : public HardcodedPolyphonicFX
    {
        using HardcodedPolyphonicFX::HardcodedPolyphonicFX;
        using HardcodedSwappableEffect::getNetworkLock;
    };

    HeldPolyphonicFX fx (&mc, "Poly", 16);
    ASSERT_TRUE (loadProbe (fx, 44100.0, 64, "Stereo"));
    fx.startVoice (0, voiceprobe::makeNote (KobuEvent::Type::NoteOn, 1, 60, 1));

    juce::AudioBuffer<float> buffer (2, 64);
    voiceprobe::log.clear();

    // Another thread takes the network for a change again and again while the audio thread
    // sends one controller value a round and renders the voice.
    constexpr int numRounds = 3000;
    std::atomic<bool> done { false };
    std::atomic<int> numChanges { 0 };

    std::thread changes ([&]
    {
        while (! done.load())
        {
            {
                ReadWriteSpinLock::ScopedWriteLock sl (fx.getNetworkLock());
                std::this_thread::yield();
            }

            numChanges.fetch_add (1);
            std::this_thread::yield();
        }
    });

    if (const auto started = waitUntil ("the first change", [&] { return numChanges.load() > 0; }); ! started)
    {
        done = true;
        changes.join();
        FAIL() << started.message();
    }

    std::thread audio ([&]
    {
        for (int r = 0; r < numRounds; ++r)
        {
            fx.handleKobuEvent (KobuEvent (KobuEvent::Type::Controller, 1, 7, (uint8_t) (r % 128)));
            renderVoiceBlock (fx, 0, buffer);
        }
    });

    audio.join();
    done = true;
    changes.join();

    // The block after the changes hands over what the last ones kept.
    renderVoiceBlock (fx, 0, buffer);

    // Every value the network heard was sent, in the order sent (a value kept during a change
    // may be superseded by a later one), and the last value sent is the last one heard.
    int next = 0, lastValue = -1;

    for (int i = 0; i < voiceprobe::log.numDeliveries; ++i)
    {
        const auto& e = voiceprobe::log.deliveries[(size_t) i].event;

        if (! e.isController())
            continue;

        while (next < numRounds && next % 128 != e.getControllerValue())
            ++next;

        ASSERT_LT (next, numRounds) << "a value out of order, or never sent, at delivery " << i;
        lastValue = e.getControllerValue();
        ++next;
    }

    EXPECT_EQ (lastValue, (numRounds - 1) % 128) << "the last value sent did not reach the network";
}

//==============================================================================
namespace
{
    /** What a round of a host lost beside the readers. */
    struct HostLosses
    {
        int starts = 0, noteOffs = 0, events = 0, blocks = 0, answers = 0;

        bool none() const noexcept      { return starts + noteOffs + events + blocks + answers == 0; }
    };

    std::ostream& operator<< (std::ostream& os, const HostLosses& l)
    {
        return os << l.starts << " starts, " << l.noteOffs << " note-offs, " << l.events << " events and "
                  << l.blocks << " blocks lost, " << l.answers << " wrong answers";
    }

    bool hasNoteOffDelivery()
    {
        for (int i = 0; i < voiceprobe::log.numDeliveries; ++i)
            if (voiceprobe::log.deliveries[(size_t) i].event.isNoteOff())
                return true;

        return false;
    }

    /** Runs the rounds of a host while other threads save its state (which reads its network
        under the read side of the network lock), and gives what the rounds lost.
    */
    HostLosses runBesideStateSaves (const HardcodedSwappableEffect& host, int numRounds,
                                    const std::function<void (int, HostLosses&)>& round)
    {
        ReadersBeside saves ([&host]
        {
            juce::ValueTree v ("Module");
            juce::ignoreUnused (host.writeHardcodedData (v));
        }, 3);

        HostLosses losses;
        EXPECT_TRUE (saves.runBeside ([&] (int r) { round (r, losses); }, numRounds, 150000)) << "the state saves did not run";
        return losses;
    }
} // namespace

TEST_F (HardcodedVoiceHostsStress, PolyphonicEffectLosesNoVoiceBesideStateSaves)
{
    HardcodedPolyphonicFX fx (&mc, "Poly", 16);
    ASSERT_TRUE (loadProbe (fx, 44100.0, 64, "Ending"));

    juce::AudioBuffer<float> buffer (2, 64);

    const auto losses = runBesideStateSaves (fx, 100000, [&] (int r, HostLosses& l)
    {
        const int voice = r % 16;
        fx.startVoice (voice, voiceprobe::makeNote (KobuEvent::Type::NoteOn, 1, 60, r + 1));
        l.starts += fx.getVoiceEventStack().containsVoice (voice) ? 0 : 1;

        // The network does not rest on silence: the voice bookkeeping must hear so.
        l.answers += fx.isSuspendedOnSilence() ? 1 : 0;

        const int blocksBefore = voiceprobe::log.numBlocks.load();
        renderVoiceBlock (fx, voice, buffer);
        l.blocks += voiceprobe::log.numBlocks.load() > blocksBefore ? 0 : 1;

        // The network ends the voice when its note-off arrives; a lost one leaves it playing.
        fx.handleKobuEvent (voiceprobe::makeNote (KobuEvent::Type::NoteOff, 1, 60, r + 1));
        l.noteOffs += fx.getVoiceEventStack().containsVoice (voice) ? 1 : 0;
        fx.resetVoice (voice);
    });

    EXPECT_TRUE (losses.none()) << losses;
}

TEST_F (HardcodedVoiceHostsStress, EnvelopeModulatorLosesNoVoiceBesideStateSaves)
{
    HardcodedEnvelopeModulator envelope (&mc, "Env", 16, Modulation::Gain);
    ASSERT_TRUE (loadProbe (envelope, 48000.0, 256, "MonoEnding"));

    float values[32] {};
    envelope.setComputedValuesBuffer (values, 32);

    const auto losses = runBesideStateSaves (envelope, 100000, [&] (int r, HostLosses& l)
    {
        const int voice = r % 16;
        envelope.handleKobuEvent (voiceprobe::makeNote (KobuEvent::Type::NoteOn, 1, 60, r + 1));
        l.starts += envelope.startVoice (voice) == 60.0f / 128.0f + 0.25f ? 0 : 1;

        std::fill (std::begin (values), std::end (values), -1.0f);
        computeVoiceBlock (envelope, voice, 32);
        l.blocks += values[0] == -1.0f ? 1 : 0;

        envelope.handleKobuEvent (voiceprobe::makeNote (KobuEvent::Type::NoteOff, 1, 60, r + 1));
        l.noteOffs += envelope.isPlaying (voice) ? 1 : 0;
        envelope.reset (voice);
    });

    EXPECT_TRUE (losses.none()) << losses;
}

TEST_F (HardcodedVoiceHostsStress, TimeVariantModulatorLosesNoBlockOrEventBesideStateSaves)
{
    HardcodedTimeVariantModulator lfo (&mc, "Lfo", Modulation::Gain);
    ASSERT_TRUE (loadProbe (lfo, 44100.0, 64, "Mono"));

    float values[8] {};
    lfo.setComputedValuesBuffer (values, 8);

    const auto losses = runBesideStateSaves (lfo, 200000, [&] (int r, HostLosses& l)
    {
        std::fill (std::begin (values), std::end (values), 7.0f);
        lfo.calculateBlock (0, 8);
        l.blocks += values[0] == 7.0f ? 1 : 0;

        voiceprobe::log.numDeliveries = 0;
        lfo.handleKobuEvent (voiceprobe::makeNote (KobuEvent::Type::NoteOn, 1, 60, r + 1));
        l.events += voiceprobe::log.numDeliveries == 1 ? 0 : 1;
    });

    EXPECT_TRUE (losses.none()) << losses;
}

TEST_F (HardcodedVoiceHostsStress, SynthesiserLosesNoNoteBesideStateSaves)
{
    HardcodedSynthesiser synth (&mc, "Synth", 8);
    ASSERT_TRUE (loadProbe (synth, 48000.0, 64, "Ending"));

    const auto losses = runBesideStateSaves (synth, 20000, [&] (int r, HostLosses& l)
    {
        const auto id = (uint16_t) (r % 60000 + 1);

        // A voice starts in the network at its first block: the network is reset for it and
        // receives the note-on.
        voiceprobe::log.clear();
        render (synth, { noteOn (60, 0, id) });
        l.starts += voiceprobe::log.numDeliveries > 0 && voiceprobe::log.deliveries[0].event.isNoteOn() ? 0 : 1;
        l.blocks += voiceprobe::log.numBlocks.load() > 0 ? 0 : 1;

        voiceprobe::log.clear();
        render (synth, { noteOff (60, 0, id) });
        l.noteOffs += hasNoteOffDelivery() ? 0 : 1;
        render (synth);
    });

    EXPECT_TRUE (losses.none()) << losses;
}

TEST_F (HardcodedVoiceHostsStress, MasterEffectLosesNoBlockBesideStateSaves)
{
    HardcodedMasterFX fx (&mc, "Slot");
    ASSERT_TRUE (loadProbe (fx, 44100.0, 64, "Stereo"));

    juce::AudioBuffer<float> buffer (2, 64);

    const auto losses = runBesideStateSaves (fx, 200000, [&] (int, HostLosses& l)
    {
        const int blocksBefore = voiceprobe::log.numBlocks.load();
        buffer.clear();
        fx.renderWholeBuffer (buffer);
        l.blocks += voiceprobe::log.numBlocks.load() > blocksBefore ? 0 : 1;
    });

    EXPECT_TRUE (losses.none()) << losses;
}

} // namespace kobu::test
