#pragma once

#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/routing/cable_base.h"

#include <atomic>

namespace vantra::routing
{

/** The base of the send and receive nodes: a node object that editors refer to weakly, that
    can run once per voice, and that the node property registry lists as a routing node.
*/
class base : public mothernode,
             public polyphonic_base
{
public:
    explicit base (const juce::Identifier& nodeId);
    ~base() override;

    /** The colour of the cable the node writes or reads (0 when there is none). */
    virtual juce::uint32 getColour() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (base)
};

//==============================================================================
/** A node that writes its signal into a cable it owns. */
class send_base : public base
{
public:
    using base::base;

    virtual cable::cable_base& getCable() = 0;
};

//==============================================================================
/** A node that adds the content of the cable it points at to its signal.

    It always points at a cable: the connected one, or its own empty cable. The pointer is
    replaced with a single store on the message thread while the audio thread may read it;
    a reader marks the time it uses the cable (ReadScope), and pointAt() waits until a read of
    the old cable that was under way has ended, so that the old cable may go right after it.
*/
class receive_base : public base
{
public:
    using base::base;
    ~receive_base() override;

    /** The cable the receive reads now: the connected one or its own empty cable. */
    cable::cable_base* getConnectedCable() const noexcept   { return cablePtr.load(); }

    virtual cable::cable_base& getNullCable() = 0;

    /** True when the cable is of the type the receive reads. */
    virtual bool canRead (const cable::cable_base& c) const = 0;

    /** The feedback of the first voice. */
    virtual float getFeedback() const = 0;

    bool isConnected() const noexcept                       { return getConnectedCable() != &const_cast<receive_base*> (this)->getNullCable(); }

    /** Points the receive at a cable (its own empty cable for null). Message thread. */
    void pointAt (cable::cable_base* newCable);

protected:
    /** Marks a read of the cable on the audio thread; allocation- and lock-free. */
    struct ReadScope
    {
        explicit ReadScope (const receive_base& r) noexcept : sequence (r.readSequence)  { sequence.fetch_add (1); }
        ~ReadScope()                                                                    { sequence.fetch_add (1); }
        std::atomic<juce::uint32>& sequence;
    };

    /** The derived class sets the pointer to its empty cable in its constructor. */
    void initialiseCablePointer (cable::cable_base& nullCable) noexcept { cablePtr.store (&nullCable); }

    /** Takes the receive off the cable it reads; derived destructors call it first. */
    void releaseCable();

private:
    std::atomic<cable::cable_base*> cablePtr { nullptr };
    mutable std::atomic<juce::uint32> readSequence { 0 };
};

} // namespace vantra::routing
