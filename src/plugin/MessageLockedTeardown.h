#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace kobu
{

/** A base class that keeps the message thread still while its owner is taken apart on
    another thread.

    An instance's timers, pooled interface updates and asynchronous calls run on the message
    thread. When the instance is deleted on another thread while the message thread keeps
    delivering them, a timer can be called while its object is half destroyed (a pure virtual
    call), or after it is gone. Some plug-in wrappers run a message thread of their own inside
    the plug-in and delete the processor on the host's thread without stopping it (JUCE's LV2
    wrapper does; its VST3 wrapper holds the message manager's lock while it deletes).

    The owner lists this class as its first base, so that it is destroyed last, and calls
    lockMessageThreadForTeardown() at the start of its destructor. From there until the end
    of the owner's last base destructor the deleting thread holds the message manager's lock:
    the message thread finishes the message it is delivering and then delivers nothing, so
    no callback runs beside the teardown.
*/
class MessageLockedTeardown
{
protected:
    MessageLockedTeardown() = default;

    /** Releases the lock, once every other part of the owner is gone. */
    ~MessageLockedTeardown();

    /** Takes the message manager's lock for the rest of the teardown, unless this thread is
        the message thread or holds the lock already.

        The lock is granted by the message thread: call it only when a message thread runs
        its loop, or the call waits until one does.
    */
    void lockMessageThreadForTeardown();

private:
    std::unique_ptr<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (MessageLockedTeardown)
};

} // namespace kobu
