#pragma once

#include "nodegraph/data/DynamicBase.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::data::ui::pimpl
{

/** The part of a node's data-slot editor that ties it to its holder: a weak reference to the
    holder and a place among the holder's source listeners, so that the editor hears when the
    holder switches to another data object. Leaves the holder's listeners when it goes (a
    holder that is gone already needs no leaving).
*/
class editor_base : public VantraExtraComponent<vantra::data::pimpl::dynamic_base>,
                    public kobu::ComplexDataUIBase::SourceListener
{
public:
    editor_base (vantra::data::pimpl::dynamic_base* holder, kobu::PooledUIUpdater* updater);
    ~editor_base() override;

private:
    JUCE_DECLARE_NON_COPYABLE (editor_base)
};

} // namespace vantra::data::ui::pimpl
