// The interface side of the "control" family: the editors its nodes show, listed once with
// the shared editor map by the product's editor at start-up.

#include "nodegraph/control/Factory.h"

#include "nodegraph/control/cable_data/cable_pack.h"
#include "nodegraph/control/cable_data/cable_table.h"
#include "nodegraph/control/cable_data/pack_resizer.h"
#include "nodegraph/control/clone/dynamic_dupli_pack.h"
#include "nodegraph/control/ui/resetter_editor.h"
#include "nodegraph/control/ui/sliderbank_editor.h"
#include "nodegraph/ui/DataEditors.h"

#include "nodegraph/control/ui/TransportDisplay.h"
#include "nodegraph/control/ui/converter_editor.h"
#include "nodegraph/control/ui/duplilogic_editor.h"
#include "nodegraph/control/ui/file_analyser_editor.h"
#include "nodegraph/control/ui/input_toggle_editor.h"
#include "nodegraph/control/ui/midi_cc_editor.h"
#include "nodegraph/control/ui/midi_logic_editor.h"
#include "nodegraph/control/ui/xy_editor.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/extra_drag_wrapper.h"

#include <mutex>

namespace vantra::control
{

namespace
{
    /** The control-node form of the data slot editor, made for the slot holder of a node
        object W (a wrap::data).
    */
    template <class W, class Editor>
    juce::Component* createSlotEditor (void* object, kobu::PooledUIUpdater* updater)
    {
        return new Editor (updater, &static_cast<W*> (object)->getDataHolder());
    }

    /** The editors of the data, logic and resetter nodes. */
    void addDataAndLogicEditors (ExtraComponentCreatorMap::CreatorList& creators)
    {
        using H = parameter::dynamic_base_holder;
        using Pack = data::dynamic::sliderpack;
        using TableHolder = data::pimpl::dynamicT<kobu::SampleLookupTable>;
        using PackEditor = data::ui::control_sliderpack_editor;

        creators["control.cable_table"] = createSlotEditor<wrap::data<cable_table<H>, TableHolder>, data::ui::control_table_editor>;
        creators["control.cable_pack"] = createSlotEditor<wrap::data<cable_pack<H>, Pack>, PackEditor>;
        creators["control.pack_resizer"] = createSlotEditor<wrap::data<pack_resizer, Pack>, PackEditor>;
        creators["control.clone_pack"] = createSlotEditor<dynamic_dupli_pack, PackEditor>;
        creators["control.sliderbank"] = sliderbank_editor::createExtraComponent;
        creators["control.resetter"] = resetter_editor::createExtraComponent;
    }
} // namespace

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        ExtraComponentCreatorMap::CreatorList creators;

        creators["control.converter"] = extra_drag_wrapper<converter_editor, juce::Justification::bottom>::createExtraComponent;
        creators["control.clone_cable"] = duplilogic::dynamic::editor::createExtraComponent;
        creators["control.xy"] = xy_editor::createExtraComponent;
        creators["control.midi_cc"] = midi_cc_editor::createExtraComponent;
        creators["control.midi"] = midi_logic::dynamic::editor::createExtraComponent;
        creators["control.file_analyser"] = file_analysers::dynamic::editor::createExtraComponent;
        creators["control.input_toggle"] = input_toggle_editor::createExtraComponent;

        for (const auto* id : { "transport", "ppq" })
            creators[juce::String ("control.") + id] = TransportDisplay::createExtraComponent;

        for (const auto* id : { "bang", "change", "delay_cable", "random", "voice_bang" })
            creators[juce::String ("control.") + id] = ModulationSourceBaseComponent::createExtraComponent;

        addDataAndLogicEditors (creators);

        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::control
