#pragma once

#include "update/ReadWriteSpinLock.h"
#include "scripting/api/ConstScriptingObject.h"

namespace kobu::ScriptingObjects
{

/** The script object "ThreadSafeStorage" ("Engine.createThreadSafeStorage()"): one value
    that scripts on different threads (the audio thread's callbacks, the script thread,
    background tasks, the message thread) replace and read without tearing.

    Every write ("clear", "store", "storeWithCopy") exchanges the stored value with the new one
    under the write side of a ReadWriteSpinLock. The previous value leaves the lock in the
    writer's hands and is released there, after the lock: whatever freeing it costs never
    happens while a reader spins. "store" keeps objects and arrays by reference,
    "storeWithCopy" a deep copy (a string as a new string).

    "load" waits (spinning, never sleeping) while another thread writes and returns the value;
    "tryLoad" (fallback) returns the value unless another thread is inside a write, when it
    returns the fallback at once; other readers never make it give up, and it never waits for
    a writer, so it suits the audio thread. A thread that is inside a write of its own reads at once. A
    reader's copy counts as a reference, so a value it read stays alive after the next
    write.
*/
class ScriptThreadSafeStorage : public ConstScriptingObject
{
public:
    explicit ScriptThreadSafeStorage (ProcessorWithScriptingContent* processor);
    ~ScriptThreadSafeStorage() override;

    juce::Identifier getObjectName() const override;

    //==============================================================================
    /** Swaps the stored value with v under the write lock; afterwards v holds the previous
        value.
    */
    void exchange (juce::var& v) noexcept;

    void clear();
    void store (const juce::var& v);

    /** Stores a deep copy (a text as a new text); a value nested too deep (a cycle) is an
        error thrown as a text, and nothing is stored.
    */
    void storeWithCopy (const juce::var& v);

    juce::var load() const noexcept;
    juce::var tryLoad (const juce::var& fallback) const noexcept;

    /** The lock that guards the value, for callers that must hold it (tests do). */
    ReadWriteSpinLock& getLock() noexcept                           { return lock; }

private:
    mutable ReadWriteSpinLock lock;
    juce::var value;

    JUCE_DECLARE_NON_COPYABLE (ScriptThreadSafeStorage)
};

} // namespace kobu::ScriptingObjects
