#pragma once

#include "scripting/api/ConstScriptingObject.h"

namespace kobu::ScriptingApi
{

/** The script object "Console": console output, assertions, benchmarks and breakpoints.

    The product's console shows nothing that scripts write. The parser drops a statement that
    begins with "Console" (its arguments are not evaluated); a call inside an expression
    (`var a = true && Console.print(x++);`) evaluates its arguments and then (the object has
    no value of its own: `var c = Console;` is a parse error):

    - "print" (value), "startSampling" (name) and "sample" (name, value) drop the value;
    - "startBenchmark" stores the time; "stopBenchmark", "blink" and "breakInDebugger" do
      nothing;
    - "clear" asks the main controller's console to clear itself;
    - "assertTrue", "assertEqual", "assertIsDefined", "assertIsObjectOrArray",
      "assertLegalNumber" and "assertNoString" form their failure text and drop it; the
      script goes on (getAssertionFailure() gives the text);
    - "stop" (condition), the script breakpoint, holds no thread: the plug-in has no debugger
      that would let it go on, so a breakpoint would park the script (or loading) thread until
      the next compile, stopping every script callback of the interface, and discard the
      pool's queued callbacks; an audio thread may never wait. On any other thread (the
      message thread) a true condition is reported silently ("Breakpoint in UI Thread").

    Every method gives undefined. Each script module registers one per compile.
*/
class Console : public ConstScriptingObject
{
public:
    explicit Console (ProcessorWithScriptingContent* processor);
    ~Console() override;

    juce::Identifier getObjectName() const override;

    /** The console accepts calls it does not know. */
    bool isPermissive() const override                              { return true; }

    //==============================================================================
    /** The assertions whose failure texts getAssertionFailure() forms. */
    enum class Assertion
    {
        isTrue,
        equal,
        isDefined,
        isObjectOrArray,
        legalNumber,
        noString
    };

    /** The failure text of the assertion for the values, or empty when it passes. A legal
        number must be a number that a 32-bit float holds as a normal value or zero; a value
        of another type fails the first stage and is then judged by its numeric value, and the
        second stage's text follows the first's on a line of its own.
    */
    static juce::String getAssertionFailure (Assertion assertion, const juce::var& value,
                                             const juce::var& other = {});

    /** The type name of a value in the failure texts: "void", "string", "number",
        "function", "object" or "undefined".
    */
    static juce::String getTypeName (const juce::var& value);

    /** The time stored by the last "startBenchmark", in seconds; 0 before. */
    double getBenchmarkStart() const noexcept                       { return benchmarkStart; }

private:
    void startBenchmark() noexcept;
    void stop (bool condition);
    void clear();

    double benchmarkStart = 0.0;

    JUCE_DECLARE_NON_COPYABLE (Console)
};

} // namespace kobu::ScriptingApi
