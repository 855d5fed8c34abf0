#pragma once

#include <atomic>
#include <cstdint>

namespace kobu
{

/** The order of the values that a host sets.

    Every value that the host sets gets a number when the plug-in takes it, larger than every
    number before it (the numbers are shared by all instances of the process, so only their
    order means something). Code that runs because of one such value, the control callback
    that the value runs and what that callback queues, runs inside a Scope of its number. A
    change that such code makes dates from that host set, wherever and whenever it is made:
    a parameter that the host has set again since then holds a newer value than the change
    (see KobuPluginParameterBase).

    Any thread, the audio thread among them: nothing here locks or allocates.
*/
class HostSetOrder
{
public:
    /** A new number, larger than every number taken before. */
    static uint64_t takeNext() noexcept;

    /** The largest number taken so far, 0 before the first. */
    static uint64_t getLatest() noexcept;

    /** The number of the host's set whose consequences this thread runs, 0 when it runs none. */
    static uint64_t getCurrentCause() noexcept;

    /** Makes the number the current cause of the thread for the scope's lifetime (0: none). */
    class Scope
    {
    public:
        explicit Scope (uint64_t hostSetNumber) noexcept;
        ~Scope();

    private:
        const uint64_t previous;

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

private:
    static std::atomic<uint64_t> latest;
};

} // namespace kobu
