#pragma once

#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/VantraExtraComponentBase.h"

#include <memory>

namespace vantra
{

class NodeBase;

/** The editor of a locked container's collapsed view: the container is shown as a plain node
    box, and this component names it ("Locked " and its factory path), offers the "goto"
    button that opens it and draws the "lock" icon.

    When the container holds a locked modulation source as a direct child (see
    ModulationSourceBaseComponent::findLockedModulationSource), the component also holds a
    drag handle for that child's output, in a strip min(h, 28) pixels high along its bottom
    edge, and is 256 x 60 pixels; otherwise it has no handle and is 128 x 22.

    Message thread only.
*/
class LockedContainerExtraComponent : public VantraExtraComponentBase
{
public:
    static constexpr int widthWithHandle = 256, heightWithHandle = 60;
    static constexpr int widthWithoutHandle = 128, heightWithoutHandle = 22;

    LockedContainerExtraComponent (NodeBase* container, kobu::PooledUIUpdater* updater);
    ~LockedContainerExtraComponent() override;

    /** True when the container's "Locked" property is set (and the node is a container). */
    static bool isLockedContainer (NodeBase* node);

    /** The drag handle, or null when the container holds no locked modulation source. */
    ModulationSourceBaseComponent* getDragHandle() const noexcept   { return dragHandle.get(); }

    juce::Button& getGotoButton() noexcept                          { return gotoButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** The height above the drag handle (all of it without one). */
    int getContentHeight() const noexcept;

    juce::WeakReference<NodeBase> node;
    std::unique_ptr<ModulationSourceBaseComponent> dragHandle;
    juce::TextButton gotoButton { "goto" };
    juce::Path lockIcon;
    juce::Rectangle<float> lockArea;

    JUCE_DECLARE_NON_COPYABLE (LockedContainerExtraComponent)
};

} // namespace vantra
