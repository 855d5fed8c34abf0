#include "update/ValueTreeParentListener.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace kobu::parent_listener_tests
{

using namespace kobu::valuetree;

/** A tree with a possible first and second parent, and a listener that counts its calls. */
class ParentListeners : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree.appendChild (child, nullptr);
    }

    void watch (AsyncMode mode)
    {
        listener.setCallback (tree, mode, [this] { ++calls; });
    }

public:

    juce::ValueTree first { "First" }, second { "Second" }, tree { "Watched" }, child { "Child" };
    ParentListener listener;
    int calls = 0;
};

TEST_F (ParentListeners, EveryMoveToAnotherParentCallsTheFunction)
{
    struct Case
    {
        const char* name;
        std::function<void (ParentListeners&)> move;
    };

    const Case cases[] = {
        { "added to a parent",       [] (ParentListeners& t) { t.first.appendChild (t.tree, nullptr); } },
        { "moved to another parent", [] (ParentListeners& t) { t.tree.getParent().removeChild (t.tree, nullptr);
                                                               t.second.appendChild (t.tree, nullptr); } },
        { "removed from its parent", [] (ParentListeners& t) { t.tree.getParent().removeChild (t.tree, nullptr); } },
    };

    // The synchronous mode calls for every notification, at once.
    watch (Synchronously);

    for (const auto& c : cases)
    {
        const auto before = calls;
        c.move (*this);
        EXPECT_GT (calls, before) << c.name;
    }

    EXPECT_EQ (calls, 4); // the move to another parent is a removal and an addition

    // Every other mode calls on the message thread, once for all changes before the call.
    for (auto mode : { Asynchronously, Coallescated })
    {
        watch (mode);
        calls = 0;

        for (const auto& c : cases)
        {
            c.move (*this);
            EXPECT_EQ (calls, 0) << c.name << ", mode " << (int) mode;
            kobu::test::dispatchPendingMessages();
            EXPECT_EQ (calls, 1) << c.name << ", mode " << (int) mode;
            calls = 0;
        }
    }
}

TEST_F (ParentListeners, OtherChangesOfTheTreeCallNothing)
{
    for (auto mode : { Synchronously, Asynchronously })
    {
        watch (mode);
        calls = 0;

        tree.setProperty ("value", (int) mode, nullptr);
        tree.appendChild (juce::ValueTree ("Added"), nullptr);
        tree.moveChild (0, 1, nullptr);
        tree.removeChild (0, nullptr);

        // A child that moves has a parent change of its own, which is not the watched tree's.
        tree.removeChild (child, nullptr);
        first.appendChild (child, nullptr);

        kobu::test::dispatchPendingMessages();
        EXPECT_EQ (calls, 0) << "mode " << (int) mode;

        first.removeChild (child, nullptr);
        tree.appendChild (child, nullptr);
    }
}

TEST_F (ParentListeners, ACancelledOrDeletedListenerCallsNothing)
{
    watch (Asynchronously);
    first.appendChild (tree, nullptr);
    listener.cancel();
    kobu::test::dispatchPendingMessages();

    first.removeChild (tree, nullptr);
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (calls, 0);

    // Deleted between the change and the message thread's turn.
    {
        ParentListener temporary;
        temporary.setCallback (tree, Asynchronously, [this] { ++calls; });
        second.appendChild (tree, nullptr);
    }

    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (calls, 0);

    // A new callback watches the tree again; a replaced tree is left.
    juce::ValueTree other ("Other");
    listener.setCallback (tree, Synchronously, [this] { ++calls; });
    listener.setCallback (other, Synchronously, [this] { ++calls; });
    second.removeChild (tree, nullptr);
    EXPECT_EQ (calls, 0);
    first.appendChild (other, nullptr);
    EXPECT_EQ (calls, 1);
}

} // namespace kobu::parent_listener_tests
