#pragma once

#include "update/ReadWriteSpinLock.h"
#include "nodegraph/parameter/dynamic_base.h"

namespace vantra { class ObjectWithValueTree; }

namespace vantra::parameter
{

/** A modulation output whose target can be swapped while the audio thread sends values.

    call() stores the value and passes it to the target under the read side of the holder's
    lock; setParameter() swaps the target under the write side, so a swap waits until a call
    in progress has returned, and sends the last display value to the new target. A call never
    waits for a swap (the audio thread calls): one that meets a swap only stores its value,
    and the swap sends that value to the new target instead. The thread
    that holds the write side sends without taking the read side. A holder whose source has
    sent nothing yet sends nothing to a new target either: the target keeps its own value
    until the source sends (a bang that was never triggered leaves its target alone).

    A forwarder passes no range updates, and a holder handed a forwarder as its new target
    takes the forwarder's own target instead. A connection that drives the holder's parameter
    itself ends the forwarding (clearForwarding()): from then on the holder is a target of its
    own, which passes range updates on.
*/
class dynamic_base_holder : public dynamic_base
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<dynamic_base_holder>;

    dynamic_base_holder (bool lockEnabled = true, bool forwarder = true);
    ~dynamic_base_holder() override;

    void call (double v) noexcept override;

    /** The target's display value, else the last value. */
    double getDisplayValue() const noexcept override;

    /** The target's range, else 0 to 1. */
    ParameterRange getRange() const override;

    /** The target's range (read under the read side of the lock), else 0 to 1. */
    ScalingRange getScalingRange() const noexcept override;

    void updateRange (const juce::ValueTree& parameterTree) override;

    /** Swaps the target (null disconnects) and sends it the last display value, once the
        source has sent anything.
    */
    void setParameter (dynamic_base* newTarget) override;

    /** Swaps the target as the network hands it over, together with the node of the first
        connected parameter (null without connections). A plain holder ignores the node.
    */
    virtual void setParameter (ObjectWithValueTree* targetNode, dynamic_base* newTarget);

    dynamic_base* getTarget() const noexcept                { return base.get(); }
    bool isForwarder() const noexcept                       { return forwarder.load (std::memory_order_acquire); }

    /** Ends the forwarding: the holder passes range updates on, and a holder handed this one
        takes it as it is.
    */
    void clearForwarding() noexcept                         { forwarder.store (false, std::memory_order_release); }
    kobu::ReadWriteSpinLock& getLock() noexcept             { return lock; }

protected:
    /** Makes the target (a forwarder's own target in place of the forwarder) the new one
        under the write side of the lock, without sending. Returns the last display value,
        read once no send is in progress, and hands back the old target so that it is
        released after the lock.
    */
    double replaceTarget (dynamic_base* newTarget, dynamic_base::Ptr& oldTarget);

private:
    dynamic_base::Ptr base;
    mutable kobu::ReadWriteSpinLock lock;
    std::atomic<bool> forwarder;
    std::atomic<bool> hasSent { false };
    std::atomic<bool> missedDuringSwap { false };

    JUCE_DECLARE_NON_COPYABLE (dynamic_base_holder)
};

} // namespace vantra::parameter
