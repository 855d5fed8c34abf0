#pragma once

#include "nodegraph/routing/GlobalRoutingManager.h"

namespace vantra::routing
{

/** The target through which a global cable feeds the global cable nodes of compiled networks
    (the typed runtime targets that follow the cable as a runtime source).

    The cable owns it and makes it when the first such node connects; from then on it is one
    of the cable's targets, so every value and data block the cable carries reaches each
    connected node, in connection order. A node is listed once.

    Threads: nodes connect and disconnect on the thread that connects their network; values
    and data arrive on whatever thread sends into the cable (the audio thread, a script, the
    OSC receiver). The node list is copied on every change and swapped in under the short
    write side of a spin lock; a send walks the list under its read side, so a node that has
    disconnected receives nothing more. A send allocates nothing.

    @code
    cable->sendValue (nullptr, 0.25);
    auto c = cable->createConnection();
    node.connectToRuntimeTarget (true, c);      // the node's cable target joins with 0.25
    cable->sendValue (nullptr, 0.5);            // ... and receives 0.5
    @endcode
*/
class GlobalRoutingManager::Cable::RuntimeTarget : public GlobalRoutingManager::CableTargetBase
{
public:
    using TypedTarget = kobu::runtime_target::typed_target<double>;

    RuntimeTarget();
    ~RuntimeTarget() override;

    /** "RuntimeTargets (" + the number of connected nodes + ")". */
    juce::String getTargetId() const override;

    /** Forwards the value to every connected node. */
    void sendValue (double v) override;

    /** Forwards the block to every connected node. */
    void sendData (const void* data, size_t numBytes) override;

    /** The chip of CableTargetIcons::runtimeTarget(). */
    juce::Path getTargetIcon() const override;

    /** Appends the node; false (and nothing changed) when it is listed already. */
    bool addTypedTarget (TypedTarget* target);

    /** Removes the node; false when it was not listed. When this returns, no send reaches the
        node any more.
    */
    bool removeTypedTarget (TypedTarget* target);

    int getNumTypedTargets() const;
    bool containsTypedTarget (const TypedTarget* target) const;

private:
    struct List : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<List>;
        juce::Array<TypedTarget*> items;
    };

    void swapIn (List::Ptr newList);

    juce::CriticalSection editLock;     // serialises the changes of the list
    kobu::ReadWriteSpinLock listLock;   // the swap against the walks of the sends
    List::Ptr targets { new List() };

    JUCE_DECLARE_NON_COPYABLE (RuntimeTarget)
};

} // namespace vantra::routing
