// The interface side of the "filters" family: the filter graph that every filter node shows
// for its data slot.

#include "nodegraph/filters/Factory.h"

#include "nodegraph/ui/DataEditors.h"

#include <mutex>

namespace vantra::filters
{

void Factory::installGraphEditor()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        setGraphEditorCreator ([] (void* holder, kobu::PooledUIUpdater* updater) -> juce::Component*
        {
            return new data::ui::filter_editor (updater, static_cast<data::pimpl::dynamicT<kobu::FilterDataObject>*> (holder));
        });
    });
}

} // namespace vantra::filters
