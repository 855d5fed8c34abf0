#pragma once

#include "nodegraph/control/cable_data/sliderbank.h"
#include "nodegraph/control/cable_data/sliderbank_pack.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/ui/DataEditors.h"
#include "nodegraph/ui/dynamic_list_editor.h"
#include "nodegraph/wrap/data.h"

namespace vantra::control
{

/** The editor of "control.sliderbank": the node's slider pack (with the drag handle of the
    node, in the control-node form of the slot editor) above the strip of the node's outputs,
    whose handles connect output k, scaled by slider k.

    256 x 200 pixels: the pack takes the top (at most 130 pixels), the strip the rest. The
    editor itself has nothing to refresh; its two parts tick on their own.

    Message thread only.
*/
class sliderbank_editor : public VantraExtraComponentBase
{
public:
    using NodeType = wrap::data<sliderbank<parameter::dynamic_list>, sliderbank_pack>;

    static constexpr int packHeight = 130;

    sliderbank_editor (NodeType* object, kobu::PooledUIUpdater* updater);
    ~sliderbank_editor() override;

    /** The editor factory of the node (the object is the node's NodeType). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void resized() override;

    data::ui::sliderpack_dragger_editor& getPackEditor() noexcept      { return packEditor; }
    parameter::ui::dynamic_list_editor& getListEditor() noexcept        { return listEditor; }

private:
    data::ui::sliderpack_dragger_editor packEditor;
    parameter::ui::dynamic_list_editor listEditor;

    JUCE_DECLARE_NON_COPYABLE (sliderbank_editor)
};

} // namespace vantra::control
