#pragma once

#include "nodegraph/routing/GlobalRoutingNodeBase.h"
#include "nodegraph/routing/ui/SlotBaseEditor.h"

namespace vantra::routing
{

/** The editor of "global_send" and "global_receive" (256 x 130): the slot chooser (a
    receive lists only the signal slots whose specs fit its own), the "new" button (sends
    only), a status box with the connection result or who the node is connected to, and a
    meter of the slot's level while it has a send node and a receiver.
*/
class GlobalRoutingNodeBase::Editor : public SlotBaseEditor<GlobalRoutingNodeBase>
{
public:
    Editor (GlobalRoutingNodeBase* node, kobu::PooledUIUpdater* updater);

    /** The editor factory of both nodes (object: the node). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    bool isValidSlot (GlobalRoutingManager::SlotBase& slot) override;
    void refreshConnection() override;

    /** The text of the status box (connection result, or the connection's other end). */
    juce::String getStatusText() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Editor)
};

} // namespace vantra::routing
