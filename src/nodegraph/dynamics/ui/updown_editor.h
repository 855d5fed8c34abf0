#pragma once

#include "nodegraph/data/DynamicBase.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/VantraExtraComponent.h"
#include "nodegraph/ui/simple_visualiser.h"

namespace vantra::dynamics
{

/** The editor of the up/down compressor node (358 x 330): a square plot of the node's static
    transfer curve on linear levels 0 ... 0.99 over a 4 x 4 grid and the unity diagonal, a
    meter right of it of the gain the node writes into its display buffer (full while nothing
    is reduced, a peak hold that falls by 3 % per tick), and the drag strip of the node's
    modulation output along the bottom.

    Made for the node's display-buffer holder; an editor whose holder is gone keeps its last
    meter value.
*/
class updown_editor : public VantraExtraComponent<data::pimpl::dynamic_base>
{
public:
    /** The transfer curve, from a node of its own given the node's current parameters. */
    class viz : public simple_visualiser
    {
    public:
        explicit viz (kobu::PooledUIUpdater* updater) : simple_visualiser (updater) {}
        ~viz() override;

        void rebuildPath (juce::Path& valuePath) override;

        /** The output levels for the inputs 0, 0.01, ..., 0.99 at the parameters the node shows. */
        std::array<float, 100> computeCurve() const;

    private:
        JUCE_DECLARE_NON_COPYABLE (viz)
    };

    updown_editor (data::pimpl::dynamic_base* holder, kobu::PooledUIUpdater* updater);
    ~updown_editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Follows the peak of the display buffer's first 1323 samples. */
    void timerCallback() override;

    static juce::Component* createExtraComponent (void* holder, kobu::PooledUIUpdater* updater);

    float getShownGain() const noexcept                 { return shownGain; }
    viz& getCurve() noexcept                            { return curve; }
    ModulationSourceBaseComponent& getDragStrip() noexcept { return dragStrip; }

    /** The meter's bar in the editor, and the part of it that is lit. */
    juce::Rectangle<int> getMeterArea() const;

private:
    float shownGain = 0.0f;
    viz curve;
    ModulationSourceBaseComponent dragStrip;

    JUCE_DECLARE_NON_COPYABLE (updown_editor)
};

} // namespace vantra::dynamics
