// The data of a matrix target's modulation popup menu (assign, remove and custom items by
// menu id) and the container's broadcasters that the interface of the matrix listens to.

#include "GlobalModulationTestHelpers.h"

#include "modules/generators/GlobalContainerMatrixModulationPopupData.h"
#include "support/MessageLoop.h"

#include <vector>

namespace kobu::test
{

class GlobalContainerPopupDataTest : public GlobalModulationTest
{
protected:
    static juce::Array<int> ids (const juce::Array<GlobalContainerMatrixModulationPopupData::Item>& items)
    {
        juce::Array<int> result;

        for (const auto& i : items)
            result.add (i.menuId);

        return result;
    }
};

TEST_F (GlobalContainerPopupDataTest, TheMenuAssignsUnconnectedSourcesAndRemovesConnectedOnes)
{
    auto* container = addContainer();
    auto matrix = container->getRuntimeSource().getMatrixData();
    MatrixIds::Helpers::addConnection (matrix, "Cutoff", 1);
    MatrixIds::Helpers::addConnection (matrix, "Other", 0);

    auto popup = container->createMatrixPopupData ("Cutoff");
    EXPECT_EQ (popup->getSourceNames(), juce::StringArray ({ "LFO", "Env", "Vel" }));

    auto menu = popup->createMenu();
    EXPECT_EQ (menu.header, "Modulation for Cutoff");
    EXPECT_EQ (menu.assignMenuName, "Assign");
    EXPECT_TRUE (menu.assignEnabled);
    EXPECT_EQ (ids (menu.assignItems), juce::Array<int> ({ 10000, 10002 }));
    ASSERT_EQ (menu.removeItems.size(), 1);
    EXPECT_EQ (menu.removeItems[0].menuId, 11000);
    EXPECT_EQ (menu.removeItems[0].text, "Remove Env");

    struct Case { const char* name; int menuId; bool handled; int connectionsOfTarget; };

    // Each result in turn: assign the velocity, remove the envelope (the first removable of
    // the last menu), then ids that are not the object's or name nothing.
    const Case cases[] = {
        { "assign Vel",               10002, true,  2 },
        { "remove Env",               11000, true,  1 },
        { "removal out of range",     11005, true,  1 },
        { "an id of another owner",   5000,  false, 1 },
        { "an id of its own without a meaning", 9500, true, 1 },
    };

    auto count = [&matrix]
    {
        int n = 0;

        for (const auto& c : matrix)
            n += c[MatrixIds::TargetId].toString() == "Cutoff" ? 1 : 0;

        return n;
    };

    mc.getControlUndoManager()->beginNewTransaction();

    for (const auto& c : cases)
    {
        EXPECT_EQ (popup->handlePopupMenuResult (c.menuId), c.handled) << c.name;
        EXPECT_EQ (count(), c.connectionsOfTarget) << c.name;
    }

    // What remains: the velocity, removable now; the other target's connection stays.
    EXPECT_TRUE (popup->isConnected (2));
    EXPECT_FALSE (popup->isConnected (1));
    EXPECT_EQ (ids (popup->createMenu().removeItems), juce::Array<int> ({ 11000 }));
    EXPECT_EQ (matrix.getNumChildren(), 2);

    // The edits go through the control undo manager.
    mc.getControlUndoManager()->undo();
    EXPECT_TRUE (popup->isConnected (1));
    EXPECT_FALSE (popup->isConnected (2));
}

TEST_F (GlobalContainerPopupDataTest, CustomItemsAreListedAndSentWithTheirTarget)
{
    auto* container = addContainer();

    struct Case { juce::StringArray items; bool separator; };
    const Case cases[] = { { {}, false }, { { "Learn" }, false }, { { "Learn", "Reset" }, true } };

    for (const auto& c : cases)
    {
        container->setCustomPopupItems (c.items);
        const auto menu = container->createMatrixPopupData ("Cutoff")->createMenu();
        EXPECT_EQ (menu.separatorBeforeCustomItems, c.separator) << c.items.joinIntoString (",");
        ASSERT_EQ (menu.customItems.size(), c.items.size());

        for (int i = 0; i < c.items.size(); ++i)
        {
            EXPECT_EQ (menu.customItems[i].menuId, 12000 + i);
            EXPECT_EQ (menu.customItems[i].text, c.items[i]);
        }
    }

    struct Listener
    {
        std::vector<std::pair<int, juce::String>> received;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    } listener;

    container->popupItemBroadcaster.addListener (listener, [] (Listener& l, int index, juce::String target)
    {
        l.received.emplace_back (index, target);
    }, false);

    EXPECT_TRUE (container->createMatrixPopupData ("Cutoff")->handlePopupMenuResult (12001));
    ASSERT_TRUE (runMessageLoopUntil ("the custom item to arrive", [&listener] { return ! listener.received.empty(); }));
    EXPECT_EQ (listener.received.back(), std::make_pair (1, juce::String ("Cutoff")));
}

TEST_F (GlobalContainerPopupDataTest, ANewContainersBroadcastersStartFromItsOwnSettings)
{
    // What a listener that asks for the last values hears before anything was sent: the
    // target settings come with the container's own settings object, never a null one.
    auto* container = addContainer();
    auto& properties = container->getMatrixProperties();

    EXPECT_EQ (properties.targetBroadcaster.getLastValue(), std::make_tuple (&properties, juce::String()));
    EXPECT_EQ (container->popupItemBroadcaster.getLastValue(), std::make_tuple (0, juce::String()));
    EXPECT_EQ (container->selectedSourceBroadcaster.getLastValue(), std::make_tuple (0));
    EXPECT_EQ (container->dragBroadcaster.getLastValue(), std::make_tuple (0, juce::String(), GlobalModulatorContainer::DragAction::DragEnd));
    EXPECT_TRUE (properties.selectableSources.load());
}

TEST_F (GlobalContainerPopupDataTest, AnEmptyOrDeletedContainerOffersNothingToAssign)
{
    auto* container = new GlobalModulatorContainer (&mc, "Empty", 8);
    root->getHandler()->add (container, nullptr);

    auto popup = container->createMatrixPopupData ("Cutoff");
    EXPECT_FALSE (popup->createMenu().assignEnabled);

    root->getHandler()->remove (container);
    EXPECT_TRUE (popup->createMenu().assignItems.isEmpty());
    EXPECT_TRUE (popup->handlePopupMenuResult (10000));
}

TEST_F (GlobalContainerPopupDataTest, TheDragBroadcasterDeliversEveryQueuedMessageInOrder)
{
    auto* container = addContainer();
    using Action = GlobalModulatorContainer::DragAction;

    struct Listener
    {
        std::vector<std::tuple<int, juce::String, Action>> received;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    } listener;

    container->dragBroadcaster.addListener (listener, [] (Listener& l, int source, juce::String target, Action a)
    {
        l.received.emplace_back (source, target, a);
    }, false);

    // A drag from its start over two targets to its drop and end.
    const std::tuple<int, juce::String, Action> messages[] = {
        { 2, {}, Action::DragStart }, { 2, "Cutoff", Action::Hover }, { 2, "Pitch", Action::DisabledHover },
        { 2, "Cutoff", Action::Drop }, { -1, {}, Action::DragEnd },
    };

    for (const auto& m : messages)
        container->dragBroadcaster.sendMessage (juce::sendNotificationAsync, std::get<0> (m), std::get<1> (m), std::get<2> (m));

    ASSERT_TRUE (runMessageLoopUntil ("the drag messages", [&listener] { return listener.received.size() >= 5; }));
    ASSERT_EQ (listener.received.size(), 5u);

    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (listener.received[i], messages[i]) << i;

    // The queue keeps 1,024 drags that wait for the message thread; a further one is not
    // queued, and the next tick still brings the 1,024 in order.
    listener.received.clear();

    for (int i = 0; i < 1025; ++i)
        container->dragBroadcaster.sendMessage (juce::sendNotificationAsync, i, "Cutoff", Action::Hover);

    ASSERT_TRUE (runMessageLoopUntil ("the queued drags", [&listener] { return listener.received.size() >= 1024; }));

    // A drag sent after them comes next: nothing of the first 1,025 is still on its way.
    container->dragBroadcaster.sendMessage (juce::sendNotificationAsync, -1, juce::String(), Action::DragEnd);
    ASSERT_TRUE (runMessageLoopUntil ("the drag end", [&listener] { return std::get<2> (listener.received.back()) == Action::DragEnd; }));

    ASSERT_EQ (listener.received.size(), 1025u);
    EXPECT_EQ (std::get<0> (listener.received.front()), 0);
    EXPECT_EQ (std::get<0> (listener.received[1023]), 1023);

    EXPECT_EQ ((int) Action::DragEnd, 0);
    EXPECT_EQ ((int) Action::DragStart, 1);
    EXPECT_EQ ((int) Action::Drop, 2);
    EXPECT_EQ ((int) Action::Hover, 3);
    EXPECT_EQ ((int) Action::DisabledHover, 4);
}

} // namespace kobu::test
