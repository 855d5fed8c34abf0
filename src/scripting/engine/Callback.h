#pragma once

#include "scripting/api/DebugableObject.h"
#include "scripting/engine/LocalScopeCreator.h"

namespace kobu
{

/** A script callback of the processor, such as "onInit" or a note callback.

    The processor creates its callbacks before the script is parsed, with their names and the
    number of values it passes (at most four); the parser gives a callback its parameter names
    and body when the script defines it. A callback that the script leaves out, or defines with
    an empty body, is never run.

    Parameters live in four fixed slots and `local` variables in a set whose names stay from run
    to run; after every run (also a failed one) their values are void again, so a run allocates
    nothing for them once the locals have been declared.
*/
class KobuJavascriptEngine::RootObject::Callback : public juce::DynamicObject,
                                                   public DebugableObject,
                                                   public LocalScopeCreator
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Callback>;

    static constexpr int maxParameters = 4;

    /** bufferTimeMs: the duration of one audio block in milliseconds. */
    Callback (const juce::Identifier& callbackName, int numArguments, double bufferTimeMs);
    ~Callback() override;

    /** Gives the callback its parameter names (the first getNumArgs() of them; their values
        become undefined) and its body; it is defined when the body holds a statement.
    */
    void setDefinition (const juce::Identifier* parameterNames, int numNames, std::unique_ptr<BlockStatement> newBody);

    /** Performs the body in a scope of the root, then sets the locals and parameters to void,
        also when the body raises an error, which is passed on. A breakpoint that stops the
        body without variables of its own takes createBreakpointSnapshot() along.
        A `return` of the body writes its value into returnValue when one is given.
    */
    void perform (RootObject* root, juce::var* returnValue = nullptr);

    /** Sets every local and the first getNumArgs() parameter values to void; names stay. */
    void clearRunValues();

    juce::DynamicObject::Ptr createScope() override;

    /** What a breakpoint keeps of the current run: an object with "args" (parameter name to
        value, for the first getNumArgs() parameters) and "locals" (local name to value).
        Copied into the root when the debugger stops, so the names of the callback's values
        never overwrite the script's own globals.
    */
    juce::DynamicObject::Ptr createBreakpointSnapshot() const;

    //==============================================================================
    juce::Identifier getObjectName() const override     { return name; }
    juce::String getDisplayName() const override        { return name.toString() + "()"; }
    juce::String getCategory() const override           { return "Callback"; }

    /** The last run's share of one audio block: "12.50%". */
    juce::String getValueText() const override;

    /** The parameters, then the locals. */
    int getNumChildElements() const override            { return numArgs + localProperties.size(); }

    /** A live entry for a parameter or a local, named "%PARENT%." and its name. */
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    int getNumArgs() const noexcept                     { return numArgs; }
    bool isDefined() const noexcept                     { return defined; }
    const juce::Identifier& getName() const noexcept    { return name; }

    /** The slot of parameter i, or null outside 0 to 3. */
    juce::var* getParameterSlot (int index) noexcept;

    /** The index of the parameter of that name, or -1. */
    int getParameterIndex (const juce::Identifier& parameterName) const noexcept;

    juce::Identifier parameters[maxParameters];
    juce::var parameterValues[maxParameters];
    juce::NamedValueSet localProperties;
    std::unique_ptr<BlockStatement> body;
    double lastRunTime = 0.0;
    double bufferTime = 0.0;

private:
    /** Copies the first getNumArgs() parameters into one object and the locals into the other
        (which may be the same), by name.
    */
    void copyValues (juce::DynamicObject& argsTarget, juce::DynamicObject& localsTarget) const;

    juce::Identifier name;
    int numArgs = 0;
    bool defined = false;

    JUCE_DECLARE_NON_COPYABLE (Callback)
};

} // namespace kobu
