#include "update/ValueTreeChildListeners.h"
#include "update/ValueTreePropertyListeners.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kobu::property_listener_tests
{

using namespace kobu::valuetree;

const juce::Identifier A ("A"), B ("B"), C ("C");

/** One reported property change. */
struct Report
{
    juce::String id;
    juce::var value;

    bool operator== (const Report& other) const { return id == other.id && value.equalsWithSameType (other.value); }
};

std::ostream& operator<< (std::ostream& os, const Report& r)
{
    return os << r.id << "=" << r.value.toString();
}

using Reports = std::vector<Report>;

/** A tree with A = 1 and a child, and a place to collect reports. */
class PropertyListeners : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree.setProperty (A, 1, nullptr);
        tree.appendChild (child, nullptr);
    }

    PropertyListener::PropertyCallback recorder()
    {
        return [this] (const juce::Identifier& id, const juce::var& value) { reports.push_back ({ id.toString(), value }); };
    }

    juce::ValueTree tree { "Tree" };
    juce::ValueTree child { "Child" };
    Reports reports;
};

TEST_F (PropertyListeners, AttachingReportsTheCurrentStateInEveryMode)
{
    struct Case { juce::Array<juce::Identifier> ids; AsyncMode mode; Reports atOnce; Reports afterDelivery; };

    const Case cases[] = {
        { { A, B }, Synchronously,  { { "A", 1 }, { "B", {} } }, {} },
        { { A, B }, Asynchronously, {},                          { { "A", 1 } } },
        { {},       Synchronously,  { { "A", 1 } },              {} },
        { {},       Asynchronously, {},                          { { "A", 1 } } },
        { { A },    Coallescated,   {},                          { { "Coallescated", {} } } },
        { { A },    Unregistered,   {},                          {} },
    };

    for (auto& c : cases)
    {
        reports.clear();
        PropertyListener listener;
        listener.setCallback (tree, c.ids, c.mode, recorder());
        EXPECT_EQ (reports, c.atOnce) << "mode " << (int) c.mode;

        reports.clear();
        kobu::test::dispatchPendingMessages();
        EXPECT_EQ (reports, c.afterDelivery) << "mode " << (int) c.mode;
    }
}

TEST_F (PropertyListeners, SameValueOnAnotherPropertyIsStillReported)
{
    PropertyListener listener;
    listener.setCallback (tree, {}, Synchronously, recorder());
    reports.clear();

    tree.setProperty (B, 1, nullptr);
    tree.setProperty (C, 1, nullptr);
    tree.setProperty (A, 2, nullptr);

    EXPECT_EQ (reports, (Reports { { "B", 1 }, { "C", 1 }, { "A", 2 } }));
}

TEST_F (PropertyListeners, UnchangedValueIsDroppedAndRemovalReportsVoid)
{
    PropertyListener listener;
    listener.setCallback (tree, { A }, Synchronously, recorder());
    reports.clear();

    tree.setProperty (A, 5, nullptr);
    tree.sendPropertyChangeMessage (A);
    tree.removeProperty (A, nullptr);
    tree.setProperty (A, 5, nullptr);

    EXPECT_EQ (reports, (Reports { { "A", 5 }, { "A", {} }, { "A", 5 } }));
}

TEST_F (PropertyListeners, AsynchronousDeliveryGivesOneCallbackPerPropertyWithTheNewestValue)
{
    PropertyListener listener;
    listener.setCallback (tree, {}, Asynchronously, recorder());
    kobu::test::dispatchPendingMessages();
    reports.clear();

    tree.setProperty (A, 2, nullptr);
    tree.setProperty (A, 3, nullptr);
    tree.setProperty (B, "x", nullptr);
    tree.setProperty (A, 4, nullptr);
    EXPECT_TRUE (reports.empty());

    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (reports, (Reports { { "A", 4 }, { "B", "x" } }));
}

TEST_F (PropertyListeners, MergedModeGivesOneCallback)
{
    PropertyListener listener;
    listener.setCallback (tree, {}, Coallescated, recorder());
    kobu::test::dispatchPendingMessages();
    reports.clear();

    for (int i = 0; i < 5; ++i)
        tree.setProperty (i % 2 == 0 ? A : B, i + 10, nullptr);

    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (reports, (Reports { { "Coallescated", {} } }));
}

TEST_F (PropertyListeners, ChangesBelowTheWatchedTreeAreIgnored)
{
    PropertyListener listener;
    listener.setCallback (tree, {}, Synchronously, recorder());
    AnyPropertyListener any;
    any.setCallback (tree, Synchronously, recorder());
    reports.clear();

    child.setProperty (A, 7, nullptr);
    EXPECT_TRUE (reports.empty());

    tree.setProperty (C, 7, nullptr);
    EXPECT_EQ (reports, (Reports { { "C", 7 }, { "C", 7 } }));
}

TEST_F (PropertyListeners, AnyPropertyListenerSendsNothingOnAttachAndThenEveryChange)
{
    AnyPropertyListener listener;
    listener.setCallback (tree, Asynchronously, recorder());
    kobu::test::dispatchPendingMessages();
    EXPECT_TRUE (reports.empty());

    tree.setProperty (B, 1, nullptr);
    tree.setProperty (A, 2, nullptr);
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (reports, (Reports { { "B", 1 }, { "A", 2 } }));
}

TEST_F (PropertyListeners, CancelledOrDestroyedListenerDeliversNothingQueued)
{
    for (auto destroy : { false, true })
    {
        reports.clear();
        auto listener = std::make_unique<PropertyListener>();
        listener->setCallback (tree, {}, Asynchronously, recorder());
        tree.setProperty (B, destroy ? 20 : 10, nullptr);

        if (destroy)
            listener.reset();
        else
            listener->cancel();

        tree.setProperty (C, 1, nullptr);
        kobu::test::dispatchPendingMessages();
        EXPECT_TRUE (reports.empty()) << (destroy ? "destroyed" : "cancelled");
    }
}

TEST_F (PropertyListeners, MovingToAnotherTreeReplacesTheQueue)
{
    juce::ValueTree other ("Other");
    other.setProperty (B, "b", nullptr);
    other.setProperty (C, "c", nullptr);

    PropertyListener listener;
    listener.setCallback (tree, { A, B }, Asynchronously, recorder());
    tree.setProperty (A, 9, nullptr);

    listener.setCallback (other, listener.getWatchedIds(), Asynchronously, recorder());
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (reports, (Reports { { "B", "b" } }));

    reports.clear();
    tree.setProperty (A, 10, nullptr);
    kobu::test::dispatchPendingMessages();
    EXPECT_TRUE (reports.empty());
}

TEST_F (PropertyListeners, AListenerMovedToAnotherTreeReportsAChangeToTheValueTheOldTreeLastHad)
{
    // A change on the old tree is passed on (A = 5 there); the new tree's A then goes from 3
    // to 5, a change of that tree, which reaches the callback.
    struct Case { const char* name; std::function<void (juce::ValueTree)> attach; };

    AnyPropertyListener any;
    PropertyListener listed, all;

    const Case cases[] = {
        { "any property", [&] (juce::ValueTree t) { any.setCallback (t, Synchronously, recorder()); } },
        { "listed property", [&] (juce::ValueTree t) { listed.setCallback (t, { A }, Synchronously, recorder()); } },
        { "every property", [&] (juce::ValueTree t) { all.setCallback (t, {}, Synchronously, recorder()); } },
    };

    for (auto& c : cases)
    {
        juce::ValueTree first ("First"), second ("Second");
        first.setProperty (A, 1, nullptr);
        second.setProperty (A, 3, nullptr);

        c.attach (first);
        first.setProperty (A, 5, nullptr);

        c.attach (second);
        reports.clear();
        second.setProperty (A, 5, nullptr);

        EXPECT_EQ (reports, (Reports { { "A", 5 } })) << c.name;
    }
}

TEST_F (PropertyListeners, ChangeMadeByACallbackDuringADeliveryIsDeliveredNext)
{
    PropertyListener listener;

    listener.setCallback (tree, { A }, Asynchronously, [&] (const juce::Identifier& id, const juce::var& value)
    {
        reports.push_back ({ id.toString(), value });

        if ((int) value == 2)
            tree.setProperty (A, 3, nullptr);
    });

    kobu::test::dispatchPendingMessages();
    tree.setProperty (A, 2, nullptr);
    kobu::test::dispatchPendingMessages();

    EXPECT_EQ (reports, (Reports { { "A", 1 }, { "A", 2 }, { "A", 3 } }));
}

TEST_F (PropertyListeners, CallbackMayCancelOrDeleteItsListenerDuringADelivery)
{
    for (auto destroy : { false, true })
    {
        reports.clear();
        auto listener = std::make_unique<PropertyListener>();

        listener->setCallback (tree, {}, Asynchronously, [&] (const juce::Identifier& id, const juce::var& value)
        {
            reports.push_back ({ id.toString(), value });

            if (destroy)
                listener.reset();
            else
                listener->cancel();
        });

        tree.setProperty (B, 2, nullptr);
        kobu::test::dispatchPendingMessages();

        EXPECT_EQ (reports.size(), 1u) << (destroy ? "destroyed" : "cancelled");
    }
}

TEST_F (PropertyListeners, CancelReleasesWhatTheCallbackHoldsInEveryListenerKind)
{
    // The token stands for what an owner's callback captures (a component, a buffer): once
    // cancel() returns, the listener must not keep it alive.
    using Token = std::shared_ptr<int>;
    using Attach = std::function<std::unique_ptr<Base> (juce::ValueTree&, const Token&)>;

    struct Case { const char* kind; Attach attach; };

    const Case cases[] = {
        { "child", [] (juce::ValueTree& t, const Token& token)
          {
              auto l = std::make_unique<ChildListener>();
              l->setCallback (t, Asynchronously, [token] (juce::ValueTree&, bool) {});
              return l;
          } },
        { "any property", [] (juce::ValueTree& t, const Token& token)
          {
              auto l = std::make_unique<AnyPropertyListener>();
              l->setCallback (t, Asynchronously, [token] (const juce::Identifier&, const juce::var&) {});
              return l;
          } },
        { "property", [] (juce::ValueTree& t, const Token& token)
          {
              auto l = std::make_unique<PropertyListener>();
              l->setCallback (t, { A }, Asynchronously, [token] (const juce::Identifier&, const juce::var&) {});
              return l;
          } },
        { "recursive property", [] (juce::ValueTree& t, const Token& token)
          {
              auto l = std::make_unique<RecursivePropertyListener>();
              l->setCallback (t, { A }, Asynchronously, [token] (juce::ValueTree&, const juce::Identifier&) {});
              return l;
          } },
    };

    for (const auto& c : cases)
    {
        auto token = std::make_shared<int> (0);
        auto listener = c.attach (tree, token);
        tree.setProperty (A, 2, nullptr);
        ASSERT_GT (token.use_count(), 1) << c.kind;

        listener->cancel();
        EXPECT_EQ (token.use_count(), 1) << c.kind;

        kobu::test::dispatchPendingMessages();
        tree.setProperty (A, 1, nullptr);
    }
}

//==============================================================================
TEST_F (PropertyListeners, RecursiveListenerReportsTheChangedTreeForWatchedIdsOnly)
{
    std::vector<std::pair<juce::ValueTree, juce::String>> seen;
    auto record = [&] (juce::ValueTree& t, const juce::Identifier& id) { seen.push_back ({ t, id.toString() }); };

    RecursivePropertyListener nothingWatched;
    nothingWatched.setCallback (tree, {}, Synchronously, record);
    child.setProperty (A, 2, nullptr);
    EXPECT_TRUE (seen.empty());

    RecursivePropertyListener sync;
    sync.setCallback (tree, { A }, Synchronously, record);
    child.setProperty (A, 3, nullptr);
    child.setProperty (B, 3, nullptr);
    tree.setProperty (A, 3, nullptr);

    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[0].first, child);
    EXPECT_EQ (seen[1].first, tree);
}

TEST_F (PropertyListeners, RecursiveListenerQueuesEveryChangeAsynchronously)
{
    std::vector<juce::ValueTree> seen;
    RecursivePropertyListener listener;
    listener.setCallback (tree, { A }, Asynchronously, [&] (juce::ValueTree& t, const juce::Identifier&) { seen.push_back (t); });

    for (int i = 0; i < 3; ++i)
        child.setProperty (A, i + 100, nullptr);

    EXPECT_TRUE (seen.empty());
    kobu::test::dispatchPendingMessages();

    EXPECT_EQ (seen, (std::vector<juce::ValueTree> { child, child, child }));
}

TEST_F (PropertyListeners, RecursiveQueueKeepsEveryChangeWhileNobodyDelivers)
{
    // More changes than any fixed queue of a few thousand entries would hold, between two
    // deliveries: each one is a callback, in order, with its own tree.
    std::vector<std::pair<juce::ValueTree, int>> seen;
    RecursivePropertyListener listener;
    listener.setCallback (tree, { A }, Asynchronously, [&] (juce::ValueTree& t, const juce::Identifier& id)
    {
        seen.emplace_back (t, (int) t.getProperty (id));
    });

    constexpr int numChanges = 20000;

    for (int i = 0; i < numChanges; ++i)
        (i % 2 == 0 ? child : tree).setProperty (A, i + 10, nullptr);

    kobu::test::dispatchPendingMessages();
    ASSERT_EQ ((int) seen.size(), numChanges);

    // Read at delivery time: the newest value of each tree, from the tree that changed.
    EXPECT_EQ (seen.front().first, child);
    EXPECT_EQ (seen[1].first, tree);
    EXPECT_EQ (seen.back().first, tree);
    EXPECT_EQ (seen.front().second, numChanges + 8);
    EXPECT_EQ (seen.back().second, numChanges + 9);
}

} // namespace kobu::property_listener_tests
