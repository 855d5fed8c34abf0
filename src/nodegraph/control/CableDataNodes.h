#pragma once

namespace vantra
{
class NodeFactory;
}

namespace vantra::control
{

/** Registers the control nodes that read, write or resize complex data, route values to one
    of several outputs, or pass values on unchanged, in the order of the family's table:
    "pack_resizer", "branch_cable" (one voice and 256 voices), "pack2_writer" ...
    "pack8_writer", "sliderbank", "cable_pack", "cable_table", "normaliser", "unscaler",
    "locked_mod" and "locked_mod_unscaled".

    Their editors come from the interface side; until it lists them the nodes have none.
*/
void registerCableDataNodes (NodeFactory& factory);

} // namespace vantra::control
