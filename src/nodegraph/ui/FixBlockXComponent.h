#pragma once

#include "ui/laf/VantraComboBoxLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

class NodeBase;

/** The toolbar of "container.fix_blockx": a combo box of the chunk sizes "8" to "256" bound
    to the node's "BlockSize" property. It shows the property's text (one without a matching
    item, such as "512" from a script, is shown as it is) and writes a chosen item's text into
    the property as an undoable change, which prepares the children again. It follows changes
    of the property made elsewhere. 148 by 32 pixels, the box centred.
*/
class FixBlockXComponent : public juce::Component,
                           private juce::ValueTree::Listener
{
public:
    explicit FixBlockXComponent (NodeBase* node);
    ~FixBlockXComponent() override;

    void resized() override;

    juce::ComboBox& getComboBox() noexcept              { return comboBox; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;
    void showPropertyText();

    juce::WeakReference<NodeBase> node;
    juce::ValueTree propertyTree;
    kobu::VantraComboBoxLookAndFeel comboLookAndFeel;
    juce::ComboBox comboBox;

    JUCE_DECLARE_NON_COPYABLE (FixBlockXComponent)
};

} // namespace vantra
