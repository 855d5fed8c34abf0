// The module state tree: its exact format, round trips, and the rebuild of chains from it.

#include "ModuleTestHelpers.h"

namespace kobu::test
{

using ProcessorStateTest = ModuleTreeTest;

/** A "Processor" node for a child of the test MIDI chain. */
static juce::ValueTree makeNode (const juce::String& type, const juce::String& id, bool bypassed, float value)
{
    // EditorStates is left out, since a restore can do without it. Value is the test MIDI module's
    // own property and ends up in its value member.
    juce::ValueTree v (ProcessorIds::Processor);
    v.setProperty (ProcessorIds::Type, type, nullptr);
    v.setProperty (ProcessorIds::ID, id, nullptr);
    v.setProperty (ProcessorIds::Bypassed, bypassed, nullptr);
    v.setProperty ("Value", value, nullptr);
    v.addChild (juce::ValueTree (ProcessorIds::ChildProcessors), -1, nullptr);
    return v;
}

/** A chain node with the given children. */
static juce::ValueTree makeChainNode (std::initializer_list<juce::ValueTree> children)
{
    juce::ValueTree v (ProcessorIds::Processor);
    v.setProperty (ProcessorIds::Type, "MidiProcessorChain", nullptr);
    v.setProperty (ProcessorIds::ID, "Midi Processor", nullptr);
    v.setProperty (ProcessorIds::Bypassed, false, nullptr);

    juce::ValueTree c (ProcessorIds::ChildProcessors);

    // Appending with -1 keeps the list's order, which the tests compare with the order of the
    // rebuilt modules. A ValueTree can have one parent, so a node handed in here must not already
    // belong to another tree.
    for (auto& child : children)
        c.addChild (child, -1, nullptr);

    v.addChild (c, -1, nullptr);
    return v;
}

// The text is compared as a whole, so the order of the properties, the 0 and 1 for flags and the
// empty ChildProcessors node are part of the format. Folded is absent because nothing has set it
// yet.
TEST_F (ProcessorStateTest, FreshModuleWritesTheBaseFormatExactly)
{
    TestModule m (&mc, "Gain");
    const auto v = m.storeAsValueTree();

    EXPECT_EQ (toXml (v),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
               "<Processor Type=\"TestModule\" ID=\"Gain\" Bypassed=\"0\">\n"
               "  <EditorStates BodyShown=\"1\" Visible=\"1\" Solo=\"0\"/>\n"
               "  <ChildProcessors/>\n"
               "</Processor>\n");

    // The XML shows a bool and a string alike, as 0 or 1, so the types are checked on the tree
    // itself: Bypassed is held as a bool, an editor state as a string.
    EXPECT_TRUE (v.getProperty (ProcessorIds::Bypassed).isBool());
    EXPECT_TRUE (v.getChildWithName (ProcessorIds::EditorStates).getProperty ("BodyShown").isString());
}

TEST_F (ProcessorStateTest, EditorStatesAreWrittenInTheOrderTheyWereFirstSet)
{
    TestModule m (&mc, "Gain");
    // A new module already holds BodyShown, Visible and Solo at indices 0 to 2. Folded is set for
    // the first time here and goes to index 3, while setting Solo again changes its value from 0
    // to 1 without adding another entry.
    m.setEditorState (Processor::Folded, true);
    m.setEditorState (Processor::Solo, true);

    const auto states = m.storeAsValueTree().getChildWithName (ProcessorIds::EditorStates);

    ASSERT_EQ (states.getNumProperties(), 4);
    EXPECT_EQ (states.getPropertyName (0).toString(), "BodyShown");
    EXPECT_EQ (states.getPropertyName (3).toString(), "Folded");
    EXPECT_EQ (states.getProperty ("Folded").toString(), "1");
    EXPECT_EQ (states.getProperty ("Solo").toString(), "1");
}

TEST_F (ProcessorStateTest, StoringAndRestoringGivesAnEqualTree)
{
    TestSoundGenerator original (&mc, "Synth");
    auto* a = original.addMidiProcessor ("TestA", "Script1");
    auto* b = original.addMidiProcessor ("TestB", "Other");
    // Added last, yet first in the restored chain, which reads Player, Script1, Other; that puts
    // Other at index 2 further down.
    original.addMidiProcessor ("TestWhole", "Player");

    a->setBypassed (true);
    a->value = 0.25f;
    // Both states are turned away from their defaults (Folded off, Visible on), so finding the
    // defaults after the restore proves that they were not carried over.
    b->setEditorState (Processor::Folded, true);
    b->setEditorState (Processor::Visible, false);
    original.getGain().setBypassed (true);
    original.getMidiChain().setEditorState (Processor::Solo, true);

    const auto stored = original.storeAsValueTree();

    TestSoundGenerator restored (&mc, "Synth");
    restored.restoreFromValueTree (stored);

    // Everything but the editor states comes back: those stay the modules' own.
    auto withoutEditorStates = [] (juce::ValueTree v)
    {
        // A ValueTree is a handle to shared data, so the by-value parameter still points at the
        // caller's tree. Without the copy, stripping would also remove the nodes from stored.
        v = v.createCopy();
        std::function<void (juce::ValueTree)> strip = [&strip] (juce::ValueTree t)
        {
            // A ChildProcessors node has no EditorStates of its own: the lookup then gives an
            // invalid tree and nothing is removed.
            t.removeChild (t.getChildWithName ("EditorStates"), nullptr);

            for (auto child : t)
                strip (child);
        };

        strip (v);
        return v;
    };

    EXPECT_EQ (toXml (withoutEditorStates (restored.storeAsValueTree())), toXml (withoutEditorStates (stored)));
    EXPECT_EQ (childIds (restored.getMidiChain()), (std::vector<std::string> { "Player", "Script1", "Other" }));

    auto* restoredB = restored.getMidiChain().getChildProcessor (2);
    ASSERT_NE (restoredB, nullptr);
    EXPECT_FALSE (restoredB->getEditorState (Processor::Folded));
    EXPECT_TRUE (restoredB->getEditorState (Processor::Visible));
    EXPECT_FALSE (restored.getMidiChain().getEditorState (Processor::Solo));
}

TEST_F (ProcessorStateTest, RestoringAChainRebuildsItsChildrenInTreeOrder)
{
    TestSoundGenerator gen (&mc, "Synth");
    auto* old = gen.addMidiProcessor ("TestA", "Old");
    RecordingDeleteListener deleteListener;
    // The listener sits on the module that the restore replaces, so the recorded name shows that
    // Old was deleted by the time the call returned, and not just unlinked.
    old->addDeleteListener (&deleteListener);

    auto& chain = gen.getMidiChain();
    chain.restoreFromValueTree (makeChainNode ({ makeNode ("TestB", "First", true, 0.5f),
                                                 makeNode ("TestA", "Second", false, 0.25f),
                                                 makeNode ("TestB", "Third", true, 1.0f) }));

    EXPECT_EQ (childIds (chain), (std::vector<std::string> { "First", "Second", "Third" }));
    EXPECT_EQ (deleteListener.deleted, std::vector<std::string> { "Old" });

    // Neighbours differ in both flag and value, so a child that got the wrong node's state would
    // fail.
    const bool bypassed[] = { true, false, true };
    const float values[] = { 0.5f, 0.25f, 1.0f };

    for (int i = 0; i < 3; ++i)
    {
        auto* p = dynamic_cast<TestMidiProcessor*> (chain.getChildProcessor (i));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->isBypassed(), bypassed[i]);
        EXPECT_EQ (p->value, values[i]);
        EXPECT_EQ (p->getCachedParent(), &chain);
    }
}

TEST_F (ProcessorStateTest, UnknownTypeIsSkippedAndItsSiblingsAreStillRestored)
{
    TestSoundGenerator gen (&mc, "Synth");
    auto& chain = gen.getMidiChain();

    chain.restoreFromValueTree (makeChainNode ({ makeNode ("TestA", "Known1", true, 0.5f),
                                                 makeNode ("NoSuchType", "Lost", false, 0.0f),
                                                 makeNode ("TestB", "Known2", true, 0.75f) }));

    // The skipped node leaves no gap: Known2 moves up to index 1. This must hold before the two
    // pointers below are used without a null check.
    ASSERT_EQ (childIds (chain), (std::vector<std::string> { "Known1", "Known2" }));

    auto* first = dynamic_cast<TestMidiProcessor*> (chain.getChildProcessor (0));
    auto* second = dynamic_cast<TestMidiProcessor*> (chain.getChildProcessor (1));
    EXPECT_TRUE (first->isBypassed());
    EXPECT_EQ (first->value, 0.5f);
    EXPECT_TRUE (second->isBypassed());
    EXPECT_EQ (second->value, 0.75f);

    const auto messages = takeConsoleMessages (mc);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].first, 1);
    EXPECT_EQ (messages[0].second, "The Processor (NoSuchType) Lostcould not be generated. Skipping!");
}

TEST_F (ProcessorStateTest, FixedChildrenAreRestoredByIdWhateverTheNodeOrder)
{
    TestSoundGenerator original (&mc, "Synth");
    original.getGain().setBypassed (true);
    original.addMidiProcessor ("TestA", "Script");

    auto stored = original.storeAsValueTree();
    auto children = stored.getChildWithName (ProcessorIds::ChildProcessors);
    // children shares its data with stored, so this reorders stored itself: the MIDI chain moves
    // to index 1 and Gain comes first. Matching by position would now hand Gain's state to the
    // MIDI chain.
    children.moveChild (0, 1, nullptr);
    ASSERT_EQ (children.getChild (0).getProperty (ProcessorIds::ID).toString(), "Gain");

    TestSoundGenerator restored (&mc, "Synth");
    restored.restoreFromValueTree (stored);

    EXPECT_TRUE (restored.getGain().isBypassed());
    EXPECT_EQ (childIds (restored.getMidiChain()), std::vector<std::string> { "Script" });
}

// A module restored from its own state (a user preset's module state) takes its own
// properties and leaves its children as they are: a chain rebuilt then would have given its
// children their defaults.
TEST_F (ProcessorStateTest, ModuleStateRestoreLeavesTheChildrenAlone)
{
    TestSoundGenerator gen (&mc, "Synth");
    auto& chain = gen.getMidiChain();
    gen.addMidiProcessor ("TestA", "Kept");
    auto* kept = chain.getChildProcessor (0);
    kept->setBypassed (true);

    auto node = makeChainNode ({ makeNode ("TestA", "A", false, 0.5f) });
    node.setProperty (ProcessorIds::Bypassed, true, nullptr);

    // The flag changes what restoreFromValueTree does with the child nodes, so it is set just
    // around the call; left on, later restores of this chain would not rebuild its children
    // either.
    chain.setIsRestoringModuleState (true);
    chain.restoreFromValueTree (node);
    chain.setIsRestoringModuleState (false);

    EXPECT_TRUE (chain.isBypassed());
    ASSERT_EQ (childIds (chain), std::vector<std::string> { "Kept" });
    // The same pointer, not just the same ID, proves that the child was kept and not rebuilt.
    EXPECT_EQ (chain.getChildProcessor (0), kept);
    EXPECT_TRUE (kept->isBypassed());
}

TEST_F (ProcessorStateTest, MissingPropertiesAndChildrenRestoreDefaults)
{
    TestSoundGenerator gen (&mc, "Synth");
    auto& chain = gen.getMidiChain();
    gen.addMidiProcessor ("TestA", "A");
    chain.setBypassed (true);

    // The node has neither properties nor a ChildProcessors node. A missing Bypassed counts as
    // false and overrides the true set above, and a missing child list empties the chain instead
    // of leaving A in it.
    juce::ValueTree bare (ProcessorIds::Processor);
    chain.restoreFromValueTree (bare);

    EXPECT_FALSE (chain.isBypassed());
    EXPECT_EQ (chain.getNumChildProcessors(), 0);
}

TEST_F (ProcessorStateTest, RestoringTheSameBypassStateSendsNothing)
{
    TestModule m (&mc, "Gain");
    m.setBypassed (true);
    // Delivers what the first setBypassed may have queued before the listener joins, so that calls
    // counts nothing but the restore.
    mc.getProcessorDispatchHandler().flush (dispatch::dispatchDefault);

    struct Listener : public Processor::BypassListener
    {
        using BypassListener::BypassListener;
        ~Listener() override                            { removeAllBypassListeners(); }
        void bypassStateChanged (Processor*, bool) override { ++calls; }
        int calls = 0;
    };

    Listener l (mc.getRootDispatcher());
    l.addBypassListenerTo (m, dispatch::dispatchDefault);

    auto v = m.storeAsValueTree();
    m.restoreFromValueTree (v);
    // A message from the restore could still be waiting in the queue, so the count means something
    // only after this flush.
    mc.getProcessorDispatchHandler().flush (dispatch::dispatchDefault);

    EXPECT_EQ (l.calls, 0);
    EXPECT_TRUE (m.isBypassed());
}

TEST_F (ProcessorStateTest, RestoringAnAttachedChainKeepsItAttached)
{
    TestSoundGenerator gen (&mc, "Synth");
    gen.addMidiProcessor ("TestA", "Old");
    // Attached before the restore, so the new child has to pick the state up from its chain during
    // the rebuild; nothing attaches it afterwards.
    gen.setAttachedToTree (true);

    gen.getMidiChain().restoreFromValueTree (makeChainNode ({ makeNode ("TestB", "New", false, 0.0f) }));

    EXPECT_TRUE (gen.getMidiChain().isAttachedToTree());
    EXPECT_TRUE (gen.getMidiChain().getChildProcessor (0)->isAttachedToTree());

    gen.setAttachedToTree (false);
}

} // namespace kobu::test
