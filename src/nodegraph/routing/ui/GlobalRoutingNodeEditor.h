#pragma once

#include "markdown/ui/MarkdownRenderer.h"
#include "nodegraph/routing/GlobalRoutingNodeBase.h"
#include "nodegraph/routing/ui/SlotBaseEditor.h"

#include <memory>

namespace vantra::routing
{

/** The editor of "global_send" and "global_receive" (256 x 130): the slot chooser (a
    receive lists only the signal slots whose specs fit its own), the "new" button (sends
    only), a status box with the connection result or who the node is connected to, and a
    meter of the slot's level while it has a send node and a receiver.

    The status is markdown (a mismatch names its kind in bold and its values in code quotes;
    a connection names the other node in code quotes) and is drawn as such, at 13 points.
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
    /** The renderer of the status text, made again when the text changes. */
    kobu::MarkdownRenderer& getStatusRenderer (const juce::String& text);

    std::unique_ptr<kobu::MarkdownRenderer> statusRenderer;
    juce::String statusRendererText;

    JUCE_DECLARE_NON_COPYABLE (Editor)
};

} // namespace vantra::routing
