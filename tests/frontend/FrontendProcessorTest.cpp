// The front-end processor as the host sees it: buses, programs, preparation, bypass, tempo
// from the host's play head, the interface-timer suspension, and the product's module tree
// rendering through it.

#include "core/effects/EffectProcessorChain.h"
#include "core/midi/MidiProcessorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/UserPresetHandler.h"
#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"
#include "resources/handlers/FrontendHandler.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/GlobalModulators.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleMap.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "tools/webview/WebViewData.h"

#include "FrontendTestHelpers.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace kobu::test
{

namespace
{
    /** A host play head that answers with a fixed tempo. */
    struct FixedPlayHead : public juce::AudioPlayHead
    {
        // The answer is built anew from the members on each call, so a test can change them
        // between two blocks and the next query reports the change. The position stays at 0
        // quarter notes even while playing.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (playing);
            info.setPpqPosition (0.0);
            return info;
        }

        // 90 differs from the 120 expected without a play head and from the 140 used as an
        // override, so a tempo check shows by the number alone which source won.
        double bpm = 90.0;
        bool playing = false;
    };
}

TEST (FrontendProcessor, HostSeesOneStereoOutputNoInputAndOneProgram)
{
    auto fp = makeProcessor();

    EXPECT_EQ (fp->getName(), "Quillmere");
    EXPECT_EQ (fp->getBusCount (true), 0);
    ASSERT_EQ (fp->getBusCount (false), 1);
    EXPECT_EQ (fp->getBus (false, 0)->getName(), "Channel 1+2");
    EXPECT_EQ (fp->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (fp->acceptsMidi());
    EXPECT_FALSE (fp->producesMidi());
    EXPECT_EQ (fp->getTailLengthSeconds(), 0.0);

    // Index 3 lies outside the single program. The request has to be ignored, leaving the current
    // index at 0, and a name query for an index such as 7 still gets the one name.
    fp->setCurrentProgram (3);
    EXPECT_EQ (fp->getNumPrograms(), 1);
    EXPECT_EQ (fp->getCurrentProgram(), 0);
    EXPECT_EQ (fp->getProgramName (0), "Default");
    EXPECT_EQ (fp->getProgramName (7), "Default");

    ASSERT_NE (fp->getRootChain(), nullptr);
    EXPECT_EQ (fp->getMainSynthChain(), fp->getRootChain());

    // The latency a script sets is the one the host reads.
    EXPECT_EQ (fp->getLatencySamples(), 0);
    // The value goes in through the MainController base and is read back through both sides of the
    // object, so a latency kept by the engine but not passed on to the host would show up here as
    // 0 against 256.
    static_cast<MainController&> (*fp).setReportedLatencySamples (256);
    EXPECT_EQ (fp->getLatencySamples(), 256);
    EXPECT_EQ (static_cast<MainController&> (*fp).getReportedLatencySamples(), 256);
}

TEST (FrontendProcessor, AcceptsNoOrStereoInputWithAStereoOutput)
{
    auto fp = makeProcessor();
    using Set = juce::AudioChannelSet;

    // Each array holds one channel set per bus, so an empty array means no bus in that direction,
    // which is not the same as a bus with no channels.
    struct Case { juce::Array<Set> inputs, outputs; bool supported; };

    // The first output bus must be stereo, and an input must be absent or stereo. The last row
    // adds a mono output behind the stereo one and is still accepted, while the row without any
    // output is refused.
    const Case cases[] =
    {
        { {},                  { Set::stereo() },                 true },
        { { Set::stereo() },   { Set::stereo() },                 true },
        { {},                  { Set::mono() },                   false },
        { { Set::stereo() },   { Set::create5point1() },          false },
        { { Set::mono() },     { Set::stereo() },                 false },
        { { Set::discreteChannels (3) }, { Set::stereo() },       false },
        { { Set::stereo() },   {},                                false },
        { {},                  { Set::stereo(), Set::mono() },    true }
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        // The loop variable is a reference into the array, so the pointer difference is the row's
        // index: a failure for the lone mono output prints 2.
        EXPECT_EQ (fp->isBusesLayoutSupported (layout), c.supported) << (&c - cases);
    }

    EXPECT_EQ (fp->getOutputChannelName (0), "Left");
    EXPECT_EQ (fp->getOutputChannelName (1), "Right");
    // Input index 2 is the third channel and is expected to be a left one again, so the names
    // repeat in pairs. They are also answered although the processor was created without an input
    // bus.
    EXPECT_EQ (fp->getInputChannelName (2), "Left");
}

TEST (FrontendProcessor, PreparationRoundsUpToTheRasterAndCaps)
{
    auto fp = makeProcessor();

    struct Case { int hostBlock, engineBlock; };

    // The raster is 8 samples and the cap 512: 441 is 55.125 steps and becomes 56 * 8 = 448, 7
    // becomes 8, and 513 would round to 520 but is held at 512. The row with 64 must stay last,
    // because the checks after the loop expect its size to be still in force.
    for (const auto& c : { Case { 441, 448 }, Case { 1024, 512 }, Case { 7, 8 }, Case { 513, 512 }, Case { 512, 512 }, Case { 64, 64 } })
    {
        // The same instance is prepared again for each size, so a smaller size has to replace a
        // larger one as well as the other way round.
        fp->prepareToPlay (44100.0, c.hostBlock);
        EXPECT_EQ (fp->getProcessingBlockSize(), c.engineBlock) << c.hostBlock;
    }

    // A block size or a rate of 0 changes nothing.
    fp->prepareToPlay (44100.0, 0);
    EXPECT_EQ (fp->getProcessingBlockSize(), 64);
    // The block size of 256 is valid here and only the rate is not. Reading 64 afterwards shows
    // that a bad rate rejects the whole call instead of letting the new size through.
    fp->prepareToPlay (0.0, 256);
    EXPECT_EQ (fp->getProcessingBlockSize(), 64);
    EXPECT_EQ (fp->getProcessingSampleRate(), 44100.0);
}

TEST (FrontendProcessor, BypassedBlockIsSilentAndTheNextOneEndsEveryNote)
{
    auto fp = makeProcessor();
    fp->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // The engine has rendered (before its first block no note can sound that a bypass could
    // leave hanging).
    fp->processBlock (buffer, midi);

    // One sample at full level gives the bypass something to erase. Without it the silence check
    // could pass on a buffer that was already empty.
    buffer.setSample (0, 5, 1.0f);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    fp->processBlockBypassed (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    EXPECT_TRUE (midi.isEmpty());

    // This note-on at sample 100 arrives in the first block after the bypass. The checks below
    // allow a single event in the master buffer, the all-notes-off at sample 0, so the note must
    // not be found there after the block.
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 100);
    fp->processBlock (buffer, midi);

    const auto& events = fp->getMasterEventBuffer();
    ASSERT_EQ (events.getNumUsed(), 1);
    EXPECT_TRUE (events.getEvent (0).isAllNotesOff());
    EXPECT_EQ (events.getEvent (0).getTimestamp(), 0);
}

TEST (FrontendProcessor, HostBypassEndsTheNotesOfEveryChannel)
{
    // Notes held on channels 1, 2 and 16 lose their note-offs while the host bypasses the
    // plug-in: the bypass must end them all.
    for (int channel : { 1, 2, 16 })
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));

        // Each channel gets its own instance, so a voice left over from one channel cannot be
        // mistaken for a hanging note of the next.
        auto fp = makeProductProcessor();
        fp->prepareToPlay (48000.0, 480);

        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;

        // Events placed in the MIDI buffer before a call are played once, in the first block,
        // because the buffer is emptied after each block. The result is the highest peak over all
        // the blocks; at 480 samples and 48 kHz a block lasts 10 ms, so 20 blocks are 200 ms.
        auto render = [&] (int numBlocks)
        {
            float peak = 0.0f;

            for (int i = 0; i < numBlocks; ++i)
            {
                buffer.clear();
                fp->processBlock (buffer, midi);
                midi.clear();
                peak = juce::jmax (peak, buffer.getMagnitude (0, 480));
            }

            return peak;
        };

        render (1);
        midi.addEvent (juce::MidiMessage::noteOn (channel, 60, (juce::uint8) 100), 0);
        EXPECT_GT (render (20), 0.01f) << "the note sounds";

        buffer.clear();
        fp->processBlockBypassed (buffer, midi);

        // The peak of these 200 ms is ignored on purpose: the released voice and the effects may
        // still fade out. Only the following 200 ms must be exactly zero, which a note still held
        // would not allow.
        render (20);
        EXPECT_EQ (render (20), 0.0f) << "the note ended with the bypass";
    }
}

TEST (FrontendProcessor, TempoComesFromTheHostUnlessTheOverrideApplies)
{
    // C++ gives the word override its special meaning only in certain places of a declaration, so
    // it can name a member here. A value of -1.0 stands for no override.
    struct Case { bool withPlayHead; double override; bool link; int syncMode; double expected; };

    // Without a play head or an override the tempo falls back to 120. An unlinked override beats
    // the host. Once linked, the sync mode decides: with 140 set and a host at 90, modes 0, 1 and
    // 4 give 90, while 2, 3 and 5 keep 140.
    const Case cases[] =
    {
        { false, -1.0,  false, 0, 120.0 },
        { true,  -1.0,  false, 0, 90.0 },
        { true,  140.0, false, 0, 140.0 },
        { true,  140.0, true,  0, 90.0 },
        { true,  140.0, true,  1, 90.0 },
        { true,  140.0, true,  4, 90.0 },
        { true,  140.0, true,  2, 140.0 },
        { true,  140.0, true,  3, 140.0 },
        { true,  140.0, true,  5, 140.0 },
        { false, 140.0, false, 0, 140.0 }
    };

    for (const auto& c : cases)
    {
        auto fp = makeProcessor();
        FixedPlayHead playHead;

        if (c.withPlayHead)
            fp->setPlayHead (&playHead);

        fp->setBpmOverride (c.override);
        // Both clock settings are made before the first block, since the tempo is read after just
        // one block and would otherwise have been worked out from the defaults.
        fp->getMasterClock().linkBpmToSyncMode = c.link;
        fp->getMasterClock().syncMode = c.syncMode;
        fp->prepareToPlay (44100.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        fp->processBlock (buffer, midi);

        EXPECT_EQ (fp->getCurrentBpm(), c.expected) << (&c - cases);
        // This getter reports what the host said and not the tempo in use: it stays at 90 while an
        // override of 140 is in effect, and is -1 when no play head is attached.
        EXPECT_EQ (fp->getBpm(), c.withPlayHead ? 90.0 : -1.0) << (&c - cases);
        // The processor keeps a plain pointer, and the play head, declared after it, is destroyed
        // first. Detaching it here keeps the processor from holding a dangling pointer during its
        // own destruction.
        fp->setPlayHead (nullptr);
    }
}

TEST (FrontendProcessor, HostTransportReachesTheSoundGenerators)
{
    auto fp = makeProcessor();
    FixedPlayHead playHead;
    playHead.playing = true;
    fp->setPlayHead (&playHead);
    fp->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    fp->processBlock (buffer, midi);
    EXPECT_TRUE (fp->isHostPlaying());

    // The processor still points to this same object, so changing the member is enough; the next
    // block has to pick up the stopped state without the play head being attached again.
    playHead.playing = false;
    fp->processBlock (buffer, midi);
    EXPECT_FALSE (fp->isHostPlaying());
    fp->setPlayHead (nullptr);
}

TEST (FrontendProcessor, InterfaceTimersAreSuspendedWhileNoEditorIsOpen)
{
    auto fp = makeProcessor();
    auto* updater = fp->getGlobalUIUpdater();

    EXPECT_TRUE (fp->areTimersSuspended());
    // The processor's own flag is expected at once, but the updater's state is waited for, because
    // its suspension may need the message loop to run.
    EXPECT_TRUE (runMessageLoopUntil ("the interface updater to be suspended", [updater] { return updater->isSuspended(); }));

    // Two calls stand for two open editors, so the count has to go from 2 over 1 to 0 before
    // anything is suspended. Resuming is checked without running the message loop: it must have
    // happened when the call returns.
    fp->editorWasCreated();
    fp->editorWasCreated();
    EXPECT_FALSE (updater->isSuspended());
    EXPECT_TRUE (updater->isTimerRunning());

    // Closing one of two editors changes nothing; closing the last suspends after a while.
    fp->editorWasDestroyed();
    // The message loop has to run here. Without it a suspension wrongly set off by the first close
    // could not arrive, and the check after it would pass without having tested anything.
    runMessageLoopFor (700);
    EXPECT_FALSE (updater->isSuspended());

    fp->editorWasDestroyed();
    // Checked before the message loop runs again: the last close must not suspend on the spot, so
    // an editor that is reopened right away finds its timers running.
    EXPECT_FALSE (updater->isSuspended());
    EXPECT_TRUE (runMessageLoopUntil ("the interface updater to be suspended", [updater] { return updater->isSuspended(); }));
}

TEST (FrontendProcessor, ClosingTheLastEditorSuspendsTheInterfacePanelsTimers)
{
    auto fp = makeProcessor();

    // An interface script of its own, as the product declares one.
    auto* jmp = new JavascriptMidiProcessor (fp.get(), "Interface");
    jmp->setOwnerSynth (fp->getRootChain());
    fp->getRootChain()->getMidiProcessorChain()->getHandler()->add (jmp, nullptr);
    // This flag is what separates the script from an ordinary MIDI script; the lookup on the next
    // line must then find this very processor.
    jmp->setFrontInterface (true);
    ASSERT_EQ (JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get()), jmp);

    if (jmp->getScriptingContent() == nullptr)
        jmp->createContent();

    auto* content = jmp->getScriptingContent();
    ASSERT_NE (content, nullptr);
    // The switch is on only around this one addition and is turned off again before any timer is
    // started.
    content->setAllowedToAddComponents (true);
    ScriptingApi::Content::ScriptPanel::Ptr panel (content->addComponentOfType<ScriptingApi::Content::ScriptPanel> ("TimedPanel", 0, 0));
    content->setAllowedToAddComponents (false);
    ASSERT_NE (panel, nullptr);

    auto* updater = fp->getGlobalUIUpdater();
    // The suspension from start-up has to be over first. If it came late, it could stop the panel
    // timer started below, and the later wait would succeed without the editor's closing having
    // caused it.
    EXPECT_TRUE (runMessageLoopUntil ("the interface updater to be suspended", [updater] { return updater->isSuspended(); }));

    fp->editorWasCreated();
    panel->startPanelTimer (40);
    EXPECT_TRUE (panel->isTimerRunning());

    fp->editorWasDestroyed();
    EXPECT_TRUE (runMessageLoopUntil ("the panel timer to be suspended", [&] { return panel->isSuspended(); }));
    // The flag alone would not do: the timer itself must have stopped, or the panel would go on
    // calling its script with no interface open.
    EXPECT_FALSE (panel->isTimerRunning());

    fp->editorWasCreated();
    EXPECT_FALSE (panel->isSuspended());
    EXPECT_TRUE (panel->isTimerRunning()) << "the timer resumes with its interval";
    // The interval has to survive the suspension, so the panel resumes at 40 ms without the script
    // starting its timer a second time.
    EXPECT_EQ (panel->getTimerInterval(), 40);
    // Balances the second opening, so the instance is destroyed with no editor counted as open.
    fp->editorWasDestroyed();
}

TEST (FrontendProcessor, ClosingTheLastEditorSuspendsTheTimersOfEveryModuleThatHasThem)
{
    auto fp = makeProductProcessor();

    // A script processor that is no front interface, as a sound generator's MIDI script is.
    auto* script = new JavascriptMidiProcessor (fp.get(), "Script");
    // The front interface flag is not set for this script, so a suspension that went only through
    // the front interface lookup would miss it.
    fp->getRootChain()->getMidiProcessorChain()->getHandler()->add (script, nullptr);

    ModulatorSampler* sampler = nullptr;

    // The null test keeps the first sampler of the tree and passes over later ones. The walk
    // covers the whole tree below the root chain, so the sampler may sit at any depth.
    for (auto& p : ProcessorHelpers::collectUnderIteratorLock (fp->getRootChain()))
        if (sampler == nullptr)
            sampler = dynamic_cast<ModulatorSampler*> (p.get());

    ASSERT_NE (sampler, nullptr);

    auto* updater = fp->getGlobalUIUpdater();
    ASSERT_TRUE (runMessageLoopUntil ("the interface updater to be suspended", [updater] { return updater->isSuspended(); }));

    // These checks do not wait on their own: when the updater reports its suspension, the sample
    // map's notifier and the script's deferred execution and panels must already have followed.
    EXPECT_TRUE (sampler->getSampleMap()->getNotifier().isSuspended());
    EXPECT_TRUE (script->isDeferredExecutionSuspended());
    EXPECT_TRUE (script->arePanelsSuspended());

    fp->editorWasCreated();
    EXPECT_FALSE (sampler->getSampleMap()->getNotifier().isSuspended());
    EXPECT_FALSE (script->isDeferredExecutionSuspended());
    EXPECT_FALSE (script->arePanelsSuspended());

    fp->editorWasDestroyed();
    // This time the wait is on the sampler instead of the updater, and the script is checked
    // straight after it, so the two have to be suspended in the same pass.
    EXPECT_TRUE (runMessageLoopUntil ("the sampler's poll to be suspended",
                                      [sampler] { return sampler->getSampleMap()->getNotifier().isSuspended(); }));
    EXPECT_TRUE (script->isDeferredExecutionSuspended());
}

TEST (FrontendProcessor, TheEmbeddedDocumentsAndWebResourcesComeBackAtStartUp)
{
    juce::ValueTree external ("ExternalFiles");

    juce::ValueTree docs ("MarkdownDocs");
    docs.appendChild (juce::ValueTree ("Document", { { "URL", "/intro" } }), nullptr);
    external.appendChild (docs, nullptr);

    // The content is stored as binary data with the length from strlen, so the terminating zero is
    // not part of the resource.
    const auto resource = [] (const char* path, const char* text)
    {
        return juce::ValueTree ("Resource", { { "path", path }, { "mime-type", "text/html" },
                                              { "data", juce::var (juce::MemoryBlock (text, std::strlen (text))) } });
    };

    juce::ValueTree webViews ("WebViewResources");
    juce::ValueTree player ("WebViewResources", { { "ID", "Player" }, { "IndexFile", "/start.html" } });
    player.appendChild (resource ("/start.html", "<p>one</p>"), nullptr);
    // The same path is used twice with different content, which shows whether the restore merges
    // records by path. Both have to be kept.
    player.appendChild (resource ("/start.html", "<p>two</p>"), nullptr);
    webViews.appendChild (player, nullptr);
    webViews.appendChild (juce::ValueTree ("Placeholder", { { "ID", "Empty" } }), nullptr);
    webViews.appendChild (juce::ValueTree ("WebViewResources"), nullptr);
    external.appendChild (webViews, nullptr);

    // The tree is handed over as a pointer and is declared before the processor, so it outlives
    // it.
    FrontendProcessor fp ({}, makeEmptyPoolStream(), makeEmptyPoolStream(), makeEmptyPoolStream(), makeEmptyPoolStream(), &external);

    // The comparison goes by content and not by identity, so it holds whether the processor shares
    // the tree or has copied it.
    EXPECT_TRUE (fp.getEmbeddedMarkdownDocs().isEquivalentTo (docs)) << "the product's copy of the documents";

    // A child of another type names its web view and fills nothing; one without an id names none.
    EXPECT_EQ (fp.getNumWebViewData(), 2);

    auto data = fp.findOrAddWebViewData ("Player");
    EXPECT_EQ (data->getServeMode(), WebViewData::ServeMode::StoredResources);
    EXPECT_EQ (data->getIndexFile(), "/start.html");

    int numStored = 0;

    // Only records with this path are counted, so other cached entries would not disturb the
    // result.
    for (const auto& item : data->getCachedResources())
        numStored += item.path == "/start.html" ? 1 : 0;

    EXPECT_EQ (numStored, 2) << "both records, in tree order";
    EXPECT_TRUE (fp.findOrAddWebViewData ("Empty")->getCachedResources().size() <= 1u);
}

TEST (FrontendProcessor, WithoutEmbeddedWebResourcesTheRegistryStartsEmpty)
{
    juce::ValueTree external ("ExternalFiles");
    FrontendProcessor fp ({}, makeEmptyPoolStream(), makeEmptyPoolStream(), makeEmptyPoolStream(), makeEmptyPoolStream(), &external);

    EXPECT_EQ (fp.getNumWebViewData(), 0);
    // Missing documents leave an invalid tree, unlike the networks and fonts below, which come
    // back as valid trees without children. Code that reads the documents has to be ready for that
    // difference.
    EXPECT_FALSE (fp.getEmbeddedMarkdownDocs().isValid());

    // The other parts of a tree without children are empty trees of their own types, and no
    // default preset is kept.
    auto* project = fp.getSampleManager().getProjectHandler();
    ASSERT_NE (project, nullptr);
    EXPECT_TRUE (project->getNetworks().hasType ("Networks"));
    EXPECT_EQ (project->getNetworks().getNumChildren(), 0);
    EXPECT_TRUE (fp.getCustomFontTree().hasType ("CustomFonts"));
    EXPECT_TRUE (fp.getCustomTypefaces().empty());
    EXPECT_FALSE (fp.getUserPresetHandler().getDefaultPresetManager().getDefaultPreset().isValid());
    EXPECT_EQ (fp.getUserPresetHandler().getCurrentlyLoadedFile(), juce::File());
}

TEST (FrontendProcessor, TheEmbeddedDefaultPresetIsKeptAndLoadedWithNoPresetFileCurrent)
{
    auto xml = juce::XmlDocument::parse (test::getSourceTree().getChildFile ("product/UserPresets/Bright Hall.preset"));
    ASSERT_NE (xml, nullptr);
    const auto preset = juce::ValueTree::fromXml (*xml);

    juce::ValueTree external ("ExternalFiles");
    juce::ValueTree defaultPreset ("DefaultPreset");
    // The preset is wrapped in a tree of its own type, because the embedded data holds the default
    // as a child and not as the node itself. The local handle still refers to the appended node
    // and serves for the comparison below.
    defaultPreset.appendChild (preset, nullptr);
    external.appendChild (defaultPreset, nullptr);

    // The product's module tree is used so that the preset is loaded into the modules it was made
    // for, not into an empty root chain.
    auto fp = std::make_unique<FrontendProcessor> (readProductModuleTree(), makeEmptyPoolStream(), makeEmptyPoolStream(),
                                                   makeEmptyPoolStream(), makeEmptyPoolStream(), &external);

    auto& defaults = fp->getUserPresetHandler().getDefaultPresetManager();
    ASSERT_TRUE (defaults.hasDefaultPresetName());
    EXPECT_TRUE (defaults.getDefaultPreset().isEquivalentTo (preset)) << "the first child of the tree is the default preset";

    // Loaded from the plug-in's data, the default preset leaves no preset file current.
    EXPECT_EQ (defaults.getDefaultFile(), juce::File());
    EXPECT_EQ (fp->getUserPresetHandler().getCurrentlyLoadedFile(), juce::File());
}

TEST (FrontendProcessor, APoolWithoutAStreamIsReadFromItsFileAndAMissingOneIsACriticalMessage)
{
    const auto folder = FrontendHandler::getAppDataDirectory();
    const char* fileNames[] = { "ImageResources.dat", "AudioResources.dat", "SampleMapResources.dat", "MidiFilesResources.dat" };

    // A file left in the folder would change the outcome of the first part. Stopping here also
    // protects it, since the guard that deletes these names does not exist yet.
    for (auto* name : fileNames)
        ASSERT_FALSE (folder.getChildFile (name).exists()) << name;

    {
        // Every file is missing: the first one the constructor looks for (the images) is
        // named, and the critical message keeps the later ones away.
        FrontendProcessor fp ({}, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ (fp.getCurrentOverlayState(), (int) OverlayMessageBroadcaster::CriticalCustomErrorMessage);
        // All four files are missing, yet only the images are named: a later message must not
        // replace the first critical one.
        EXPECT_EQ (fp.getCurrentOverlayMessage(),
                   "The file " + folder.getChildFile ("ImageResources.dat").getFullPathName() + " can't be found.");
        EXPECT_NE (fp.getRootChain(), nullptr) << "construction goes on";
    }

    // With the files in the folder nothing is reported.
    for (auto* name : fileNames)
        ASSERT_TRUE (folder.getChildFile (name).create().wasOk()) << name;

    // The guard is declared before the second processor and therefore runs after that processor is
    // destroyed, so the files are deleted when it can no longer have them open. It also runs when
    // a check ends the test early.
    const juce::ScopeGuard removeFiles { [&]
    {
        for (auto* name : fileNames)
            folder.getChildFile (name).deleteFile();
    } };

    FrontendProcessor fp ({}, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Only the critical state is ruled out. Another overlay may be showing, and its text is
    // printed if the check fails. The files created above are empty, so their presence alone has
    // to be enough.
    EXPECT_NE (fp.getCurrentOverlayState(), (int) OverlayMessageBroadcaster::CriticalCustomErrorMessage) << fp.getCurrentOverlayMessage();
}

TEST (FrontendProcessor, APresetTreeWithoutAnIdLeavesTheRootChainWithoutOne)
{
    auto tree = readProductModuleTree();
    ASSERT_TRUE (tree.isValid());
    tree.removeProperty ("ID", nullptr);

    auto fp = makeProcessor (tree);
    // A property that is absent reads as an empty string, and the chain must take it as it is
    // instead of keeping a default name.
    EXPECT_EQ (fp->getRootChain()->getId(), juce::String());
}

TEST (FrontendProcessor, OfflineSwitchReachesTheEngine)
{
    auto fp = makeProcessor();
    // The switch is made through the JUCE base class, as a host does it, so the call has to reach
    // the engine by virtual dispatch.
    juce::AudioProcessor& processor = *fp;

    processor.setNonRealtime (true);
    EXPECT_TRUE (processor.isNonRealtime());
    EXPECT_TRUE (fp->getSampleManager().isNonRealtime());
    // The cast selects the controller's own query, because the JUCE base class has one with the
    // same name. Both must agree with the sample manager.
    EXPECT_TRUE (static_cast<MainController&> (*fp).isNonRealtime());

    processor.setNonRealtime (false);
    EXPECT_FALSE (fp->getSampleManager().isNonRealtime());
}

TEST (FrontendProcessor, HostParameterGesturesReachThePresetListeners)
{
    struct GestureListener : public MainController::UserPresetHandler::Listener
    {
        void userPresetLoaded (const juce::File&) override                 {}
        void userPresetListChanged() override                               {}
        void hostParameterGesture (bool started, int index) override        { gestures.push_back ({ started, index }); }

        // The calls are kept in the order they arrive, so one comparison covers their number,
        // their order, the start flag and the index.
        std::vector<std::pair<bool, int>> gestures;
    } listener;

    auto fp = makeProcessor();
    auto* parameter = new juce::AudioParameterFloat (juce::ParameterID ("Gesture", 1), "Gesture", 0.0f, 1.0f, 0.5f);
    // The processor takes ownership of the parameter, so the raw pointer stays valid only as long
    // as the processor lives. Its index is assigned here too, which is why it is read later.
    fp->addParameter (parameter);
    fp->getUserPresetHandler().addListener (&listener);

    parameter->beginChangeGesture();
    parameter->endChangeGesture();

    const auto index = parameter->getParameterIndex();
    EXPECT_EQ (listener.gestures, (std::vector<std::pair<bool, int>> { { true, index }, { false, index } }));

    fp->getUserPresetHandler().removeListener (&listener);
}

TEST (FrontendProcessor, ProductModuleTreeRendersTheNotesItIsPlayed)
{
    const auto tree = readProductModuleTree();
    ASSERT_TRUE (tree.isValid());

    auto fp = makeProductProcessor (tree);
    auto* root = fp->getRootChain();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getId(), tree.getProperty ("ID").toString());
    ASSERT_GE (root->getNumChildSynths(), 1);

    // The interface script in the MIDI chain; the nine effect slots, the dynamics and the
    // output gain in the master effect chain, in that order.
    auto* midiChain = root->getMidiProcessorChain();
    ASSERT_EQ (midiChain->getNumChildProcessors(), 1);
    EXPECT_EQ (midiChain->getChildProcessor (0)->getType(), juce::Identifier ("ScriptProcessor"));

    juce::StringArray effectTypes;
    auto* effects = root->getEffectChain();

    for (int i = 0; i < effects->getNumChildProcessors(); ++i)
        effectTypes.add (effects->getChildProcessor (i)->getType().toString());

    juce::StringArray expectedTypes;

    for (int i = 0; i < 9; ++i)
        expectedTypes.add ("Hardcoded Master FX");

    expectedTypes.addArray (juce::StringArray { "Dynamics", "SimpleGain" });
    // Comparing whole lists checks the number and the order together: nine slots and two fixed
    // effects make 11 entries.
    EXPECT_EQ (effectTypes, expectedTypes);

    // 441 is not a multiple of the raster of 8, so the engine is prepared for 448 while the host
    // goes on sending 441 samples. The rendering is tested with this mismatch in every block.
    fp->prepareToPlay (44100.0, 441);

    juce::AudioBuffer<float> buffer (2, 441);
    juce::MidiBuffer midi;
    double energy = 0.0;

    for (int block = 0; block < 40; ++block)
    {
        midi.clear();

        // The note starts at sample 441 + 17 = 458 of the run, in the middle of a block, and is
        // held until block 30, about 290 ms at 10 ms a block.
        if (block == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 17);

        if (block == 30)
            midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);

        buffer.clear();
        fp->processBlock (buffer, midi);

        if (block == 0)
        {
            EXPECT_EQ (buffer.getMagnitude (0, 441), 0.0f);
        }

        // Blocks 3 to 29 are measured: the first two blocks of the note are left out because it
        // may still be fading in, and the release from block 30 on does not count either.
        if (block > 2 && block < 30)
            energy += buffer.getRMSLevel (0, 0, 441) + buffer.getRMSLevel (1, 0, 441);
    }

    // 27 blocks with two channels give 54 RMS values, so this is their mean; the sum has to exceed
    // 0.54.
    EXPECT_GT (energy / (27 * 2), 0.01);
}

TEST (FrontendProcessor, NotesOfTheFirstBlockSound)
{
    // A host's first block carries the first note of a bounce: it sounds from its sample on,
    // wherever it lies in the block, whatever the block's size.
    struct Case { int blockSize, noteSample; };

    // The sizes cover a full block, one off the raster, one below a single raster step and one far
    // above the cap of 512. In the last, sample 4000 lies 416 samples into the eighth stretch of
    // 512, so its offset must survive the division of the block.
    for (const auto& c : { Case { 512, 0 }, Case { 512, 256 }, Case { 441, 8 }, Case { 7, 0 }, Case { 8192, 4000 } })
    {
        SCOPED_TRACE ("block " + juce::String (c.blockSize) + ", note at " + juce::String (c.noteSample));

        // A new instance is needed for each case, since only its very first block is of interest.
        auto fp = makeProductProcessor();
        fp->prepareToPlay (44100.0, c.blockSize);

        juce::AudioBuffer<float> buffer (2, c.blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), c.noteSample);
        fp->processBlock (buffer, midi);

        // A note at sample 0 has nothing before it, so silence is taken as given instead of
        // measuring an empty range.
        const auto before = c.noteSample > 0 ? buffer.getMagnitude (0, c.noteSample) : 0.0f;
        const auto after = buffer.getMagnitude (0, c.noteSample, c.blockSize - c.noteSample);

        EXPECT_EQ (before, 0.0f);
        // Any level above zero is enough: in the block of 7 samples the note has only about 0.16
        // ms to rise.
        EXPECT_GT (after, 0.0f);
    }
}

TEST (FrontendProcessor, AGlobalModulatorIsConnectedByTheStartUpRestoreBeforeAnyPreparation)
{
    // A tree whose reader of global modulation comes before its container: while the reader is
    // restored the container does not exist yet.
    juce::ValueTree stored;

    {
        auto source = makeProcessor();
        auto* root = dynamic_cast<ModulatorSynthChain*> (source->getMainSynthChain());
        ASSERT_NE (root, nullptr);
        // The reader is added before the container, and this order is the point of the test: it is
        // written to the stored tree and followed again by the restore.
        auto* reader = new SineSynth (source.get(), "Reader", 8);
        root->getHandler()->add (reader, nullptr);
        auto* global = new GlobalTimeVariantModulator (source.get(), "GlobalLFO", Modulation::Gain);
        reader->getGainChain()->getHandler()->add (global, nullptr);

        auto* container = new GlobalModulatorContainer (source.get(), "Globals", 8);
        root->getHandler()->add (container, nullptr);
        container->getModulatorChain()->getHandler()->add (new LfoModulator (source.get(), "LFO", Modulation::Raw), nullptr);

        // The source is addressed by the container's id and the modulator's id, joined by a colon.
        ASSERT_TRUE (global->connectToGlobalModulator ("Globals:LFO"));
        // The detour through XML text cuts the tree loose from the live modules and turns its
        // properties into strings, as in a tree read from a file. The source instance is gone
        // before the restore begins.
        stored = juce::ValueTree::fromXml (root->storeAsValueTree().toXmlString());
    }

    auto processor = makeProcessor (stored);
    auto* global = dynamic_cast<GlobalModulator*> (ProcessorHelpers::getFirstProcessorWithId (processor->getMainSynthChain(), "GlobalLFO"));
    ASSERT_NE (global, nullptr);
    // With the rate still at 0 no preparation has taken place, so the connection checked next can
    // only come from the restore during construction.
    EXPECT_EQ (processor->getSampleRate(), 0.0) << "the host has not prepared the instance";
    EXPECT_TRUE (global->isConnected());
    // An empty pending entry shows that the postponed connection was completed and is not waiting
    // for a second attempt.
    EXPECT_TRUE (global->getPendingConnection().isEmpty());
}

TEST (FrontendProcessor, EmbeddedScriptsAreFoundByTheirFileNames)
{
    juce::ValueTree externalFiles ("ExternalFiles");
    juce::ValueTree scripts ("ExternalScripts");
    juce::ValueTree script ("Script");
    script.setProperty ("FileName", "Scripts/Interface.js", nullptr);
    script.setProperty ("Content", "Content.makeFrontInterface(900, 600);", nullptr);
    scripts.appendChild (script, nullptr);
    externalFiles.appendChild (scripts, nullptr);

    // No pool streams are given here. Construction goes on without them, so the script lookup must
    // work independently of the pools.
    FrontendProcessor withScripts ({}, nullptr, nullptr, nullptr, nullptr, &externalFiles);
    EXPECT_EQ (withScripts.getEmbeddedScriptContent ("Scripts/Interface.js"), "Content.makeFrontInterface(900, 600);");
    EXPECT_EQ (withScripts.getEmbeddedScriptContent ("Scripts/Missing.js"), juce::String());

    // Without the child the data is an empty tree of that type.
    juce::ValueTree none ("ExternalFiles");
    FrontendProcessor withoutScripts ({}, nullptr, nullptr, nullptr, nullptr, &none);
    EXPECT_TRUE (withoutScripts.getExternalScriptData().hasType ("ExternalScripts"));
    EXPECT_EQ (withoutScripts.getExternalScriptData().getNumChildren(), 0);
}

TEST (FrontendProcessor, PendingLoadingWorkMakesAnOfflineBlockWaitAndARealtimeBlockSilent)
{
    // A host's bounce renders faster than real time: work that still loads on the
    // sample-loading thread when a block starts is waited for, or the bounce would miss the
    // notes of that block. In real time the audio thread never waits: the output is silent
    // until the work is done, and the notes after it sound.
    struct Case { const char* name; bool offline, audioRanBefore; };

    const Case cases[] = {
        { "offline, work queued while audio runs", true, true },
        { "offline, work queued before the first block (an instance restored by the host)", true, false },
        { "real time", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto offline = c.offline;

        auto fp = makeProductProcessor();
        fp->setNonRealtime (offline);
        fp->prepareToPlay (48000.0, 512);

        ProcessorHelpers::ProcessorList modules;
        ProcessorHelpers::collectAllProcessors (modules, fp->getRootChain());
        ModulatorSampler* sampler = nullptr;

        // There is no early exit, so the last sampler in the list is the one used.
        for (auto& p : modules)
            if (auto* s = dynamic_cast<ModulatorSampler*> (p.get()))
                sampler = s;

        ASSERT_NE (sampler, nullptr);
        ASSERT_TRUE (runMessageLoopUntil ("the product's samples to load", [&]
        {
            // Both conditions are needed: the number of tasks can be 0 before the loading has been
            // queued at all, and sounds can appear while other work is still pending.
            return fp->getKillStateHandler().getNumPendingTasks() == 0 && sampler->getNumSamplerSounds() > 0;
        }));

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        // A block before: audio runs from now on, so queued work takes a task at once and the
        // voices are killed for it. Without one, the work takes its task when it starts.
        if (c.audioRanBefore)
            fp->processBlock (buffer, midi);

        juce::WaitableEvent release;
        std::atomic<bool> workDone { false };

        // The function captures this scope by reference and runs on the sample-loading thread,
        // hence the atomic flag. In the real-time case it blocks until it is released, with a
        // limit of 20 seconds so that a failing run still ends.
        fp->getSampleManager().addDeferredFunction (sampler, [&] (Processor*)
        {
            // Loading work that is still going on when the block starts.
            if (offline)
                juce::Thread::sleep (200);
            else
                release.wait (20000);

            workDone = true;
            return SafeFunctionCall::succeeded;
        });

        // Both counts matter. Work queued before the first block has no task until it starts and
        // is only visible as a pending function, so the task count alone would report it as
        // finished too early.
        const auto hasPendingWork = [&]
        {
            return fp->getKillStateHandler().getNumPendingTasks() > 0 || fp->getSampleManager().getNumPendingFunctions() > 0;
        };

        // The queued work uses what this scope owns: it has ended before the scope does.
        const juce::ScopeGuard endWork { [&]
        {
            // Signalled first, or the wait below would be for a function that is itself waiting
            // for this event. The guard is declared last among the objects the work uses, so it
            // runs before they are destroyed, also on an early return or a continue.
            release.signal();
            EXPECT_TRUE (runMessageLoopUntil ("the loading work to end", [&] { return ! hasPendingWork(); }));
        } };

        const auto renderNote = [&]
        {
            buffer.clear();
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            fp->processBlock (buffer, midi);
            return buffer.getMagnitude (0, 512);
        };

        const auto firstPeak = renderNote();

        if (offline)
        {
            // The work sleeps for 200 ms, while 512 samples at 48 kHz are only about 10.7 ms. A
            // block that did not wait would return long before the flag is set.
            EXPECT_TRUE (workDone.load()) << "the block did not wait";
            EXPECT_GT (firstPeak, 0.01f);
            continue;
        }

        // The work cannot finish before the release below. Had the block waited for it, it would
        // have returned only after the 20-second limit, with the flag already set.
        EXPECT_FALSE (workDone.load()) << "the audio thread waited";
        EXPECT_EQ (firstPeak, 0.0f);

        release.signal();
        ASSERT_TRUE (runMessageLoopUntil ("the loading work to end", [&] { return ! hasPendingWork(); }));
        // The note is sent again, because the first one fell into the silent block. This block has
        // to sound now that nothing is pending.
        EXPECT_GT (renderNote(), 0.01f);
    }
}

} // namespace kobu::test
