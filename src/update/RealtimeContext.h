#pragma once

/** Real-time safety, proven by the build.

    KOBU_NONBLOCKING marks a function that runs on the audio thread and must never wait: it
    goes after the parameter list, where noexcept would go.

    @code
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) KOBU_NONBLOCKING override;
    @endcode

    In a build with RealtimeSanitizer (KOBU_ENABLE_RTSAN) the function and everything it calls
    is a real-time context: the program stops with a stack the moment it allocates, frees,
    locks a mutex, sleeps or makes a blocking system call. Elsewhere the mark costs nothing.

    ScopedRealtimeContext makes a scope a real-time context where a function cannot carry the
    mark (a test that proves a path, a lambda handed to a host). ScopedBlockingByDesign is the
    other side: a place that must block although it is reached from the audio thread.

    KOBU_BLOCKING marks a function that may wait without the sanitizer seeing it, as a spin
    lock that waits with processor pauses does: called in a real-time context, it stops a
    sanitized build with its stack as a mutex would. It goes where KOBU_NONBLOCKING goes.

    @code
    WriteState enterWrite() noexcept KOBU_BLOCKING;
    @endcode

    @see ScopedRealtimeContext, ScopedBlockingByDesign, KOBU_BLOCKING
*/

#if defined (__has_feature)
 #if __has_feature (realtime_sanitizer)
  #define KOBU_REALTIME_SANITIZER 1
 #endif
#endif

#ifndef KOBU_REALTIME_SANITIZER
 #define KOBU_REALTIME_SANITIZER 0
#endif

#if KOBU_REALTIME_SANITIZER
 #include <sanitizer/rtsan_interface.h>

 #define KOBU_NONBLOCKING [[clang::nonblocking]]
 #define KOBU_BLOCKING [[clang::blocking]]

extern "C"
{
    void __rtsan_realtime_enter();
    void __rtsan_realtime_exit();
}
#else
 #define KOBU_NONBLOCKING
 #define KOBU_BLOCKING
#endif

namespace kobu
{

/** Makes the current scope a real-time context for RealtimeSanitizer, as if it were the body
    of a KOBU_NONBLOCKING function. Does nothing in other builds.

    @code
    {
        ScopedRealtimeContext realtime;
        renderOneBlock();   // an allocation here stops a sanitized build with its stack
    }
    @endcode
*/
class ScopedRealtimeContext
{
public:
    ScopedRealtimeContext() noexcept
    {
       #if KOBU_REALTIME_SANITIZER
        __rtsan_realtime_enter();
       #endif
    }

    ~ScopedRealtimeContext()
    {
       #if KOBU_REALTIME_SANITIZER
        __rtsan_realtime_exit();
       #endif
    }

    ScopedRealtimeContext (const ScopedRealtimeContext&) = delete;
    ScopedRealtimeContext& operator= (const ScopedRealtimeContext&) = delete;
};

} // namespace kobu
