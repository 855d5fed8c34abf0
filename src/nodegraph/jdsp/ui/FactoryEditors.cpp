// The interface side of the "jdsp" family: the compressor's display editor, listed once with
// the shared editor map by the product's editor at start-up. (The Linkwitz-Riley filter shows
// the filter graph, which the filters family installs.)

#include "nodegraph/jdsp/Factory.h"

#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/ui/DataEditors.h"

#include <mutex>

namespace vantra::jdsp
{

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        // The gain reduction over time, with the drag handle of the modulation output.
        ExtraComponentCreatorMap::CreatorList creators;
        creators["jdsp.jcompressor"] = data::ui::createSlotEditor<data::ui::displaybuffer_dragger_editor, data::dynamic::displaybuffer>;
        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::jdsp
