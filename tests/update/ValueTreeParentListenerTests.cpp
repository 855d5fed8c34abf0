#include "update/ValueTreeParentListener.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace kobu::parent_listener_tests
{

using namespace kobu::valuetree;

// A move to another parent calls the owner: at once in the synchronous mode, on the message
// thread (once for every move since the last call) otherwise. Changes of properties and
// children call nobody, and a cancelled or destroyed listener is not called.
TEST (ParentListeners, AMoveToAnotherParentCallsTheOwnerByMode)
{
    struct Case { const char* name; AsyncMode mode; bool synchronous; };

    const Case cases[] = {
        { "synchronous", Synchronously, true },
        { "asynchronous", Asynchronously, false },
        { "merged", Coallescated, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        juce::ValueTree first ("First"), second ("Second"), node ("Node");
        first.appendChild (node, nullptr);

        int calls = 0;
        ParentListener listener;
        listener.setCallback (node, c.mode, [&calls] { ++calls; });

        node.setProperty ("Value", 1, nullptr);
        node.appendChild (juce::ValueTree ("Child"), nullptr);
        node.removeAllChildren (nullptr);
        kobu::test::dispatchPendingMessages();
        EXPECT_EQ (calls, 0) << "properties and children are not the listener's";

        first.removeChild (node, nullptr);
        second.appendChild (node, nullptr);
        EXPECT_EQ (calls, c.synchronous ? 2 : 0);

        kobu::test::dispatchPendingMessages();
        EXPECT_EQ (calls, c.synchronous ? 2 : 1);

        listener.cancel();
        second.removeChild (node, nullptr);
        kobu::test::dispatchPendingMessages();
        EXPECT_EQ (calls, c.synchronous ? 2 : 1) << "a cancelled listener";
    }
}

TEST (ParentListeners, AMoveJustBeforeTheListenerGoesCallsNobody)
{
    juce::ValueTree first ("First"), node ("Node");
    int calls = 0;

    {
        ParentListener listener;
        listener.setCallback (node, Asynchronously, [&calls] { ++calls; });
        first.appendChild (node, nullptr);
    }

    first.removeChild (node, nullptr);
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (calls, 0);
}

} // namespace kobu::parent_listener_tests
