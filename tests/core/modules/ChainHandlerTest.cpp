// The chain handler contract, on the MIDI processor chain: add, remove, clear and clearAsync
// with their notifications and locks, the listener list and the factory ownership.

#include "ModuleTestHelpers.h"

#include <vector>

namespace kobu::test
{

using ChainHandlerTest = ModuleTreeTest;
using EventType = Chain::Handler::Listener::EventType;

TEST_F (ChainHandlerTest, AddRemoveAndClearNotifyAtTheRightMoment)
{
    TestSoundGenerator gen (&mc, "Synth");
    auto& chain = gen.getMidiChain();
    auto* handler = chain.getHandler();
    RecordingChainListener listener (*handler);
    handler->addListener (&listener);

    // The chain is prepared while still empty, so the sample rate and block size checked on the
    // two modules must have reached them when they were added.
    chain.prepareToPlay (44100.0, 256);

    auto* a = gen.addMidiProcessor ("TestA", "A");
    auto* b = gen.addMidiProcessor ("TestB", "B");
    EXPECT_EQ (a->getSampleRate(), 44100.0);
    EXPECT_EQ (b->getLargestBlockSize(), 256);

    // Insert before a sibling; a sibling that is not in the chain appends.
    auto* factory = chain.getFactoryType();
    // The index picks the type in the factory's list: 0 is "TestA", 1 is "TestB". The new module
    // is no child of the chain until the handler adds it.
    auto* c = factory->createProcessor (0, "C");
    handler->add (c, b);
    TestModule stranger (&mc, "Stranger");
    auto* d = factory->createProcessor (1, "D");
    handler->add (d, &stranger);
    EXPECT_EQ (childIds (chain), (std::vector<std::string> { "A", "C", "B", "D" }));

    // This call leaves the order as it was and sends no notification, since the expected records
    // below have no entry for it.
    handler->moveProcessor (d, -2);
    EXPECT_EQ (childIds (chain), (std::vector<std::string> { "A", "C", "B", "D" }));

    handler->remove (c);
    EXPECT_EQ (childIds (chain), (std::vector<std::string> { "A", "B", "D" }));

    handler->clear();
    EXPECT_EQ (chain.getNumChildProcessors(), 0);

    // The counts show when each notification is sent. An addition is reported after the insertion,
    // so the first one sees 1 child. A removal is reported while the module is still in the chain,
    // so removing one of four sees 4. Clearing sends a single record without a module, before the
    // remaining 3 children go.
    const std::vector<std::tuple<EventType, Processor*, int>> expected =
    {
        { EventType::ProcessorAdded, a, 1 },
        { EventType::ProcessorAdded, b, 2 },
        { EventType::ProcessorAdded, c, 3 },
        { EventType::ProcessorAdded, d, 4 },
        { EventType::ProcessorRemoved, c, 4 },
        { EventType::Cleared, nullptr, 3 }
    };

    // The loop indexes the records by the expected size, so a mismatch has to end the test here.
    ASSERT_EQ (listener.records.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (listener.records[i].type, std::get<0> (expected[i])) << i;
        // The chain has been cleared by now, so these pointers are compared as addresses and not
        // dereferenced.
        EXPECT_EQ (listener.records[i].processor, std::get<1> (expected[i])) << i;
        EXPECT_EQ (listener.records[i].numChildrenAtTheTime, std::get<2> (expected[i])) << i;
    }

    EXPECT_EQ (handler->getProcessor (-1), nullptr);
    EXPECT_EQ (handler->getProcessor (0), nullptr);
}

TEST_F (ChainHandlerTest, RemoveWithoutDeletingHandsTheModuleBack)
{
    TestSoundGenerator gen (&mc, "Synth");
    gen.setAttachedToTree (true);
    auto* a = gen.addMidiProcessor ("TestA", "A");
    EXPECT_TRUE (a->isAttachedToTree());

    gen.getMidiChain().getHandler()->remove (a, false);
    // With false as the second argument, the handler leaves the module alive and its ownership
    // with the caller; the smart pointer takes it over.
    std::unique_ptr<Processor> owned (a);

    EXPECT_FALSE (a->isAttachedToTree());
    EXPECT_EQ (gen.getMidiChain().getNumChildProcessors(), 0);

    gen.setAttachedToTree (false);
}

TEST_F (ChainHandlerTest, ListenersAreHeldOnceAndWeakly)
{
    TestSoundGenerator gen (&mc, "Synth");
    auto* handler = gen.getMidiChain().getHandler();

    RecordingChainListener kept (*handler);
    auto dying = std::make_unique<RecordingChainListener> (*handler);

    handler->addListener (&kept);
    handler->addListener (&kept);
    handler->addListener (dying.get());
    // Three calls registered two different listeners, so the repeated one counts once.
    EXPECT_EQ (handler->getNumListeners(), 2);

    // The listener dies without being removed first. The next addition must skip it and still
    // reach the other one, exactly once.
    dying.reset();
    gen.addMidiProcessor ("TestA", "A");
    EXPECT_EQ (kept.records.size(), 1u);

    handler->removeListener (nullptr);
    // Removing null leaves the live listener in place, and the dead one no longer counts.
    EXPECT_EQ (handler->getNumListeners(), 1);

    handler->removeListener (&kept);
    EXPECT_EQ (handler->getNumListeners(), 0);
}

TEST_F (ChainHandlerTest, ClearAsyncHandsEveryChildToTheDeferredDeletion)
{
    TestSoundGenerator gen (&mc, "Synth");
    auto& chain = gen.getMidiChain();
    RecordingDeleteListener deletions;

    for (auto id : { "A", "B", "C" })
        gen.addMidiProcessor ("TestA", id)->addDeleteListener (&deletions);

    gen.setAttachedToTree (true);

    chain.getHandler()->clearAsync (nullptr);
    EXPECT_EQ (chain.getNumChildProcessors(), 0);
    // The listeners have already been told, in chain order, when the call returns; the test does
    // not wait for anything.
    EXPECT_EQ (deletions.deleted, (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_TRUE (chain.isAttachedToTree());

    // With a parent, the parent and its subtree are detached as well; on an empty chain that
    // is all that happens.
    chain.getHandler()->clearAsync (&chain);
    // Detaching works downwards from the given parent, so the generator above the chain stays
    // attached.
    EXPECT_FALSE (chain.isAttachedToTree());
    EXPECT_TRUE (gen.isAttachedToTree());

    gen.setAttachedToTree (false);
}

TEST_F (ChainHandlerTest, SettingTheFactoryDeletesOnlyAReplacedOne)
{
    TestSoundGenerator gen (&mc, "Synth");
    auto& chain = gen.getMidiChain();
    int liveFactories = 0;

    auto* first = new TestMidiFactory (&gen, &liveFactories);
    chain.setFactoryType (first);
    // Setting the factory that is already in place must not delete it, or the chain would be left
    // with a dangling pointer.
    chain.setFactoryType (first);
    EXPECT_EQ (liveFactories, 1);
    EXPECT_EQ (chain.getFactoryType(), first);

    chain.setFactoryType (new TestMidiFactory (&gen, &liveFactories));
    EXPECT_EQ (liveFactories, 1);
    // Only the address of the first factory is used here, as the object is gone. The second was
    // allocated while the first still existed, so the two addresses must differ.
    EXPECT_NE (chain.getFactoryType(), first);
}

} // namespace kobu::test
