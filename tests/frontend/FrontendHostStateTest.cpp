// The host's saved state of the front-end processor: what it stores, that a fresh instance
// gets the same state back, that an empty state restores the defaults, and that a block
// arriving during a restore is not rendered.

#include "FrontendHostStateTestHelpers.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/ModuleStateManager.h"
#include "core/presets/UserPresetHandler.h"
#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "update/PooledUIUpdater.h"
#include "update/ValueTreeStreamValidator.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace kobu::test
{

//==============================================================================
TEST (FrontendHostState, FreshInstanceGetsTheSameControlDataBack)
{
    using namespace hostStateTest;

    // Two instances are used so that nothing can pass by staying in memory: a is changed and
    // saved, and b, built from scratch, receives only the bytes.
    auto a = makeInstance();
    auto* jmp = JavascriptMidiProcessor::findFrontInterfaceProcessor (a.get());
    ASSERT_NE (jmp, nullptr);
    ASSERT_TRUE (jmp->isFront());

    // Every part of the state is moved away from its default.
    jmp->getScriptingContent()->setComponentValue ("Drive", 0.75);
    jmp->getScriptingContent()->setComponentValue ("Bypass", true);

    auto* generator = findModule (*a, soundGeneratorId);
    ASSERT_NE (generator, nullptr);
    // The gain is 0.5 both here and in the check on b at the end, so the value has to travel
    // through the Modules child of the saved tree.
    generator->setAttribute (ModulatorSynth::Gain, 0.5f, dispatch::dontDispatch);

    a->getMidiControllerAutomationHandler().getMPEData().enableMpe (true);

    auto* macro = a->getRootChain()->getMacroControlData (0);
    ASSERT_NE (macro, nullptr);
    macro->addParameter (generator, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, true, false, juce::dontSendNotification);

    // Bit n of the stored mask stands for channel n, and bit 0 for all channels. Clearing the
    // all-channels flag and then opening channel 3 gives 1 << 3 = 8, the number expected in the
    // tree below.
    a->getRootChain()->getChannelFilter().setEnableAllChannels (false);
    a->getRootChain()->getChannelFilter().setEnableMidiChannel (3, true);
    a->setBpmOverride (132.0);

    // The file is never created in this test. Only its path is stored and compared, and the part
    // below the preset folder, Bank/Soft.preset, is what the state keeps.
    const auto presetFile = FrontendHandler::getUserPresetDirectory().getChildFile ("Bank/Soft.preset");
    a->getUserPresetHandler().setCurrentlyLoadedFile (presetFile);

    const auto saved = save (*a);
    const auto tree = decode (saved);

    ASSERT_TRUE (tree.hasType ("ControlData"));
    EXPECT_EQ (tree["Version"].toString(), "1.0.0");
    EXPECT_EQ (tree["UserPreset"].toString(), "Bank/Soft.preset");
    EXPECT_EQ ((double) tree["HostTempo"], 132.0);
    EXPECT_EQ ((int) tree["MidiChannelFilterData"], 1 << 3);
    // No expansion is current in this instance, and the property is then left out altogether
    // instead of being stored as an empty text.
    EXPECT_FALSE (tree.hasProperty ("CurrentExpansion"));

    // Comparing string arrays also compares their order, so a child that is added, dropped or
    // moved in the saved state fails here.
    const juce::StringArray expectedChildren { "Modules", "MidiAutomation", "InterfaceData", "MPEData", "macro_controls" };
    juce::StringArray children;

    for (const auto& c : tree)
        children.add (c.getType().toString());

    EXPECT_EQ (children, expectedChildren);
    EXPECT_EQ (tree.getChildWithName ("InterfaceData").getChild (0)["Processor"].toString(), "Interface");

    // A fresh instance restores it and then saves the same tree.
    auto b = makeInstance();
    b->setStateInformation (saved.getData(), (int) saved.getSize());
    // The restore may leave work for the message thread. It is delivered before anything is read
    // back, or the checks could see a half-restored instance.
    settle();

    // The comparison goes through types, properties and children at every depth, so it also covers
    // parts that have no check of their own below. Both trees are printed when they differ.
    EXPECT_TRUE (decode (save (*b)).isEquivalentTo (tree)) << decode (save (*b)).toXmlString() << tree.toXmlString();

    auto* restored = JavascriptMidiProcessor::findFrontInterfaceProcessor (b.get());
    EXPECT_EQ ((double) restored->getScriptingContent()->getComponentValue ("Drive"), 0.75);
    EXPECT_EQ (findModule (*b, soundGeneratorId)->getAttribute (ModulatorSynth::Gain), 0.5f);
    EXPECT_TRUE (b->getMidiControllerAutomationHandler().getMPEData().isMpeEnabled());
    EXPECT_EQ (b->getBpmOverride(), 132.0);
    EXPECT_TRUE (b->getRootChain()->getChannelFilter().isChannelEnabled (3));
    // Channel 4 has to be closed as well: with channel 3 alone, a filter left open for all
    // channels could look like a restored one.
    EXPECT_FALSE (b->getRootChain()->getChannelFilter().isChannelEnabled (4));
    EXPECT_EQ (b->getUserPresetHandler().getCurrentlyLoadedFile(), presetFile);
    EXPECT_EQ (b->getRootChain()->getMacroControlData (0)->getNumParameters(), 1);

    // The instances write their channel setting into the settings file when they go.
    for (auto* fp : { a.get(), b.get() })
        fp->getRootChain()->getChannelFilter().channelFlagsFromBitMask (1);
}

// Each path goes both ways: the saved text is compared with the expected form, and a second
// instance must turn that text back into the same absolute file.
TEST (FrontendHostState, PresetPathsAreRelativeInsideTheFolderAndFullOutside)
{
    using namespace hostStateTest;

    const auto folder = FrontendHandler::getUserPresetDirectory();
    const TemporaryFolder elsewhere;
    const auto outside = elsewhere.getChildFile ("Elsewhere.preset");

    // Pairs the file that is set as current with the exact text the state must hold for it.
    struct Case { juce::File file; juce::String stored; };

    const Case cases[] =
    {
        { folder.getChildFile ("Lead.preset"),           "Lead.preset" },
        { folder.getChildFile ("Pads/Warm/Air.preset"),  "Pads/Warm/Air.preset" },
        { outside,                                       outside.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        // New instances for each case keep the path of an earlier case from satisfying a later
        // one.
        auto a = makeInstance();
        a->getUserPresetHandler().setCurrentlyLoadedFile (c.file);
        const auto saved = save (*a);
        EXPECT_EQ (decode (saved)["UserPreset"].toString(), c.stored);

        auto b = makeInstance();
        b->setStateInformation (saved.getData(), (int) saved.getSize());
        settle();
        EXPECT_EQ (b->getUserPresetHandler().getCurrentlyLoadedFile(), c.file) << c.stored;
    }
}

// The state is written by hand with a path that climbs two levels out of the preset folder. The
// restore must ignore it and leave the loaded file as it was, neither clearing it nor following
// the path.
TEST (FrontendHostState, PathLeavingThePresetFolderKeepsTheCurrentPreset)
{
    using namespace hostStateTest;

    auto fp = makeInstance();
    const auto current = FrontendHandler::getUserPresetDirectory().getChildFile ("Kept.preset");
    fp->getUserPresetHandler().setCurrentlyLoadedFile (current);

    juce::ValueTree state ("ControlData");
    state.setProperty ("UserPreset", "../../outside.preset", nullptr);

    // The host state is a plain value tree stream, as decode() reads it, so a tree written with
    // writeToStream() can be handed to the instance directly.
    juce::MemoryOutputStream out;
    state.writeToStream (out);
    fp->setStateInformation (out.getData(), (int) out.getDataSize());
    settle();

    EXPECT_EQ (fp->getUserPresetHandler().getCurrentlyLoadedFile(), current);
}

TEST (FrontendHostState, TheCurrentExpansionComesBackByNameWithPresetsRelativeToItsFolder)
{
    using namespace hostStateTest;

    auto a = makeInstance();
    auto& expansionsOfA = *a->getExpansionHandler();

    // An installed expansion: a folder of the expansion folder, named by its info file.
    const auto folder = expansionsOfA.getExpansionFolder().getChildFile ("Alpha Folder");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // The folder is called "Alpha Folder" but the info file says "Alpha". The two differ so that
    // the check on CurrentExpansion shows which of them the state stores: the name, not the
    // folder.
    ASSERT_TRUE (folder.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Alpha\"/>"));
    // The guard also runs when a later ASSERT leaves the test early. Locals go in reverse order,
    // so b, declared further down, is destroyed before the folder is deleted.
    const juce::ScopeGuard removeExpansion { [&folder] { folder.deleteRecursively(); } };

    // This instance was built before the folder existed and has to scan again to see it. The count
    // of one then makes index 0 certain to be the expansion just installed.
    expansionsOfA.scanForNewExpansions();
    ASSERT_EQ (expansionsOfA.getNumExpansions(), 1);
    auto* alpha = expansionsOfA.getExpansion (0);
    expansionsOfA.setCurrentExpansion (alpha, juce::sendNotificationSync);

    a->getUserPresetHandler().setCurrentlyLoadedFile (alpha->getSubDirectory (FileHandlerBase::UserPresets).getChildFile ("Bank/Warm.preset"));

    const auto saved = save (*a);
    const auto tree = decode (saved);
    EXPECT_EQ (tree["CurrentExpansion"].toString(), "Alpha");
    EXPECT_EQ (tree["UserPreset"].toString(), "Bank/Warm.preset") << "relative to the expansion's preset folder";

    // An instance made while the expansion is installed finds it at construction, and the
    // restore makes it current before the preset path is resolved inside it.
    auto b = makeInstance();
    auto& expansionsOfB = *b->getExpansionHandler();
    ASSERT_EQ (expansionsOfB.getNumExpansions(), 1);
    // The expansion must be known but not current at this point, otherwise the check after the
    // restore would prove nothing.
    ASSERT_EQ (expansionsOfB.getCurrentExpansion(), nullptr);

    b->setStateInformation (saved.getData(), (int) saved.getSize());
    settle();

    auto* current = expansionsOfB.getCurrentExpansion();
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->getName(), "Alpha");
    EXPECT_EQ (b->getUserPresetHandler().getCurrentlyLoadedFile(),
               current->getSubDirectory (FileHandlerBase::UserPresets).getChildFile ("Bank/Warm.preset"));

    // A state saved without an expansion, and one that names an expansion that is not
    // installed, leave none current.
    for (const char* name : { "", "Beta" })
    {
        SCOPED_TRACE (name);
        // The expansion is made current again on every pass, because the previous pass has cleared
        // it. A null result can then only come from the restore.
        expansionsOfB.setCurrentExpansion (current, juce::sendNotificationSync);

        // A ValueTree is a handle to shared data. Without the deep copy, the property removed in
        // the first pass would be gone from the saved tree as well.
        auto other = tree.createCopy();

        if (juce::String (name).isEmpty())
            other.removeProperty ("CurrentExpansion", nullptr);
        else
            other.setProperty ("CurrentExpansion", name, nullptr);

        juce::MemoryOutputStream out;
        other.writeToStream (out);
        b->setStateInformation (out.getData(), (int) out.getDataSize());
        settle();

        EXPECT_EQ (expansionsOfB.getCurrentExpansion(), nullptr);
    }

    // Instance a still has the expansion current. It lets go of it here, before the guard deletes
    // the folder.
    expansionsOfA.setCurrentExpansion (nullptr, juce::sendNotificationSync);
    settle();
}

// Three moments are checked: suspended before the restore, running in the middle of it as seen by
// a listener, and suspended again only once the message loop has run.
TEST (FrontendHostState, WithoutAnEditorTheRestoreRunsTheInterfaceTimersAndSuspendsThemAgainAfterwards)
{
    using namespace hostStateTest;

    auto fp = makeInstance();
    auto* updater = fp->getGlobalUIUpdater();
    // Suspending happens through the message loop. Without this wait the timers might simply not
    // have been suspended yet, and seeing them run during the restore would say nothing.
    ASSERT_TRUE (runMessageLoopUntil ("the interface timers of an instance without an editor to be suspended",
                                      [updater] { return updater->isSuspended(); }));

    // The listeners see the tree in the middle of the restore.
    struct TimersDuringRestore : public MainController::UserPresetHandler::Listener
    {
        explicit TimersDuringRestore (PooledUIUpdater& u) : updater (u) {}

        void userPresetLoaded (const juce::File&) override {}
        void userPresetListChanged() override {}

        juce::ValueTree prepareForLoad (const juce::ValueTree& preset, const juce::File&) override
        {
            // The updater is sampled inside the callback, since the state in the middle of the
            // restore can no longer be seen once setStateInformation() has returned. The tree is
            // handed back unchanged.
            suspendedDuringRestore = updater.isSuspended() ? 1 : 0;
            return preset;
        }

        PooledUIUpdater& updater;
        // -1 means the callback never came. The test expects 0, so a restore that skips the
        // listener fails too.
        int suspendedDuringRestore = -1;
    };

    TimersDuringRestore listener (*updater);
    fp->getUserPresetHandler().addListener (&listener);

    const auto saved = save (*fp);
    fp->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (listener.suspendedDuringRestore, 0) << "the timers run while the state is restored";
    EXPECT_TRUE (fp->areTimersSuspended()) << "the suspension is asked for again";
    // No messages may be dispatched between the restore and this line. The request is already set
    // while the updater still runs, and delivering messages would close that gap.
    EXPECT_FALSE (updater->isSuspended()) << "and applied later, not at once";

    EXPECT_TRUE (runMessageLoopUntil ("the interface timers to be suspended again after the restore",
                                      [updater] { return updater->isSuspended(); }));

    // The listener is a local that is destroyed before the processor, so it has to be taken off
    // the handler first.
    fp->getUserPresetHandler().removeListener (&listener);
}

TEST (FrontendHostState, ACustomDataModelTakesThePlaceOfTheInterfaceData)
{
    using namespace hostStateTest;

    // Lists the types of the direct children in stored order, which the position checks at the end
    // of the test rely on.
    const auto childTypes = [] (const juce::ValueTree& tree)
    {
        juce::StringArray types;

        for (const auto& c : tree)
            types.add (c.getType().toString());

        return types;
    };

    // Without a front interface the interface data is there all the same, empty.
    auto plain = makeProcessor();
    ASSERT_EQ (JavascriptMidiProcessor::findFrontInterfaceProcessor (plain.get()), nullptr);
    const auto plainTree = decode (save (*plain));
    ASSERT_TRUE (plainTree.getChildWithName ("InterfaceData").isValid()) << plainTree.toXmlString();
    EXPECT_EQ (plainTree.getChildWithName ("InterfaceData").getNumChildren(), 0);

    auto fp = makeInstance();
    auto& presets = fp->getUserPresetHandler();
    presets.setCustomDataModel (std::make_unique<MainController::UserPresetHandler::CustomStateManager> (presets));

    const auto types = childTypes (decode (save (*fp)));
    EXPECT_TRUE (types.contains ("CustomJSON")) << types.joinIntoString (", ");
    EXPECT_FALSE (types.contains ("InterfaceData")) << types.joinIntoString (", ");
    // The custom data sits in the slot that InterfaceData has otherwise: after MidiAutomation and
    // before MPEData.
    EXPECT_LT (types.indexOf ("MidiAutomation"), types.indexOf ("CustomJSON"));
    EXPECT_LT (types.indexOf ("CustomJSON"), types.indexOf ("MPEData"));

    presets.setCustomDataModel (nullptr);
}

// Both interfaces own a control named Drive, so the control name cannot tell the values apart.
// Only the processor ID stored with each child can.
TEST (FrontendHostState, TwoFrontInterfacesAreStoredInChainOrderAndEachFindsItsOwnValues)
{
    using namespace hostStateTest;

    // A second interface script after the product's, with a control of the same name.
    const auto makeWithTwoInterfaces = []
    {
        auto fp = makeInstance();
        auto* second = new JavascriptMidiProcessor (fp.get(), "Second");
        second->setOwnerSynth (fp->getRootChain());
        fp->getRootChain()->getMidiProcessorChain()->getHandler()->add (second, nullptr);
        second->setFrontInterface (true);

        if (second->getScriptingContent() == nullptr)
            second->createContent();

        // The default of 0.0 differs from both 0.25 and 0.75, so a value that was not restored
        // shows up as 0.
        addControl (*second->getScriptingContent(), "ScriptSlider", "Drive", 0.0);
        return fp;
    };

    // Gives null both when no module has this ID and when the module is of another type. The
    // asserts on instance a rule out both before its contents are used.
    const auto contentOf = [] (FrontendProcessor& fp, const juce::String& id)
    {
        auto* jmp = dynamic_cast<JavascriptMidiProcessor*> (findModule (fp, id));
        return jmp != nullptr ? jmp->getScriptingContent() : nullptr;
    };

    auto a = makeWithTwoInterfaces();
    ASSERT_NE (contentOf (*a, "Interface"), nullptr);
    ASSERT_NE (contentOf (*a, "Second"), nullptr);
    contentOf (*a, "Interface")->setComponentValue ("Drive", 0.25);
    contentOf (*a, "Second")->setComponentValue ("Drive", 0.75);

    auto tree = decode (save (*a));
    // This handle shares its data with the tree, so moving a child through it further down also
    // changes what the tree writes to the stream.
    auto interfaceData = tree.getChildWithName ("InterfaceData");
    ASSERT_EQ (interfaceData.getNumChildren(), 2);
    EXPECT_EQ (interfaceData.getChild (0)["Processor"].toString(), "Interface");
    EXPECT_EQ (interfaceData.getChild (1)["Processor"].toString(), "Second");

    // Stored the other way round, each still finds its own child.
    interfaceData.moveChild (1, 0, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);

    auto b = makeWithTwoInterfaces();
    b->setStateInformation (out.getData(), (int) out.getDataSize());
    settle();

    // The stream holds Second first. Matching children by position would give this interface 0.75
    // instead of 0.25.
    EXPECT_EQ ((double) contentOf (*b, "Interface")->getComponentValue ("Drive"), 0.25);
    EXPECT_EQ ((double) contentOf (*b, "Second")->getComponentValue ("Drive"), 0.75);
}

TEST (FrontendHostState, BlockArrivingDuringARestoreIsNotRendered)
{
    using namespace hostStateTest;

    auto fp = makeInstance();
    fp->prepareToPlay (44100.0, 512);

    // The listener is asked for the tree in the middle of the restore: a block arrives then.
    struct BlockDuringRestore : public MainController::UserPresetHandler::Listener
    {
        explicit BlockDuringRestore (FrontendProcessor& p) : processor (p) {}

        void userPresetLoaded (const juce::File&) override {}
        void userPresetListChanged() override {}

        juce::ValueTree prepareForLoad (const juce::ValueTree& preset, const juce::File&) override
        {
            buffer.setSize (2, 512);

            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, 512);
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

            // The block runs on a thread of its own, as a host's would, while the restore waits in
            // this callback. The join needs processBlock() to return without waiting for the
            // restore to end, as the two would otherwise wait for each other forever. It also
            // makes the buffers safe to read afterwards.
            std::thread audio ([this] { processor.processBlock (buffer, midi); });
            audio.join();
            called = true;
            return preset;
        }

        FrontendProcessor& processor;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        bool called = false;
    };

    BlockDuringRestore listener (*fp);
    fp->getUserPresetHandler().addListener (&listener);

    const auto saved = save (*fp);
    fp->setStateInformation (saved.getData(), (int) saved.getSize());
    settle();

    ASSERT_TRUE (listener.called);
    // Untouched: the host's own samples and events come back.
    EXPECT_EQ (listener.midi.getNumEvents(), 1);

    for (int c = 0; c < 2; ++c)
    {
        // A minimum and a maximum of 0.25 together mean that each of the 512 samples still has the
        // value it was filled with.
        auto range = listener.buffer.findMinMax (c, 0, 512);
        EXPECT_EQ (range.getStart(), 0.25f);
        EXPECT_EQ (range.getEnd(), 0.25f);
    }
    EXPECT_FALSE (fp->getKillStateHandler().isRestoringState());

    fp->getUserPresetHandler().removeListener (&listener);
}

TEST (FrontendHostState, EmptyStateRestoresTheDefaults)
{
    using namespace hostStateTest;

    auto fp = makeInstance();
    fp->setBpmOverride (99.0);
    fp->getMidiControllerAutomationHandler().getMPEData().enableMpe (true);
    fp->getRootChain()->getChannelFilter().setEnableMidiChannel (5, false);
    // The filter is the exception among the defaults. A state without a filter value leaves the
    // current one alone, so its form with channel 5 closed is noted here and must be the same
    // after the restore.
    const auto filterBefore = fp->getRootChain()->getChannelFilter().exportData();

    // The type is right but there are no properties or children, so each part of the restore has
    // to cope with its own data being absent.
    const juce::ValueTree empty ("ControlData");
    juce::MemoryOutputStream out;
    empty.writeToStream (out);
    fp->setStateInformation (out.getData(), (int) out.getDataSize());
    settle();

    EXPECT_EQ (fp->getBpmOverride(), -1.0);
    EXPECT_EQ (fp->getCurrentProgramIndex(), 0);
    EXPECT_EQ (fp->channelData, -1);
    EXPECT_EQ (fp->getRootChain()->getChannelFilter().exportData(), filterBefore);
    EXPECT_FALSE (fp->getMidiControllerAutomationHandler().getMPEData().isMpeEnabled());
    EXPECT_TRUE (fp->areTimersSuspended());
}

TEST (FrontendHostState, ChannelFilterTakesEveryStoredMaskAndKeepsItsOwnWithoutOne)
{
    using namespace hostStateTest;

    auto fp = makeInstance();
    auto& filter = fp->getRootChain()->getChannelFilter();

    // Builds a state holding nothing but the filter value. A void value leaves the property out,
    // which is how the case without a value is made.
    auto stateWith = [] (const juce::var& value, bool cutInsideIt = false)
    {
        juce::ValueTree tree ("ControlData");

        if (! value.isVoid())
            tree.setProperty ("MidiChannelFilterData", value, nullptr);

        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        auto block = out.getMemoryBlock();

        // The tree's type and count, the property's name and the first byte of its value.
        if (cutInsideIt)
            block.setSize (12 + 2 + 22 + 1);

        // When cut, 37 bytes remain: "ControlData" with its terminator is 12, the property count
        // 2, "MidiChannelFilterData" with its terminator 22, and 1 byte of the value. The property
        // is named, but its value cannot be read.
        return block;
    };

    struct Case
    {
        const char* description;
        juce::MemoryBlock state;
        int expectedFilter;     // the filter's integer form afterwards
        int expectedSetting;    // the MIDI_CHANNELS setting afterwards
    };

    // The filter starts each case at 8, which none of the accepted cases expects, so a mask that
    // was kept and one that was taken can't be confused.
    const auto only3 = 1 << 3;
    // Whole numbers other than -1 are taken as masks, e.g. 6 = 2 + 4 opens channels 1 and 2. The
    // filter drops bits above 16, so 1 << 17 leaves it at 0 while the setting keeps the full
    // number. A missing, cut, text or fractional value, like -1 itself, keeps the filter and sets
    // the setting to -1.
    const Case cases[] = {
        { "channel 5 only", stateWith (1 << 5), 1 << 5, 1 << 5 },
        { "channels 1 and 2", stateWith (6), 6, 6 },
        { "all channels", stateWith (1), 1, 1 },
        { "every channel closed", stateWith (0), 0, 0 },
        { "only bits above channel 16", stateWith (1 << 17), 0, 1 << 17 },
        { "no value", stateWith ({}), only3, -1 },
        { "the value -1", stateWith (-1), only3, -1 },
        { "cut inside the value", stateWith (1 << 5, true), only3, -1 },
        { "a text", stateWith ("65535"), only3, -1 },
        { "a fraction", stateWith (2.5), only3, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);

        // Without this reset, a case that keeps the filter would see the mask of the case before
        // it.
        filter.channelFlagsFromBitMask (only3);
        fp->setStateInformation (c.state.getData(), (int) c.state.getSize());

        // Both values are read before any message is delivered, so they must be in place as soon
        // as setStateInformation() returns.
        EXPECT_EQ (filter.exportData(), c.expectedFilter);
        EXPECT_EQ (fp->channelData, c.expectedSetting);
    }

    settle();

    // The instances write their channel setting into the settings file when they go.
    filter.channelFlagsFromBitMask (1);
}

} // namespace kobu::test
