// The interface side of the "core" family: the editors of the data slots of the table, the
// file nodes, the modulation sources that plot their values (the pickups, the peak followers,
// the ramps) and the oscillator, listed once with the shared editor map by the product's editor
// at start-up.

#include "nodegraph/core/Factory.h"

#include "nodegraph/data/ui/osc_display.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/ui/DataEditors.h"

#include <mutex>

namespace vantra::core
{

namespace
{
    /** The oscillator's slot editor: one cycle of its wave, no drag handle (it modulates nothing). */
    using oscillator_editor = data::ui::pimpl::editorT<data::dynamic::displaybuffer, kobu::SimpleRingBuffer,
                                                       kobu::OscillatorDisplayProvider::osc_display, false>;
} // namespace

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

        // The pickups, the peak followers and the ramps plot the values they send, with the
        // output's drag handle.
        using Display = data::dynamic::displaybuffer;

        for (const auto* id : { "global_mod", "pitch_mod", "extra_mod", "matrix_mod", "peak", "peak_unscaled", "ramp", "clock_ramp" })
            creators["core." + juce::String (id)] = data::ui::createSlotEditor<data::ui::displaybuffer_dragger_editor, Display>;
        creators["core.oscillator"] = data::ui::createSlotEditor<oscillator_editor, Display>;

        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::core
