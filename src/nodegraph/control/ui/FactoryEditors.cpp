// The interface side of the "control" family: the editors its nodes show, listed once with
// the shared editor map by the product's editor at start-up.

#include "nodegraph/control/Factory.h"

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

namespace vantra::control
{

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        ExtraComponentCreatorMap::CreatorList creators;

        creators["control.converter"] = extra_drag_wrapper<converter_editor, juce::Justification::bottom>::createExtraComponent;

        // The timing display, the smoother, cross-fader and branch editors.
        creators["control.tempo_sync"] = TempoDisplay::createExtraComponent;
        creators["control.smoothed_parameter"] = smoothers::dynamic_base::editor::createExtraComponent;
        creators["control.smoothed_parameter_unscaled"] = smoothers::dynamic_base::editor::createExtraComponent;
        creators["control.xfader"] = xfader_editor::createExtraComponent;
        creators["control.branch_cable"] = branch_editor::createExtraComponent;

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

        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::control
