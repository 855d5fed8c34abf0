// The listener of a module's "other" changes: the kinds it takes, what it ignores, and a
// module that goes before it.

#include "ModuleTestHelpers.h"

#include "support/MessageLoop.h"

#include <vector>

namespace kobu::test
{

namespace
{
    /** Records the kinds it was told of through the sender's last message. */
    struct RecordingOtherListener : public Processor::OtherListener
    {
        RecordingOtherListener (Processor& p, int kind, std::vector<int>& log) : OtherListener (p, kind), calls (log) {}

        void onOtherChange (Processor* p) override
        {
            EXPECT_NE (p, nullptr);
            calls.push_back (getKind());
        }

        std::vector<int>& calls;
    };
} // namespace

using ProcessorOtherListenerTest = ModuleTreeTest;

TEST_F (ProcessorOtherListenerTest, KindFourIgnoresOtherKindsAndAttributesWhileKindZeroTakesAll)
{
    TestModule module (&mc, "m");
    std::vector<int> four, every;
    RecordingOtherListener onlyFour (module, 4, four);
    RecordingOtherListener all (module, 0, every);

    module.getDispatcher().sendAttributeChange (1, dispatch::dispatchAsync);
    module.getDispatcher().getOtherSender().sendChangeMessage (3, dispatch::dispatchAsync);
    ASSERT_TRUE (runMessageLoopUntil ("kind 3 to reach the listener of every kind", [&] { return every.size() == 1; }));
    EXPECT_TRUE (four.empty());

    module.getDispatcher().getOtherSender().sendChangeMessage (4, dispatch::dispatchAsync);
    ASSERT_TRUE (runMessageLoopUntil ("kind 4 to reach both", [&] { return four.size() == 1 && every.size() == 2; }));

    for (int kind : { 1, 2 })
        module.getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) kind, dispatch::dispatchAsync);

    ASSERT_TRUE (runMessageLoopUntil ("kinds 1 and 2 to reach the listener of every kind", [&] { return every.size() >= 3; }));
    dispatchPendingMessages();
    EXPECT_EQ (four.size(), 1u);
}

TEST_F (ProcessorOtherListenerTest, AKindThatIsNoAnnouncedKindIsNeverCalled)
{
    // 5 lies above the kinds the sender carries, 260 is 4 when cut to a byte, -1 is no kind:
    // none of them may be taken for kind 4 (or any other).
    TestModule module (&mc, "m");
    std::vector<int> four, aboveFour, wrapped, negative;
    RecordingOtherListener onlyFour (module, 4, four);
    RecordingOtherListener five (module, 5, aboveFour);
    RecordingOtherListener twoSixty (module, 260, wrapped);
    RecordingOtherListener minusOne (module, -1, negative);

    // Each keeps the kind it was made for, as it was given.
    EXPECT_EQ (five.getKind(), 5);
    EXPECT_EQ (twoSixty.getKind(), 260);
    EXPECT_EQ (minusOne.getKind(), -1);

    for (int kind : { 1, 2, 3, 4, 5 })
        module.getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) kind, dispatch::dispatchAsync);

    ASSERT_TRUE (runMessageLoopUntil ("kind 4 to reach its listener", [&] { return four.size() == 1; }));
    dispatchPendingMessages();
    EXPECT_TRUE (aboveFour.empty());
    EXPECT_TRUE (wrapped.empty());
    EXPECT_TRUE (negative.empty());
}

TEST_F (ProcessorOtherListenerTest, AChangeBroadcastersMessageIsNoOtherChange)
{
    // The listener is also a change listener whose callback does nothing: a broadcaster's
    // message never reaches onOtherChange, while the module's kind still does.
    TestModule module (&mc, "m");
    std::vector<int> calls;
    RecordingOtherListener four (module, 4, calls);

    SafeChangeBroadcaster broadcaster;
    broadcaster.addChangeListener (&four);
    broadcaster.sendSynchronousChangeMessage();
    broadcaster.sendAsynchronousChangeMessage();
    dispatchPendingMessages();
    EXPECT_TRUE (calls.empty());

    module.getDispatcher().getOtherSender().sendChangeMessage (4, dispatch::dispatchAsync);
    ASSERT_TRUE (runMessageLoopUntil ("kind 4 to reach its listener", [&] { return calls.size() == 1; }));
    broadcaster.removeChangeListener (&four);
}

TEST_F (ProcessorOtherListenerTest, ModuleThatGoesFirstIsNoProblem)
{
    std::vector<int> calls;
    auto module = std::make_unique<TestModule> (&mc, "m");
    auto listener = std::make_unique<RecordingOtherListener> (*module, 4, calls);

    module->getDispatcher().getOtherSender().sendChangeMessage (4, dispatch::dispatchAsync);
    module.reset();
    dispatchPendingMessages();
    EXPECT_EQ (listener->getObservedProcessor(), nullptr);
    listener.reset();
    EXPECT_TRUE (calls.empty());
}

} // namespace kobu::test
