#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

class NodeComponent;

/** A component that node boxes can be dragged onto (the container components).

    While a header drag runs, the graph tells the target under the mouse where the node would
    go (setDropTarget() with the mouse position in the target's coordinates; (0, 0) and
    (-1, -1) clear). The target that a dragged box is taken from hears removeDraggedNode()
    first; on release the target under the mouse gets insertDraggedNode(), which moves the
    node there, or inserts a copy with new ids when copy is set.

    The graph holds its current target weakly.
*/
class NodeDropTarget
{
public:
    virtual ~NodeDropTarget() = default;

    virtual void setDropTarget (juce::Point<int> position) = 0;
    virtual void removeDraggedNode (NodeComponent* draggedComponent) = 0;
    virtual void insertDraggedNode (NodeComponent* draggedComponent, bool copyNode) = 0;
    virtual void clearDropTarget() = 0;

    /** True for the points that clear the indicator rather than set it. */
    static bool isClearingPoint (juce::Point<int> p) noexcept
    {
        return p == juce::Point<int>() || p == juce::Point<int> (-1, -1);
    }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeDropTarget)
};

} // namespace vantra
