// The interface side of the "control" family: the editors its nodes show, listed once with
// the shared editor map by the product's editor at start-up.

#include "nodegraph/control/Factory.h"

#include "nodegraph/control/cable_data/cable_pack.h"
#include "nodegraph/control/cable_data/cable_table.h"
#include "nodegraph/control/cable_data/pack_resizer.h"
#include "nodegraph/control/cable_data/pack_writer.h"
#include "nodegraph/control/clone/dynamic_dupli_pack.h"
#include "nodegraph/control/ui/bipolar_editor.h"
#include "nodegraph/control/ui/blend_editor.h"
#include "nodegraph/control/ui/compare_editor.h"
#include "nodegraph/control/ui/intensity_editor.h"
#include "nodegraph/control/ui/logic_op_editor.h"
#include "nodegraph/control/ui/minmax_editor.h"
#include "nodegraph/control/ui/pma_editor.h"
#include "nodegraph/control/ui/resetter_editor.h"
#include "nodegraph/control/ui/sliderbank_editor.h"
#include "nodegraph/ui/DataEditors.h"

#include "nodegraph/control/ui/TempoDisplay.h"
#include "nodegraph/control/ui/TransportDisplay.h"
#include "nodegraph/control/ui/branch_editor.h"
#include "nodegraph/control/ui/converter_editor.h"
#include "nodegraph/control/ui/duplilogic_editor.h"
#include "nodegraph/control/ui/file_analyser_editor.h"
#include "nodegraph/control/ui/input_toggle_editor.h"
#include "nodegraph/control/ui/midi_cc_editor.h"
#include "nodegraph/control/ui/midi_logic_editor.h"
#include "nodegraph/control/ui/smoother_editor.h"
#include "nodegraph/control/ui/xfader_editor.h"
#include "nodegraph/control/ui/xy_editor.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/extra_drag_wrapper.h"

#include <mutex>
#include <utility>

namespace vantra::control
{

namespace
{
    /** The control-node form of the data slot editor, made for the slot holder of a node
        object W (a wrap::data).
    */
    template <class W, class Editor>
    juce::Component* createNodeSlotEditor (void* object, kobu::PooledUIUpdater* updater)
    {
        // The object arrives untyped, so nothing checks this cast: W has to be the exact type the
        // node was built as, wrapper included, or getDataHolder() would read memory laid out for
        // something else. The editor gets the holder's address, with the updater as first
        // argument; createEditor() passes the two the other way round.
        return new Editor (updater, &static_cast<W*> (object)->getDataHolder());
    }

    /** An editor without a drag handle, made for the node object (a mothernode first). */
    template <class Editor>
    juce::Component* createEditor (void* object, kobu::PooledUIUpdater* updater)
    {
        // A cast from void* doesn't adjust the address, so it is right only where the mothernode
        // part lies at the very start of the object. A node that lists another base class first
        // would hand the editor a pointer into the wrong part.
        return new Editor (static_cast<mothernode*> (object), updater);
    }

    /** The pack writers show the general form of the slider-pack editor (they have no output
        to drag a connection from), one creator per slider count.
    */
    template <int... N>
    void addPackWriterEditors (ExtraComponentCreatorMap::CreatorList& creators, std::integer_sequence<int, N...>)
    {
        using Pack = data::dynamic::sliderpack;

        ((creators["control." + pack_writer<N + 2>::getStaticId().toString()]
              = createNodeSlotEditor<wrap::data<pack_writer<N + 2>, Pack>, data::ui::sliderpack_editor>), ...);
    }

    /** The editors of the data, logic and resetter nodes. */
    void addDataAndLogicEditors (ExtraComponentCreatorMap::CreatorList& creators)
    {
        using H = parameter::dynamic_base_holder;
        using Pack = data::dynamic::sliderpack;
        using TableHolder = data::pimpl::dynamicT<kobu::SampleLookupTable>;
        using PackEditor = data::ui::sliderpack_dragger_editor;

        // These keys are plain text that the compiler can't compare with the nodes' own ids, so a
        // renamed id has to be changed here too. H is part of the node type the cast depends on
        // and must match the instantiation in use.
        creators["control.cable_table"] = createNodeSlotEditor<wrap::data<cable_table<H>, TableHolder>, data::ui::table_dragger_editor>;
        creators["control.cable_pack"] = createNodeSlotEditor<wrap::data<cable_pack<H>, Pack>, PackEditor>;
        creators["control.pack_resizer"] = createNodeSlotEditor<wrap::data<pack_resizer, Pack>, PackEditor>;
        // This type is passed without wrap::data because it offers getDataHolder() itself, which
        // is all createNodeSlotEditor() asks of W.
        creators["control.clone_pack"] = createNodeSlotEditor<dynamic_dupli_pack, PackEditor>;
        creators["control.sliderbank"] = sliderbank_editor::createExtraComponent;
        // The sequence runs 0 ... 6 and the helper adds 2 to each number, so this registers
        // pack_writer<2> up to pack_writer<8>. The keys come from getStaticId() and follow a
        // renamed id by themselves. Another slider count needs a longer sequence.
        addPackWriterEditors (creators, std::make_integer_sequence<int, 7>());
        creators["control.resetter"] = resetter_editor::createExtraComponent;

        using J = juce::Justification;
        creators["control.intensity"] = extra_drag_wrapper<intensity_editor, J::bottom>::createExtraComponent;
        creators["control.bipolar"] = extra_drag_wrapper<bipolar_editor, J::bottom>::createExtraComponent;
        creators["control.blend"] = extra_drag_wrapper<blend_editor, J::left>::createExtraComponent;
        creators["control.pma"] = extra_drag_wrapper<pma_editor, J::bottom>::createExtraComponent;
        // Shares its editor and placement with "control.pma", so a change to pma_editor shows in
        // both nodes.
        creators["control.pma_unscaled"] = extra_drag_wrapper<pma_editor, J::bottom>::createExtraComponent;
        creators["control.compare"] = extra_drag_wrapper<compare_editor, J::top>::createExtraComponent;
        creators["control.logic_op"] = extra_drag_wrapper<logic_op_editor, J::top>::createExtraComponent;
        // Goes through createEditor() instead of the drag wrapper, so the rule about the
        // mothernode coming first applies to this node.
        creators["control.minmax"] = createEditor<minmax_editor>;
    }
} // namespace

// Collects the creators in a local list and hands them to the shared map in a single call. Calling
// it again does nothing.
void Factory::installEditors()
{
    // Static, so that every call tests the same flag; a local one would be fresh each time and the
    // list would be installed again.
    static std::once_flag installed;

    // A second thread arriving during the first run waits until it has finished, so no caller
    // returns before the editors are in the map. If the lambda throws, the flag stays unset and
    // the next call tries again.
    std::call_once (installed, []
    {
        // The full node id is the key, so an id assigned twice keeps the later creator without any
        // warning.
        ExtraComponentCreatorMap::CreatorList creators;

        creators["control.converter"] = extra_drag_wrapper<converter_editor, juce::Justification::bottom>::createExtraComponent;

        // The timing display, the smoother, cross-fader and branch editors.
        creators["control.tempo_sync"] = TempoDisplay::createExtraComponent;
        // The scaled and unscaled forms of the node use one and the same editor.
        creators["control.smoothed_parameter"] = smoothers::dynamic_base::editor::createExtraComponent;
        creators["control.smoothed_parameter_unscaled"] = smoothers::dynamic_base::editor::createExtraComponent;
        creators["control.xfader"] = xfader_node_editor::createExtraComponent;
        creators["control.branch_cable"] = branch_node_editor::createExtraComponent;

        // The class names here differ from the node ids (duplilogic for "clone_cable"), so look an
        // editor up by its key. For this node, "midi" and "file_analyser" the editor is nested in
        // the dynamic class of its family.
        creators["control.clone_cable"] = duplilogic::dynamic::editor::createExtraComponent;
        creators["control.xy"] = xy_editor::createExtraComponent;
        creators["control.midi_cc"] = midi_cc_editor::createExtraComponent;
        creators["control.midi"] = midi_logic::dynamic::editor::createExtraComponent;
        creators["control.file_analyser"] = file_analysers::dynamic::editor::createExtraComponent;
        creators["control.input_toggle"] = input_toggle_editor::createExtraComponent;

        // One display serves both nodes, although their transport_base holds a bool in one and a
        // double in the other. The prefix is made a juce::String first because two character
        // pointers can't be joined with a plus.
        for (const auto* id : { "transport", "ppq" })
            creators[juce::String ("control.") + id] = TransportDisplay::createExtraComponent;

        // The cables whose output is all they show: their drag handle alone.
        for (const auto* id : { "bang", "change", "delay_cable", "random", "voice_bang", "normaliser", "unscaler",
                                "locked_mod", "locked_mod_unscaled", "clone_forward" })
            creators[juce::String ("control.") + id] = ModulationSourceBaseComponent::createExtraComponent;

        // Has to come before the hand-over below, as the list ends with this lambda and later
        // additions would be lost.
        addDataAndLogicEditors (creators);

        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::control
