#pragma once

#include "nodegraph/ui/MultiColumnPropertyPanel.h"
#include "ui/laf/KoPropertyPanelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

class NodeBase;

/** The property rows of one tree of a node (a parameter's tree or the node's own), and one
    row for each entry of the node's "Properties".

    Each row edits its property directly through the node's undo manager; the row type
    follows the property: colours, modulation colours, number bars with limits, choices of
    converters and external modulation modes, toggles for flags and text fields for the
    rest. A parameter tree first gains the properties every parameter row list shows ("MinValue",
    "MaxValue", "StepSize", "SkewFactor", "TextToValueConverter", "Inverted", and for a
    parameter of the network's root node "ExternalModulation", "ModColour", "Page" and
    "SubGroup").

    A property whose id is among the hidden ids gets no row, neither from the tree nor from
    the node's "Properties".

    The editor is 400 pixels wide and as high as its rows.

    @code
    PropertyEditor editor (node, node->getParameterTree (0), { "IsVertical" });
    @endcode
*/
class PropertyEditor : public juce::Component
{
public:
    PropertyEditor (NodeBase* node, juce::ValueTree data, const juce::Array<juce::Identifier>& hiddenIds = {});
    ~PropertyEditor() override;

    void resized() override;

    MultiColumnPropertyPanel& getPanel() noexcept       { return panel; }

private:
    static juce::PropertyComponent* createRow (juce::ValueTree& data, const juce::Identifier& id, juce::UndoManager* um);

    kobu::KoPropertyPanelLookAndFeel laf;
    MultiColumnPropertyPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertyEditor)
};

} // namespace vantra
