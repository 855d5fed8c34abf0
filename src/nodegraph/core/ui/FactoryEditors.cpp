// The interface side of the "core" family: the editors of the table's and the file nodes'
// data slots, listed once with the shared editor map by the product's editor at start-up.
// (The display sources made with their own data holder show that holder's editor.)

#include "nodegraph/core/Factory.h"

#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/ui/DataEditors.h"

#include <mutex>

namespace vantra::core
{

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        // The table is a modulation source: its editor carries the output's drag handle.
        const auto tableEditor = data::ui::createSlotEditor<data::ui::table_dragger_editor,
                                                            data::pimpl::dynamicT<kobu::SampleLookupTable>>;
        const auto fileEditor = data::ui::createSlotEditor<data::ui::audiofile_plain_editor, data::dynamic::audiofile>;

        ExtraComponentCreatorMap::CreatorList creators;
        creators["core.table"] = tableEditor;

        for (const auto* id : { "file_player", "stretch_player", "recorder", "granulator" })
            creators["core." + juce::String (id)] = fileEditor;

        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::core
