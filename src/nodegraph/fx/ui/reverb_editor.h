#pragma once

#include "nodegraph/ui/simple_visualiser.h"

namespace vantra::fx
{

/** The display of the reverb node: eight nested rectangles around the centre, as wide as
    "Width" and as high as "Size" allow, drawn closer to the centre the more "Damping" there
    is (rectangle k of 8 at (k / 8) ^ (1 + Damping) of the full size).

    It reads the three parameters through the node's component (the nearest parameter
    source); without one every value counts as 0.
*/
class reverb_editor : public simple_visualiser
{
public:
    explicit reverb_editor (kobu::PooledUIUpdater* updater) : simple_visualiser (updater) {}
    ~reverb_editor() override;

    void rebuildPath (juce::Path& valuePath) override;

    /** The editor factory of "fx.reverb": a display of 256 × 100 made from the updater. */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
    {
        return createSized<reverb_editor, 256, 100> (object, updater);
    }

private:
    JUCE_DECLARE_NON_COPYABLE (reverb_editor)
};

} // namespace vantra::fx
