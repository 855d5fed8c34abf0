#pragma once

#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/envelope/envelope_base.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "nodegraph/ui/dynamic_list_editor.h"

namespace vantra::envelope::dynamic
{

/** The common base of the displays of the envelope nodes that send CV and Gate: it owns the
    two drag handles of the node's outputs (CV first, Gate second), labelled with the output
    names stored for the node's type in the node property registry. The subclass adds the
    curve, places the three children and implements the timer callback.

    The display refers to its envelope weakly: once the node is gone both handles read empty
    labels. Message thread.
*/
class envelope_display_base : public VantraExtraComponent<pimpl::envelope_base<parameter::dynamic_list>>
{
public:
    using EnvelopeType = pimpl::envelope_base<parameter::dynamic_list>;
    using DragComponent = parameter::ui::dynamic_list_editor::DragComponent;

    envelope_display_base (EnvelopeType* envelope, kobu::PooledUIUpdater* updater);
    ~envelope_display_base() override;

    /** The name of output `index` of the node's type ("CV", "Gate"); empty for an index the
        type does not name, or once the node is gone.
    */
    juce::String getOutputName (int index) const;

    DragComponent& getCvHandle() noexcept               { return cvHandle; }
    DragComponent& getGateHandle() noexcept             { return gateHandle; }

    /** The envelope of a node whose editor is made for its display-buffer holder (the
        pointer an extra-component creator of a display node gets), or null.
    */
    static EnvelopeType* findEnvelope (void* displayBufferHolder);

protected:
    /** The layout of the displays with a graph beside the handles: a right column of at most
        100 pixels holds the CV handle at the top and the Gate handle at the bottom (each at
        most 32 high), the graph fills the left less a gap of 10, and 10 pixels stay free at
        the bottom.
    */
    void layoutBesideHandles (juce::Component& graph);

private:
    static parameter::dynamic_list* getList (EnvelopeType* e) noexcept  { return e != nullptr ? &e->getParameter() : nullptr; }

    DragComponent cvHandle;
    DragComponent gateHandle;

    JUCE_DECLARE_NON_COPYABLE (envelope_display_base)
};

} // namespace vantra::envelope::dynamic
