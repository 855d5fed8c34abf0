/*
 * Hosts one combo box and centres it.
 */
#include "nodegraph/ui/FixBlockXComponent.h"

#include "nodegraph/NodeBase.h"

namespace vantra
{

FixBlockXComponent::FixBlockXComponent (NodeBase* n)
    : comboBox ("64", "BlockSize")
{
    addAndMakeVisible (comboBox);

    // Without a node the box is left unbound and gets none of these items.
    if (n != nullptr)
        comboBox.initialiseFromNode ({ "8", "16", "32", "64", "128", "256" }, n);

    setSize (148, 32);
}

FixBlockXComponent::~FixBlockXComponent() = default;

void FixBlockXComponent::resized()
{
    // At 148 by 32 the box starts at x = 10, y = 0.
    comboBox.setBounds ((getWidth() - 128) / 2, (getHeight() - 32) / 2, 128, 32);
}

} // namespace vantra
