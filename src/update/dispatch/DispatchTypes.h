#pragma once

namespace kobu::dispatch
{

/** How a change is delivered (when sending) and which listener queue is meant (when
    registering or flushing).

    - dontDispatch: marks the change for the next tick, like dispatchAsync (attribute sends
      send nothing for it); selects the asynchronous queue.
    - dispatchDefault: marks the change and delivers it to synchronous listeners at once;
      selects all three queues (synchronous, asynchronous, priority).
    - dispatchSync: as dispatchDefault when sending; selects the synchronous queue.
    - dispatchAsync: marks the change; the next tick of the pooled timer delivers it. Selects
      the asynchronous queue.
    - dispatchAsyncPriority: as dispatchAsync when sending; selects the priority queue, which
      the tick delivers before the asynchronous one.
*/
enum DispatchType : int
{
    dontDispatch = 0,
    dispatchDefault = 1,
    dispatchSync = 2,
    dispatchAsync = 3,
    dispatchAsyncPriority = 4
};

/** The state of a listener queue, a source or the root.

    - running: deliveries happen and clear what they delivered.
    - suspended: the queue's signal is blocked; changes keep accumulating until it resumes.
    - shutdown: set on teardown; the timer no longer flushes, and flushes no longer clear
      what is pending.
*/
enum State : int
{
    running = 1,
    suspended = 2,
    shutdown = 4
};

/** The three listener queues of a slot sender, in the order they are stored. */
enum class QueueIndex : int
{
    synchronous = 0,
    priority = 1,
    asynchronous = 2
};

/** The queue that a dispatch type selects when one queue is meant: dispatchSync the
    synchronous one, dispatchAsyncPriority the priority one, any other value the asynchronous
    one.
*/
constexpr QueueIndex getQueueIndex (DispatchType t) noexcept
{
    return t == dispatchSync ? QueueIndex::synchronous
         : t == dispatchAsyncPriority ? QueueIndex::priority
         : QueueIndex::asynchronous;
}

} // namespace kobu::dispatch
