#pragma once

#include "nodegraph/core/PrepareSpecs.h"

#include <juce_core/juce_core.h>

namespace vantra
{
class NodeBase;
}

namespace vantra::routing
{
class receive_base;
}

namespace vantra::cable
{

/** The carrier between a send node and its receive nodes.

    A cable knows which receives point at it. When it goes away (its send node is deleted) it
    points each of them back at the receive's own empty cable first, so that no receive ever
    reads a cable that no longer exists.

    Threads: connect(), disconnect() and the destructor run on the message thread (or where
    the network is prepared); the receives read the cable on the audio thread.
*/
class cable_base
{
public:
    cable_base() = default;
    virtual ~cable_base();

    /** Takes the specs of a receive that is prepared while connected (nothing by default). */
    virtual void validate (const PrepareSpecs& receiveSpecs)     { juce::ignoreUnused (receiveSpecs); }

    virtual void prepare (const PrepareSpecs& specs) = 0;

    /** Binds the cable to the node of its send (nothing by default). */
    virtual void initialise (NodeBase* sendNode)                 { juce::ignoreUnused (sendNode); }

    virtual void reset() = 0;

    /** Points the receive at this cable (a receive of another cable type is left alone). */
    virtual void connect (routing::receive_base& r);

    /** Points the receive back at its own empty cable, whichever cable it read before. */
    virtual void disconnect (routing::receive_base& r);

    /** The receives that point at this cable now. */
    const juce::Array<routing::receive_base*>& getConnectedReceives() const noexcept { return receives; }

protected:
    /** Points every receive that reads this cable back at its own empty cable. Every level
        of a cable calls it first in its destructor, before its storage goes.
    */
    void detachReceives();

private:
    friend class routing::receive_base;

    juce::Array<routing::receive_base*> receives;

    JUCE_DECLARE_NON_COPYABLE (cable_base)
};

} // namespace vantra::cable
