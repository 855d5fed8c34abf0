/*
 * Lays out and paints the box of the global cable node and refreshes it on each timer tick. The
 * tick holds the node's connection lock for reading while it sets the slider's visibility from the
 * stored modulation targets and passes the cable's value to the meter; the repaint is requested
 * after the lock is released. paint() derives its frame from the meter's bounds, so resized()
 * alone decides where both sit.
 */
#include "nodegraph/routing/ui/GlobalCableNodeEditor.h"

#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/ParameterSlider.h"

#include <functional>

namespace vantra::routing
{

GlobalCableNode::Editor::Editor (GlobalCableNode* node, kobu::PooledUIUpdater* updater)
    : SlotBaseEditor<GlobalCableNode> (node, updater, SlotType::Cable),
      dragHandle (updater)
{
    addAndMakeVisible (dragHandle);
    meter.type = kobu::VuMeter::SingleLevel;
    setSize (256, 114);
    initialiseSlotList();
}

// The cast from void* adjusts no address, so the object must have been passed as a GlobalCableNode
// pointer.
juce::Component* GlobalCableNode::Editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    // The node is its own object.
    return new Editor (static_cast<GlobalCableNode*> (object), updater);
}

void GlobalCableNode::Editor::resized()
{
    // Rows are cut from the top, each capped by the height left, so a small box shrinks the lower
    // rows to zero, never below. At 256 x 114, r = 32, c = 82, a = 10, b = 34 and e = 10: the
    // meter gets y = 52 and height 14, the handle y = 86 and height 28.
    const int w = getWidth(), h = getHeight(), r = juce::jmin (h, 32);
    const int c = h - r, a = juce::jmin (c, 10), b = juce::jmin (c - a, 34), e = juce::jmin (c - a - b, 10);
    const int q = juce::jmin (w, r), m = juce::jmin (w - q, r);

    meter.setBounds (10, r + a + 10, juce::jmax (w - 20, 0), juce::jmax (b - 20, 0));
    newButton.setBounds (5, 5, juce::jmax (q - 10, 0), juce::jmax (r - 10, 0));
    debugButton.setBounds (w - m + 5, 5, juce::jmax (m - 10, 0), juce::jmax (r - 10, 0));
    slotSelector.setBounds (q + 2, 2, juce::jmax (w - q - m - 4, 0), juce::jmax (r - 4, 0));
    dragHandle.setBounds (0, r + a + b + e, w, juce::jmax (c - a - b - e, 0));
}

void GlobalCableNode::Editor::paint (juce::Graphics& g)
{
    const auto box = meter.getBounds().expanded (5).toFloat();
    g.setColour (juce::Colour (0xff262626));
    g.fillRect (box);
    g.setColour (juce::Colour (0xff060609));
    g.drawRect (box, 1.0f);
}

bool GlobalCableNode::Editor::isOutputConnected() const
{
    // A node without this child yields an invalid tree with no children, which counts as
    // unconnected.
    if (auto* node = getNode())
        return node->getValueTree().getChildWithName ("ModulationTargets").getNumChildren() > 0;

    return false;
}

ParameterSlider* GlobalCableNode::Editor::findValueSlider() const
{
    // Searched afresh on each call, so no slider pointer is kept that could outlive its component.
    auto* nc = NodeComponent::findEnclosing (getParentComponent());

    if (nc == nullptr)
        return nullptr;

    // The node's first slider (its "Value"), depth first.
    std::function<ParameterSlider* (juce::Component&)> find = [&find] (juce::Component& c) -> ParameterSlider*
    {
        for (auto* child : c.getChildren())
        {
            if (auto* s = dynamic_cast<ParameterSlider*> (child))
                return s;

            if (auto* s = find (*child))
                return s;
        }

        return nullptr;
    };

    return find (*nc);
}

void GlobalCableNode::Editor::timerCallback()
{
    if (auto* node = getNode())
    {
        kobu::ReadWriteSpinLock::ScopedReadLock sl (node->getConnectionLock());

        // The slider would fight the cable while the output drives parameters.
        if (auto* slider = findValueSlider())
            slider->setVisible (! isOutputConnected());

        if (auto* cable = node->getCurrentCable())
            meter.setPeak ((float) cable->getValue());
    }

    repaint();
}

} // namespace vantra::routing
