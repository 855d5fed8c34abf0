// The interface side of the "dynamics" family: the up/down compressor's editor and the other
// nodes' display editors, listed once with the shared editor map by the product's editor at
// start-up.

#include "nodegraph/dynamics/Factory.h"

#include "nodegraph/dynamics/ui/updown_editor.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/ui/DataEditors.h"

#include <mutex>

namespace vantra::dynamics
{

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        ExtraComponentCreatorMap::CreatorList creators;
        creators["dynamics.updown_comp"] = updown_editor::createExtraComponent;

        // The others show their display with the drag handle of their modulation output.
        for (const auto* id : { "gate", "comp", "limiter", "envelope_follower" })
            creators["dynamics." + juce::String (id)] = data::ui::createSlotEditor<data::ui::displaybuffer_dragger_editor,
                                                                                   data::dynamic::displaybuffer>;
        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::dynamics
