#pragma once

#include "frontend/controller/SafeFunctionCall.h"
#include "update/Dispatchable.h"

#include <cstdint>

namespace kobu
{

class MainController;

/** Registrations of work that must not overlap rendering.

    While any ticket lives, the audio callback fades every voice out and then renders silence
    (see MainController::KillStateHandler); the worker that holds the ticket waits until the
    voices are killed and does its work.
*/
struct SuspendHelpers
{
    /** Registers a pending task with the kill-state handler for its lifetime.

        A ticket registers only while audio is active: without a running audio callback there
        is no voice to kill. Once registered, it always ends its task when it is destroyed, also
        when audio has stopped in the meantime (a host state restore, a host that stopped
        calling), so that a task can never be left behind and silence the output for good.
    */
    class ScopedTicket
    {
    public:
        ScopedTicket() noexcept = default;

        /** Registers a task with the controller's kill-state handler when audio is active, or
            always when evenWithoutAudio is true: a block that begins while the task exists is
            then silent, also the very first block.
        */
        explicit ScopedTicket (MainController* mc, bool evenWithoutAudio = false);

        ~ScopedTicket();

        ScopedTicket (ScopedTicket&& other) noexcept;
        ScopedTicket& operator= (ScopedTicket&& other) noexcept;

        /** The task id; 0 when nothing was registered. */
        uint16_t getTaskId() const noexcept     { return taskId; }

        /** Ends the task now (the ticket then holds nothing). */
        void release();

    private:
        MainController* mc = nullptr;
        uint16_t taskId = 0;

        JUCE_DECLARE_NON_COPYABLE (ScopedTicket)
    };

    /** A deferred call of a module function together with the ticket that keeps the voices
        killed until the call has run. Destroying the record ends the ticket.
    */
    struct Suspended
    {
        Suspended() = default;
        Suspended (SafeFunctionCall c, ScopedTicket&& t) : call (std::move (c)), ticket (std::move (t)) {}

        Suspended (Suspended&&) = default;
        Suspended& operator= (Suspended&&) = default;

        SafeFunctionCall call;
        ScopedTicket ticket;

        JUCE_DECLARE_NON_COPYABLE (Suspended)
    };
};

} // namespace kobu
