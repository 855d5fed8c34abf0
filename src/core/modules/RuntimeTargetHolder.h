#pragma once

namespace kobu
{

class Processor;

/** The interface of a module whose compiled network follows the runtime sources of the
    instance (global cables, global modulators, neural networks, its sound generator's pitch
    chain).

    The main controller disconnects every holder before it clears the module tree, and a module
    tree load disconnects and reconnects them once every script has compiled, so that a network
    reaches the sources that the new tree made. Both operations are given the module itself.

    The interface is mixed into a module class and is never destroyed through itself.
*/
class RuntimeTargetHolder
{
public:
    /** Connects the holder's network to its sources; nothing while the main controller is
        being destroyed, or while the holder has no network.
    */
    virtual void connectRuntimeTargets (Processor& module) = 0;

    /** Disconnects the holder's network from every source it follows. */
    virtual void disconnectRuntimeTargets (Processor& module) = 0;

protected:
    RuntimeTargetHolder() = default;
    virtual ~RuntimeTargetHolder() = default;
};

} // namespace kobu
