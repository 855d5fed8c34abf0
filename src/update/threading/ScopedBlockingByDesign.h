#pragma once

#include "update/RealtimeContext.h"

namespace kobu
{

/** A scope on the audio thread that may block, allocate or call the system because the design
    requires it there.

    The audio path is a real-time context (see KOBU_NONBLOCKING): RealtimeSanitizer stops the
    program when anything in it could wait. A few places wait on purpose, and each says so with
    one of these, named for what it does and commented with why it must:

    @code
    {
        // JUCE's keyboard state has no lock-free way in: its lock is held by the message
        // thread only while a key is drawn or clicked.
        const ScopedBlockingByDesign blocking ("keyboard state");
        keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
    }
    @endcode

    RealtimeSanitizer does not report what happens inside the scope; other builds compile it to
    nothing. The name is not used at run time: it is there to be searched for, and every scope
    of this kind is listed in one place of the documentation of the audio path.
*/
class ScopedBlockingByDesign
{
public:
    explicit ScopedBlockingByDesign ([[maybe_unused]] const char* whatBlocks) noexcept
    {
       #if KOBU_REALTIME_SANITIZER
        __rtsan_disable();
       #endif
    }

    ~ScopedBlockingByDesign()
    {
       #if KOBU_REALTIME_SANITIZER
        __rtsan_enable();
       #endif
    }

    ScopedBlockingByDesign (const ScopedBlockingByDesign&) = delete;
    ScopedBlockingByDesign& operator= (const ScopedBlockingByDesign&) = delete;
};

} // namespace kobu
