#pragma once

#include "nodegraph/ui/simple_visualiser.h"

namespace vantra::fx
{

/** The display of the phase-delay node (128 x 100): a dashed reference sine and the same sine
    shifted by 50 + o table steps, o growing from 0 at 20 Hz to 49 at 20 kHz ("Frequency",
    parameter 0, on a skewed scale).
*/
class phase_delay_editor : public simple_visualiser
{
public:
    explicit phase_delay_editor (kobu::PooledUIUpdater* updater) : simple_visualiser (updater) {}
    ~phase_delay_editor() override;

    void rebuildPath (juce::Path& valuePath) override;

    /** The shift in table steps beyond half a cycle for a frequency in Hz (0 ... 49). */
    static int getOffset (double frequency) noexcept;

    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
    {
        return createSized<phase_delay_editor, 128, 100> (object, updater);
    }

private:
    JUCE_DECLARE_NON_COPYABLE (phase_delay_editor)
};

} // namespace vantra::fx
