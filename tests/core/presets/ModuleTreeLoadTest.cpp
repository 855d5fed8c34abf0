#include "PresetTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"

#include <thread>

namespace kobu::test
{

/** Records the status texts of module-tree loads, with the thread and kill state of each. */
struct StatusRecorder
{
    struct Entry
    {
        std::string text;
        bool voicesKilled;
        juce::Thread::ThreadID thread;
    };

    explicit StatusRecorder (MainController& m) : mc (m)
    {
        mc.getLoadingStatusBroadcaster().addListener (*this, [] (StatusRecorder& r, const juce::String& text)
        {
            const juce::ScopedLock sl (r.lock);
            r.entries.push_back ({ text.toStdString(), r.mc.getKillStateHandler().voicesAreKilled(),
                                   juce::Thread::getCurrentThreadId() });
        }, false);
    }

    ~StatusRecorder()
    {
        mc.getLoadingStatusBroadcaster().removeListener (*this);
    }

    std::vector<std::string> texts() const
    {
        const juce::ScopedLock sl (lock);
        std::vector<std::string> result;

        for (const auto& e : entries)
            result.push_back (e.text);

        return result;
    }

    MainController& mc;
    juce::CriticalSection lock;
    std::vector<Entry> entries;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StatusRecorder)
};

class ModuleTreeLoadTest : public PresetTest
{
protected:
    void TearDown() override
    {
        midiAutomation().clear();
        midiAutomation().getMPEData().resetUserPresetState();
        PresetTest::TearDown();
    }

    /** The tree with the sine's balance mapped to controller 7 and macro 1 on its gain. */
    juce::ValueTree makeStoredTree()
    {
        midiAutomation().setPendingLearnTarget (sine, ModulatorSynth::Balance, { -100.0, 100.0 });
        midiAutomation().completeMidiLearn ({ -1, 7 });
        root->getMacroControlData (0)->addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, false, false,
                                                     juce::dontSendNotification);
        root->getMacroControlData (0)->setValue (64.0f);
        sine->setAttribute (ModulatorSynth::Balance, 12.0f, dispatch::dontDispatch);
        setKnob (0.25);
        return root->storeAsValueTree();
    }

    /** The root's module after a load (the old modules were replaced). */
    Processor* find (const juce::String& id) { return ProcessorHelpers::getFirstProcessorWithId (root.get(), id); }
};

TEST_F (ModuleTreeLoadTest, StoredTreeComesBackAsItWas)
{
    const auto stored = makeStoredTree();
    StatusRecorder recorder (mc);

    mc.loadPresetInternal (stored);
    dispatchPendingMessages();

    EXPECT_EQ (recorder.texts(), (std::vector<std::string> { "Closing...", "Building modules...", "Compiling scripts..." }));
    EXPECT_EQ (toXml (root->storeAsValueTree()), toXml (stored));

    auto* newSine = find ("Sine");
    ASSERT_NE (newSine, nullptr);
    EXPECT_FLOAT_EQ (newSine->getAttribute (ModulatorSynth::Balance), 12.0f);
    EXPECT_EQ (midiAutomation().findControllerForParameter (newSine, ModulatorSynth::Balance).controller, 7);
    EXPECT_EQ (root->findMacroIndexForParameter (newSine, ModulatorSynth::Gain), 0);
    EXPECT_FALSE (mc.isBuildingModuleTree());
    EXPECT_FALSE (midiAutomation().getParkedTree().isValid());

    auto* newInterface = dynamic_cast<JavascriptMidiProcessor*> (find ("Interface"));
    ASSERT_NE (newInterface, nullptr);
    EXPECT_EQ (newInterface->getNumCompilations(), 1);
    EXPECT_DOUBLE_EQ ((double) newInterface->getScriptingContent()->getComponentValue ("Knob1"), 0.25);
}

TEST_F (ModuleTreeLoadTest, PresetWrapperAndMissingIdAreHandled)
{
    auto stored = makeStoredTree();
    stored.removeProperty ("ID", nullptr);

    juce::ValueTree wrapper ("Preset");
    wrapper.addChild (juce::ValueTree ("Something"), -1, nullptr);
    wrapper.addChild (stored, -1, nullptr);

    mc.loadPresetInternal (wrapper);

    EXPECT_EQ (root->getId(), "MainSynthChain");
    EXPECT_NE (find ("Sine"), nullptr);

    // A tree without any module tree leaves an empty root.
    mc.loadPresetInternal (juce::ValueTree ("Nothing"));
    dispatchPendingMessages();
    EXPECT_EQ (root->getNumChildSynths(), 0);
}

TEST_F (ModuleTreeLoadTest, KnownSampleRatePreparesTheAudioAgain)
{
    mc.prepareToPlay (44100.0, 256);
    const auto stored = makeStoredTree();
    StatusRecorder recorder (mc);

    mc.loadPresetInternal (stored);

    EXPECT_EQ (recorder.texts(), (std::vector<std::string> { "Closing...", "Building modules...", "Compiling scripts...", "Initialising audio..." }));
    ASSERT_NE (find ("Sine"), nullptr);
    EXPECT_DOUBLE_EQ (find ("Sine")->getSampleRate(), 44100.0);
}

TEST_F (ModuleTreeLoadTest, RecompilingCompilesEveryScriptAndLoadsNoDefaultPresetWithoutOne)
{
    setKnob (0.8);
    presets().setCurrentlyLoadedFile (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("x.preset"));

    mc.recompileAllScriptProcessors();
    mc.recompileAllScriptProcessors();

    EXPECT_EQ (interface->getNumCompilations(), 2);

    // The product has no default user preset: nothing is loaded, the current file stays.
    EXPECT_DOUBLE_EQ ((double) knob(), 0.8);
    EXPECT_NE (presets().getCurrentlyLoadedFile(), juce::File());
    EXPECT_FALSE (presets().getDefaultPresetManager().getDefaultPreset().isValid());
}

//==============================================================================
/** While audio runs, the load waits for the voices to be killed and runs on the
    sample-loading thread.
*/
TEST (ModuleTreeLoadStress, LoadRunsOnTheLoadingThreadWithTheVoicesKilled)
{
    MainController mc;
    ModulatorSynthChain root (&mc, "Master Chain", 16);
    mc.setMainSynthChain (&root);
    root.getHandler()->add (new SineSynth (&mc, "Sine", 4), nullptr);
    mc.prepareToPlay (48000.0, 256);

    const auto stored = root.storeAsValueTree();

    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            mc.processAudioBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // The callback has run: audio is active (on a loaded machine that may take a while).
    EXPECT_TRUE (runMessageLoopUntil ("the audio to run", [&] { return mc.getKillStateHandler().isAudioRunning(); }));

    {
        StatusRecorder recorder (mc);
        mc.loadPresetInternal (stored);

        EXPECT_TRUE (runMessageLoopUntil ("the load to end", [&]
        {
            return recorder.texts().size() >= 3 && mc.getKillStateHandler().getNumPendingTasks() == 0;
        }));

        const juce::ScopedLock sl (recorder.lock);
        EXPECT_GE (recorder.entries.size(), 3u);

        for (const auto& e : recorder.entries)
        {
            EXPECT_TRUE (e.voicesKilled) << e.text;
            EXPECT_EQ (e.thread, mc.getEngineLocks().getSampleLoadingThread()) << e.text;
        }
    }

    stop.store (true);
    audio.join();

    EXPECT_EQ (root.getNumChildSynths(), 1);
    mc.setMainSynthChain (nullptr);
}

} // namespace kobu::test
