#pragma once

// Whether the tests run in the ThreadSanitizer build, where loops run many times slower and
// look for races rather than measure.

namespace kobu::test
{

constexpr bool isThreadSanitizerBuild()
{
   #if defined (__SANITIZE_THREAD__)
    return true;
   #elif defined (__has_feature)
    return __has_feature (thread_sanitizer);
   #else
    return false;
   #endif
}

} // namespace kobu::test
