// The script modules that run a network (the script FX, the polyphonic script FX, the script
// envelope and time-variant modulators and the script synthesiser) while other threads hold
// the read side of their network lock, as a network parameter's change and a script that
// processes a buffer through the network do: readers share the lock, so no block or event of
// the audio thread may be lost beside them. Run under ThreadSanitizer in the stress leg.

#include "ScriptAudioModuleTestHelpers.h"

#include "ScriptVoiceProbe.h"
#include "support/ReadersBeside.h"

#include <thread>

namespace kobu::test
{

using namespace scriptprobe;

namespace script_hosts_beside
{
    template <typename Base>
    struct BesideReaders : public Base
    {
        using Base::Base;

        void addExtraFactories (vantra::DspNetwork& network) override { network.addFactory (new ProbeFamily (&network)); }
    };

    struct EnvelopeBesideReaders : public JavascriptEnvelopeModulator
    {
        EnvelopeBesideReaders (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
            : Modulation (m), JavascriptEnvelopeModulator (mc, id, numVoices, m) {}

        void addExtraFactories (vantra::DspNetwork& network) override { network.addFactory (new ProbeFamily (&network)); }
    };

    struct TimeVariantBesideReaders : public JavascriptTimeVariantModulator
    {
        TimeVariantBesideReaders (MainController* mc, const juce::String& id, Modulation::Mode m)
            : Modulation (m), JavascriptTimeVariantModulator (mc, id, m) {}

        void addExtraFactories (vantra::DspNetwork& network) override { network.addFactory (new ProbeFamily (&network)); }
    };

    /** What the rounds lost. */
    struct Losses
    {
        int events = 0, blocks = 0, answers = 0;
    };

    bool heard (Type type)
    {
        return std::any_of (probeLog.events.begin(), probeLog.events.end(), [type] (const Delivery& d) { return d.type == type; });
    }

    /** Runs the rounds while other threads keep taking the read side of the network lock. */
    Losses runBesideReaders (vantra::DspNetwork::Holder& holder, int numRounds, const std::function<void (int, Losses&)>& round)
    {
        auto& lock = holder.getNetworkLock();
        ReadersBeside readers ([&lock] { ReadWriteSpinLock::ScopedReadLock sl (lock); });

        Losses losses;
        EXPECT_TRUE (readers.runBeside ([&] (int r)
        {
            probeLog.events.clear();
            probeLog.resets.clear();
            probeLog.processedVoices.clear();
            round (r, losses);
        }, numRounds, 200000)) << "the readers did not run";

        return losses;
    }
} // namespace script_hosts_beside

using script_hosts_beside::Losses;
using script_hosts_beside::heard;
using script_hosts_beside::runBesideReaders;

class ScriptNetworkHostsStress : public ScriptAudioModuleTest
{
protected:
    void SetUp() override
    {
        ScriptAudioModuleTest::SetUp();
        probeLog = {};
    }

    template <typename Module>
    void addProbeNetwork (Module& m, double sampleRate, int blockSize)
    {
        if constexpr (requires { m.getPolyHandler(); })
            probeLog.handler = &m.getPolyHandler();

        ASSERT_NE (m.addNetwork (makeProbeNetwork()), nullptr);
        m.prepareToPlay (sampleRate, blockSize);
        ASSERT_TRUE (m.getActiveNetwork()->isPrepared());
    }

    static constexpr int numRounds = 100000;
};

TEST_F (ScriptNetworkHostsStress, ScriptFXLosesNoBlockBesideReadersOfItsNetwork)
{
    script_hosts_beside::BesideReaders<JavascriptMasterEffect> fx (&mc, "FX");
    addProbeNetwork (fx, 48000.0, 64);
    juce::AudioBuffer<float> b (2, 64);

    const auto losses = runBesideReaders (fx, numRounds, [&] (int, Losses& l)
    {
        fill (b, 0.5f);
        fx.renderWholeBuffer (b);
        l.blocks += probeLog.processedVoices.empty() ? 1 : 0;
    });

    EXPECT_EQ (losses.blocks, 0) << "blocks left unprocessed";
}

TEST_F (ScriptNetworkHostsStress, PolyphonicScriptFXLosesNoBlockOrNoteOffBesideReadersOfItsNetwork)
{
    script_hosts_beside::BesideReaders<JavascriptPolyphonicEffect> fx (&mc, "Poly", 16);
    addProbeNetwork (fx, 48000.0, 64);
    juce::AudioBuffer<float> b (2, 64);

    const auto losses = runBesideReaders (fx, numRounds, [&] (int r, Losses& l)
    {
        const int voice = r % 16;
        fx.startVoice (voice, makeNote (Type::NoteOn, 1, 60, r % 60000 + 1));

        fill (b, 0.5f);
        fx.renderVoice (voice, b, 0, 64);
        l.blocks += probeLog.processedVoices.empty() ? 1 : 0;

        fx.handleKobuEvent (makeNote (Type::NoteOff, 1, 60, r % 60000 + 1));
        l.events += heard (Type::NoteOff) ? 0 : 1;
        fx.resetVoice (voice);

        // The probe does not rest on silence: the voice bookkeeping must hear so.
        l.answers += fx.isSuspendedOnSilence() ? 1 : 0;
    });

    EXPECT_EQ (losses.blocks, 0) << "blocks left unprocessed";
    EXPECT_EQ (losses.events, 0) << "note-offs lost";
    EXPECT_EQ (losses.answers, 0) << "answered as an effect without a network";
}

TEST_F (ScriptNetworkHostsStress, ScriptEnvelopeLosesNoBlockOrNoteOffBesideReadersOfItsNetwork)
{
    script_hosts_beside::EnvelopeBesideReaders env (&mc, "Envelope", 8, Modulation::Gain);
    addProbeNetwork (env, 48000.0, 512);
    float values[64] {};
    env.setComputedValuesBuffer (values, 64);

    const auto losses = runBesideReaders (env, numRounds, [&] (int r, Losses& l)
    {
        const int voice = r % 8;
        env.handleKobuEvent (makeNote (Type::NoteOn, 1, 60, r % 60000 + 1));
        env.startVoice (voice);

        env.setCurrentVoice (voice);
        env.calculateBlock (0, 64);
        env.setCurrentVoice (-1);
        l.blocks += probeLog.processedVoices.empty() ? 1 : 0;

        env.handleKobuEvent (makeNote (Type::NoteOff, 1, 60, r % 60000 + 1));
        l.events += heard (Type::NoteOff) ? 0 : 1;
        env.reset (voice);
    });

    EXPECT_EQ (losses.blocks, 0) << "blocks left unprocessed";
    EXPECT_EQ (losses.events, 0) << "note-offs lost";
}

TEST_F (ScriptNetworkHostsStress, ScriptTimeVariantModulatorLosesNoBlockOrEventBesideReadersOfItsNetwork)
{
    script_hosts_beside::TimeVariantBesideReaders tv (&mc, "TV", Modulation::Gain);
    addProbeNetwork (tv, 48000.0, 512);
    float values[64] {};
    tv.setComputedValuesBuffer (values, 64);

    const auto losses = runBesideReaders (tv, numRounds, [&] (int r, Losses& l)
    {
        tv.calculateBlock (0, 64);
        l.blocks += probeLog.processedVoices.empty() ? 1 : 0;

        tv.handleKobuEvent (makeNote (Type::NoteOn, 1, 60, r % 60000 + 1));
        l.events += heard (Type::NoteOn) ? 0 : 1;
    });

    EXPECT_EQ (losses.blocks, 0) << "blocks left unprocessed";
    EXPECT_EQ (losses.events, 0) << "events lost";
}

TEST_F (ScriptNetworkHostsStress, ScriptSynthesiserLosesNoBlockOrNoteOffBesideReadersOfItsNetwork)
{
    script_hosts_beside::BesideReaders<JavascriptSynthesiser> synth (&mc, "Synth", 8);
    addProbeNetwork (synth, 48000.0, 64);
    auto* voice = synth.getVoiceAt (0);

    const auto losses = runBesideReaders (synth, numRounds / 2, [&] (int r, Losses& l)
    {
        const auto note = makeNote (Type::NoteOn, 1, 60, r % 60000 + 1);
        voice->setCurrentEvent (note);
        synth.prepareVoiceStart (0, note);

        voice->calculateBlock (0, 64);
        l.blocks += probeLog.processedVoices.empty() ? 1 : 0;

        synth.preKobuEventCallback (makeNote (Type::NoteOff, 1, 60, r % 60000 + 1));
        l.events += heard (Type::NoteOff) ? 0 : 1;
        voice->resetVoice();
    });

    EXPECT_EQ (losses.blocks, 0) << "blocks rendered silent";
    EXPECT_EQ (losses.events, 0) << "note-offs lost";
}

TEST_F (ScriptNetworkHostsStress, AnEditorsResetOfEveryVoiceWaitsForTheVoicesToBeKilled)
{
    // The voice manager's reset button asks the envelope on the message thread to end every
    // voice while the audio thread plays notes through it: the envelope's voices and the
    // network's voice stack are emptied only once the voices are killed (the thread checker
    // saw both threads write the stack).
    auto* env = new script_hosts_beside::EnvelopeBesideReaders (&mc, "Envelope", 8, Modulation::Gain);
    sine->getGainChain()->getHandler()->add (env, nullptr);
    ASSERT_NE (env->addNetwork (makeProbeNetwork()), nullptr);
    mc.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> out (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        for (int i = 0; running.load(); ++i)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + i % 24, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (i + 12) % 24), 128);
            out.clear();
            mc.processAudioBlock (out, midi);
            blocks.fetch_add (1);
        }
    });

    const auto audioRuns = waitUntil ("the audio to run", [&] { return blocks.load() > 4 && mc.getKillStateHandler().isAudioRunning(); });

    auto goesOn = ::testing::AssertionSuccess();

    for (int round = 0; round < 20 && audioRuns && goesOn; ++round)
    {
        env->onVoiceReset (true, -1);
        const auto target = blocks.load() + 4;
        goesOn = waitUntil ("the audio to go on", [&] { return blocks.load() > target; });
    }

    // The resets that went to the sample-loading thread are done before the audio stops.
    auto done = std::make_shared<std::atomic<bool>> (false);
    mc.getKillStateHandler().deferToThread (env, [done] (Processor*) { done->store (true); return SafeFunctionCall::succeeded; },
                                            TargetThread::SampleLoadingThread);
    const auto resetsDone = waitUntil ("the sample-loading thread", [done] { return done->load(); });

    running.store (false);
    audioThread.join();

    ASSERT_TRUE (audioRuns);
    EXPECT_TRUE (goesOn);
    EXPECT_TRUE (resetsDone);
}

TEST_F (ScriptNetworkHostsStress, AResetOfEveryVoiceAskedBesideTheAudioEndsThemOnceTheyAreKilled)
{
    // The reset button asks on the message thread while the audio runs: the envelope's voices
    // stay as the audio thread left them until a block has killed the voices, and are then gone
    // from the envelope and from its network's voice stack.
    auto* env = new script_hosts_beside::EnvelopeBesideReaders (&mc, "Envelope", 8, Modulation::Gain);
    sine->getGainChain()->getHandler()->add (env, nullptr);
    ASSERT_NE (env->addNetwork (makeProbeNetwork()), nullptr);
    mc.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> out (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 16);
    mc.processAudioBlock (out, midi);
    midi.clear();

    ASSERT_TRUE (mc.getKillStateHandler().isAudioRunning());
    ASSERT_EQ (env->getNumActiveVoices(), 2);
    ASSERT_EQ (env->getNetworkVoices().getNumActiveVoices(), 2);

    env->onVoiceReset (true, -1);
    EXPECT_EQ (env->getNumActiveVoices(), 2) << "the voices were reset beside the audio thread";
    EXPECT_EQ (env->getNetworkVoices().getNumActiveVoices(), 2);

    EXPECT_TRUE (waitUntil ("the voices to be killed and reset", [&]
    {
        out.clear();
        mc.processAudioBlock (out, midi);
        return env->getNumActiveVoices() == 0 && env->getNetworkVoices().getNumActiveVoices() == 0;
    }));
}

} // namespace kobu::test
