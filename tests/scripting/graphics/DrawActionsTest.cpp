/*
 * Checks how the draw-action handler moves actions from recording to painting. Added actions
 * collect in a list that painting can't see; a flush publishes them in place of the list before,
 * and an iterator takes a snapshot of what is published. Listeners hear of a flush through the
 * message loop, so the tests run that loop before they count calls.
 */
#include "scripting/graphics/DrawActionTestHelpers.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    struct CountingListener : public DrawActions::Handler::Listener
    {
        void newPaintActionsAvailable() override  { ++calls; }
        int calls = 0;
    };

    DrawActions::ActionBase* fill (juce::uint32 colour)
    {
        return new FillRectAction ({ 0.0f, 0.0f, 10.0f, 10.0f }, juce::Colour (colour));
    }
}

TEST (DrawActionsHandler, OnlyAFlushPublishesTheRecordedActions)
{
    DrawActions::Handler h;
    CountingListener l;
    h.addDrawActionListener (&l);
    // Adding the same listener again keeps a single entry.
    h.addDrawActionListener (&l);
    EXPECT_EQ (h.getNumListeners(), 1);

    h.addDrawAction (fill (0xff000001));
    EXPECT_TRUE (coloursOf (h).empty());

    h.flush();
    EXPECT_EQ (coloursOf (h), (std::vector<juce::uint32> { 0xff000001 }));

    // Recorded after the flush: not painted until the next one, which replaces the list.
    h.addDrawAction (fill (0xff000002));
    h.addDrawAction (fill (0xff000003));
    EXPECT_EQ (coloursOf (h), (std::vector<juce::uint32> { 0xff000001 }));

    h.flush();
    EXPECT_EQ (coloursOf (h), (std::vector<juce::uint32> { 0xff000002, 0xff000003 }));

    // Two flushes came before this, but just one call is required, so the handler may join
    // notifications.
    ASSERT_TRUE (runMessageLoopUntil ("the listener to hear of the flushes", [&] { return l.calls > 0; }));

    // An empty flush empties the painted list and still tells the listeners.
    const auto before = l.calls;
    h.flush();
    EXPECT_TRUE (coloursOf (h).empty());
    ASSERT_TRUE (runMessageLoopUntil ("the listener to hear of the empty flush", [&] { return l.calls > before; }));

    // Removing a listener also drops the entries of listeners that have gone.
    {
        CountingListener gone;
        h.addDrawActionListener (&gone);
    }

    // The entry of the destroyed listener still counts here: l and the dead one make 2, and
    // removing l clears both.
    EXPECT_EQ (h.getNumListeners(), 2);
    h.removeDrawActionListener (&l);
    EXPECT_EQ (h.getNumListeners(), 0);
}

TEST (DrawActionsHandler, ASnapshotIsNotDisturbedByALaterFlush)
{
    DrawActions::Handler h;
    juce::WeakReference<DrawActions::ActionBase> first (fill (0xff0000aa));
    h.addDrawAction (first.get());
    h.flush();

    // The snapshot holds references to the actions, so the weak reference stays valid although the
    // next flush publishes an empty list.
    DrawActions::Handler::Iterator snapshot (&h);
    h.flush();                       // releases the list the snapshot copied

    ASSERT_NE (first.get(), nullptr);    // still held by the snapshot
    EXPECT_EQ (snapshot.getNextAction(), first.get());
    EXPECT_EQ (snapshot.getNextAction(), nullptr);
}

TEST (DrawActionsHandler, ALayerLeftOpenIsPaintedAndTheNextRunStartsAtTheTop)
{
    DrawActions::Handler h;
    auto* layer = new DrawActions::ActionLayer();
    h.beginLayer (layer);
    h.addDrawAction (fill (0xff00ff00));
    h.flush();

    EXPECT_EQ (layer->getNumActions(), 1);
    // This iterator also keeps the layer alive past the second flush, which the last use of the
    // raw pointer relies on.
    DrawActions::Handler::Iterator it (&h);
    EXPECT_EQ (it.getNumActions(), 1);
    EXPECT_EQ (it.getNextAction(), layer);

    h.addDrawAction (fill (0xff0000ff));
    h.flush();
    EXPECT_EQ (coloursOf (h), (std::vector<juce::uint32> { 0xff0000ff }));
    EXPECT_EQ (layer->getNumActions(), 1);
}

TEST (DrawActionsHandler, AListenerThatIsGoneIsSkipped)
{
    DrawActions::Handler h;
    CountingListener kept;
    auto gone = std::make_unique<CountingListener>();
    h.addDrawActionListener (gone.get());
    h.addDrawActionListener (&kept);
    // The listener goes without being removed first, so its entry is still there when the flush
    // tells the others.
    gone = nullptr;

    h.flush();
    ASSERT_TRUE (runMessageLoopUntil ("the remaining listener to be told", [&] { return kept.calls == 1; }));
}

} // namespace kobu::test
