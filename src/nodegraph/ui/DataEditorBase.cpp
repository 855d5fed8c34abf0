#include "nodegraph/ui/DataEditorBase.h"

namespace vantra::data::ui::pimpl
{

editor_base::editor_base (vantra::data::pimpl::dynamic_base* holder, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<vantra::data::pimpl::dynamic_base> (holder, updater)
{
    if (holder != nullptr)
        holder->getSourceWatcher().addSourceListener (this);
}

editor_base::~editor_base()
{
    if (auto* holder = getObject())
        holder->getSourceWatcher().removeSourceListener (this);
}

} // namespace vantra::data::ui::pimpl
