#pragma once

#include "support/TemporaryFolder.h"
#include "update/SystemOpener.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kobu::test
{

/** The desktop's opener replaced, while it lives, by a program of the test's own: a small
    script of the opener's name ("xdg-open") in a folder put first in PATH, which records the
    arguments it was started with and does nothing else. What the system opens then really
    starts a process, and the test sees what reached it; no browser opens.

    The process works in the opener's folder meanwhile, so that a relative "touch MARKER"
    would make the marker there too.

    It also notes every start that the SystemOpener asks for (its argument list), at the moment
    of the call, so that a test can tell that nothing was started at all.
*/
class FakeOpener
{
public:
    FakeOpener();
    ~FakeOpener();

    /** The argument lists that the SystemOpener asked to start (the program first). */
    std::vector<juce::StringArray> getLaunches() const;

    /** Delivers messages until the program has run n times (since the last clear()). */
    [[nodiscard]] ::testing::AssertionResult waitForRuns (int n);

    /** The arguments of each run of the program (without the program itself), in no
        particular order.
    */
    std::vector<juce::StringArray> getRuns() const;

    /** Forgets the launches and the runs recorded so far. */
    void clear();

    /** The file that a shell running the commands of the injection cases would create. */
    juce::File getMarker() const                    { return folder.getChildFile ("MARKER"); }

private:
    juce::Array<juce::File> getRecords() const;

    TemporaryFolder folder;
    juce::File previousFolder;
    juce::String previousPath;
    std::vector<juce::StringArray> launches;
    std::unique_ptr<SystemOpener::ScopedLaunch> launch;

    JUCE_DECLARE_NON_COPYABLE (FakeOpener)
};

/** An address that outside text hands to an opening entry point, and whether it is opened. */
struct InjectionCase
{
    juce::String address;
    bool opens;
};

/** Addresses that would run "touch marker" if a shell read them: quotes of both kinds,
    $(...), backticks and ";", in web and mail addresses that are opened (as one argument,
    unchanged), and in texts that are no http, https or mailto address and are refused.
*/
std::vector<InjectionCase> getShellInjectionCases (const juce::File& marker);

/** Hands each injection case to an entry point (open), each followed by a plain web address,
    and checks that the opener started for each the address that expectedAddress gives (none
    for an empty one), as one argument, unchanged, that nothing else was started, and that no
    marker was made. By default a case opens its own address when it is one that is opened,
    and nothing otherwise.
*/
void expectEveryCaseOpensAsOneArgument (FakeOpener& opener,
                                        const std::function<void (const juce::String& text)>& open,
                                        std::function<juce::String (const InjectionCase&)> expectedAddress = {});

} // namespace kobu::test
