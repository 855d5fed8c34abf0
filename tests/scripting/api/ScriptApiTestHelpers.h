#pragma once

// A script MIDI processor in a module tree (see ScriptProcessorTestHelpers.h), with helpers
// that evaluate script expressions against it and compare their values, and a stand-in for
// the desktop that records what the script asks of it.

#include "../processors/ScriptProcessorTestHelpers.h"
#include "../ScriptTestHelpers.h"

#include "scripting/api/DesktopServices.h"

namespace kobu::test
{

/** The script processor test, with expressions evaluated in its compiled script. */
class ScriptApiObjectTest : public ScriptProcessorTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        ASSERT_TRUE (compile().r.wasOk());
    }

    /** The value of an expression, or the error text when it fails. */
    juce::var eval (const juce::String& expression, juce::String* error = nullptr)
    {
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (script->getEngineGuard());
        juce::Result r = juce::Result::ok();
        auto v = script->getScriptEngine()->evaluate (expression, &r);

        if (error != nullptr)
            *error = r.getErrorMessage();
        else
            EXPECT_TRUE (r.wasOk()) << expression << ": " << r.getErrorMessage();

        return v;
    }

    void run (const juce::String& code)
    {
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (script->getEngineGuard());
        const auto r = script->getScriptEngine()->execute (code);
        EXPECT_TRUE (r.wasOk()) << code << ": " << r.getErrorMessage();
    }
};

/** A desktop for the tests: a clipboard of its own, dialogs that stay open until the test
    closes them, a fixed display. Installed for its lifetime.
*/
class FakeDesktop : public DesktopServices::Handler
{
public:
    FakeDesktop()           { DesktopServices::setHandler (this); }
    ~FakeDesktop() override { DesktopServices::setHandler (nullptr); }

    juce::String getClipboardText() override                { return clipboard; }
    void setClipboardText (const juce::String& t) override  { clipboard = t; }

    void showFileDialog (const DesktopServices::DialogOptions& o, DesktopServices::DialogCallback f) override
    {
        dialogs.add (o);
        pending.push_back (std::move (f));
    }

    bool isDarkModeActive() override                        { return true; }
    juce::Point<int> getMainDisplaySize() override          { return { 1440, 900 }; }

    /** Closes the oldest open dialog with the files (none: cancelled). */
    void closeDialog (const juce::Array<juce::File>& chosen)
    {
        auto f = std::move (pending.front());
        pending.erase (pending.begin());
        f (chosen);
    }

    juce::String clipboard;
    juce::Array<DesktopServices::DialogOptions> dialogs;
    std::vector<DesktopServices::DialogCallback> pending;
};

} // namespace kobu::test
