// The host's saved state of the front-end processor: what it stores, that a fresh instance
// gets the same state back, that damaged chunks restore the defaults without harm, and that a
// restore never meets a rendering block.

#include "core/midi/MidiProcessorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/ModuleStateManager.h"
#include "core/presets/UserPresetHandler.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/FrontendProcessor.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/ValueTreeStreamValidator.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace kobu::test
{

namespace hostStateTest
{
    /** The product's module tree with an interface script processor "Interface" in the root
        chain's MIDI chain.
    */
    inline juce::ValueTree readTreeWithInterface()
    {
        const auto file = juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory()
                              .getChildFile ("product/ModuleTree.xml");
        auto xml = juce::XmlDocument::parse (file);
        auto tree = xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();

        auto midiChain = tree.getChildWithName ("ChildProcessors").getChildWithProperty ("Type", "MidiProcessorChain");
        auto children = midiChain.getChildWithName ("ChildProcessors");

        if (! children.getChildWithProperty ("ID", "Interface").isValid())
        {
            juce::ValueTree script ("Processor");
            script.setProperty ("Type", "ScriptProcessor", nullptr);
            script.setProperty ("ID", "Interface", nullptr);
            script.setProperty ("Bypassed", false, nullptr);
            script.addChild (juce::ValueTree ("EditorStates"), -1, nullptr);
            script.addChild (juce::ValueTree ("ChildProcessors"), -1, nullptr);
            children.addChild (script, -1, nullptr);
        }

        return tree;
    }

    /** An instance as the product builds it, with the interface declared and its controls
        made (the interface script's work) and macros switched on.
    */
    inline std::unique_ptr<FrontendProcessor> makeInstance()
    {
        auto fp = std::make_unique<FrontendProcessor> (readTreeWithInterface(), nullptr, nullptr, nullptr, nullptr, nullptr);
        fp->setMacroControlsEnabled (true);

        if (auto* jmp = JavascriptMidiProcessor::findFirstInModuleTree (fp.get()); jmp == nullptr)
        {
            auto* midiChain = fp->getRootChain()->getMidiProcessorChain();

            for (int i = 0; i < midiChain->getNumChildProcessors(); ++i)
                if (auto* script = dynamic_cast<JavascriptMidiProcessor*> (midiChain->getChildProcessor (i)))
                    script->setFrontInterface (true);
        }

        if (auto* jmp = JavascriptMidiProcessor::findFirstInModuleTree (fp.get()))
        {
            auto* content = jmp->getScriptingContent();

            if (content == nullptr)
            {
                jmp->createContent();
                content = jmp->getScriptingContent();
            }

            content->addComponent ("ScriptSlider", "Drive", 0.0);
            content->addComponent ("ScriptButton", "Bypass", false);
        }

        auto registration = new juce::DynamicObject();
        registration->setProperty ("ID", "Sine Wave Generator");
        fp->getModuleStateManager().addModule (juce::var (registration));

        return fp;
    }

    inline Processor* findModule (FrontendProcessor& fp, const juce::String& id)
    {
        ProcessorHelpers::ProcessorList list;
        ProcessorHelpers::collectAllProcessors (list, fp.getRootChain());

        for (auto& p : list)
            if (p != nullptr && p->getId() == id)
                return p.get();

        return nullptr;
    }

    inline juce::MemoryBlock save (FrontendProcessor& fp)
    {
        juce::MemoryBlock block;
        fp.getStateInformation (block);
        return block;
    }

    inline juce::ValueTree decode (const juce::MemoryBlock& block)
    {
        // JUCE's own reader trusts the counts in damaged bytes.
        return ValueTreeStreamValidator::readSafely (block.getData(), block.getSize());
    }

    /** Delivers every message that the restore left for the message thread. */
    inline void settle()
    {
        dispatchPendingMessages();
    }
}

//==============================================================================
TEST (FrontendHostState, FreshInstanceGetsTheSameControlDataBack)
{
    using namespace hostStateTest;

    auto a = makeInstance();
    auto* jmp = JavascriptMidiProcessor::findFirstInModuleTree (a.get());
    ASSERT_NE (jmp, nullptr);
    ASSERT_TRUE (jmp->isFront());

    // Every part of the state is moved away from its default.
    jmp->getScriptingContent()->setComponentValue ("Drive", 0.75);
    jmp->getScriptingContent()->setComponentValue ("Bypass", true);

    auto* sine = findModule (*a, "Sine Wave Generator");
    ASSERT_NE (sine, nullptr);
    sine->setAttribute (ModulatorSynth::Gain, 0.5f, dispatch::dontDispatch);

    a->getMidiControllerAutomationHandler().getMPEData().enableMpe (true);

    auto* macro = a->getRootChain()->getMacroControlData (0);
    ASSERT_NE (macro, nullptr);
    macro->addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, true, false, juce::dontSendNotification);

    a->getRootChain()->getChannelFilter().setEnableAllChannels (false);
    a->getRootChain()->getChannelFilter().setEnableMidiChannel (3, true);
    a->setBpmOverride (132.0);

    const auto presetFile = FrontendHandler::getUserPresetDirectory().getChildFile ("Bank/Soft.preset");
    a->getUserPresetHandler().setCurrentlyLoadedFile (presetFile);

    const auto saved = save (*a);
    const auto tree = decode (saved);

    ASSERT_TRUE (tree.hasType ("ControlData"));
    EXPECT_EQ (tree["Version"].toString(), "1.0.0");
    EXPECT_EQ (tree["UserPreset"].toString(), "Bank/Soft.preset");
    EXPECT_EQ ((double) tree["HostTempo"], 132.0);
    EXPECT_EQ ((int) tree["MidiChannelFilterData"], 1 << 3);
    EXPECT_FALSE (tree.hasProperty ("CurrentExpansion"));

    const juce::StringArray expectedChildren { "Modules", "MidiAutomation", "InterfaceData", "MPEData", "macro_controls" };
    juce::StringArray children;

    for (const auto& c : tree)
        children.add (c.getType().toString());

    EXPECT_EQ (children, expectedChildren);
    EXPECT_EQ (tree.getChildWithName ("InterfaceData").getChild (0)["Processor"].toString(), "Interface");

    // A fresh instance restores it and then saves the same tree.
    auto b = makeInstance();
    b->setStateInformation (saved.getData(), (int) saved.getSize());
    settle();

    EXPECT_TRUE (decode (save (*b)).isEquivalentTo (tree)) << decode (save (*b)).toXmlString() << tree.toXmlString();

    auto* restored = JavascriptMidiProcessor::findFirstInModuleTree (b.get());
    EXPECT_EQ ((double) restored->getScriptingContent()->getComponentValue ("Drive"), 0.75);
    EXPECT_EQ (findModule (*b, "Sine Wave Generator")->getAttribute (ModulatorSynth::Gain), 0.5f);
    EXPECT_TRUE (b->getMidiControllerAutomationHandler().getMPEData().isMpeEnabled());
    EXPECT_EQ (b->getBpmOverride(), 132.0);
    EXPECT_TRUE (b->getRootChain()->getChannelFilter().isChannelEnabled (3));
    EXPECT_FALSE (b->getRootChain()->getChannelFilter().isChannelEnabled (4));
    EXPECT_EQ (b->getUserPresetHandler().getCurrentlyLoadedFile(), presetFile);
    EXPECT_EQ (b->getRootChain()->getMacroControlData (0)->getNumParameters(), 1);

    // The instances write their channel setting into the settings file when they go.
    for (auto* fp : { a.get(), b.get() })
        fp->getRootChain()->getChannelFilter().channelFlagsFromBitMask (1);
}

TEST (FrontendHostState, PresetPathsAreRelativeInsideTheFolderAndFullOutside)
{
    using namespace hostStateTest;

    const auto folder = FrontendHandler::getUserPresetDirectory();
    const TemporaryFolder elsewhere;
    const auto outside = elsewhere.getChildFile ("Elsewhere.preset");

    struct Case { juce::File file; juce::String stored; };

    const Case cases[] =
    {
        { folder.getChildFile ("Lead.preset"),           "Lead.preset" },
        { folder.getChildFile ("Pads/Warm/Air.preset"),  "Pads/Warm/Air.preset" },
        { outside,                                       outside.getFullPathName() },
    };

    for (const auto& c : cases)
    {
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

TEST (FrontendHostState, PathLeavingThePresetFolderKeepsTheCurrentPreset)
{
    using namespace hostStateTest;

    auto fp = makeInstance();
    const auto current = FrontendHandler::getUserPresetDirectory().getChildFile ("Kept.preset");
    fp->getUserPresetHandler().setCurrentlyLoadedFile (current);

    juce::ValueTree state ("ControlData");
    state.setProperty ("UserPreset", "../../outside.preset", nullptr);

    juce::MemoryOutputStream out;
    state.writeToStream (out);
    fp->setStateInformation (out.getData(), (int) out.getDataSize());
    settle();

    EXPECT_EQ (fp->getUserPresetHandler().getCurrentlyLoadedFile(), current);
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
    const auto filterBefore = fp->getRootChain()->getChannelFilter().exportData();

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

//==============================================================================
TEST (FrontendHostStateFuzz, DamagedChunksRestoreTheDefaultsAndLeaveTheInstanceWorking)
{
    using namespace hostStateTest;

    auto fp = makeInstance();
    fp->prepareToPlay (44100.0, 512);

    auto reference = makeInstance();
    reference->setBpmOverride (120.0);

    // Earlier instances of this run may have left another channel setting in the settings file.
    reference->getRootChain()->getChannelFilter().channelFlagsFromBitMask (1);
    const auto valid = save (*reference);

    std::vector<juce::MemoryBlock> chunks;

    // Cut-off copies of a valid chunk.
    for (size_t length : { (size_t) 1, (size_t) 5, valid.getSize() / 3, valid.getSize() / 2, valid.getSize() - 1 })
        chunks.emplace_back (valid.getData(), length);

    // Random bytes, and a valid chunk with bytes flipped.
    std::mt19937 rng (17);

    for (int i = 0; i < 40; ++i)
    {
        juce::MemoryBlock garbage ((size_t) (1 + rng() % 600));

        for (size_t b = 0; b < garbage.getSize(); ++b)
            garbage[b] = (char) (rng() & 0xff);

        chunks.push_back (garbage);

        auto mutated = valid;

        for (int flips = 0; flips < 8; ++flips)
            mutated[rng() % mutated.getSize()] = (char) (rng() & 0xff);

        chunks.push_back (mutated);
    }

    // Counts far beyond the data: a type name, then a property count of 2^31 - 1.
    {
        juce::MemoryOutputStream out;
        out.writeString ("ControlData");
        out.writeCompressedInt (0x7fffffff);
        chunks.emplace_back (out.getData(), out.getDataSize());
    }

    // Trees of other types, with the children of a host state.
    for (const char* type : { "Preset", "Processor", "InterfaceData" })
    {
        auto other = decode (valid).createCopy();
        juce::ValueTree wrong (type);
        wrong.copyPropertiesAndChildrenFrom (other, nullptr);
        wrong.setProperty ("HostTempo", 77.0, nullptr);
        wrong.setProperty ("Program", 4, nullptr);

        juce::MemoryOutputStream out;
        wrong.writeToStream (out);
        chunks.emplace_back (out.getData(), out.getDataSize());
    }

    for (const auto& chunk : chunks)
    {
        fp->setBpmOverride (55.0);
        fp->setStateInformation (chunk.getData(), (int) chunk.getSize());

        // Whatever the bytes were, the restore has ended, and a chunk that is not a whole
        // host state gives the defaults.
        EXPECT_FALSE (fp->getKillStateHandler().isRestoringState());

        if (! decode (chunk).hasType ("ControlData"))
        {
            EXPECT_EQ (fp->getBpmOverride(), -1.0);
            EXPECT_EQ (fp->getCurrentProgramIndex(), 0);
        }
    }

    fp->setStateInformation (nullptr, 0);
    EXPECT_EQ (fp->getBpmOverride(), -1.0);

    settle();

    // The instance still takes a valid state and still renders.
    fp->setStateInformation (valid.getData(), (int) valid.getSize());
    settle();
    EXPECT_EQ (fp->getBpmOverride(), 120.0);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;

    for (int i = 0; i < 10; ++i)
    {
        midi.clear();

        // The first block starts the engine; the note comes with the second.
        if (i == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);

        fp->processBlock (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, 512));
    }

    EXPECT_GT (peak, 0.0f);
}

//==============================================================================
TEST (FrontendHostStateStress, RestoresWhileTheHostRendersNeverOverlapABlock)
{
    using namespace hostStateTest;

    auto fp = makeInstance();
    fp->prepareToPlay (44100.0, 256);

    // The states differ in what the audio thread reads on every block (the channel filter).
    std::vector<juce::MemoryBlock> states;

    for (int channel = 1; channel <= 4; ++channel)
    {
        auto tree = decode (save (*fp));
        tree.setProperty ("MidiChannelFilterData", 1 << channel, nullptr);

        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        states.emplace_back (out.getData(), out.getDataSize());
    }

    std::atomic<bool> stop { false };
    std::atomic<int> numBlocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int note = 0;

        while (! stop.load())
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1 + note % 4, 60 + note % 12, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1 + (note + 3) % 4, 60 + (note + 3) % 12), 100);
            ++note;

            fp->processBlock (buffer, midi);
            numBlocks.fetch_add (1);
        }
    });

    for (int i = 0; i < 60; ++i)
    {
        const auto& state = states[(size_t) i % states.size()];
        fp->setStateInformation (state.getData(), (int) state.getSize());
        dispatchPendingMessages();
    }

    EXPECT_TRUE (runMessageLoopUntil ("the host to render more blocks", [&] { return numBlocks.load() > 20; }));

    stop = true;
    audio.join();

    // The instance writes its channel setting into the settings file when it goes.
    fp->getRootChain()->getChannelFilter().channelFlagsFromBitMask (1);

    EXPECT_GT (numBlocks.load(), 0);
    EXPECT_EQ (fp->getNumActiveHostCallbacks(), 0);
    EXPECT_FALSE (fp->getKillStateHandler().isRestoringState());
}

} // namespace kobu::test
