#pragma once

#include "nodegraph/ui/DspNetworkGraph.h"

namespace vantra
{

/** Two editing actions of the graph view, both shown with a short transition of the enclosing
    kobu::ZoomableViewport: it keeps a picture of the graph, the node trees change, and a
    deferred step drops the picture and zooms.

    foldUnselectedNodes() folds every node of the graph that is neither selected nor above or
    below a selected node (the network's root stays as it is) and zooms onto the selection.
    A graph of more than manyNodes node trees is folded and zoomed at once, without the
    picture (taking it would cost more than it shows); a smaller one zooms
    foldZoomDelayMilliseconds later behind the picture. With nothing selected it runs
    zoomFit() instead.

    zoomFit() unfolds every node and fits the shown root into the view after
    fitDelayMilliseconds.

    The deferred steps hold the graph weakly: a graph that is closed before they run is left
    alone. Message thread only.
*/
struct DspNetworkGraph::Actions
{
    static void foldUnselectedNodes (DspNetworkGraph& graph);
    static void zoomFit (DspNetworkGraph& graph);

    /** True when the network's tree holds more than manyNodes "Node" trees. */
    static bool hasManyNodes (const DspNetwork& network);

    /** The area the fold zooms to, in graph coordinates: the union of the showing node boxes
        of selected nodes and of the showing components under the graph that edit their
        connections (editingConnectionsProperty), expanded by 10 on every side; (-10, -10,
        20, 20) when there is none.
    */
    static juce::Rectangle<int> getSelectionZoomArea (DspNetworkGraph& graph);

    /** The area zoomFit() fits, in graph coordinates: the root box expanded by 20, or the
        whole graph expanded by 20 while a container is shown as the root.
    */
    static juce::Rectangle<int> getFitZoomArea (DspNetworkGraph& graph);

    /** A component under the graph that shows its connections for editing (a container
        parameter's slider) sets this component property to true; the fold's zoom then
        keeps it in view.
    */
    static constexpr const char* editingConnectionsProperty = "editingConnections";

    static constexpr int manyNodes = 30;
    static constexpr int foldZoomDelayMilliseconds = 300;
    static constexpr int fitDelayMilliseconds = 400;
    static constexpr float foldSnapshotStep = 1.005f;
    static constexpr float fitSnapshotStep = 0.998f;
};

} // namespace vantra
