#pragma once

// Tests that show windows (alert windows, dialogs, popup menus) need a display: JUCE lays out
// an alert window on the screen's area, and without a screen it reads a display that does not
// exist. test.sh runs them on a virtual display (xvfb-run); elsewhere they are skipped, saying
// so, instead of crashing the test process.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::test
{

/** True when windows can be shown: a display with at least one screen (on Linux, the X server
    that DISPLAY names: without the variable JUCE falls back to the display ":0", which may
    belong to another session of the machine or vanish while the tests run).
*/
inline bool hasDisplay()
{
   #if JUCE_LINUX
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return false;
   #endif

    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

} // namespace kobu::test

/** Skips the test (in a test body or a fixture's SetUp) when there is no display. */
#define KOBU_SKIP_WITHOUT_DISPLAY()                                                             \
    if (! kobu::test::hasDisplay())                                                             \
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run)"
