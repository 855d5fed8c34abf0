#pragma once

namespace vantra { class OpaqueNode; }

namespace kobu
{

class MainController;

/** Connects a compiled node to every runtime source of one plug-in instance, or disconnects
    it: the main controller's side of a host's runtime-target connection.

    In this order: each global cable of the instance's global routing manager (in creation
    order), the first source of global modulation of the module tree, and each neural network
    of the instance (by a copy of their ids). Every source hands the node its connection
    message; a runtime target of another kind or index ignores it, and a node without runtime
    targets is not called at all. While the main controller is being destroyed nothing happens.

    Threads: the thread that connects the node (a network load, a preparation, the clear and
    load of the module tree). It takes no lock of its own: the host keeps the audio thread away
    from the node while its targets change, and each source guards its own lists.

    @code
    RuntimeTargetConnector::connectToRuntimeTargets (mc, node, true);
    @endcode
*/
struct RuntimeTargetConnector
{
    static void connectToRuntimeTargets (MainController* mc, vantra::OpaqueNode& node, bool shouldAdd);
};

} // namespace kobu
