#pragma once

namespace vantra
{

/** Registers the editor toolbars of the container types with the containers
    (NodeContainer::setToolbarCreators()): the clone options of "container.clone", the chunk
    size of "container.fix_blockx", an empty area for the oversampling containers, and the
    parameter toolbar (MacroToolbar) for every other container. The
    interface side calls it once at start-up; the engine makes no components.
*/
struct ContainerToolbars
{
    static void registerCreators();
};

} // namespace vantra
