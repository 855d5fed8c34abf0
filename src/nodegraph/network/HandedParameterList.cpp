/*
 * Passes parameter values to the rendering thread through a lock-free linked list threaded through
 * the places themselves, so handing needs no allocation. hand() stores a value and pushes the
 * place if it isn't queued yet; takeAll() detaches the whole chain for take(), forget() and the
 * destructor. The two counts of a place tell whether its latest value has been given.
 */
#include "nodegraph/network/HandedParameterList.h"

namespace vantra
{

bool HandedParameterList::Place::getWaitingValue (double& v) const noexcept
{
    // Only equality counts, so the counters may wrap round: 3 handed and 2 taken means a value
    // waits.
    if (numHanded.load (std::memory_order_acquire) == numTaken.load (std::memory_order_acquire))
        return false;

    v = value.load (std::memory_order_acquire);
    return true;
}

HandedParameterList::HandedParameterList (std::function<kobu::ReadWriteSpinLock*()> lockGetter)
    : getLock (std::move (lockGetter))
{
}

HandedParameterList::~HandedParameterList()
{
    // The network goes: nothing renders it any more, and its values are not given.
    for (auto* p = takeAll(); p != nullptr;)
    {
        // Read before queued is cleared, as from then on the place may be linked elsewhere.
        auto* next = p->next.load (std::memory_order_relaxed);
        p->list.store (nullptr, std::memory_order_release);
        // Levelling the counts makes getWaitingValue() report nothing for a value that will not be
        // given.
        p->numTaken.store (p->numHanded.load (std::memory_order_acquire), std::memory_order_release);
        p->queued.store (false, std::memory_order_release);
        p = next;
    }
}

void HandedParameterList::hand (Place& place, double value) noexcept
{
    // The value is stored before the count rises: take() reads the count first, so it can meet a
    // newer value than it counted, but not an older one.
    place.value.store (value, std::memory_order_release);
    place.numHanded.fetch_add (1, std::memory_order_acq_rel);

    // Only the caller that turns the flag from false to true pushes, so a place is never linked
    // twice. Three calls before a take leave one entry holding the last value stored.
    if (! place.queued.exchange (true, std::memory_order_seq_cst))
        push (place);
}

void HandedParameterList::push (Place& place) noexcept
{
    place.list.store (this, std::memory_order_release);
    auto* head = first.load (std::memory_order_relaxed);

    do
    {
        // A failed exchange reloads head, so the link must be written again on each attempt.
        place.next.store (head, std::memory_order_relaxed);
    }
    while (! first.compare_exchange_weak (head, &place, std::memory_order_release, std::memory_order_relaxed));
}

HandedParameterList::Place* HandedParameterList::takeAll() noexcept
{
    // The list is pushed newest first: turned round, the parameter that waits longest comes
    // first.
    Place* reversed = nullptr;

    // The exchange empties the list in one step; later pushes start a new one. Pushed as A, B, C,
    // the chain reads C, B, A and is returned as A, B, C.
    for (auto* p = first.exchange (nullptr, std::memory_order_acquire); p != nullptr;)
    {
        auto* next = p->next.load (std::memory_order_relaxed);
        p->next.store (reversed, std::memory_order_relaxed);
        reversed = p;
        p = next;
    }

    return reversed;
}

void HandedParameterList::forget (Place& place)
{
    if (! place.queued.load (std::memory_order_acquire))
        return;

    auto* list = place.list.load (std::memory_order_acquire);

    if (list == nullptr)
        return;

    // The audio thread takes nothing while this thread writes: the other waiting places go
    // back into the list, this one stays out.
    auto* lock = list->getLock != nullptr ? list->getLock() : nullptr;
    std::optional<kobu::ReadWriteSpinLock::ScopedWriteLock> sl;

    if (lock != nullptr)
        sl.emplace (*lock);

    // Pushing back oldest first keeps the waiting order. The next link is read beforehand because
    // push() overwrites it.
    for (auto* p = list->takeAll(); p != nullptr;)
    {
        auto* next = p->next.load (std::memory_order_relaxed);

        if (p != &place)
            list->push (*p);

        p = next;
    }

    // Cleared last, the queued flag lets the place be pushed again only after its other fields are
    // settled.
    place.list.store (nullptr, std::memory_order_release);
    place.numTaken.store (place.numHanded.load (std::memory_order_acquire), std::memory_order_release);
    place.queued.store (false, std::memory_order_release);
}

} // namespace vantra
