#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <utility>

namespace juce
{
class Component;
}

namespace kobu
{

/** Runs a function of an object on the message thread, never on an object that has gone.

    On the message thread the function runs at once. From any other thread it is posted with a
    weak reference to the object and skipped when the object has been deleted by the time the
    message thread gets to it. The object's class must be weak-referenceable
    (JUCE_DECLARE_WEAK_REFERENCEABLE) and make its first weak reference on the message thread,
    so that other threads only copy the shared record.

    The coalescing form takes a flag of the object: while one posted call waits, further calls
    from other threads post nothing, and the call that runs sees whatever happened before it.
    That suits refreshes, which show the latest state however many events asked for them.
*/
struct SafeAsyncCall
{
    /** Calls f (object) now on the message thread, or posts it once per waiting call. */
    template <class ObjectType, class Function>
    static void callOnMessageThread (ObjectType& object, std::atomic<bool> ObjectType::* posted, Function&& f)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            f (object);
            return;
        }

        if ((object.*posted).exchange (true))
            return;

        juce::WeakReference<ObjectType> safeObject (&object);

        juce::MessageManager::callAsync ([safeObject, posted, f = std::forward<Function> (f)]() mutable
        {
            if (auto* o = safeObject.get())
            {
                (o->*posted).store (false);
                f (*o);
            }
        });
    }

    /** Repaints the component: at once on the message thread; from any other thread the
        repaint is posted with a weak reference and skipped when the component is gone by
        then. The component's first weak reference must have been made on the message thread
        (a component that others repaint from a worker makes one when it is built).

        Its body lives with the GUI layer (update/ui), as only a component can be repainted.
    */
    static void repaint (juce::Component* c);
};

} // namespace kobu
