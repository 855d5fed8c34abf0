#pragma once

// Death tests of the build with RealtimeSanitizer: the copy of the test program that a death
// test starts must stop at the sanitizer's first report, whatever options the caller set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kobu::test
{

/** Call at the start of a death test that expects a report of RealtimeSanitizer. The new copy
    of the test program reads the sanitizer's options when it starts.
*/
inline void stopAtTheFirstRealtimeReport()
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const auto* current = std::getenv ("RTSAN_OPTIONS");
    const auto options = std::string (current != nullptr ? current : "") + ":halt_on_error=1";
    setenv ("RTSAN_OPTIONS", options.c_str(), 1);
}

} // namespace kobu::test
