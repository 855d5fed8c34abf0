#pragma once

namespace vantra
{
class NodeFactory;
}

namespace vantra::control
{

/** Registers the control nodes that feed a clone container with a family factory, in the
    order of the family's table: "clone_forward", "clone_cable" and "clone_pack" (one-voice
    forms only: they are not polyphonic).

    Their editors are installed from the UI side; the nodes come without one.
*/
void registerCloneNodes (NodeFactory& factory);

} // namespace vantra::control
