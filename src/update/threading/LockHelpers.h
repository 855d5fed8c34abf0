#pragma once

#include <juce_core/juce_core.h>

#include "update/threading/RecursivePriorityMutex.h"

namespace kobu
{

class EngineLocks;

/** The engine's lock kinds, the order in which a thread may take them, and the scoped lock
    that enforces that order.

    Outermost first, a thread may take ScriptLock, SampleLock, IteratorLock and AudioLock; a
    thread that holds a kind may only take kinds above it, with two exceptions: the
    IteratorLock is also open to a thread that holds the AudioLock, and closed to one that holds
    the SampleLock. The MessageLock is never granted. A request that breaks the order is refused
    instead of risking a deadlock: the lock lookup throws a BadLockException, and a ScopedLock
    holds nothing and says why (it never throws, so it is safe in destructors).

    Because the IteratorLock and the AudioLock may be taken in either order, a thread that holds
    the AudioLock and asks for the IteratorLock is also refused (PossibleDeadlock) when the
    IteratorLock's holder is at that moment waiting for the AudioLock; it waits as usual when the
    holder is only busy.

    @code
    LockHelpers::ScopedLock sl (engineLocks, LockHelpers::Type::AudioLock);

    if (sl.isRefused())
        return report (sl.getRefusal().getErrorMessage());   // "Error at acquiring AudioLock: ..."

    changeWhatTheAudioCallbackReads();
    @endcode

    @see EngineLocks
*/
struct LockHelpers
{
    /** The lock kinds, numbered in lock order. */
    enum class Type : int
    {
        MessageLock  = 0,  ///< never granted: the message thread is not locked this way
        ScriptLock   = 1,  ///< the script thread pool's lock
        SampleLock   = 2,  ///< the sample manager's lock
        IteratorLock = 3,  ///< taken while walking the module tree
        AudioLock    = 4,  ///< the lock that the audio callback tries every block
        numLockTypes = 5
    };

    static constexpr int numLockTypes = (int) Type::numLockTypes;

    /** The name of a lock kind, as the system prints it ("AudioLock", ...). */
    static const char* getLockName (Type type) noexcept;

    //==============================================================================
    /** A refused lock request: the kind that was asked for and why it was refused. */
    struct BadLockException
    {
        enum class Reason : int
        {
            LockedBySameThread       = 0,  ///< the thread already holds the kind (kind 0: it is, or has locked, the message thread)
            WhyULockMessageThread    = 1,  ///< kind 0 was requested by another thread
            MessageThreadIsLocked    = 2,  ///< a thread that holds the message manager's lock requested a kind
            PossibleDeadlock         = 3,  ///< the thread holds a kind above the requested one
            SampleLockWhileIterating = 4,  ///< the IteratorLock was requested by the holder of the SampleLock
            numReasons               = 5
        };

        BadLockException (Type lockType, Reason reasonForFailure) noexcept
            : type (lockType), reason (reasonForFailure)
        {
        }

        /** "Error at acquiring " + kind name + ": " + reason name. */
        juce::String getErrorMessage() const;

        /** The name of a reason ("PossibleDeadlock", ...). */
        static const char* getReasonName (Reason reason) noexcept;

        Type type;
        Reason reason;
    };

    //==============================================================================
    /** True when the calling thread already holds the kind. For the MessageLock: when the
        calling thread is the message thread or holds the message manager's lock.
    */
    static bool isLockedBySameThread (const EngineLocks& locks, Type type) noexcept;

    /** The lock lookup: returns the mutex of the kind (null for a kind whose owner has not
        provided its mutex yet), or throws a BadLockException when the calling thread may not
        take the kind now.
    */
    static RecursivePriorityMutex* getLockChecked (EngineLocks& locks, Type type);

    //==============================================================================
    /** Takes a lock kind for its lifetime, in the engine's lock order.

        When the calling thread already holds the kind, nothing is locked again (re-entry) and
        the outer lock keeps holding it. A request that breaks the lock order is refused: the
        object holds nothing, throws nothing, and isRefused() says so. What the caller then does
        is its own choice (go on, skip the work, or report the refusal); its work must not race
        with the audio thread.
    */
    class ScopedLock
    {
    public:
        /** Takes the kind unless enabled is false, or holds nothing when the order refuses it. */
        ScopedLock (EngineLocks& locks, Type type, bool enabled = true) noexcept;
        ~ScopedLock();

        /** True when this object locked the kind (false for a re-entry, a disabled lock and a
            refused one).
        */
        bool holdsLock() const noexcept  { return lockedHere; }

        /** True when the lock order refused the kind to the calling thread. */
        bool isRefused() const noexcept  { return refused; }

        /** The refused kind and the reason (meaningful only when isRefused()). */
        BadLockException getRefusal() const noexcept { return { type, refusalReason }; }

        Type getType() const noexcept    { return type; }

    private:
        void refuse (BadLockException::Reason reason) noexcept;

        EngineLocks& locks;
        const Type type;
        bool lockedHere = false;
        bool refused = false;
        BadLockException::Reason refusalReason = BadLockException::Reason::LockedBySameThread;
        RecursivePriorityMutex* mutex = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ScopedLock)
    };

    //==============================================================================
    /** Makes one attempt at a lock kind, for a thread that must never wait (the audio thread).

        It never waits and never throws. When the calling thread holds the kind already, the
        attempt succeeds without locking again (the outer lock keeps it). It fails when another
        thread holds the kind or when the lock order forbids the kind to this thread now. When
        it locks, the calling thread is recorded as the holder, so that scoped locks of the same
        kind that the thread asks for meanwhile re-enter instead of waiting.

        Unlike ScopedLock, holding the message manager's lock is no reason to refuse: the
        attempt cannot wait, so it cannot deadlock with the message thread.

        @code
        LockHelpers::ScopedTryLock sl (engineLocks, LockHelpers::Type::AudioLock);

        if (! sl.isLocked())
            return renderSilence();
        @endcode
    */
    class ScopedTryLock
    {
    public:
        ScopedTryLock (EngineLocks& locks, Type type) noexcept;
        ~ScopedTryLock();

        /** True when the calling thread holds the kind for the lifetime of this object. */
        bool isLocked() const noexcept   { return locked; }

        /** True when this object locked the kind (false for a re-entry or a failed attempt). */
        bool holdsLock() const noexcept  { return lockedHere; }

    private:
        EngineLocks& locks;
        const Type type;
        bool locked = false;
        bool lockedHere = false;
        RecursivePriorityMutex* mutex = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ScopedTryLock)
    };

private:
    /** The reason why the calling thread may not take the kind now, if any; the checks of
        getLockChecked() in their order. The message-manager check is left out when
        checkMessageManager is false.
    */
    static bool findRefusal (const EngineLocks& locks, Type type, bool checkMessageManager,
                             BadLockException::Reason& reason) noexcept;
};

} // namespace kobu
