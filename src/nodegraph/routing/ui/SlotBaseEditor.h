#pragma once

#include "nodegraph/NodeBase.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "nodegraph/ui/NodePropertyValue.h"
#include "nodegraph/ui/TextQuestion.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "complexdata/ui/VuMeter.h"
#include "nodegraph/routing/ui/RoutingEditorPathFactory.h"
#include "nodegraph/routing/ui/RoutingIcons.h"
#include "ui/laf/KobuShapeButton.h"
#include "ui/laf/VantraComboBoxLookAndFeel.h"
#include "update/ValueTreeParentListener.h"

namespace vantra::routing
{

/** The common part of the editors of the global routing nodes: a chooser of the slots (of
    one kind) that the instance's manager has, bound to the node's "Connection"; a "new"
    button that asks for the name of a new slot and connects the node to it; an inert
    "debug" button without an icon; a level meter that the derived editor feeds.

    The chooser is rebuilt on the message thread after the manager announces a new list of
    that kind (from whichever thread) and when the node's tree moves to another parent. The
    name question is asked without a modal loop; a cancelled or empty answer changes
    nothing.

    T is the node class (with getManager() and getConnectionLock()); the node is held
    weakly. Message thread only.
*/
template <class T>
class SlotBaseEditor : public VantraExtraComponent<NodeBase>,
                       public juce::Value::Listener,
                       public juce::AsyncUpdater
{
public:
    using SlotType = GlobalRoutingManager::SlotType;

    SlotBaseEditor (T* node, kobu::PooledUIUpdater* updater, SlotType slotTypeToShow)
        : VantraExtraComponent<NodeBase> (node, updater),
          slotType (slotTypeToShow),
          manager (node != nullptr ? node->getManager() : nullptr)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &slotSelector, &newButton, &debugButton, &meter })
            this->addAndMakeVisible (c);

        slotSelector.setLookAndFeel (&comboLookAndFeel);
        slotSelector.setTextWhenNoChoicesAvailable ("No Slots available");
        slotSelector.setTextWhenNothingSelected ("No slot selected");
        slotSelector.setColour (juce::ComboBox::textColourId, juce::Colours::white);
        slotSelector.setColour (customTextColourId, juce::Colours::white);

        meter.linearStereoInput = true;
        meter.ledColour = juce::Colour (0xffaaaaaa);
        meter.backgroundColour = juce::Colours::transparentBlack;
        meter.setOpaque (false);
        meter.setInterceptsMouseClicks (false, false);

        if (manager != nullptr)
        {
            manager->slotListBroadcaster.pruneInvalidListeners();
            manager->slotListBroadcaster.addListener (*this, [] (SlotBaseEditor& e, SlotType type, const juce::StringArray&)
            {
                // Only marks the list: the chooser is rebuilt on the message thread.
                if (type == e.slotType)
                    e.triggerAsyncUpdate();
            });
        }

        if (node != nullptr)
        {
            connectionValue.referTo (getNodePropertyAsValue (*node, "Connection"));

            // A node moved into another container may meet other slots.
            parentListener.setCallback (node->getValueTree(), kobu::valuetree::Asynchronously, [this] { refreshSlotList(); });
        }

        connectionValue.addListener (this);

        slotSelector.onChange = [this]
        {
            connectionValue.setValue (slotSelector.getText());
        };

        newButton.onClick = [this] { askForNewSlot(); };
    }

    ~SlotBaseEditor() override
    {
        parentListener.cancel();
        connectionValue.removeListener (this);

        if (manager != nullptr)
            manager->slotListBroadcaster.removeListener (*this);

        cancelPendingUpdate();
    }

    /** The node, or null once it is gone. */
    T* getNode() const                                      { return dynamic_cast<T*> (getObject()); }

    /** Lists the slots of the editor's kind that isValidSlot() accepts, showing the
        connection's id as the chooser's text when it is among them.
    */
    virtual void refreshSlotList()
    {
        slotSelector.clear (juce::dontSendNotification);

        if (manager == nullptr)
            return;

        const auto current = connectionValue.toString();
        int itemId = 1;

        for (const auto& id : manager->getIdList (slotType))
        {
            auto slot = manager->findSlotBase (id, slotType);

            if (slot == nullptr || ! isValidSlot (*slot))
                continue;

            slotSelector.addItem (id, itemId++);

            if (id == current)
                slotSelector.setText (id, juce::dontSendNotification);
        }
    }

    /** True for the slots the chooser lists (every slot by default). */
    virtual bool isValidSlot (GlobalRoutingManager::SlotBase& slot)   { juce::ignoreUnused (slot); return true; }

    /** Shows the connection's id in the chooser. */
    virtual void refreshConnection()
    {
        slotSelector.setText (connectionValue.toString(), juce::dontSendNotification);
    }

    /** Asks for the name of a new slot (the name entry's standard question for a "Slot":
        "Enter name for Slot") and connects the node to it; a cancelled or empty answer
        changes nothing.
    */
    void askForNewSlot()
    {
        juce::Component::SafePointer<SlotBaseEditor> safe (this);

        TextQuestion::ask ("Slot", {}, {}, [safe] (bool answered, juce::String name)
        {
            if (answered && name.trim().isNotEmpty() && safe != nullptr)
                safe->connectionValue.setValue (name.trim());
        }, this);
    }

    void handleAsyncUpdate() override                       { refreshSlotList(); }
    void valueChanged (juce::Value&) override               { refreshConnection(); }

    juce::ComboBox& getSlotSelector() noexcept              { return slotSelector; }
    juce::ShapeButton& getNewButton() noexcept              { return newButton; }
    juce::ShapeButton& getDebugButton() noexcept            { return debugButton; }
    kobu::VuMeter& getMeter() noexcept                      { return meter; }
    juce::Value& getConnectionValue() noexcept              { return connectionValue; }

    /** The framework's colour id for the custom text of combo boxes. */
    static constexpr int customTextColourId = 0xff123536;

protected:
    /** Builds the chooser once the derived editor is complete. */
    void initialiseSlotList()
    {
        refreshConnection();
        refreshSlotList();
    }

    const SlotType slotType;
    GlobalRoutingManager::Ptr manager;
    juce::Value connectionValue;
    kobu::VantraComboBoxLookAndFeel comboLookAndFeel;
    juce::ComboBox slotSelector;
    kobu::KobuShapeButton newButton { "new", nullptr, RoutingEditorPathFactory() };
    // Clicking it does nothing, so it shows no icon either: an eye would offer an action the
    // editor does not have.
    kobu::KobuShapeButton debugButton { "debug", nullptr, GlobalRoutingManager::RoutingIcons() };
    kobu::VuMeter meter;
    kobu::valuetree::ParentListener parentListener;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SlotBaseEditor)
    JUCE_DECLARE_NON_COPYABLE (SlotBaseEditor)
};

} // namespace vantra::routing
