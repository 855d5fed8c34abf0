#pragma once

#include "nodegraph/ui/simple_visualiser.h"

namespace vantra::math
{

/** The display of the map node: the input range on the left edge, the output range on the
    right, joined by two lines (start to start, end to end) and a dashed line between their
    middles; the top is 1 and the bottom 0 of each parameter's range.

    It reads the four parameters through the node's component (the nearest parameter source);
    without one every value counts as 0 of a 0 ... 1 range.
*/
class map_editor : public simple_visualiser
{
public:
    explicit map_editor (kobu::PooledUIUpdater* updater) : simple_visualiser (updater) {}
    ~map_editor() override;

    void rebuildPath (juce::Path& valuePath) override;

    /** The editor factory of "math.map": a display of 256 × 100 made from the updater. */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
    {
        return createSized<map_editor, 256, 100> (object, updater);
    }

    /** The value of parameter i as a position in its range (inversion included). */
    double getNormalisedValue (int parameterIndex) const;

private:
    JUCE_DECLARE_NON_COPYABLE (map_editor)
};

} // namespace vantra::math
