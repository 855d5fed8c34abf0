#pragma once

namespace vantra
{
class NodeFactory;
}

namespace vantra::control
{

/** Registers the multi-parameter logic nodes of the "control" family with a family factory:
    "bipolar", "blend", "intensity", "pma", "pma_unscaled", "minmax", "logic_op", "bang",
    "compare", "change" and "delay_cable", in this order, each with its 256-voice form.

    The editors of these nodes are installed from the UI side; the nodes come without one.
*/
void registerLogicNodes (NodeFactory& factory);

/** Registers the reset and smoothing nodes of the "control" family: "resetter",
    "smoothed_parameter" and "smoothed_parameter_unscaled" (with their 256-voice forms).
*/
void registerSmootherNodes (NodeFactory& factory);

} // namespace vantra::control
