#pragma once

namespace vantra
{
class NodeFactory;
}

namespace vantra::control
{

/** Registers the smoothing, reset and multi-parameter logic nodes of the "control" family
    with a family factory: "smoothed_parameter", "smoothed_parameter_unscaled", "resetter",
    "minmax", "blend" and "bipolar", each with its 256-voice form where it has one.

    The editors of these nodes are installed from the UI side; the nodes come without one.
*/
void registerSmootherAndLogicNodes (NodeFactory& factory);

} // namespace vantra::control
