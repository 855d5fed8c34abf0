/*
 * Checks which child additions and removals the ValueTree listeners report, in what order and at
 * what moment. Each fixture builds a small tree; a test attaches a listener whose callback records
 * into a list, changes the tree and compares the list with the expected reports. Synchronous
 * listeners report inside the call that changes the tree, the other modes when
 * dispatchPendingMessages() runs the message loop. Attaching a child listener also reports what
 * the tree already holds, so tests that look only at later changes clear that first report.
 */
#include "update/ValueTreeChildListeners.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kobu::child_listener_tests
{

using namespace kobu::valuetree;

/** One reported child event. */
struct Event
{
    juce::ValueTree tree;
    bool wasAdded;

    // ValueTree compares by identity: two handles are equal when they refer to the same node, not
    // when type and properties match. An event therefore matches only the very tree the test
    // built.
    bool operator== (const Event& other) const { return tree == other.tree && wasAdded == other.wasAdded; }
};

// Lets GoogleTest print events readably when a comparison fails, for example +Item:c1 for an
// addition and -Item:c3 for a removal.
std::ostream& operator<< (std::ostream& os, const Event& e)
{
    return os << (e.wasAdded ? "+" : "-") << e.tree.getType().toString() << ":" << e.tree["name"].toString();
}

using Events = std::vector<Event>;

// The name only serves the printed output, since trees are compared by identity.
juce::ValueTree makeTree (const juce::String& type, const juce::String& name)
{
    juce::ValueTree t { juce::Identifier (type) };
    t.setProperty ("name", name, nullptr);
    return t;
}

/** A root with three children; the first child has a child of its own. */
class ChildListeners : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto* c : { &c1, &c2, &c3 })
            root.appendChild (*c, nullptr);

        // The extra level shows whether a listener that is not recursive stays with the root's
        // direct children.
        c1.appendChild (grandchild, nullptr);
    }

    // The callback keeps a pointer to the fixture, so a listener using it must not outlive the
    // test. Listeners local to a test body are gone before the fixture is.
    ChildListener::ChildCallback recorder()
    {
        return [this] (juce::ValueTree& t, bool added) { events.push_back ({ t, added }); };
    }

    // These are handles to shared nodes: c1 here and the first child of root are the same node,
    // and a removed child stays alive through its handle.
    juce::ValueTree root = makeTree ("Root", "root");
    juce::ValueTree c1 = makeTree ("Item", "c1"), c2 = makeTree ("Item", "c2"), c3 = makeTree ("Item", "c3");
    juce::ValueTree grandchild = makeTree ("Item", "g");
    juce::ValueTree extra = makeTree ("Item", "extra");
    Events events;
};

TEST_F (ChildListeners, AttachingReportsTheExistingChildrenInOrder)
{
    for (auto mode : { Synchronously, Asynchronously, Coallescated })
    {
        events.clear();
        ChildListener listener;
        listener.setCallback (root, mode, recorder());

        // A synchronous listener has already reported inside setCallback(); the other two modes
        // must have reported nothing until the message loop runs.
        if (mode != Synchronously)
        {
            EXPECT_TRUE (events.empty());
            kobu::test::dispatchPendingMessages();
        }

        EXPECT_EQ (events, (Events { { c1, true }, { c2, true }, { c3, true } })) << "mode " << (int) mode;
    }
}

TEST_F (ChildListeners, OnlyARecursiveListenerSeesGrandchildren)
{
    ChildListener flat, deep;
    // Set before setCallback(), so the listener is recursive from the moment it is attached.
    deep.setRecursive (true);

    Events flatEvents, deepEvents;
    flat.setCallback (root, Synchronously, [&] (juce::ValueTree& t, bool a) { flatEvents.push_back ({ t, a }); });
    deep.setCallback (root, Synchronously, [&] (juce::ValueTree& t, bool a) { deepEvents.push_back ({ t, a }); });
    flatEvents.clear();
    deepEvents.clear();

    c2.appendChild (extra, nullptr);

    EXPECT_TRUE (flatEvents.empty());
    EXPECT_EQ (deepEvents, (Events { { extra, true } }));
    // The parent is the tree whose children changed, here c2, and not the root the listener was
    // attached to.
    EXPECT_EQ (deep.getLastParent(), c2);

    root.removeChild (c3, nullptr);
    EXPECT_EQ (flatEvents, (Events { { c3, false } }));
    // The index is the place c3 had before it was removed: c1 was 0, c2 was 1 and c3 was 2.
    EXPECT_EQ (flat.getLastIndex(), 2);
    EXPECT_EQ (flat.getLastParent(), root);
}

TEST_F (ChildListeners, QueuedEventsKeepTheOrderOfAdditionsAndRemovals)
{
    ChildListener listener;
    listener.setCallback (root, Asynchronously, recorder());
    // Delivers the initial report of c1, c2 and c3 now, so that it does not mix with the four
    // changes below.
    kobu::test::dispatchPendingMessages();
    events.clear();

    // All four changes happen before the message loop runs. Each keeps its own queued event, and
    // the repeated changes of extra are not merged.
    root.appendChild (extra, nullptr);
    root.removeChild (extra, nullptr);
    root.appendChild (extra, nullptr);
    root.removeChild (c2, nullptr);

    kobu::test::dispatchPendingMessages();

    // The last report for every child matches the tree.
    EXPECT_EQ (events, (Events { { extra, true }, { extra, false }, { extra, true }, { c2, false } }));
}

TEST_F (ChildListeners, MergedAdditionsAreReportedAsTheCurrentChildren)
{
    ChildListener listener;
    listener.setCallback (root, Coallescated, recorder());
    kobu::test::dispatchPendingMessages();
    events.clear();

    root.appendChild (extra, nullptr);
    root.removeChild (c1, nullptr);
    kobu::test::dispatchPendingMessages();

    // The children go from c1, c2, c3 to c2, c3, extra before the dispatch. The addition is
    // reported as the whole current list, so c2 and c3 appear again although they were not added
    // now, and the removal of c1 follows as an event of its own.
    EXPECT_EQ (events, (Events { { c2, true }, { c3, true }, { extra, true }, { c1, false } }));
}

TEST_F (ChildListeners, CancelledListenerReportsNothingMore)
{
    ChildListener listener;
    listener.setCallback (root, Asynchronously, recorder());
    // The initial report is still waiting at this point, so cancelling has to drop it as well as
    // ignore the addition that follows.
    listener.cancel();

    root.appendChild (extra, nullptr);
    kobu::test::dispatchPendingMessages();

    EXPECT_TRUE (events.empty());
}

TEST_F (ChildListeners, CallbackThatChangesTheChildrenDuringTheInitialReportDoesNotBreakTheWalk)
{
    ChildListener listener;

    listener.setCallback (root, Synchronously, [&] (juce::ValueTree& t, bool added)
    {
        // Recorded before the tree is changed, because the removals call this same callback again
        // from inside removeAllChildren(). Recording afterwards would place c1's addition behind
        // its removal.
        events.push_back ({ t, added });

        // Checking added keeps the later removal report of c1 from clearing the children a second
        // time.
        if (t == c1 && added)
            root.removeAllChildren (nullptr);
    });

    // The removals are reported as they happen, and the walk goes on without reporting the
    // removed children as added.
    EXPECT_EQ (events, (Events { { c1, true }, { c3, false }, { c2, false }, { c1, false } }));
    EXPECT_EQ (root.getNumChildren(), 0);
}

TEST_F (ChildListeners, ListenerDeletedByItsCallbackEndsTheWalk)
{
    auto listener = std::make_unique<ChildListener>();

    // Attached asynchronously, so the callback that deletes the listener runs from the message
    // loop and not inside this call.
    listener->setCallback (root, Asynchronously, [&] (juce::ValueTree& t, bool added)
    {
        events.push_back ({ t, added });
        listener.reset();
    });

    kobu::test::dispatchPendingMessages();
    // Three children were due to be reported, but the listener is gone after the first, so the
    // count is 1.
    EXPECT_EQ (events.size(), 1u);
}

//==============================================================================
/** Root > Container (X) > Node, and Root > Other. */
class TypedChildListener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root.appendChild (container, nullptr);
        container.appendChild (node, nullptr);
        root.appendChild (other, nullptr);
        // The filter names types of parents, not of the reported children. Of this tree only
        // container has type X, so only changes among its children count.
        listener.setParentTypes ({ "X" });
    }

    juce::ValueTree root = makeTree ("Root", "root");
    juce::ValueTree container = makeTree ("X", "container");
    juce::ValueTree node = makeTree ("Node", "node");
    juce::ValueTree other = makeTree ("Other", "other");
    RecursiveTypedChildListener listener;
    Events events;
};

TEST_F (TypedChildListener, ReportsChildrenOfListedParentTypesAnywhereBelow)
{
    listener.setCallback (root, Synchronously, [&] (juce::ValueTree& t, bool a) { events.push_back ({ t, a }); });
    events.clear();

    // The one child to be reported has an unlisted type, while the two of type X go under unlisted
    // parents. A filter on the child's own type would report exactly the other two.
    auto anyType = makeTree ("Whatever", "w");
    node.appendChild (makeTree ("X", "nested"), nullptr);   // parent type Node: not reported
    container.appendChild (anyType, nullptr);               // parent type X: reported
    other.appendChild (makeTree ("X", "x2"), nullptr);     // parent type Other: not reported

    EXPECT_EQ (events, (Events { { anyType, true } }));

    container.removeChild (node, nullptr);
    EXPECT_EQ (events.back(), (Event { node, false }));
    // container held node at index 0 and anyType at index 1, so the removal of node gives 0.
    EXPECT_EQ (listener.getLastIndex(), 0);
    EXPECT_EQ (listener.getLastParent(), container);
}

TEST_F (TypedChildListener, SynchronousInitialReportNamesTheListedContainers)
{
    auto nested = makeTree ("X", "nested");
    node.appendChild (nested, nullptr);

    listener.setCallback (root, Synchronously, [&] (juce::ValueTree& t, bool a) { events.push_back ({ t, a }); });

    // On attaching, the listener names the trees of a listed type themselves, at any depth, and
    // not their children: node lies inside container but is absent. Later changes are reported the
    // other way round, by the child.
    EXPECT_EQ (events, (Events { { container, true }, { nested, true } }));
    // An initial report stands for no single change, so there is no child index to give.
    EXPECT_EQ (listener.getLastIndex(), -1);
}

TEST_F (TypedChildListener, AsynchronousInitialReportNamesTheDirectChildren)
{
    listener.setCallback (root, Asynchronously, [&] (juce::ValueTree& t, bool a) { events.push_back ({ t, a }); });
    kobu::test::dispatchPendingMessages();

    // In this mode the first report is the root's direct children without the type filter: other
    // is named although its type is not listed.
    EXPECT_EQ (events, (Events { { container, true }, { other, true } }));
}

//==============================================================================
/** The chain Root > A > B > N. */
class RemoveListeners : public ::testing::Test
{
public:
    void SetUp() override
    {
        root.appendChild (a, nullptr);
        a.appendChild (b, nullptr);
        b.appendChild (n, nullptr);
    }

    /** Builds a new chain, for one case of a table. */
    void SetUpFresh()
    {
        // Assigning points the handles at new nodes, so a chain that an earlier case took apart
        // has no influence on the next one.
        root = makeTree ("Root", "root");
        a = makeTree ("T", "a");
        b = makeTree ("T", "b");
        n = makeTree ("T", "n");
        SetUp();
        removed.clear();
    }

    RemoveListener::RemoveCallback recorder()
    {
        return [this] (juce::ValueTree& t) { removed.push_back (t); };
    }

    // Public, because the case table forms pointers such as &RemoveListeners::b, which a test
    // class derived from this fixture could not do with protected members.
    juce::ValueTree root = makeTree ("Root", "root"), a = makeTree ("T", "a"), b = makeTree ("T", "b"), n = makeTree ("T", "n");
    std::vector<juce::ValueTree> removed;
};

TEST_F (RemoveListeners, RemovalOfTheTreeOrAnAncestorIsReportedByMode)
{
    // parent and child name the link to cut, and expected the tree the callback should receive, or
    // null for no report. Pointers to members are used because SetUpFresh() replaces the trees for
    // every case.
    struct Case { const char* name; bool recursive; AsyncMode mode; juce::ValueTree RemoveListeners::* parent; juce::ValueTree RemoveListeners::* child; juce::ValueTree RemoveListeners::* expected; };

    // The listener always watches n. A flat one reacts only when n leaves its own parent b. A
    // recursive one also reacts when b leaves a: synchronously it receives the removed ancestor b,
    // asynchronously the watched tree n. Taking a from the root is not reported, even to a
    // recursive listener.
    const Case cases[] = {
        { "own removal, flat",            false, Synchronously,  &RemoveListeners::b,    &RemoveListeners::n, &RemoveListeners::n },
        { "ancestor removal, flat",       false, Synchronously,  &RemoveListeners::a,    &RemoveListeners::b, nullptr },
        { "own removal, recursive",       true,  Synchronously,  &RemoveListeners::b,    &RemoveListeners::n, &RemoveListeners::n },
        { "ancestor removal, recursive",  true,  Synchronously,  &RemoveListeners::a,    &RemoveListeners::b, &RemoveListeners::b },
        { "ancestor removal, async",      true,  Asynchronously, &RemoveListeners::a,    &RemoveListeners::b, &RemoveListeners::n },
        { "removal from the top",         true,  Synchronously,  &RemoveListeners::root, &RemoveListeners::a, nullptr },
    };

    for (auto& c : cases)
    {
        SetUpFresh();

        RemoveListener listener;
        listener.setCallback (n, c.mode, c.recursive, recorder());
        (this->*c.parent).removeChild (this->*c.child, nullptr);
        // Run for the synchronous cases too, so that a second, late report would show up in the
        // count.
        kobu::test::dispatchPendingMessages();

        if (c.expected == nullptr)
        {
            EXPECT_TRUE (removed.empty()) << c.name;
        }
        else
        {
            // Stops the test when the count is wrong, so the next line never reads from an empty
            // list.
            ASSERT_EQ (removed.size(), 1u) << c.name;
            EXPECT_EQ (removed[0], this->*c.expected) << c.name;
        }
    }
}

TEST_F (RemoveListeners, StaysAttachedAndReportsAgain)
{
    RemoveListener listener;
    listener.setCallback (n, Synchronously, false, recorder());

    b.removeChild (n, nullptr);
    // Putting n back reports nothing and needs no new setCallback(): two removals give two
    // entries.
    b.appendChild (n, nullptr);
    b.removeChild (n, nullptr);

    EXPECT_EQ (removed.size(), 2u);
}

TEST_F (RemoveListeners, TreeWithoutParentIsWatchedOnceTheMessageLoopRuns)
{
    auto loose = makeTree ("T", "loose");
    RemoveListener listener;
    // Without a parent there is nothing to attach to yet, so even a synchronous listener waits for
    // the message loop. The addition and removal right below therefore go unnoticed.
    listener.setCallback (loose, Synchronously, true, recorder());

    b.appendChild (loose, nullptr);
    b.removeChild (loose, nullptr);
    EXPECT_TRUE (removed.empty());

    // loose has a parent again when the message loop runs, so the listener is attached now. Being
    // recursive, it then reports b when b is taken from a with loose inside.
    b.appendChild (loose, nullptr);
    kobu::test::dispatchPendingMessages();

    a.removeChild (b, nullptr);
    ASSERT_EQ (removed.size(), 1u);
    EXPECT_EQ (removed[0], b);
}

TEST_F (RemoveListeners, OnlyTheLastSetCallbackTakesEffect)
{
    auto loose = makeTree ("T", "loose");
    RemoveListener listener;
    listener.setCallback (loose, Synchronously, false, recorder());   // deferred
    listener.setCallback (n, Synchronously, false, recorder());       // at once

    // Gives loose a parent before the dispatch, so a deferred attachment left over from the first
    // call would succeed and report the removal below.
    b.appendChild (loose, nullptr);
    kobu::test::dispatchPendingMessages();

    b.removeChild (loose, nullptr);
    EXPECT_TRUE (removed.empty());

    b.removeChild (n, nullptr);
    EXPECT_EQ (removed.size(), 1u);
}

TEST_F (RemoveListeners, CancelledOrDestroyedListenerReportsNothing)
{
    {
        RemoveListener listener;
        listener.setCallback (n, Synchronously, true, recorder());
        listener.cancel();
        // A recursive listener on n would report b here, had it not been cancelled.
        a.removeChild (b, nullptr);
        EXPECT_TRUE (removed.empty());
    }

    {
        auto loose = makeTree ("T", "loose");
        auto listener = std::make_unique<RemoveListener>();
        listener->setCallback (loose, Synchronously, false, recorder());
        // Destroyed while its attachment is still pending. loose then gets a parent, so the
        // pending step would have a tree to attach to if it still ran.
        listener.reset();
        root.appendChild (loose, nullptr);
        kobu::test::dispatchPendingMessages();
        root.removeChild (loose, nullptr);
        EXPECT_TRUE (removed.empty());
    }
}

} // namespace kobu::child_listener_tests
