#include "nodegraph/routing/base.h"

#include <thread>

namespace vantra::cable
{

cable_base::~cable_base()
{
    detachReceives();
}

void cable_base::connect (routing::receive_base& r)
{
    if (r.canRead (*this))
        r.pointAt (this);
}

void cable_base::disconnect (routing::receive_base& r)
{
    r.pointAt (nullptr);
}

void cable_base::detachReceives()
{
    // pointAt() takes each receive off this list.
    while (! receives.isEmpty())
        receives.getLast()->pointAt (nullptr);
}

} // namespace vantra::cable

namespace vantra::routing
{

base::base (const juce::Identifier& nodeId)
    : polyphonic_base (nodeId)
{
    NodePropertyRegistry::addNodeWithProperty (nodeId, "IsRoutingNode");
}

base::~base()
{
    masterReference.clear();
}

receive_base::~receive_base()
{
    // The derived receive has let go of its cable (releaseCable) while its empty cable lived.
    jassert (cablePtr.load() == nullptr);
}

void receive_base::pointAt (cable::cable_base* newCable)
{
    auto* nullCable = &getNullCable();

    // A cable of a type the receive cannot read is never taken.
    if (newCable != nullptr && newCable != nullCable && ! canRead (*newCable))
        return;

    auto* target = newCable != nullptr ? newCable : nullCable;
    auto* old = cablePtr.exchange (target);

    if (old == target)
        return;

    if (old != nullptr && old != nullCable)
        old->receives.removeAllInstancesOf (this);

    if (target != nullCable)
        target->receives.addIfNotAlreadyThere (this);

    // A read of the old cable that started before the exchange ends before we return.
    const auto s = readSequence.load();

    if ((s & 1u) != 0)
        while (readSequence.load() == s)
            std::this_thread::yield();
}

void receive_base::releaseCable()
{
    pointAt (nullptr);
    cablePtr.store (nullptr);
}

} // namespace vantra::routing
