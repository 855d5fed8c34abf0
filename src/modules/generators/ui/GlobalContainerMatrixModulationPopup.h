#pragma once

#include "modules/generators/GlobalContainerMatrixModulationPopupData.h"
#include "ui/widgets/MacroControlledObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

class Processor;

//==============================================================================
/** The modulation items that a matrix target's control adds to its right-click menu: the
    "Assign" sub-menu of the global modulator container's free sources, one "Remove" item per
    connected source and the container's custom items, built from the container's popup data.

    A control whose module sits in a tree with a container gets it with attachTo(); the
    automation menu then shows the items after its own, and a chosen id from 9000 on is
    handled here. After an assignment or a removal a slider shows its connections again.

    @code
    GlobalContainerMatrixModulationPopup::attachTo (slider, "Cutoff");
    @endcode

    Message thread.
*/
class GlobalContainerMatrixModulationPopup : public MacroControlledObject::ModulationPopupData
{
public:
    explicit GlobalContainerMatrixModulationPopup (GlobalContainerMatrixModulationPopupData::Ptr data);

    /** The popup of the target in the tree of the module, or null when the tree has no global
        modulator container (or there is no module).
    */
    static Ptr create (Processor* module, const juce::String& targetId);

    /** Gives the control the popup of the target in its module's tree; false (nothing set)
        when there is none.
    */
    static bool attachTo (MacroControlledObject& widget, const juce::String& targetId);

    /** Adds a separator, the header, the "Assign" sub-menu, the removal items and the custom
        items.
    */
    void addItems (MacroControlledObject& widget, juce::PopupMenu& menu) override;

    /** True for every id from 9000 on (an assignment or a removal refreshes a slider's
        connection display); ids below are the menu's own.
    */
    bool handleResult (MacroControlledObject& widget, int chosenId) override;

    GlobalContainerMatrixModulationPopupData& getData() noexcept     { return *data; }

private:
    GlobalContainerMatrixModulationPopupData::Ptr data;

    JUCE_DECLARE_NON_COPYABLE (GlobalContainerMatrixModulationPopup)
};

} // namespace kobu
