#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu { class PooledUIUpdater; }

namespace vantra
{

class HelpManager;
class NodeBase;
class NodeContainer;
class WrapperNode;

/** The size of a node's box in the graph, as the graph lays its nodes out.

    A wrapper node's box holds a grid of parameter sliders (or its pages and sub-groups), its
    extra editor below them, a title that is never narrower than the node's name needs, and
    the node's help beside or below the box. A folded node shows only its title bar (24
    high); a node with an error is at least 150 high. Other nodes have the plain box of the
    node base, 108 by 28 at 10 pixels from the given point, except a locked serial or parallel
    container: it is shown as a plain parameter box (its own parameters) with the locked
    container's editor below them (getLockedContainerExtraBounds()).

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

    /** The box of a container at the point, before folding, help and error state: its shown
        children top to bottom (vertical) or side by side, under the header (58 high, plus the
        parameter strip while "ShowParameters" is set) and never narrower than its title or
        its toolbar and one column of 100 per parameter; a clone container that hides clones
        makes room for its clone display (128 below or beside the children).
    */
    static juce::Rectangle<int> getContainerBounds (NodeContainer& container, bool vertical, juce::Point<int> topLeft,
                                                    kobu::PooledUIUpdater* updater);

    /** True for the containers whose box holds their children: serial and parallel ones that
        are not locked, or whose layout flag is raised (the graph's root while it builds its
        boxes: a locked container opened as root shows its children).
    */
    static bool showsChildBoxes (const NodeBase& node);

    /** True for a serial or parallel container whose "Locked" property is set, unless its
        layout flag is raised.
    */
    static bool isLockedContainer (const NodeBase& node);

    /** The room of a locked container's editor in its box: 128 x 32, or 256 x 70 when a child
        is a locked modulation source (the editor's own size and 10 pixels); empty for any
        other node.
    */
    static juce::Rectangle<int> getLockedContainerExtraBounds (NodeBase& node);

    /** True when a container lays its children out top to bottom ("IsVertical" of a serial
        container); parallel containers lay them out side by side.
    */
    static bool isVerticalContainer (const NodeBase& node);

    /** The height of a container's parameter strip: 106; 126 with page tabs (two or more
        pages and a page index other than -1); 20 more for sub-group titles unless the
        index is -1.
    */
    static int getParameterStripHeight (const NodeBase& container);

    /** The width of the container's parameter toolbar: the width of the toolbar its type
        makes (the standard toolbar's 32), or 0 when it makes none, as the strip then shows none.
    */
    static int getToolbarWidth (NodeContainer& container);

    /** Whether a container shows child i (all of them, except in a clone container that
        hides its clones: those named by its displayed-clone set, else the first).
    */
    static bool isChildShown (const NodeBase& container, int childIndex);

    /** Whether a container shows its clone display: when a child is hidden, or when it hides
        clones and has a "DisplayedClones" property.
    */
    static bool showsCloneDisplay (const NodeBase& container);

    static constexpr int containerTop = 58;
    static constexpr int defaultStripHeight = 106;
    static constexpr int stripTabHeight = 20;
    static constexpr int standardToolbarWidth = 32;
    static constexpr int cloneDisplaySize = 128;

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
