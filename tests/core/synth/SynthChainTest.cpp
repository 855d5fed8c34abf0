/*
 * Checks a container of sound generators from its fixed set-up to its rendered sound. The fixture
 * registers one root chain with the controller, and the tests hang constant-value generators in
 * it, so that gains, routing and bypass show up as exact sample values. Further tests store the
 * chain as a value tree, edit that tree and load it into a second chain, to see what is kept and
 * what is refused. The last ones use sine generators for pitch, envelope times and heap calls.
 * Modules are created with new and handed to a chain's handler; the pointers kept in the tests are
 * only borrowed.
 */
#include "SynthTestHelpers.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/synth/ModulatorSynthChainFactoryType.h"
#include "core/synth/NoMidiInputConstrainer.h"
#include "update/threading/LockHelpers.h"
#include "modules/generators/SineSynth.h"
#include "support/AllocationCounter.h"
#include "support/SourceTree.h"

namespace kobu::test
{

/** A root synth chain prepared at 48 kHz with 512-sample blocks. */
class SynthChainTest : public SynthTest
{
protected:
    // Being the controller's main chain is what makes this chain the root: the channel filter test
    // takes that role away again and sees the filtering stop.
    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 64);
        mc.setMainSynthChain (root.get());
        prepare (*root);
    }

    void TearDown() override
    {
        // The controller was given a plain pointer, so it is cleared before the chain that it
        // points to is destroyed.
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    /** Adds a constant-value child (gain 1, an envelope that opens and closes at once). */
    TestDcSynth* addDcChild (const juce::String& id, Processor* sibling = nullptr)
    {
        auto* child = new TestDcSynth (&mc, id, 8);
        // The gain is set to 1 so that a child's output equals its voice's value, and the tests
        // can add up levels by hand.
        child->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
        root->getHandler()->add (child, sibling);
        setDefaultEnvelope (*child, 0.0f, 0.0f);
        return child;
    }

    std::unique_ptr<ModulatorSynthChain> root;
};

//==============================================================================
TEST_F (SynthChainTest, ChainHasItsIdentityAndFixedSetUp)
{
    EXPECT_EQ (root->getType().toString(), "SynthChain");
    // The name is fixed by the type; the "Root" passed to the constructor is the ID and does not
    // show up here.
    EXPECT_EQ (root->getName(), "Container");
    EXPECT_EQ (root->getDescription(), "A container for other Sound generators.");

    EXPECT_FLOAT_EQ (root->getAttribute (ModulatorSynth::Gain), 1.0f);
    // The chain has four attributes, 0 to 3, so index 4 is the first one past the end and reads as
    // 0 instead of failing.
    EXPECT_FLOAT_EQ (root->getAttribute (4), 0.0f);
    EXPECT_EQ (root->getNumAttributes(), 4);
    EXPECT_EQ (root->getEditorStateId (9).toString(), "InterfaceShown");
    EXPECT_FALSE (root->getEditorState (Processor::BodyShown));

    EXPECT_TRUE (root->getPitchChain()->isBypassed());
    EXPECT_TRUE (root->getDisabledChains()[ModulatorSynth::PitchModulation]);
    EXPECT_TRUE (root->getEffectChain()->isContainerChain());

    // No default envelope for a chain: it has no voices.
    root->addDefaultEnvelope();
    EXPECT_EQ (root->getGainChain()->getNumChildProcessors(), 0);
}

TEST_F (SynthChainTest, ChainFactoriesRefuseVoiceModulesButChildFactoriesDoNot)
{
    auto* gainFactory = root->getGainChain()->getFactoryType();
    auto* fxFactory = root->getEffectChain()->getFactoryType();

    // The chain has no voices of its own, so its factories turn down what needs them: an envelope
    // or a velocity modulator has no note to follow here, while an LFO or a plain gain works on
    // the summed signal.
    EXPECT_FALSE (gainFactory->allowType ("SimpleEnvelope"));
    EXPECT_FALSE (gainFactory->allowType ("Velocity"));
    EXPECT_TRUE (gainFactory->allowType ("LFO"));
    EXPECT_FALSE (fxFactory->allowType ("StereoFX"));
    EXPECT_TRUE (fxFactory->allowType ("SimpleGain"));

    auto* child = addDcChild ("Child");
    EXPECT_TRUE (child->getGainChain()->getFactoryType()->allowType ("SimpleEnvelope"));

    // What a factory refuses it does not create either; the child's factory does.
    const std::unique_ptr<Processor> refusedEnvelope (gainFactory->createAllowedProcessor ("SimpleEnvelope", "E"));
    // These processors are never added to a chain, so the unique_ptr is their only owner and
    // deletes them at the end of the test.
    const std::unique_ptr<Processor> refusedEffect (fxFactory->createAllowedProcessor ("StereoFX", "S"));
    const std::unique_ptr<Processor> envelope (child->getGainChain()->getFactoryType()->createAllowedProcessor ("SimpleEnvelope", "E"));
    const std::unique_ptr<Processor> gain (fxFactory->createAllowedProcessor ("SimpleGain", "G"));
    EXPECT_EQ (refusedEnvelope, nullptr);
    EXPECT_EQ (refusedEffect, nullptr);
    ASSERT_NE (envelope, nullptr);
    EXPECT_EQ (envelope->getType().toString(), "SimpleEnvelope");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->getType().toString(), "SimpleGain");
}

TEST (NoMidiInputConstrainer, RefusesVoiceModulatorsAndPolyphonicEffects)
{
    NoMidiInputConstrainer c;

    struct Case { const char* type; bool allowed; };

    // The type name alone does not tell the outcome: PolyphonicFilter is allowed, while
    // HarmonicFilter is refused.
    const Case cases[] =
    {
        { "StereoFX", false }, { "HarmonicFilter", false }, { "PolyshapeFX", false },
        { "SimpleEnvelope", false }, { "AHDSR", false }, { "Velocity", false }, { "Random", false },
        { "SimpleGain", true }, { "LFO", true }, { "PolyphonicFilter", true },
    };

    for (const auto& x : cases)
        EXPECT_EQ (c.allowType (x.type), x.allowed) << x.type;

    EXPECT_EQ (c.getDescription(), "No voice modulators");
}

//==============================================================================
TEST_F (SynthChainTest, ChildrenFollowTheInternalChains)
{
    auto* a = addDcChild ("A");

    // The four internal chains take indices 0 to 3, so the first generator is child processor 4
    // and a total of five is expected. getChildSynth counts the generators alone, from 0. The
    // state tests rely on the same offset when they read child 4 of a stored tree.
    EXPECT_EQ (root->getNumChildProcessors(), 5);
    EXPECT_EQ (root->getChildProcessor (4), a);
    EXPECT_EQ (root->getChildProcessor (5), nullptr);
    EXPECT_EQ (a->getCachedParent(), root.get());
    // The root was prepared before the child existed, so adding a child has to pass the sample
    // rate on to it.
    EXPECT_EQ (a->getSampleRate(), 48000.0);
    EXPECT_EQ (childIds (*a->getGainChain()), (std::vector<std::string> { "DefaultEnvelope" }));

    // A sibling that is not in the chain appends; a sibling that is inserts before it.
    TestDcSynth stranger (&mc, "Stranger", 2);
    auto* b = addDcChild ("B", &stranger);
    auto* c = addDcChild ("C", a);

    // A is alone at first; B names a sibling from outside and goes to the end (A, B); C names A
    // and goes in front of it (C, A, B).
    EXPECT_EQ (root->getChildSynth (0), c);
    EXPECT_EQ (root->getChildSynth (1), a);
    EXPECT_EQ (root->getChildSynth (2), b);
}

TEST_F (SynthChainTest, HandlerTellsListenersAroundEveryChange)
{
    RecordingChainListener listener (*root->getHandler());
    root->getHandler()->addListener (&listener);

    auto* a = addDcChild ("A");
    root->getHandler()->remove (a, true);
    addDcChild ("B");
    root->getHandler()->clear();

    ASSERT_EQ (listener.records.size(), 4u);
    EXPECT_EQ (listener.records[0].type, Chain::Handler::Listener::ProcessorAdded);
    EXPECT_EQ (listener.records[0].numChildrenAtTheTime, 1);
    EXPECT_EQ (listener.records[1].type, Chain::Handler::Listener::ProcessorRemoved);
    // The count is still 1 on a removal and on a clear, so the listener is told while the child is
    // in the chain. An addition is reported afterwards, when the new child is already counted.
    EXPECT_EQ (listener.records[1].numChildrenAtTheTime, 1);
    EXPECT_EQ (listener.records[3].type, Chain::Handler::Listener::Cleared);
    EXPECT_EQ (listener.records[3].numChildrenAtTheTime, 1);
    EXPECT_EQ (root->getNumChildSynths(), 0);

    // The listener lives on this stack frame and the handler outlives it, so it has to be taken
    // off the list before the test returns.
    root->getHandler()->removeListener (&listener);
}

TEST_F (SynthChainTest, ClearingTheRootDeletesChildrenOutsideTheAudioLock)
{
    // A child whose teardown takes the sample lock, as a sampler does for its sounds: the
    // sample lock comes before the audio lock, so taking it while the audio lock is held
    // throws, and a throw out of a destructor ends the process.
    struct SampleLockingChild : public TestDcSynth
    {
        SampleLockingChild (MainController* mc, const juce::String& id, std::vector<juce::String>& d)
            : TestDcSynth (mc, id, 2), deleted (d) {}

        // The lock is taken in the destructor's body, while the base class and its controller
        // pointer are still intact. The ID is recorded only once the lock has been granted.
        ~SampleLockingChild() override
        {
            LockHelpers::ScopedLock sl (getMainController()->getEngineLocks(), LockHelpers::Type::SampleLock);
            deleted.push_back (getId());
        }

        std::vector<juce::String>& deleted;
    };

    std::vector<juce::String> deleted;
    root->getHandler()->add (new SampleLockingChild (&mc, "Child0", deleted), nullptr);
    root->getHandler()->add (new SampleLockingChild (&mc, "Child1", deleted), nullptr);
    ASSERT_EQ (root->getNumChildSynths(), 2);

    EXPECT_NO_THROW (root->getHandler()->clear());
    EXPECT_EQ (root->getNumChildSynths(), 0);
    // The children go from the back to the front, so the one added last is deleted first.
    EXPECT_EQ (deleted, (std::vector<juce::String> { "Child1", "Child0" }));
}

TEST_F (SynthChainTest, ChildrenRenderInOrderIntoTheChainsOutput)
{
    auto* a = addDcChild ("A");
    auto* b = addDcChild ("B");
    // A's voice keeps its value of 1.0, so the two children add up to 1.0 + 0.25 = 1.25 on both
    // channels. With A bypassed below, only B's 0.25 is left of the same held notes.
    b->voice (0)->value = 0.25f;

    auto out = render (*root, { noteOn (60, 0, 1) });

    EXPECT_FLOAT_EQ (out.getSample (0, 10), 1.25f);
    EXPECT_FLOAT_EQ (out.getSample (1, 10), 1.25f);
    EXPECT_EQ (root->getNumActiveVoices(), 2);

    // A soft-bypassed child is skipped; a soft-bypassed chain adds nothing and runs nothing.
    a->setSoftBypass (true);
    out = render (*root);
    EXPECT_FLOAT_EQ (out.getSample (0, 10), 0.25f);

    // The recorder sits in the chain's own MIDI processing, so its zero count shows that a
    // bypassed chain does not even look at the events, beyond being silent.
    auto* recorder = new TestMidiProcessor (&mc, "Recorder", "TestA");
    root->getMidiProcessorChain()->getHandler()->add (recorder, nullptr);

    root->setSoftBypass (true);
    out = render (*root, { noteOn (62, 0, 2) });
    EXPECT_EQ (out.getMagnitude (0, blockSize), 0.0f);
    EXPECT_EQ (recorder->numSeen, 0);
    EXPECT_FALSE (root->areVoicesActive());
}

TEST_F (SynthChainTest, ChannelFilterOfTheRootIgnoresSwitchedOffChannels)
{
    auto* child = addDcChild ("Child");
    auto* recorder = new TestMidiProcessor (&mc, "Recorder", "TestA");
    root->getMidiProcessorChain()->getHandler()->add (recorder, nullptr);

    // All channels go off first and channel 1 comes back on, which leaves it as the only open one.
    // The last argument of noteOn is the channel: the first note, on channel 2, must reach neither
    // the MIDI processor nor the child, and the second, on channel 1, must reach both.
    root->getChannelFilter().setEnableAllChannels (false);
    root->getChannelFilter().setEnableMidiChannel (1, true);

    render (*root, { noteOn (60, 0, 1, 2) });
    EXPECT_EQ (recorder->numSeen, 0);
    EXPECT_EQ (child->getNumActiveVoices(), 0);

    render (*root, { noteOn (60, 0, 2, 1) });
    EXPECT_EQ (recorder->numSeen, 1);
    EXPECT_EQ (child->getNumActiveVoices(), 1);

    // A nested chain does not filter.
    mc.setMainSynthChain (nullptr);
    render (*root, { noteOn (62, 0, 3, 2) });
    // Two voices: the held note from channel 1 and this new one from channel 2, which the
    // unchanged filter settings would have stopped while the chain was the main one.
    EXPECT_EQ (child->getNumActiveVoices(), 2);
}

TEST_F (SynthChainTest, SourceChannelCountReachesChildrenAndTheMasterBuffer)
{
    auto* child = addDcChild ("Child");
    mc.setMasterBufferSize (2, blockSize);

    struct Case { int requested, expected; };

    // The requested count is limited to the range 1 to 16: 4 stays, 20 becomes 16 and 0 becomes 1.
    // The cases run on the same chain, so the buffers have to grow from 2 to 4 and 16 channels and
    // then shrink to 1.
    for (const auto& c : { Case { 4, 4 }, Case { 20, 16 }, Case { 0, 1 } })
    {
        root->getMatrix().setNumSourceChannels (c.requested);

        EXPECT_EQ (child->getMatrix().getNumDestinationChannels(), c.expected) << c.requested;
        EXPECT_EQ (mc.getMasterBuffer().getNumChannels(), c.expected) << c.requested;
        EXPECT_EQ (mc.getMasterBuffer().getNumSamples(), blockSize);
        EXPECT_EQ (root->getInternalBuffer().getNumChannels(), c.expected) << c.requested;
    }
}

TEST_F (SynthChainTest, ControllerEventsAndGainModulationOfTheChainApply)
{
    addDcChild ("Child");

    // The chain's own gain (0.5) and balance scale what its children rendered.
    root->setAttribute (ModulatorSynth::Gain, 0.5f, dispatch::dontDispatch);
    auto out = render (*root, { noteOn (60, 0, 1) });
    EXPECT_FLOAT_EQ (out.getSample (0, 100), 0.5f);

    // A time-variant gain modulator of the chain scales the whole internal buffer.
    auto* lfo = new TestTimeVariant (&mc, "Gain");
    lfo->value = 0.5f;
    root->getGainChain()->getHandler()->add (lfo, nullptr);

    // The note from the first render is still held. Four blocks pass before the measured one, so
    // the check reads the settled level, 1.0 * 0.5 (gain) * 0.5 (modulator) = 0.25, and not the
    // block in which the modulator first acts.
    renderSamples (*root, 4 * blockSize);
    out = render (*root);
    EXPECT_NEAR (out.getSample (0, 100), 0.25f, 1.0e-6f);
}

TEST_F (SynthChainTest, EmptyChainOnlyAddsWhatItsEffectsMake)
{
    juce::AudioBuffer<float> out (2, blockSize);
    // The buffer starts at 0.5 to show that rendering adds to the output and does not replace it.
    // It is not cleared between the two calls, so the effect's 0.125 on an otherwise silent chain
    // gives 0.625.
    fillBuffer (out, 0.5f);
    KobuEventBuffer events;
    root->renderWithModulators (out, events);
    EXPECT_FLOAT_EQ (out.getSample (0, 3), 0.5f);

    auto* effect = new TestMasterEffect (&mc, "Offset");
    effect->offset = 0.125f;
    root->getEffectChain()->getHandler()->add (effect, nullptr);

    root->renderWithModulators (out, events);
    EXPECT_FLOAT_EQ (out.getSample (0, 3), 0.625f);
}

TEST_F (SynthChainTest, OnlyValidRoutingConnectionsReachTheOutputWithTheBalanceOfTheirSide)
{
    // A four-channel child fills the chain's four internal channels with 1.0 each.
    auto* child = new TestDcSynth (&mc, "Quad", 8, 4);
    child->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
    root->getHandler()->add (child, nullptr);
    setDefaultEnvelope (*child, 0.0f, 0.0f);
    root->getMatrix().setNumSourceChannels (4);
    child->getMatrix().setNumSourceChannels (4);

    // Each of the child's channels goes to the internal channel of the same number. The channel
    // counts are set before this because the root's source count is also the child's destination
    // count, and channels 2 and 3 have to exist on both sides.
    for (int i = 0; i < 4; ++i)
        child->getMatrix().setConnection (i, i);

    // Internal 0 goes nowhere, 1 to output 3, 2 to output 0, 3 to output 1.
    root->getMatrix().setConnection (0, -1);
    root->getMatrix().setConnection (1, 3);
    root->getMatrix().setConnection (2, 0);
    root->getMatrix().setConnection (3, 1);

    KobuEventBuffer start;
    start.addEvent (noteOn (60, 0, 1));

    // Channel 3 is reached only when both the matrix and the output have it.
    struct Case { int outputChannels, destinations; float channel3; };

    // The connection from internal 1 to output 3 is made once, above, and is not set again. With 4
    // output channels but 2 destinations, the matrix has no channel 3, so it stays at 0; with 2
    // output channels and 4 destinations, the buffer has none to write to. The last case expects
    // 1.0, so the connection must have been kept while it was not valid.
    for (const auto& c : { Case { 2, 2, 0.0f }, Case { 4, 2, 0.0f }, Case { 2, 4, 0.0f }, Case { 4, 4, 1.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.outputChannels << " output channels, " << c.destinations << " destinations");
        root->getMatrix().setNumDestinationChannels (c.destinations);

        juce::AudioBuffer<float> out (c.outputChannels, blockSize);
        out.clear();
        root->renderWithModulators (out, start);
        // The note-on goes out with the first case only. The held note carries on through the
        // others, so the level of 1.0 is that of one note throughout.
        start.clear();

        EXPECT_FLOAT_EQ (out.getSample (0, 10), 1.0f) << "internal channel 0 is not added anywhere";
        EXPECT_FLOAT_EQ (out.getSample (1, 10), 1.0f);

        if (c.outputChannels > 3)
        {
            // No internal channel is connected to output 2, so it stays silent whatever the counts
            // are.
            EXPECT_FLOAT_EQ (out.getSample (2, 10), 0.0f);
            EXPECT_FLOAT_EQ (out.getSample (3, 10), c.channel3);
        }
    }

    // The balance factor follows the internal channel's side: even is left, odd is right.
    root->setAttribute (ModulatorSynth::Balance, -1.0f, dispatch::dontDispatch);
    root->getMatrix().setNumDestinationChannels (2);
    const auto out = render (*root);

    EXPECT_GT (out.getSample (0, 10), 1.0f) << "internal 2 takes the left factor";
    EXPECT_FLOAT_EQ (out.getSample (1, 10), 0.0f) << "internal 3 takes the right factor";
}

//==============================================================================
TEST_F (SynthChainTest, RootStateEndsWithTheInstrumentTrees)
{
    addDcChild ("Child");
    root->setPackageName ("Quillmere");

    const auto v = root->storeAsValueTree();
    const int n = v.getNumChildren();

    // A fatal check, because the lines below find the four trees by counting back from the end.
    ASSERT_GE (n, 6);
    EXPECT_EQ (v.getChild (n - 4).getType().toString(), "RoutingMatrix");
    EXPECT_EQ (v.getChild (n - 3).getType().toString(), "macro_controls");
    EXPECT_EQ (v.getChild (n - 2).getType().toString(), "MidiAutomation");
    EXPECT_EQ (v.getChild (n - 1).getType().toString(), "MPEData");
    EXPECT_EQ (v["packageName"].toString(), "Quillmere");

    const auto children = v.getChildWithName ("ChildProcessors");
    ASSERT_EQ (children.getNumChildren(), 5);
    EXPECT_EQ (children.getChild (4)["ID"].toString(), "Child");

    // A nested chain writes none of them.
    ModulatorSynthChain nested (&mc, "Nested", 4);
    // This chain was never made the controller's main chain, which is what makes it count as
    // nested here.
    const auto nestedState = nested.storeAsValueTree();
    EXPECT_FALSE (nestedState.getChildWithName ("MPEData").isValid());
    EXPECT_FALSE (nestedState.hasProperty ("packageName"));
}

TEST_F (SynthChainTest, RestoreRebuildsChildrenAndSwitchesMpeOffWithoutItsTree)
{
    auto* child = addDcChild ("Child");
    child->setAttribute (ModulatorSynth::Gain, 0.75f, dispatch::dontDispatch);
    root->setPackageName ("Pack");

    // The test generator is not a factory type: the state names a sine generator instead.
    auto v = root->storeAsValueTree();
    // A juce::ValueTree is a handle to shared data, so changing childState also changes the tree v
    // that is restored below.
    auto childState = v.getChildWithName ("ChildProcessors").getChild (4);
    childState.setProperty ("Type", "SineSynth", nullptr);
    v.removeChild (v.getChildWithName ("MPEData"), nullptr);

    // MPE is switched on first, so that the false at the end can only come from restoring a tree
    // without MPEData.
    mc.setMpeEnabled (true);

    ModulatorSynthChain restored (&mc, "Root", 64);
    restored.restoreFromValueTree (v);
    dispatchPendingMessages();

    ASSERT_EQ (restored.getNumChildSynths(), 1);
    EXPECT_EQ (restored.getChildSynth (0)->getType().toString(), "SineSynth");
    EXPECT_EQ (restored.getChildSynth (0)->getId(), "Child");
    // A sine generator starts with a gain of 0.25, so 0.75 must have come from the stored state.
    EXPECT_FLOAT_EQ (restored.getChildSynth (0)->getAttribute (ModulatorSynth::Gain), 0.75f);
    EXPECT_EQ (restored.getPackageName(), "Pack");
    EXPECT_FALSE (mc.isMpeEnabled());
}

TEST_F (SynthChainTest, AStoredTreeLosesOnlyTheModulesThatTheRootsChainsRefuse)
{
    // A child generator takes a stereo effect and a second envelope; the root's chains take a
    // gain effect and an LFO. The stored tree is given copies of the child's two modules in
    // the root's chains, where they are refused.
    auto* child = addDcChild ("Child");
    const auto addTo = [] (Chain* chain, const char* type, const char* id)
    {
        // Creates the module through the chain's own factory, by the index of its type, and hands
        // it to the chain. The check is EXPECT_ because ASSERT_ needs a function that returns
        // void, and this lambda returns the module.
        auto* factory = chain->getFactoryType();
        auto* p = factory->createProcessor (factory->getProcessorTypeIndex (type), id);
        EXPECT_NE (p, nullptr) << type;

        if (p != nullptr)
            chain->getHandler()->add (p, nullptr);

        return p;
    };

    addTo (child->getEffectChain(), "StereoFX", "Stereo");
    addTo (child->getGainChain(), "SimpleEnvelope", "Envelope");
    addTo (root->getEffectChain(), "SimpleGain", "Gain")->setAttribute (0, -6.0f, dispatch::dontDispatch);
    addTo (root->getGainChain(), "LFO", "LFO")->setAttribute (0, 2.5f, dispatch::dontDispatch);

    auto v = root->storeAsValueTree();
    // In these lists index 1 is the gain chain, 3 the effect chain and 4 the child generator. The
    // generator's own list has the same layout, and its gain chain holds the default envelope at 0
    // and the added one at 1.
    auto rootChildren = v.getChildWithName ("ChildProcessors");
    auto childChildren = rootChildren.getChild (4).getChildWithName ("ChildProcessors");

    // The test generator is not a factory type: the state names a sine generator instead.
    rootChildren.getChild (4).setProperty ("Type", "SineSynth", nullptr);

    const auto copyInto = [] (juce::ValueTree from, juce::ValueTree chainNode, const char* id)
    {
        // A tree node can have only one parent, so a copy is added and the child keeps its own
        // module. The copy goes to the front, before the allowed module, so a restore that gave up
        // at the first refusal would lose the gain effect or the LFO as well.
        auto copy = from.createCopy();
        copy.setProperty ("ID", id, nullptr);
        chainNode.getChildWithName ("ChildProcessors").addChild (copy, 0, nullptr);
    };

    copyInto (childChildren.getChild (3).getChildWithName ("ChildProcessors").getChild (0), rootChildren.getChild (3), "RootStereo");
    copyInto (childChildren.getChild (1).getChildWithName ("ChildProcessors").getChild (1), rootChildren.getChild (1), "RootEnvelope");
    // Takes away the messages logged so far, so that the list read after the restore holds only
    // what the restore reported.
    takeConsoleMessages (mc);

    ModulatorSynthChain restored (&mc, "Root", 64);
    restored.restoreFromValueTree (v);
    dispatchPendingMessages();

    EXPECT_EQ (childIds (*restored.getEffectChain()), (std::vector<std::string> { "Gain" }));
    EXPECT_EQ (childIds (*restored.getGainChain()), (std::vector<std::string> { "LFO" }));
    EXPECT_FLOAT_EQ (restored.getEffectChain()->getChildProcessor (0)->getAttribute (0), -6.0f);
    EXPECT_FLOAT_EQ (restored.getGainChain()->getChildProcessor (0)->getAttribute (0), 2.5f);

    // Where voices are, the same types load.
    ASSERT_EQ (restored.getNumChildSynths(), 1);
    EXPECT_EQ (childIds (*restored.getChildSynth (0)->getEffectChain()), (std::vector<std::string> { "Stereo" }));
    EXPECT_EQ (childIds (*restored.getChildSynth (0)->getGainChain()), (std::vector<std::string> { "DefaultEnvelope", "Envelope" }));

    const auto messages = takeConsoleMessages (mc);
    std::vector<std::string> texts;

    for (const auto& m : messages)
        texts.push_back (m.second);

    // The envelope is reported first because the gain chain (index 1) is restored before the
    // effect chain (index 3).
    EXPECT_EQ (texts, (std::vector<std::string> { "The Processor (SimpleEnvelope) RootEnvelopecould not be generated. Skipping!",
                                                  "The Processor (StereoFX) RootStereocould not be generated. Skipping!" }));
}

//==============================================================================
TEST_F (SynthChainTest, SineChildRendersItsNoteWithEnvelopeAndKillFade)
{
    auto* sine = new SineSynth (&mc, "Sine", 64);
    root->getHandler()->add (sine, nullptr);

    // Note 69: 440 Hz at the sine generator's gain (0.25) after a 5 ms attack.
    const auto out = renderSamples (*root, 48000 / 4, { noteOn (69, 0, 1) });

    // Measuring starts at sample 2048, well after the attack of 5 ms (240 samples), and ends at
    // 10240 of the 12000 rendered samples.
    EXPECT_NEAR (measureFrequency (out.data() + 2048, 8192, 48000.0), 440.0, 0.05);
    EXPECT_NEAR (peakOf (out, 2048, out.size()), 0.25f, 2.0e-4f);

    // The attack: 1 ms in, the level is about a fifth of the way up.
    EXPECT_LT (peakOf (out, 0, 48), 0.25f * 0.25f);
    // The window starts where the attack ends. Its 48 samples are less than half of a 440 Hz cycle
    // (about 109 samples), so it need not contain a crest, and the factor 0.9 leaves room for
    // that.
    EXPECT_GT (peakOf (out, 240, 288), 0.25f * 0.9f);

    // A kill fades the voice out over 20 ms and ends it.
    root->killAllVoices();
    const auto faded = renderSamples (*root, 2048);

    // 20 ms are 960 samples, so this window lies around the end of the fade. The limit is 0.2 % of
    // the level; a straight-line fade would still stand at 60/960, about 6 %, at sample 900.
    EXPECT_LT (peakOf (faded, 900, 1000), 0.25f * 0.002f);
    EXPECT_EQ (root->getNumActiveVoices(), 0);
    EXPECT_FALSE (root->areVoicesActive());
}

TEST_F (SynthChainTest, SineNoteEndsWithItsRelease)
{
    auto* sine = new SineSynth (&mc, "Sine", 64);
    root->getHandler()->add (sine, nullptr);

    // 4096 samples take the note well past its attack, so the release starts from the full level.
    // The note-off carries the same event id as the note-on.
    renderSamples (*root, 4096, { noteOn (69, 0, 1) });
    const auto released = renderSamples (*root, 2048, { noteOff (69, 0, 1) });

    // The default envelope releases over 10 ms (480 samples).
    EXPECT_GT (peakOf (released, 0, 48), 0.2f);
    // The window opens 40 samples after the release should be over, and the silence must be exact,
    // as the voice has ended by then.
    EXPECT_EQ (peakOf (released, 520, released.size()), 0.0f);
    EXPECT_EQ (root->getNumActiveVoices(), 0);
}

TEST_F (SynthChainTest, ProductTreeRestoresItsGeneratorAndRenders)
{
    const auto file = test::getSourceTree().getChildFile ("product/ModuleTree.xml");

    if (! file.existsAsFile())
        GTEST_SKIP() << "no product tree at " << file.getFullPathName();

    auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);

    root->restoreFromValueTree (juce::ValueTree::fromXml (*xml));
    dispatchPendingMessages();
    // SetUp prepared the chain while it was empty, so it is prepared again now that the restore
    // has put a generator in it.
    prepare (*root);

    ASSERT_EQ (root->getNumChildSynths(), 1);
    EXPECT_EQ (root->getChildSynth (0)->getType().toString(), "StreamingSampler");

    // This controller has none of the product's pools, so the sampler finds no sample map: a
    // note renders silence, and nothing else. The product's own instances play the demo set
    // (the front end's and the product's tests).
    const auto out = renderSamples (*root, 8192, { noteOn (69, 0, 1) });
    EXPECT_EQ (peakOf (out, 0, out.size()), 0.0f);
}

//==============================================================================
TEST_F (SynthChainTest, RenderingAllocatesNothingAfterTheFirstBlock)
{
    for (int i = 0; i < 4; ++i)
        root->getHandler()->add (new SineSynth (&mc, "Sine" + juce::String (i), 64), nullptr);

    root->getEffectChain()->getHandler()->add (new TestMasterEffect (&mc, "Fx"), nullptr);

    // 32 blocks of 32 note-ons and 32 note-offs each, made before the counting starts.
    std::vector<KobuEventBuffer> blocks (32);
    uint16_t nextId = 1;

    // Filling the event buffers may allocate, so they are all made ahead of time. Note-ons fall on
    // samples 0, 16, up to 496 and note-offs 8 samples later, so the last one, at 504, is still
    // inside the 512-sample block.
    for (int b = 0; b < (int) blocks.size(); ++b)
    {
        for (int i = 0; i < 32; ++i)
        {
            const int note = 36 + (b * 7 + i) % 60;
            blocks[(size_t) b].addEvent (noteOn (note, i * 16, nextId));
            blocks[(size_t) b].addEvent (noteOff (36 + (b * 7 + i + 50) % 60, i * 16 + 8, (uint16_t) (nextId - 40)));
            ++nextId;
        }
    }

    juce::AudioBuffer<float> out (2, blockSize);
    out.clear();
    // The first block is rendered outside the count, so what is set up once on first use does not
    // matter; the other 31 blocks must not touch the heap.
    root->renderWithModulators (out, blocks[0]);

    {
        ScopedAllocationCounter allocations;

        for (size_t b = 1; b < blocks.size(); ++b)
        {
            out.clear();
            root->renderWithModulators (out, blocks[b]);
            mc.advanceUptime ((double) blockSize / sampleRate);
        }

        EXPECT_EQ (allocations.getCount(), 0);
    }

    // Sounding voices at the end show that the zero was counted while there was real work to
    // render.
    EXPECT_GT (root->getNumActiveVoices(), 0);
}

} // namespace kobu::test
