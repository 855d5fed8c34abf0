// Clearing the module tree and resetting the main controller, the messages that announce tree
// changes and preset loads, the detection of a host that stopped calling, the soft-bypass
// switch, all-notes-off and the disk mode.

#include "ControllerTestHelpers.h"

#include "core/presets/MacroControlBroadcaster.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/NonRealtimeProcessor.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

namespace controllerResetTest
{
    // Keeps each delivered change with its processor, in the order of arrival, so a test can check
    // how many came as well as which. The stored pointers are only compared, never followed, so an
    // entry may outlive its module.
    struct ChangeRecorder : public ProcessorChangeHandler::Listener
    {
        void processorTreeChanged (Processor* p, ProcessorChangeHandler::ChangeKind kind) override
        {
            changes.push_back ({ p, kind });
        }

        std::vector<std::pair<Processor*, ProcessorChangeHandler::ChangeKind>> changes;
    };

    // Counts the deliveries. Registering already causes one call, so a test has to count from 1
    // and not from 0.
    struct PresetLoadRecorder : public MainController::LockFreeDispatcher::PresetLoadListener
    {
        void newKobuPresetLoaded() override     { ++calls; }
        int calls = 0;
    };

    // Counts both callbacks of the processor it is added to. The flag passed with a rebuild
    // request is ignored, so every kind of request counts the same.
    struct DeleteRecorder : public Processor::DeleteListener
    {
        void processorDeleted (Processor*) override     { ++deletions; }
        void rebuildRequested (bool) override           { ++rebuilds; }
        int deletions = 0;
        int rebuilds = 0;
    };

    // A generator that is also a NonRealtimeProcessor, which gives the collecting walk something
    // to find. The mode callback stays empty because the test looks only at which modules end up
    // in the list.
    struct OfflineRamp : public RampSynth,
                         public NonRealtimeProcessor
    {
        using RampSynth::RampSynth;
        void nonRealtimeModeChanged (bool) override {}
    };

    // Makes shutdown callable from a test, so that the controller can be put into its closing
    // state while it and its tree still exist.
    struct ClosingController : public MainController
    {
        using MainController::shutdown;
    };

    struct BypassStates
    {
        std::vector<bool> received;
        JUCE_DECLARE_WEAK_REFERENCEABLE (BypassStates)
    };
}

/** The two-synth tree; tear-down lets the message thread finish first. */
class ControllerResetTest : public TwoSynthTest
{
protected:
    // The message loop runs before the base class takes its part down, so messages still queued
    // from the test are handled while the tree is in place.
    void TearDown() override
    {
        runMessageLoopFor (40);
        TwoSynthTest::TearDown();
    }
};

//==============================================================================
TEST_F (ControllerResetTest, ClearWhileAudioRunsEmptiesTheTreeAndAudioGoesOn)
{
    auto& ks = mc.getKillStateHandler();
    controllerResetTest::ChangeRecorder changes;
    controllerResetTest::PresetLoadRecorder presetLoads;

    mc.getProcessorChangeHandler().addProcessorChangeListener (&changes);
    mc.getLockFreeDispatcher().addPresetLoadListener (&presetLoads);
    // The listener is called once as it is added. This 1 is the baseline: the same count after the
    // clear means that the clear announced no preset load.
    EXPECT_EQ (presetLoads.calls, 1);

    // Everything set from here on differs from the initial state checked after the clear, for
    // example 4 source channels against 2 and sync mode 2 against 0. A value left at its default
    // would pass that check without any reset.
    root->setAttribute (ModulatorSynth::Gain, 0.25f, dispatch::dontDispatch);
    root->getMacroControlData (0)->setMacroName ("Cutoff");
    root->getMacroControlData (0)->addParameter (&child (0), ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 });
    ASSERT_EQ (root->getMacroControlData (0)->getNumParameters(), 1);
    root->setIconColour (0xFF112233);
    root->getMatrix().setNumSourceChannels (4);
    mc.getMasterClock().syncMode = 2;
    mc.getMasterClock().gridEnabled = true;
    mc.getMasterClock().state = MasterClock::InternalClock;

    // Taken before the clear: the weak references turn null when the modules are deleted, so the
    // deletion can be watched without touching a module that is gone.
    const juce::WeakReference<Processor> first (&child (0)), second (&child (1));

    // Two rendered blocks prove that the audio thread is really walking the tree when the clear
    // begins.
    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));

    // With the synchronous notification the first change has to be there when the call returns;
    // the check that follows runs no message loop in between.
    mc.clearPreset (juce::sendNotificationSync);

    // The panels let go of the tree at once; the reset itself waits for the loading thread.
    ASSERT_FALSE (changes.changes.empty());
    EXPECT_EQ (changes.changes[0].second, ProcessorChangeHandler::TreeCleared);

    ASSERT_TRUE (runMessageLoopUntil ("both generators to be deleted", [&] { return first.get() == nullptr && second.get() == nullptr; }));
    EXPECT_EQ (root->getNumChildSynths(), 0);

    // The clear gives exactly two changes, TreeCleared and then TreeRebuilt. The second one names
    // the root, which itself survives the clear.
    ASSERT_TRUE (runMessageLoopUntil ("the rebuilt tree to be announced", [&] { return changes.changes.size() == 2; }));
    EXPECT_EQ (changes.changes[1].first, root.get());
    EXPECT_EQ (changes.changes[1].second, ProcessorChangeHandler::TreeRebuilt);

    // Back to the initial state.
    EXPECT_EQ (root->getAttribute (ModulatorSynth::Gain), root->getDefaultValue (ModulatorSynth::Gain));
    EXPECT_EQ (root->getIconColour(), 0u);
    EXPECT_EQ (root->getMatrix().getNumSourceChannels(), 2);
    // The default routing is straight through: source 0 to destination 0 and source 1 to
    // destination 1.
    EXPECT_EQ (root->getMatrix().getConnectionForSourceChannel (0), 0);
    EXPECT_EQ (root->getMatrix().getConnectionForSourceChannel (1), 1);
    EXPECT_EQ (mc.getMasterClock().syncMode, 0);
    EXPECT_FALSE (mc.getMasterClock().gridEnabled);
    EXPECT_EQ (mc.getMasterClock().state, (int) MasterClock::Stopped);
    EXPECT_EQ (root->getMacroControlData (0)->getMacroName(), "Macro 1");
    EXPECT_EQ (root->getMacroControlData (0)->getNumParameters(), 0);

    // No preset-load message, and the audio runs again.
    EXPECT_EQ (presetLoads.calls, 1);
    // Both conditions count: the state must be Running, and no task may be left that still has to
    // be carried out. Only then does waiting for new blocks show that the audio goes on.
    ASSERT_TRUE (waitUntil ("the audio to run again", [&] { return ks.getState() == KillStateHandler::Running && ks.getNumPendingTasks() == 0; }));
    ASSERT_TRUE (audio.waitForBlocks (3));
    audio.stop();

    // A second clear finds nothing to remove.
    mc.clearPreset (juce::sendNotification);
    EXPECT_EQ (root->getNumChildSynths(), 0);
    EXPECT_EQ (presetLoads.calls, 1);
}

TEST_F (ControllerResetTest, ResetPreparesWithTheHostsRateAndBlockSize)
{
    // An oversampling factor of 2: the tree runs at twice the host's rate.
    mc.setMinimumSampleRate (88200.0);
    // The host runs at 44100 Hz and the minimum is 88200 Hz, so the factor is 88200 / 44100 = 2.
    ASSERT_EQ (mc.getOversamplingFactor(), 2);
    ASSERT_EQ (mc.getProcessingSampleRate(), 88200.0);
    // Read after the factor has changed, so the comparison below is with the block size of the
    // oversampled tree.
    const auto blockSize = mc.getProcessingBlockSize();

    mc.clearPreset (juce::dontSendNotification);

    EXPECT_EQ (root->getNumChildSynths(), 0);
    EXPECT_EQ (mc.getProcessingSampleRate(), 88200.0);
    EXPECT_EQ (mc.getProcessingBlockSize(), blockSize);
    // The reset has to start from the host's rate. If it took the processing rate of 88200 as the
    // host's, this would no longer read 44100.
    EXPECT_EQ (mc.getOriginalSampleRate(), 44100.0);
}

TEST_F (ControllerResetTest, PresetLoadDeliveryRebuildsTheRootOnceAndTellsTheListeners)
{
    controllerResetTest::PresetLoadRecorder listener;
    controllerResetTest::DeleteRecorder rootListener;
    mc.getLockFreeDispatcher().addPresetLoadListener (&listener);
    root->addDeleteListener (&rootListener);

    // A rebuild of the root that is on its way already is not sent again.
    std::thread ([&] { root->sendRebuildMessage (true); }).join();
    // The rebuild was sent from another thread and no timer callback has run since, so it is still
    // waiting when the preset load is delivered.
    ASSERT_TRUE (root->isRebuildPending());

    EXPECT_EQ (mc.deliverPresetLoadMessage(), Dispatchable::Status::done);
    // One call from registering and one from this delivery.
    EXPECT_EQ (listener.calls, 2);
    EXPECT_EQ (mc.getSampleManager().getPreloadMessage(), "Done...");

    // The first callback could deliver the waiting rebuild; the second gives a duplicate the
    // chance to show up. The count must still be 1.
    mc.getLockFreeDispatcher().timerCallback();
    mc.getLockFreeDispatcher().timerCallback();
    EXPECT_EQ (rootListener.rebuilds, 1);

    // Without one on its way the delivery sends it.
    mc.deliverPresetLoadMessage();
    // No timer callback runs between the delivery and this check, so the rebuild reaches the
    // listener within the call itself.
    EXPECT_EQ (rootListener.rebuilds, 2);
}

TEST_F (ControllerResetTest, AClearForgetsTheRebuildsOnTheirWayForTheModulesThatGo)
{
    // The rebuilds that building the tree sent are delivered first.
    mc.getLockFreeDispatcher().timerCallback();
    mc.getLockFreeDispatcher().timerCallback();
    // With nothing left over from the setup, the pending flags checked below can come only from
    // the thread that follows.
    ASSERT_FALSE (root->isRebuildPending());

    // Sent from another thread, the rebuilds wait for the message thread.
    auto* gain = child (0).getGainChain();
    auto* rootGain = root->getGainChain();
    std::thread ([&] { gain->sendRebuildMessage(); child (0).sendRebuildMessage(); rootGain->sendRebuildMessage(); }).join();
    ASSERT_TRUE (gain->isRebuildPending());
    ASSERT_TRUE (child (0).isRebuildPending());
    ASSERT_TRUE (rootGain->isRebuildPending());

    // Cleared off the message thread, the removed modules wait there for their deletion.
    const juce::WeakReference<Processor> first (&child (0)), firstGain (gain);
    std::thread ([&] { mc.clearPreset (juce::dontSendNotification); }).join();

    // The clear ran on a joined thread and no message loop has run since, so the module still
    // exists. This has to hold before the next checks call through the weak references.
    ASSERT_NE (first.get(), nullptr);
    EXPECT_FALSE (firstGain->isRebuildPending());
    EXPECT_FALSE (first->isRebuildPending());
    EXPECT_FALSE (rootGain->isRebuildPending()) << "the root's chains stay, their rebuild forgotten";
    EXPECT_FALSE (root->isRebuildPending());
}

TEST (ControllerResetDuringDestruction, ClearTellsTheDeleteListenersAndDeletesAtOnce)
{
    controllerResetTest::ClosingController mc;
    ModulatorSynthChain root (&mc, "Master Chain", 256);
    mc.setMainSynthChain (&root);

    // The handler takes ownership with add, and the clear deletes the module, so the test itself
    // must not.
    auto* p = new RampSynth (&mc);
    root.getHandler()->add (p, nullptr);
    const juce::WeakReference<Processor> weak (p);

    controllerResetTest::DeleteRecorder childListener, rootListener;
    p->addDeleteListener (&childListener);
    root.addDeleteListener (&rootListener);

    // The shutdown must come before the clear: it is what makes the clear delete at once. No
    // message loop runs before the checks, so nothing can be left to a later message.
    mc.shutdown();
    mc.clearPreset (juce::dontSendNotification);

    EXPECT_EQ (weak.get(), nullptr);
    EXPECT_GE (childListener.deletions, 1);
    // The root's listeners are told of a deletion too, although the root is a local object that
    // lives on after the clear.
    EXPECT_GE (rootListener.deletions, 1);
    EXPECT_EQ (root.getNumChildSynths(), 0);
    // Locals are destroyed in reverse order, so the root goes before the controller, which
    // therefore has to let go of it here.
    mc.setMainSynthChain (nullptr);
}

//==============================================================================
TEST_F (ControllerResetTest, ChangeHandlerDeliversTheLastChangeOnceAndDropsDeadListeners)
{
    auto& handler = mc.getProcessorChangeHandler();
    controllerResetTest::ChangeRecorder kept;
    auto dying = std::make_unique<controllerResetTest::ChangeRecorder>();

    // Without listeners a change is consumed all the same.
    handler.sendProcessorChangeMessage (root.get(), ProcessorChangeHandler::TreeRebuilt, true);
    EXPECT_EQ (handler.getPendingChange(), ProcessorChangeHandler::NoChange);

    handler.addProcessorChangeListener (&kept);
    // Added twice on purpose: the second call must not register it again, or each change would
    // arrive twice.
    handler.addProcessorChangeListener (&kept);
    handler.addProcessorChangeListener (dying.get());
    dying.reset();

    // Both changes are sent before the message thread gets to deliver anything, so the later one
    // replaces the earlier: only TreeCleared for the root arrives.
    std::thread ([&]
    {
        handler.sendProcessorChangeMessage (&child (0), ProcessorChangeHandler::TreeRebuilt, true);
        handler.sendProcessorChangeMessage (root.get(), ProcessorChangeHandler::TreeCleared, true);
    }).join();

    EXPECT_TRUE (kept.changes.empty());
    dispatchPendingMessages();

    ASSERT_EQ (kept.changes.size(), 1u);
    EXPECT_EQ (kept.changes[0].first, root.get());
    EXPECT_EQ (kept.changes[0].second, ProcessorChangeHandler::TreeCleared);
    // Three additions leave one listener: the repeated one is not counted and the deleted one has
    // been dropped.
    EXPECT_EQ (handler.getNumProcessorChangeListeners(), 1);
}

//==============================================================================
TEST_F (ControllerResetTest, HostThatStopsCallingIsReportedOnceAndItsReturnOnce)
{
    auto& bypass = mc.getPluginBypassHandler();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 512);

    // The ticks are made here, with chosen times: the updater's own ticks would measure the
    // real time between the blocks of this test, which a busy machine stretches at will.
    bypass.stop();

    // Without a listener nothing is measured.
    mc.processAudioBlock (block, midi);
    EXPECT_EQ (bypass.getLastBlockTime(), 0u);

    controllerResetTest::BypassStates states;
    bypass.getStateBroadcaster().addListener (states, [] (controllerResetTest::BypassStates& s, bool isBypassed)
    {
        s.received.push_back (isBypassed);
    }, false);

    // Ten blocks of 512 samples at 44.1 kHz.
    EXPECT_EQ (bypass.getBypassThresholdMilliseconds(), 116);

    mc.processAudioBlock (block, midi);
    const auto lastBlock = bypass.getLastBlockTime();
    EXPECT_NE (lastBlock, 0u);

    // 100 milliseconds without a block is still below the threshold of 116.
    bypass.update (lastBlock + 100);
    EXPECT_FALSE (bypass.isBypassed());

    // 150 is past the threshold and reports the bypass. The tick at 400 finds the same gap still
    // open and must not report it again.
    bypass.update (lastBlock + 150);
    bypass.update (lastBlock + 400);
    EXPECT_TRUE (bypass.isBypassed());

    // A new block moves the last block time on, so the next tick sees a gap of 1 millisecond and
    // reports the return; the tick after it must stay silent.
    mc.processAudioBlock (block, midi);
    bypass.update (bypass.getLastBlockTime() + 1);
    bypass.update (bypass.getLastBlockTime() + 2);
    EXPECT_FALSE (bypass.isBypassed());

    dispatchPendingMessages();
    // Four ticks past the first give two entries, one for each change of state. There is no entry
    // from adding the listener either.
    EXPECT_EQ (states.received, (std::vector<bool> { true, false }));

    bypass.getStateBroadcaster().removeListener (states);
}

TEST_F (ControllerResetTest, GapBetweenRenderCallsIsNoticedByTheUpdatersTicks)
{
    controllerResetTest::BypassStates states;
    mc.getPluginBypassHandler().getStateBroadcaster().addListener (states, [] (controllerResetTest::BypassStates& s, bool isBypassed)
    {
        s.received.push_back (isBypassed);
    }, false);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 512);
    mc.processAudioBlock (block, midi);

    // Here the updater is left running, so its own ticks have to notice the gap while the message
    // loop runs.
    ASSERT_TRUE (runMessageLoopUntil ("a tick to notice that no block came", [&] { return ! states.received.empty(); }));
    // Gives further ticks time to run. The gap stays open, and it must still have been reported
    // only once.
    runMessageLoopFor (150);
    EXPECT_EQ (states.received, (std::vector<bool> { true }));

    mc.getPluginBypassHandler().getStateBroadcaster().removeListener (states);
}

TEST (ScopedSoftBypassDisabler, SwitchIsOnAfterwardsWhateverItWasBefore)
{
    MainController mc;
    EXPECT_TRUE (mc.isSoftBypassEnabled());
    mc.setSoftBypassEnabled (false);

    {
        // The destructor switches the soft bypass on and does not restore the earlier value: it
        // was off before this scope and is on after it.
        ScopedSoftBypassDisabler disabler (&mc);
        EXPECT_FALSE (mc.isSoftBypassEnabled());
    }

    EXPECT_TRUE (mc.isSoftBypassEnabled());
}

//==============================================================================
TEST_F (ControllerResetTest, AllNotesOffSetsEverySoftBypassFromItsBypassState)
{
    // A bypassed generator whose soft bypass went out of step.
    child (1).setBypassed (true, dispatch::dontDispatch);
    // Leaves the generator bypassed while its soft bypass is off, the mismatch that allNotesOff
    // has to put right.
    child (1).setSoftBypass (false);
    ASSERT_FALSE (child (1).isSoftBypassed());

    mc.allNotesOff (true);

    EXPECT_FALSE (root->isSoftBypassed());
    EXPECT_FALSE (child (0).isSoftBypassed());
    EXPECT_TRUE (child (1).isSoftBypassed());
    ASSERT_TRUE (mc.isAllNotesOffRequested());

    // Before the engine's first block no note sounds that the request could end: the first
    // block drops it and keeps its own note (after the first block the request replaces the
    // block's events, see AudioCallback.AllNotesOffRequestReplacesTheBlocksEvents).
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    juce::AudioBuffer<float> block (2, 512);
    mc.processAudioBlock (block, midi);

    EXPECT_FALSE (mc.isAllNotesOffRequested());
    // Exactly one event reaches the generator, the block's own note, so the dropped request added
    // none.
    ASSERT_EQ (child (0).numRecorded, 1);
    EXPECT_TRUE (child (0).recorded[0].event.isNoteOn());
}

TEST_F (ControllerResetTest, DiskModeChangesOnlyWhenTheFlagChanges)
{
    auto& manager = mc.getSampleManager();

    // Traced from a flag that starts off: mode 1 turns it on and requests all notes off, 1 again
    // changes nothing, 2 turns it off with a new request, and 0 leaves it off without one.
    const std::pair<int, bool> steps[] = { { 1, true }, { 1, false }, { 2, true }, { 0, false } };
    bool expectedFlag[] = { true, true, false, false };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        // Takes any request left by the step before, so that the check below sees only what this
        // step caused.
        mc.takeAllNotesOffRequest();
        manager.setDiskMode (steps[i].first);
        EXPECT_EQ (mc.isAllNotesOffRequested(), steps[i].second) << i;
        EXPECT_EQ (manager.isUsingDiskMode(), expectedFlag[i]) << i;
    }
}

TEST_F (ControllerResetTest, NonRealtimeModulesAreCollectedDepthFirst)
{
    juce::Array<juce::WeakReference<Processor>> list;
    MainController::collectNonRealtimeProcessors (list, root.get());
    EXPECT_TRUE (list.isEmpty());

    auto* offline = new controllerResetTest::OfflineRamp (&mc);
    root->getHandler()->add (offline, nullptr);

    MainController::collectNonRealtimeProcessors (list, root.get());
    // The generators already in the tree are passed over; only the module that is also a
    // NonRealtimeProcessor is listed.
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0].get(), offline);
}

} // namespace kobu::test
