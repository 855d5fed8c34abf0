#pragma once

#include "nodegraph/control/midi.h"
#include "nodegraph/control/midi_logic/dynamic.h"
#include "nodegraph/control/ui/VuMeterWithModValue.h"
#include "nodegraph/ui/ComboBoxWithModeProperty.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::midi_logic
{

/** The editor of "control.midi": a meter of the last value the node made across the top
    (8 pixels), the title "Normalised MIDI Value" in the free band below it, and a row with
    the mode box (bound to the node's "Mode", at most 100 wide), a gap of 10 and the drag
    handle of the node's output.

    The meter's LED takes the node component's colour (white when the node has none); the
    meter reads and clears the logic's last value on its own tick.

    256 x 58 pixels. Message thread only; it refers to the logic weakly.
*/
class dynamic::editor : public VantraExtraComponent<dynamic>
{
public:
    using NodeType = control::midi<dynamic>;

    editor (dynamic* logic, kobu::PooledUIUpdater* updater);
    ~editor() override;

    /** The editor factory of "control.midi" (object: the node's midi object). */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** The area of the title between the meter and the row. */
    juce::Rectangle<int> getTitleArea() const noexcept;

    ComboBoxWithModeProperty& getModeSelector() noexcept    { return modeSelector; }
    ModulationSourceBaseComponent& getDragHandle() noexcept { return dragHandle; }
    VuMeterWithModValue& getMeter() noexcept                { return meter; }

private:
    ComboBoxWithModeProperty modeSelector { "Gate", "Mode" };
    ModulationSourceBaseComponent dragHandle;
    VuMeterWithModValue meter;

    JUCE_DECLARE_NON_COPYABLE (editor)
};

} // namespace vantra::midi_logic
