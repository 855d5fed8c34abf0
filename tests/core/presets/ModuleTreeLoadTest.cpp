/*
 * Loads, clears and recompiles the whole module tree through the main controller, with no audio
 * callback running. Most tests store the fixture's tree, load it back, dispatch the pending
 * messages and compare the live modules, MIDI mappings, status texts and listener calls with what
 * is expected. A load replaces the modules below the root but keeps the root itself, so the
 * fixture's sine and interface pointers must not be used after it; find() gets the new module by
 * its id.
 */
#include <juce_gui_extra/juce_gui_extra.h>

#include "ModuleTreeLoadTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"
#include "resources/expansions/FullInstrumentExpansion.h"

namespace kobu::test
{

class ModuleTreeLoadTest : public PresetTest
{
protected:
    // The mappings refer to modules of this tree, so they are cleared before the base class takes
    // the fixture down.
    void TearDown() override
    {
        midiAutomation().clear();
        midiAutomation().getMPEData().resetUserPresetState();
        PresetTest::TearDown();
    }

    /** The tree with the sine's balance mapped to controller 7 and macro 1 on its gain. */
    juce::ValueTree makeStoredTree()
    {
        // Learning takes two calls: the first picks the parameter and its range, the second binds
        // it to controller 7. It uses the fixture's sine, so the tree has to be made before the
        // first load of a test.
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

    // There is no "Initialising audio..." here because no sample rate has been set;
    // KnownSampleRatePreparesTheAudioAgain shows the fourth text.
    EXPECT_EQ (recorder.texts(), (std::vector<std::string> { "Closing...", "Building modules...", "Compiling scripts..." }));
    // Comparing the XML of both trees covers every stored property at once; the checks below then
    // look at the live objects.
    EXPECT_EQ (toXml (root->storeAsValueTree()), toXml (stored));

    auto* newSine = find ("Sine");
    ASSERT_NE (newSine, nullptr);
    EXPECT_FLOAT_EQ (newSine->getAttribute (ModulatorSynth::Balance), 12.0f);
    EXPECT_EQ (midiAutomation().findControllerForParameter (newSine, ModulatorSynth::Balance).controller, 7);
    EXPECT_EQ (root->findMacroIndexForParameter (newSine, ModulatorSynth::Gain), 0);
    // Nothing of the load is left half done: the building flag is down again and no mapping tree
    // is still parked.
    EXPECT_FALSE (mc.isBuildingModuleTree());
    EXPECT_FALSE (midiAutomation().getParkedTree().isValid());

    auto* newInterface = dynamic_cast<JavascriptMidiProcessor*> (find ("Interface"));
    ASSERT_NE (newInterface, nullptr);
    // The interface is a new object, so a count of 1 means that the load compiled it exactly once.
    EXPECT_EQ (newInterface->getNumCompilations(), 1);
    // The value set before the store outlives the compile that creates the control anew.
    EXPECT_DOUBLE_EQ ((double) newInterface->getScriptingContent()->getComponentValue ("Knob1"), 0.25);
}

TEST_F (ModuleTreeLoadTest, MidiLearnedInterfaceControlsKeepTheirMappings)
{
    auto* content = interface->getScriptingContent();
    const auto knobIndex = content->getComponentIndex ("Knob1");
    const auto buttonIndex = content->getComponentIndex ("Button1");
    ASSERT_EQ (buttonIndex, 1);

    // The knob gets 10 and the button 9, so mappings that were swapped on the way back would show
    // up.
    midiAutomation().setPendingLearnTarget (interface, knobIndex, { 0.0, 1.0 });
    ASSERT_TRUE (midiAutomation().completeMidiLearn ({ -1, 10 }));
    midiAutomation().setPendingLearnTarget (interface, buttonIndex, { 0.0, 1.0, 1.0 });
    ASSERT_TRUE (midiAutomation().completeMidiLearn ({ -1, 9 }));

    const auto stored = root->storeAsValueTree();
    const auto mappings = stored.getChildWithName ("MidiAutomation");
    ASSERT_EQ (mappings.getNumChildren(), 2);

    // The project is opened again: the mappings name the controls and find them by name.
    mc.loadPresetInternal (stored);
    dispatchPendingMessages();

    auto* newInterface = find ("Interface");
    ASSERT_NE (newInterface, nullptr);
    // The indices were read from the old interface; they still fit because the same script creates
    // the same controls.
    EXPECT_EQ (midiAutomation().findControllerForParameter (newInterface, buttonIndex).controller, 9);
    EXPECT_EQ (midiAutomation().findControllerForParameter (newInterface, knobIndex).controller, 10);
    EXPECT_EQ (toXml (midiAutomation().exportAsValueTree()), toXml (mappings));

    {
        // The message is handled under the audio lock, and the block releases it before the
        // control's value is read.
        const juce::GenericScopedLock<RecursivePriorityMutex> sl (mc.getAudioLock());
        EXPECT_TRUE (midiAutomation().handleControllerMessage (controllerEvent (9, 127)));
    }

    // 127 is the highest controller value, so it lands on the upper end of the button's range,
    // 1.0.
    auto* newContent = dynamic_cast<JavascriptMidiProcessor*> (newInterface)->getScriptingContent();
    EXPECT_EQ ((double) newContent->getComponentValue ("Button1"), 1.0);
}

TEST_F (ModuleTreeLoadTest, PresetWrapperAndMissingIdAreHandled)
{
    auto stored = makeStoredTree();
    stored.removeProperty ("ID", nullptr);

    // An unrelated first child makes the loader look for the module tree instead of taking
    // whatever comes first.
    juce::ValueTree wrapper ("Preset");
    wrapper.addChild (juce::ValueTree ("Something"), -1, nullptr);
    wrapper.addChild (stored, -1, nullptr);

    mc.loadPresetInternal (wrapper);

    // Without a stored ID the root falls back to this name.
    EXPECT_EQ (root->getId(), "MainSynthChain");
    EXPECT_NE (find ("Sine"), nullptr);

    // A tree without any module tree leaves an empty root.
    mc.loadPresetInternal (juce::ValueTree ("Nothing"));
    dispatchPendingMessages();
    // The load before this one had put the sine in place, so 0 shows that the old modules go even
    // when nothing replaces them.
    EXPECT_EQ (root->getNumChildSynths(), 0);
}

TEST_F (ModuleTreeLoadTest, KnownSampleRatePreparesTheAudioAgain)
{
    // Gives the controller a sample rate before the load, which is what adds the audio step to it.
    mc.prepareToPlay (44100.0, 256);
    const auto stored = makeStoredTree();
    StatusRecorder recorder (mc);

    mc.loadPresetInternal (stored);

    // No messages are dispatched first: without a running audio callback the load is over when the
    // call returns.
    EXPECT_EQ (recorder.texts(), (std::vector<std::string> { "Closing...", "Building modules...", "Compiling scripts...", "Initialising audio..." }));
    ASSERT_NE (find ("Sine"), nullptr);
    // This sine was created after prepareToPlay, so its rate can only come from the load's own
    // preparation.
    EXPECT_DOUBLE_EQ (find ("Sine")->getSampleRate(), 44100.0);
}

TEST_F (ModuleTreeLoadTest, OnlyAFullInstrumentAnnouncesTheNewTreeAndItsStatusRunsToDone)
{
    struct LoadListener : LockFreeDispatcher::PresetLoadListener
    {
        void newKobuPresetLoaded() override { ++numCalls; }
        int numCalls = 0;
    };

    const std::vector<std::string> loadTexts { "Closing...", "Building modules...", "Compiling scripts..." };
    const std::vector<std::string> announcedTexts { "Closing...", "Building modules...", "Compiling scripts...", "Building UI...", "Done..." };

    // One expansion type with the status texts and the number of listener calls it should give.
    // The last text is also the expected preload message.
    struct Case
    {
        const char* type;
        const std::vector<std::string>* texts;
        int numCalls;
    };

    const Case cases[] = {
        { "Full", &announcedTexts, 1 },
        { "FilesOnly", &loadTexts, 0 },
    };

    // Stored once, outside the loop, because makeStoredTree uses the fixture's sine, which the
    // first load replaces.
    const auto stored = makeStoredTree();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // Lives as long as the loop body, so each row runs under its own type.
        const FullInstrumentExpansion::ScopedExpansionType type (c.type);
        LoadListener listener;
        mc.getLockFreeDispatcher().addPresetLoadListener (&listener);
        listener.numCalls = 0; // registering tells the listener once at once
        StatusRecorder recorder (mc);

        mc.loadPresetInternal (stored);
        dispatchPendingMessages();

        // The listener and the status stream hear the same end: the interface that follows
        // the stream does not stay on "Compiling scripts..." after the tree is in place.
        EXPECT_EQ (recorder.texts(), *c.texts);
        EXPECT_EQ (listener.numCalls, c.numCalls);
        EXPECT_EQ (mc.getSampleManager().getPreloadMessage(), juce::String (c.texts->back()));
        // The listener is a local of the loop body, so it has to be unregistered before the row
        // ends.
        mc.getLockFreeDispatcher().removePresetLoadListener (&listener);
    }
}

TEST_F (ModuleTreeLoadTest, ClearingAnnouncesTheEmptyTreeAsTheCallerAsksInAFullInstrument)
{
    struct LoadListener : LockFreeDispatcher::PresetLoadListener
    {
        void newKobuPresetLoaded() override { ++numCalls; }
        int numCalls = 0;
    };

    // One way of clearing. An announcement needs both a full instrument and a caller who asks for
    // one: the third row lacks the request, the fourth the type.
    struct Case
    {
        const char* type;
        juce::NotificationType notification;
        int numCalls;
    };

    const Case cases[] = {
        { "Full", juce::sendNotificationAsync, 1 },
        { "Full", juce::sendNotificationSync, 1 },
        { "Full", juce::dontSendNotification, 0 },
        { "FilesOnly", juce::sendNotificationAsync, 0 },
    };

    const auto stored = makeStoredTree();

    for (const auto& c : cases)
    {
        // Three rows share the type "Full", so the trace adds the notification's number to tell
        // them apart.
        SCOPED_TRACE (std::string (c.type) + " " + std::to_string ((int) c.notification));
        // The row before left an empty tree, so each row loads again. This happens before the type
        // is set and the listener added, which keeps the load's own announcement out of the count.
        mc.loadPresetInternal (stored);
        dispatchPendingMessages();

        const FullInstrumentExpansion::ScopedExpansionType type (c.type);
        LoadListener listener;
        mc.getLockFreeDispatcher().addPresetLoadListener (&listener);
        listener.numCalls = 0; // registering tells the listener once at once

        mc.clearPreset (c.notification);
        // The asynchronous announcement only arrives with the dispatched messages; without this
        // the first row would count 0.
        dispatchPendingMessages();

        // The tree is emptied in every row, also when nobody is told.
        EXPECT_EQ (root->getNumChildSynths(), 0);
        EXPECT_EQ (listener.numCalls, c.numCalls);
        mc.getLockFreeDispatcher().removePresetLoadListener (&listener);
    }
}

TEST_F (ModuleTreeLoadTest, RecompilingCompilesEveryScriptAndLoadsNoDefaultPresetWithoutOne)
{
    setKnob (0.8);
    // Only serves as a current file that is not empty, so that a default preset load or a reset
    // would be noticed.
    presets().setCurrentlyLoadedFile (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("x.preset"));

    mc.recompileAllScriptProcessors();
    mc.recompileAllScriptProcessors();

    // Two calls give two compilations: a script is compiled again even when it hasn't changed.
    EXPECT_EQ (interface->getNumCompilations(), 2);

    // The product has no default user preset: nothing is loaded, the current file stays.
    EXPECT_FLOAT_EQ ((float) (double) knob(), 0.8f) << "restored values pass through a float";
    EXPECT_NE (presets().getCurrentlyLoadedFile(), juce::File());
    EXPECT_FALSE (presets().getDefaultPresetManager().getDefaultPreset().isValid());
}

TEST_F (ModuleTreeLoadTest, RecompilingClearsTheGlobalsAndWritesTheScriptFilesBack)
{
    TemporaryFolder folder;
    auto kept = folder.getChildFile ("Kept.js");
    auto deleted = folder.getChildFile ("Deleted.js");
    ASSERT_TRUE (kept.replaceWithText ("var a = 1;"));
    ASSERT_TRUE (deleted.replaceWithText ("var b = 2;"));

    // This record is kept for the edit and the checks below; the other two are looked up in the
    // controller's list.
    auto keptRecord = mc.getOrCreateExternalScriptFile (kept);
    mc.getOrCreateExternalScriptFile (deleted);
    mc.addExternalScriptFile (new ExternalScriptFile ("Embedded.js", "var c = 3;", 0, ExternalScriptFile::ResourceType::EmbeddedInPlugin));

    // The edit is made in the document only, with a Windows line ending; the file on disk changes
    // with the recompile, and its text then has a plain "\n".
    keptRecord->getDocument().replaceAllContent ("var a = 10;\r\nvar z = 0;");
    // Removed from disk after it was registered, so the controller still lists a file that no
    // longer exists.
    ASSERT_TRUE (deleted.deleteFile());

    auto* globals = mc.getGlobalVariableObject();
    globals->setProperty ("tempo", 120);
    globals->setProperty ("name", "lead");

    mc.recompileAllScriptProcessors();

    // The names stay, the values go.
    ASSERT_EQ (globals->getProperties().size(), 2);
    EXPECT_TRUE (globals->hasProperty ("tempo"));
    EXPECT_TRUE (globals->getProperty ("tempo").isVoid());
    EXPECT_TRUE (globals->getProperty ("name").isVoid());

    // The edited file gets its document's text and counts as saved; the deleted one leaves the
    // list and is not written again; the embedded script stays.
    EXPECT_EQ (kept.loadFileAsString(), "var a = 10;\nvar z = 0;");
    EXPECT_FALSE (keptRecord->getDocument().hasChangedSinceSavePoint());
    // The record takes over the time of the file just written, so the two agree to the
    // millisecond.
    EXPECT_EQ (keptRecord->getModificationTime(), kept.getLastModificationTime().toMilliseconds());
    EXPECT_FALSE (deleted.exists());
    EXPECT_EQ (mc.getExternalScriptFile (deleted.getFullPathName()), nullptr);
    EXPECT_NE (mc.getExternalScriptFile ("Embedded.js"), nullptr);
    // Three scripts were registered and the deleted one is gone, which leaves the kept and the
    // embedded one.
    EXPECT_EQ (mc.getNumExternalScriptFiles(), 2);
}

TEST_F (ModuleTreeLoadTest, ALoadEndsEveryNoteAndGivesEachGeneratorItsSoftBypassBack)
{
    const auto stored = root->storeAsValueTree();

    // The root generator stays through a load; its soft bypass went out of step with its
    // (unchanged) bypass state meanwhile.
    root->setSoftBypass (true);
    ASSERT_TRUE (root->isSoftBypassed());
    // Takes any request that is already pending, so the one checked at the end comes from the
    // load.
    mc.takeAllNotesOffRequest();

    mc.loadPresetInternal (stored);
    dispatchPendingMessages();

    EXPECT_FALSE (root->isSoftBypassed());
    ASSERT_NE (find ("Sine"), nullptr);
    // Looked up again, since this is the sine that the load created.
    EXPECT_FALSE (dynamic_cast<ModulatorSynth*> (find ("Sine"))->isSoftBypassed());
    EXPECT_TRUE (mc.isAllNotesOffRequested());
}

TEST_F (ModuleTreeLoadTest, AStoredGeneratorComesBackWithTheEnvelopesItsStateHolds)
{
    // The sine joined the tree as a new generator: it got its default envelope. Stored and
    // loaded again it holds what its state holds, with or without that envelope.
    ASSERT_EQ (sine->getGainChain()->getHandler()->getNumProcessors(), 1);
    EXPECT_EQ (sine->getGainChain()->getHandler()->getProcessor (0)->getId(), "DefaultEnvelope");

    // Whether the stored state keeps the envelope, and how many modulators the loaded gain chain
    // should then have.
    struct Case
    {
        const char* name;
        bool keepsTheEnvelope;
        int numModulators;
    };

    const Case cases[] = { { "with the envelope", true, 1 }, { "without any envelope", false, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Stored anew for each row. The first row loads the envelope back, so the second again
        // starts from a tree that has it.
        auto stored = root->storeAsValueTree();

        // The sine's gain chain node, below the sine's node.
        std::function<juce::ValueTree (juce::ValueTree, const juce::String&)> findNode = [&findNode] (juce::ValueTree v, const juce::String& id)
        {
            // Searches depth first, the node itself before its children. The lambda calls itself
            // through the std::function that it captures by reference.
            if (v.getProperty ("ID").toString() == id)
                return v;

            for (auto child : v)
                if (auto found = findNode (child, id); found.isValid())
                    return found;

            // An invalid tree means not found. Searching an invalid tree gives one too, so the
            // nested call below needs just one check.
            return juce::ValueTree();
        };

        // The inner search narrows the tree to the sine's node, so a chain with the same id in
        // another generator, such as the root, can't be picked instead.
        auto gainChain = findNode (findNode (stored, "Sine"), "GainModulation");
        ASSERT_TRUE (gainChain.isValid());

        // Removes the envelope from stored itself, as the nodes are shared; the final comparison
        // therefore expects a tree without it.
        if (! c.keepsTheEnvelope)
            gainChain.getChildWithName ("ChildProcessors").removeAllChildren (nullptr);

        mc.loadPresetInternal (stored);
        dispatchPendingMessages();

        auto* loaded = dynamic_cast<ModulatorSynth*> (find ("Sine"));
        ASSERT_NE (loaded, nullptr);
        EXPECT_EQ (loaded->getGainChain()->getHandler()->getNumProcessors(), c.numModulators);
        // In the second row this also shows that the load adds no default envelope of its own.
        EXPECT_EQ (toXml (root->storeAsValueTree()), toXml (stored));
    }
}

} // namespace kobu::test
