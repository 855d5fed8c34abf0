#pragma once

#include "nodegraph/ui/ComboBoxWithModeProperty.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

class NodeBase;

/** The toolbar of "container.fix_blockx": the node graph's mode box of the chunk sizes "8" to
    "256", bound to the node's "BlockSize" property. It shows the property's text (one without
    a matching item, such as "512" from a script, is shown as it is), following every change of
    it on the message thread, and writes a chosen item's text into the property with the node's
    undo manager, which prepares the children again. 148 by 32 pixels, the box centred.
*/
class FixBlockXComponent : public juce::Component
{
public:
    explicit FixBlockXComponent (NodeBase* node);
    ~FixBlockXComponent() override;

    void resized() override;

    juce::ComboBox& getComboBox() noexcept              { return comboBox; }

private:
    ComboBoxWithModeProperty comboBox;

    JUCE_DECLARE_NON_COPYABLE (FixBlockXComponent)
};

} // namespace vantra
