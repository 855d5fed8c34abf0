#pragma once

#include "nodegraph/control/smoothers/dynamic_base.h"
#include "nodegraph/ui/ComboBoxWithModeProperty.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::smoothers
{

/** The editor of "control.smoothed_parameter" and "control.smoothed_parameter_unscaled" with
    their run-time smoother: the smoothing mode box on top, the drag handle of the node's
    output below it, and a dot at the right end of the handle's row that is green (0xff90ffb1)
    in every tick during which the smoothed value moved and grey (0xff808080) otherwise.

    Reading the smoother's change flag clears it. The mode box binds to the node of the drag
    handle (found through the enclosing node component) at the first tick that finds it.

    200 x 58 pixels: box (0, 0, 200, 24), handle (0, 34, 200, 24), dot (181, 39, 14, 14).
    Message thread only; the smoother is referred to weakly.
*/
class dynamic_base::editor : public VantraExtraComponent<dynamic_base>
{
public:
    static constexpr juce::uint32 movingColour = 0xff90ffb1;
    static constexpr juce::uint32 idleColour = 0xff808080;

    editor (dynamic_base* smoother, kobu::PooledUIUpdater* updater);
    ~editor() override;

    /** The editor factory of the smoothed parameter nodes (object: the node's
        control::smoothed_parameter_base, see the node's creation).
    */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** Where the dot is drawn at the current size. */
    juce::Rectangle<float> getDotArea() const;

    juce::Colour getDotColour() const noexcept                  { return dotColour; }
    ComboBoxWithModeProperty& getModeSelector() noexcept        { return modeSelector; }
    ModulationSourceBaseComponent& getDragHandle() noexcept     { return dragHandle; }

private:
    ModulationSourceBaseComponent dragHandle;
    ComboBoxWithModeProperty modeSelector { "Linear Ramp", "Mode" };
    juce::Colour dotColour;

    JUCE_DECLARE_NON_COPYABLE (editor)
};

} // namespace vantra::smoothers
