#pragma once

namespace vantra
{

/** Registers the editor toolbars of the container types with the containers
    (NodeContainer::setToolbarCreators()): the clone options of "container.clone", the chunk
    size of "container.fix_blockx", and an empty area for the oversampling containers. The
    interface side calls it once at start-up; the engine makes no components.
*/
struct ContainerToolbars
{
    static void registerCreators();
};

} // namespace vantra
