// The interface side of the "filters" family besides the filter graph: the convolution node's
// audio-file slot editor, listed once with the shared editor map by the product's editor at
// start-up.

#include "nodegraph/filters/Factory.h"

#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/ui/DataEditors.h"

#include <mutex>

namespace vantra::filters
{

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        // The impulse response's file, without a drag handle (the node has no modulation output).
        ExtraComponentCreatorMap::CreatorList creators;
        creators["filters.convolution"] = data::ui::createSlotEditor<data::ui::audiofile_plain_editor, data::dynamic::audiofile>;
        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::filters
