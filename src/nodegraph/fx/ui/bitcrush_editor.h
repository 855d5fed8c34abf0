#pragma once

#include "nodegraph/ui/simple_visualiser.h"

namespace vantra::fx
{

/** The display of the bit-crusher node (128 x 100): a ramp over 100 steps of 0.01 quantised
    as the node quantises ("BitDepth", parameter 0, as 2 ^ (depth / 2.5) steps per unit; "Mode",
    parameter 1: 0 "DC" rounds up and shifts down half a step, 1 "Bipolar" truncates towards
    zero).
*/
class bitcrush_editor : public simple_visualiser
{
public:
    explicit bitcrush_editor (kobu::PooledUIUpdater* updater) : simple_visualiser (updater) {}
    ~bitcrush_editor() override;

    void rebuildPath (juce::Path& valuePath) override;

    /** A ramp value quantised at that depth and mode; 0 for a zero, denormal or non-finite result. */
    static float crush (float x, double bitDepth, bool bipolar) noexcept;

    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
    {
        return createSized<bitcrush_editor, 128, 100> (object, updater);
    }

private:
    JUCE_DECLARE_NON_COPYABLE (bitcrush_editor)
};

} // namespace vantra::fx
