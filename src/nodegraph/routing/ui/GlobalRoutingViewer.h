#pragma once

#include "nodegraph/routing/GlobalRoutingManager.h"
#include "frontend/controller/ControlledObject.h"
#include "nodegraph/routing/ui/EditorBase.h"
#include "ui/laf/KobuShapeButton.h"
#include "update/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace kobu { class MainController; }

namespace vantra::routing
{

/** The global routing viewer: a read-only list of the global cables and signal slots of an
    instance, each with the number of its connections and, for cables, a bar of the current
    value. Debugging tools open it for the script object of the manager.

    It follows the manager's slot-list announcements: an announcement only marks its kind
    and wakes the component's async updater, and the rows are rebuilt on the message thread
    from the manager's list at that time (an announcement may come from any thread, and a
    slot removed meanwhile is not made again). The pooled UI timer repaints it, so that the
    value bars follow the cables.

    It holds the instance's manager (taken with getOrCreate) through its EditorBase, and
    belongs to the main controller it was made for.

    Message thread only, but for the announcements.
*/
class GlobalRoutingManager::DebugComponent : public juce::Component,
                                             public GlobalRoutingManager::EditorBase,
                                             public kobu::PooledUIUpdater::SimpleTimer,
                                             public kobu::ControlledObject,
                                             private juce::AsyncUpdater
{
public:
    explicit DebugComponent (kobu::MainController& mc);
    ~DebugComponent() override;

    /** One row: a slot, its connection count and its id in the slot's colour. */
    class Item : public juce::Component
    {
    public:
        explicit Item (GlobalRoutingManager::SlotBase::Ptr s);

        /** "(no connection)", "(1 connection)" or "(<n> connections)". */
        static juce::String getConnectionText (int numConnections);

        /** The number of connections the row shows: a cable's targets, a signal slot's send
            node and receivers.
        */
        int getNumConnections() const;

        GlobalRoutingManager::SlotBase& getSlot() const noexcept { return *slot; }

        void resized() override;

        /** Inert, and drawn without an icon (RoutingIcons). */
        kobu::KobuShapeButton gotoButton { "goto", nullptr, GlobalRoutingManager::RoutingIcons() };

    protected:
        /** The dark pill behind the row. */
        void paintBackground (juce::Graphics& g);

        /** The slot's circle and its id with the connection count, in the current font. */
        void paintSlot (juce::Graphics& g);

    private:
        GlobalRoutingManager::SlotBase::Ptr slot;
    };

    /** The row of a signal slot. */
    class SignalItem : public Item
    {
    public:
        using Item::Item;
        void paint (juce::Graphics& g) override;
    };

    /** The row of a cable, with the bar of its value. */
    class CableItem : public Item
    {
    public:
        using Item::Item;
        void paint (juce::Graphics& g) override;

        /** The frame of the value bar in a row of that size. */
        static juce::Rectangle<float> getBarFrame (float width, float height);

        /** The width of the bar's fill for the value in that frame. */
        static float getBarFillWidth (juce::Rectangle<float> frame, double value);
    };

    int getNumItems (GlobalRoutingManager::SlotType type) const;
    Item* getItem (GlobalRoutingManager::SlotType type, int index) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override                           { repaint(); }

private:
    void slotListChanged (GlobalRoutingManager::SlotType type);
    void handleAsyncUpdate() override;
    void rebuildItems (GlobalRoutingManager::SlotType type);

    juce::OwnedArray<Item> signalItems, cableItems;
    juce::Rectangle<float> cableHeaderArea, signalHeaderArea;
    std::atomic<bool> cablesChanged { false }, signalsChanged { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (DebugComponent)
    JUCE_DECLARE_NON_COPYABLE (DebugComponent)
};

} // namespace vantra::routing
