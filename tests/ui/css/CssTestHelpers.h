#pragma once

// Helpers of the CSS engine's tests: style sheets from CSS text, a CSS root to hang components
// on, and a time limit for work that must end.

#include "support/MessageLoop.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/Parser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace kobu::simple_css::test
{

/** The collection built from a CSS text that must parse. */
inline StyleSheet::Collection buildCollection (const juce::String& code)
{
    Parser parser (code);
    const auto result = parser.parse();
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage() << "\n" << code;
    return parser.createStyleSheets();
}

/** The first sheet of a CSS text that must parse. */
inline StyleSheet::Ptr buildFirstSheet (const juce::String& code)
{
    auto collection = buildCollection (code);
    return collection.list.isEmpty() ? nullptr : collection.list.getFirst();
}

/** The text form of the first item of a sheet's first complex selector ("" when it has none). */
inline juce::String firstSelectorOf (const StyleSheet* sheet)
{
    if (sheet == nullptr)
        return {};

    for (auto* cs : sheet->selectors)
        for (const auto& item : cs->thisSelectors)
            return item.selector.toString();

    return {};
}

/** A CSS root with the size of a small panel. */
struct RootComponent : public juce::Component,
                       public CSSRootComponent
{
    RootComponent()                         { setSize (400, 300); }

    void setCSS (const juce::String& code)
    {
        const auto result = setStyleSheets (code);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    }
};

/** Ends the test process with a message when the scope is not left within the time: for work
    that would otherwise never end (a lookup or a substitution that loops). The work runs on
    the calling thread; a watch thread only waits.
*/
class ScopedTimeLimit
{
public:
    explicit ScopedTimeLimit (std::string whatMustEnd, int milliseconds = kobu::test::defaultTimeoutMilliseconds)
        : what (std::move (whatMustEnd)),
          watch ([this, milliseconds]
          {
              std::unique_lock<std::mutex> lock (mutex);

              if (! ended.wait_for (lock, std::chrono::milliseconds (milliseconds), [this] { return done; }))
              {
                  std::fprintf (stderr, "FAILED: %s did not end within %d ms\n", what.c_str(), milliseconds);
                  std::fflush (stderr);
                  std::_Exit (1);
              }
          })
    {
    }

    ~ScopedTimeLimit()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }

        ended.notify_all();
        watch.join();
    }

private:
    std::string what;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watch;
};

} // namespace kobu::simple_css::test
