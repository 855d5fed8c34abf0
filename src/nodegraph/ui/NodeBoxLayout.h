#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu { class PooledUIUpdater; }

namespace vantra
{

class HelpManager;
class NodeBase;
class WrapperNode;

/** The size of a node's box in the graph, as the graph lays its nodes out.

    A wrapper node's box holds a grid of parameter sliders (or its pages and sub-groups), its
    extra editor below them, a title that is never narrower than the node's name needs, and
    the node's help beside or below the box. A folded node shows only its title bar (24
    high); a node with an error is at least 150 high. Other nodes have the plain box of the
    node base, 108 by 28 at 10 pixels from the given point.

    The extra editor's size is measured once per node, by making the editor and reading its
    size, and kept in the node until resetExtraComponentBounds() asks for a new measure.

    Message thread only (it measures texts and makes editors).
*/
struct NodeBoxLayout
{
    /** The slider grid of that many parameters: (width, height). */
    static juce::Point<int> getParameterGridSize (int numParameters);

    /** The sliders (plain grid or pages and sub-groups) and the extra editor of a node. */
    static juce::Point<int> getParameterAreaSize (NodeBase& node, kobu::PooledUIUpdater* updater);

    /** The final box size for that area: title, folded state, help and error state. The help
        is the one given (none when null).
    */
    static juce::Point<int> getBoundsToDisplay (NodeBase& node, juce::Point<int> areaSize, const HelpManager* help);

    /** The node's box at the point: for a wrapper node its full box with the help from the
        shared help registry, for any other node the node base's plain box.
    */
    static juce::Rectangle<int> getGraphBounds (NodeBase& node, juce::Point<int> topLeft, kobu::PooledUIUpdater* updater);

    /** (0, 0, editor width, editor height + 10), measured on the first request; empty for a
        node without an extra editor.
    */
    static juce::Rectangle<int> getExtraComponentBounds (WrapperNode& node, kobu::PooledUIUpdater* updater);

    /** Makes the next getExtraComponentBounds() measure the editor again. */
    static void resetExtraComponentBounds (WrapperNode& node) noexcept;

    /** The node's title width in the default font at height 14 ("Name", else "ID"). */
    static float getTitleWidth (const NodeBase& node);

    static constexpr int foldedHeight = 24;
    static constexpr int minimumTitleWidth = 128;
    static constexpr int minimumErrorHeight = 150;
};

} // namespace vantra
