#pragma once

#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "ui/laf/KobuShapeButton.h"
#include "ui/laf/PathFactory.h"

#include <memory>

namespace vantra
{

class NodeBase;

/** The editor of a locked container's collapsed view: the container is shown as a plain node
    box, and this component names it ("Locked " and its factory path as "family::id"), offers
    the "goto" button that shows the container as the graph's root (with undo) and draws the
    "lock" icon. It is its own icon factory ("goto" and "lock"). The name is centred between
    margins of twice the height above the handle at both ends, and left out where it does not
    fit there with 10 pixels to spare.

    When the container holds a locked modulation source as a direct child (see
    ModulationSourceBaseComponent::findLockedModulationSource), the component also holds a
    drag handle for that child's output, in a strip min(h, 28) pixels high along its bottom
    edge, and is 256 x 60 pixels; otherwise it has no handle and is 128 x 22.

    getConnections() lists, once at construction, the "Connection" trees of the network that
    lie outside the container and drive automated parameters of nodes inside it (the
    container's own parameters left out): the cables the graph draws to the collapsed box.
    The component publishes where those cables end as "circleOffsetX" and "circleOffsetY".

    The pooled timer is stopped at construction; the component only repaints on demand.
    Message thread only.
*/
class LockedContainerExtraComponent : public VantraExtraComponent<NodeBase>,
                                      public kobu::PathFactory
{
public:
    static constexpr int widthWithHandle = 256, heightWithHandle = 60;
    static constexpr int widthWithoutHandle = 128, heightWithoutHandle = 22;

    LockedContainerExtraComponent (NodeBase* container, kobu::PooledUIUpdater* updater);
    ~LockedContainerExtraComponent() override;

    /** True when the container's "Locked" property is set (and the node is a container). */
    static bool isLockedContainer (NodeBase* node);

    /** Fills getConnections() again from the network's tree (see the class comment). */
    void initConnections();

    /** The connections from outside into the container's automated parameters. */
    const juce::Array<juce::ValueTree>& getConnections() const noexcept  { return connections; }

    /** The drag handle, or null when the container holds no locked modulation source. */
    ModulationSourceBaseComponent* getDragHandle() const noexcept   { return dragHandle.get(); }

    kobu::KobuShapeButton& getGotoButton() noexcept                 { return gotoButton; }

    /** Where the lock icon is drawn (empty when there is no room). */
    juce::Rectangle<float> getLockArea() const noexcept             { return lockIcon.getBounds(); }

    /** The text drawn beside the button ("Locked container::chain"). */
    juce::String getText() const;

    /** True when paint() has room for the text (see paint()). */
    bool showsText() const;

    juce::String getId() const override                             { return "LockedContainer"; }
    juce::Path createPath (const juce::String& id) const override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override                                   {}

private:
    /** The height above the drag handle (all of it without one). */
    int getContentHeight() const noexcept;

    /** The text area of paint(). */
    juce::Rectangle<int> getTextArea() const noexcept;

    std::unique_ptr<ModulationSourceBaseComponent> dragHandle;
    juce::Array<juce::ValueTree> connections;
    kobu::KobuShapeButton gotoButton;
    juce::Path lockIcon;

    JUCE_DECLARE_NON_COPYABLE (LockedContainerExtraComponent)
};

} // namespace vantra
