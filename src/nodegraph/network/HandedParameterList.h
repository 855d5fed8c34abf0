#pragma once

#include "update/RealtimeContext.h"
#include "update/ReadWriteSpinLock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace vantra
{

class Parameter;

/** The parameters of a network whose values other threads set while the audio thread renders
    it, kept for the audio thread, which gives each its value at the start of its next block:
    so no thread but the one that renders a node writes its state. Every parameter of the
    network can wait, the root's and those of the nodes inside, however many there are.

    Each parameter carries its own place (Place): the value handed last (an older value that
    the audio thread has not taken yet is replaced, never queued) and its counts. A parameter
    that waits sits once in a list that its place links; handing pushes it without a lock, and
    the audio thread takes the whole list at once.

    @code
    list.hand (parameter.handedPlace, value);                     // any thread but the audio thread
    ...
    list.take ([] (Parameter& p, double v) { ... });              // the audio thread
    @endcode

    A parameter that goes while it waits leaves the list first (forget()), under the write side
    of the network lock, which keeps the audio thread's take() out.

    Threads: hand() from any number of threads at once; take() from the thread that renders
    the network, under the read side of the lock (or one that keeps it out). Neither allocates,
    waits or locks.
*/
class HandedParameterList
{
public:
    /** A parameter's place: lives in the parameter, for as long as it does. */
    struct Place
    {
        explicit Place (Parameter& p) noexcept : parameter (p) {}

        Parameter& parameter;
        std::atomic<double> value { 0.0 };
        std::atomic<uint32_t> numHanded { 0 }, numTaken { 0 };

        // Set while the place is in a list (from its push until the audio thread takes it);
        // the list it is in, and the next place of that list.
        std::atomic<bool> queued { false };
        std::atomic<HandedParameterList*> list { nullptr };
        std::atomic<Place*> next { nullptr };

        /** The value handed last, while it waits for take() to give it. */
        bool getWaitingValue (double& v) const noexcept;

        JUCE_DECLARE_NON_COPYABLE (Place)
    };

    /** getLock: the network lock whose read side the audio thread holds while it takes (null
        when there is none).
    */
    explicit HandedParameterList (std::function<kobu::ReadWriteSpinLock*()> getLock);

    /** Leaves every waiting place, so that none refers to the list any more. */
    ~HandedParameterList();

    /** Keeps the value for the parameter of the place, and puts the place in the list. */
    void hand (Place& place, double value) noexcept KOBU_NONBLOCKING;

    /** True while a value waits (a snapshot). */
    bool hasValues() const noexcept                         { return first.load (std::memory_order_acquire) != nullptr; }

    /** Calls setter (parameter, value) for each waiting value, in the order in which the
        parameters began to wait. A value counts as waiting (Place::getWaitingValue()) until
        the setter has given it; one handed meanwhile waits for the next call.
    */
    template <typename Setter>
    void take (Setter&& setter) noexcept KOBU_NONBLOCKING
    {
        for (auto* p = takeAll(); p != nullptr;)
        {
            auto* next = p->next.load (std::memory_order_relaxed);
            const auto handed = p->numHanded.load (std::memory_order_acquire);

            // A value handed from here on puts the place in the list again.
            p->queued.store (false, std::memory_order_seq_cst);
            setter (p->parameter, p->value.load (std::memory_order_acquire));
            p->numTaken.store (handed, std::memory_order_release);
            p = next;
        }
    }

    /** Takes the place out of the list it waits in, if it waits: its parameter goes. Waits for
        the audio thread to leave the network (the write side of its lock).
    */
    static void forget (Place& place);

private:
    /** The whole list, oldest first, leaving it empty. */
    Place* takeAll() noexcept;
    void push (Place& place) noexcept;

    const std::function<kobu::ReadWriteSpinLock*()> getLock;
    std::atomic<Place*> first { nullptr };

    JUCE_DECLARE_NON_COPYABLE (HandedParameterList)
};

} // namespace vantra
