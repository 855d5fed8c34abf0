// The audio callback with a real module tree: a root synth chain with a sine generator and a
// delay (a master effect with a tail). The callback holds the audio lock while the kill-state
// step fades, kills and resets the voices, so that other threads that change the tree under
// that lock never meet it half-way; the render path allocates nothing, also with a host MIDI
// list that was never sized.

#include "ControllerTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "modules/effects/DelayEffect.h"
#include "modules/generators/SineSynth.h"
#include "support/AllocationCounter.h"

#include <malloc.h>

namespace kobu::test
{

/** A root chain "Master Chain" with a sine generator and a delay on the chain's master
    effects, rendered through a main controller at 44.1 kHz.
*/
class RealChainRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
        mc.setMainSynthChain (root.get());

        sine = new SineSynth (&mc, "Sine", 16);
        root->getHandler()->add (sine, nullptr);

        delay = new DelayEffect (&mc, "Delay");
        root->getEffectChain()->getHandler()->add (delay, nullptr);

        mc.prepareToPlay (44100.0, blockSize);
    }

    void TearDown() override
    {
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    /** One host block through the block raster adapter; returns its peak. */
    float renderHostBlock (juce::MidiBuffer& midi)
    {
        buffer.clear();
        mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
        return buffer.getMagnitude (0, blockSize);
    }

    static constexpr int blockSize = 256;

    MainController mc;
    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* sine = nullptr;
    DelayEffect* delay = nullptr;
    juce::AudioBuffer<float> buffer { 2, blockSize };
};

TEST_F (RealChainRender, KillStateFadeAllocatesNothingWithAnUnsizedHostMidiList)
{
    auto& ks = mc.getKillStateHandler();

    // The host's list, never sized: it must not grow on the audio thread, neither by the notes
    // the keyboard injects nor by the MIDI output.
    juce::MidiBuffer hostMidi;

    // Warm-up: the first blocks register the thread and start the engine.
    renderHostBlock (hostMidi);
    renderHostBlock (hostMidi);
    ASSERT_EQ (ks.getState(), KillStateHandler::Running);

    auto renderCounted = [&] (const char* phase, int block)
    {
        ScopedAllocationCounter allocations;
        const auto peak = renderHostBlock (hostMidi);
        EXPECT_EQ (allocations.getCount(), 0) << phase << ", block " << block;
        return peak;
    };

    // Notes from the interface keyboard and MIDI for the host, queued off the audio thread.
    mc.getKeyboardState().noteOn (1, 60, 0.8f);
    mc.getKeyboardState().noteOn (1, 67, 0.8f);

    for (int i = 0; i < 8; ++i)
        mc.addOutgoingMidiEvent (KobuEvent (KobuEvent::Type::NoteOn, 1, (uint8_t) (40 + i), 100));

    float peak = 0.0f;
    int numOutputEvents = 0;

    for (int block = 0; block < 4; ++block)
    {
        peak = juce::jmax (peak, renderCounted ("playing", block));
        numOutputEvents += hostMidi.getNumEvents();
    }

    EXPECT_GT (peak, 0.0f) << "the keyboard's notes sound";
    EXPECT_EQ (numOutputEvents, 8) << "the MIDI output reached the host's list";

    // A task: the voices fade out and the delay's tail rings, then the blocks are silent.
    auto ticket = std::make_unique<SuspendHelpers::ScopedTicket> (&mc);
    ASSERT_NE (ticket->getTaskId(), 0);

    int numBlocks = 0;

    while (ks.getState() != KillStateHandler::VoicesKilled && numBlocks < 2000)
        renderCounted ("fading", numBlocks++);

    ASSERT_EQ (ks.getState(), KillStateHandler::VoicesKilled);
    EXPECT_GT (numBlocks, 1) << "the fade and the tail took blocks of their own";
    EXPECT_EQ (renderCounted ("killed", 0), 0.0f);

    // The task ends: the next block resets every voice on the audio thread and renders again.
    ticket.reset();
    renderCounted ("resumed", 0);
    EXPECT_EQ (ks.getState(), KillStateHandler::Running);

    mc.getKeyboardState().noteOn (1, 72, 0.8f);
    peak = 0.0f;

    for (int block = 0; block < 4; ++block)
        peak = juce::jmax (peak, renderCounted ("playing again", block));

    EXPECT_GT (peak, 0.0f);
}

TEST_F (RealChainRender, UnsizedHostMidiListGetsRoomOnceAndKeepsItsEvents)
{
    // JUCE's MidiBuffer grows with malloc, which the allocation counter does not see: this test
    // looks at the host list's storage instead. A list that was never sized holds one note; the
    // note must still play, and the list must come back with room for everything the engine
    // writes into it, so that it never grows on the audio thread.
    juce::MidiBuffer hostMidi;
    hostMidi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);

    renderHostBlock (hostMidi);

    const auto* storage = hostMidi.data.begin();
    ASSERT_NE (storage, nullptr);
    EXPECT_GE (malloc_usable_size (const_cast<juce::uint8*> (storage)), (size_t) 4096);

    // Heavier traffic than the list ever held: 250 events out and 100 in per block, in blocks
    // that are split and delayed by the raster adapter.
    juce::AudioBuffer<float> large (2, 600);
    const int sizes[] = { blockSize, 100, 600 };

    for (int block = 0; block < 6; ++block)
    {
        for (int i = 0; i < 250; ++i)
            mc.addOutgoingMidiEvent (KobuEvent (KobuEvent::Type::Controller, 1, (uint8_t) (i % 120), 1));

        hostMidi.clear();

        for (int i = 0; i < 100; ++i)
            hostMidi.addEvent (juce::MidiMessage::controllerEvent (1, 20, i), i);

        juce::AudioBuffer<float> view (large.getArrayOfWritePointers(), 2, sizes[block % 3]);
        mc.getBlockRasterAdapter().processHostBlock (view, hostMidi);

        EXPECT_EQ (hostMidi.data.begin(), storage) << "block " << block << ": the list's storage was replaced";
    }

    EXPECT_GT (sine->getNumActiveVoices(), 0) << "the host's note played";
}

//==============================================================================
/** A thread that holds the audio lock blocks the whole callback, the kill-state step included:
    no voice is killed or reset without the lock.
*/
TEST_F (RealChainRender, ABypassedMasterEffectFadesOutInOneStepPerBlock)
{
    // The delay of the root chain, bypassed while the host renders: its crossfade takes
    // floor (rate / block size x 0.1) host blocks, 17 at 256 samples and 68 at 64.
    struct Case
    {
        int blockSize;
        int numBlocks;
    };

    for (const auto& c : { Case { 256, 17 }, Case { 64, 68 } })
    {
        SCOPED_TRACE (c.blockSize);
        delay->setBypassed (false, dispatch::dontDispatch);
        delay->setSoftBypass (false, false);
        mc.prepareToPlay (44100.0, c.blockSize);

        juce::AudioBuffer<float> block (2, c.blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < 4; ++i)
            mc.getBlockRasterAdapter().processHostBlock (block, midi);

        delay->setBypassed (true, dispatch::dontDispatch);
        ASSERT_EQ (delay->getSoftBypassState(), MasterEffectProcessor::Ramping);

        int numBlocks = 0;

        while (delay->getSoftBypassState() != MasterEffectProcessor::Bypassed && numBlocks < 1000)
        {
            block.clear();
            mc.getBlockRasterAdapter().processHostBlock (block, midi);
            ++numBlocks;
        }

        EXPECT_EQ (numBlocks, c.numBlocks);
    }
}

TEST_F (ControllerTest, KillStateStepWaitsForTheAudioLock)
{
    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));

    synth->noteRequested = true;
    ASSERT_TRUE (waitUntil ("the note to start", [&] { return synth->sounding.load(); }));

    std::atomic<bool> holding { false }, release { false };

    std::thread holder ([&]
    {
        LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);
        holding = true;

        while (! release.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });

    ASSERT_TRUE (waitUntil ("the other thread to hold the audio lock", [&] { return holding.load(); }));

    const auto killsBefore = synth->numKills.load();

    {
        SuspendHelpers::ScopedTicket ticket (&mc);
        ASSERT_NE (ticket.getTaskId(), 0);

        const auto silentBefore = audio.silentBlocks.load();
        EXPECT_TRUE (audio.waitForBlocks (10));

        EXPECT_EQ (synth->numKills.load(), killsBefore) << "the voices were killed without the audio lock";
        EXPECT_EQ (mc.getKillStateHandler().getState(), KillStateHandler::Running);
        EXPECT_GE (audio.silentBlocks.load() - silentBefore, 10);
        EXPECT_TRUE (mc.getKillStateHandler().isAudioRunning()) << "blocks without the lock still count as calls";

        release = true;
        holder.join();

        ASSERT_TRUE (waitUntil ("the voices to be killed", [&] { return mc.getKillStateHandler().getState() == KillStateHandler::VoicesKilled; }));
        EXPECT_GT (synth->numKills.load(), killsBefore);
    }

    const auto resetsBefore = synth->numResets.load();
    ASSERT_TRUE (waitUntil ("the audio to run again", [&] { return mc.getKillStateHandler().getState() == KillStateHandler::Running; }));
    EXPECT_GT (synth->numResets.load(), resetsBefore);
}

/** A block that finds the audio lock taken is silent and moves the clock on, except while an
    offline render runs: then the render's own blocks move it.
*/
TEST_F (ControllerTest, BlockedBlockMovesTheClockOnlyWithoutAnOfflineRender)
{
    renderEngineBlock (512);

    std::atomic<bool> holding { false }, release { false };
    std::atomic<juce::Thread::ThreadID> holderId { nullptr };

    std::thread holder ([&]
    {
        holderId = juce::Thread::getCurrentThreadId();
        LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);
        holding = true;

        while (! release.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });

    ASSERT_TRUE (waitUntil ("the other thread to hold the audio lock", [&] { return holding.load(); }));

    auto before = mc.getUptime();
    auto block = renderEngineBlock (512);
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
    EXPECT_NEAR (mc.getUptime() - before, 512.0 / 44100.0, 1.0e-9);

    mc.getKillStateHandler().setExportThread (holderId.load());
    before = mc.getUptime();
    renderEngineBlock (512);
    EXPECT_EQ (mc.getUptime(), before) << "an offline render moves the clock itself";

    mc.getKillStateHandler().setExportThread (nullptr);
    release = true;
    holder.join();
}

/** The audio thread holds the audio lock as its recorded holder while it renders: the scoped
    audio locks of what it calls re-enter instead of waiting, and nothing else holds it then.
*/
TEST_F (ControllerTest, RenderingThreadIsTheRecordedHolderOfTheAudioLock)
{
    struct Probe : public RampSynth
    {
        using RampSynth::RampSynth;

        void renderWithModulators (juce::AudioBuffer<float>& output, KobuEventBuffer& events) override
        {
            auto& locks = getMainController()->getEngineLocks();
            heldDuringRender = locks.currentThreadHoldsLock (LockHelpers::Type::AudioLock);

            LockHelpers::ScopedLock nested (locks, LockHelpers::Type::AudioLock);
            nestedLocked = nested.holdsLock();

            RampSynth::renderWithModulators (output, events);
        }

        bool heldDuringRender = false;
        bool nestedLocked = true;
    };

    Probe probe (&mc);
    mc.setMainSynthChain (&probe);
    mc.prepareToPlay (44100.0, 512);

    std::thread audioThread ([&] { renderEngineBlock (512); });
    audioThread.join();

    EXPECT_TRUE (probe.heldDuringRender);
    EXPECT_FALSE (probe.nestedLocked) << "a nested audio lock re-enters";
    EXPECT_FALSE (mc.getEngineLocks().currentThreadHoldsLock (LockHelpers::Type::AudioLock));
    EXPECT_EQ (mc.getEngineLocks().getLockHolder (LockHelpers::Type::AudioLock), TargetThread::Free);

    mc.setMainSynthChain (synth.get());
}

} // namespace kobu::test
