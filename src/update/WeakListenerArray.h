#pragma once

namespace kobu::weakListeners
{

/** Adds a listener to an array of weak references unless it is there already; a null
    listener is ignored. The caller holds whatever lock guards the array.

    Returns true when the listener was added.
*/
template <typename ArrayType, typename ListenerType>
bool addOnce (ArrayType& listeners, ListenerType* listener)
{
    if (listener == nullptr)
        return false;

    for (auto& existing : listeners)
        if (existing.get() == listener)
            return false;

    listeners.add (listener);
    return true;
}

/** Removes every reference to a listener from an array of weak references; a null listener
    removes the references whose listeners are gone. The caller holds the array's lock.
*/
template <typename ArrayType, typename ListenerType>
void remove (ArrayType& listeners, ListenerType* listener)
{
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == listener)
            listeners.remove (i);
}

} // namespace kobu::weakListeners
