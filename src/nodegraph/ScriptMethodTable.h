#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <initializer_list>

namespace vantra
{

/** The constants and methods that scripts reach on an object of a network (the network, a
    node, a parameter, a connection): a name, a number of arguments and a function per method.

    Methods are kept in one table per number of arguments (0 to maxArguments), each of
    maxMethodsPerTable slots, in registration order; a full table drops a further method. A
    method reports a script error by throwing a juce::String; one without a result returns
    undefined. Calling a name that is not registered, or with another number of arguments,
    gives a void value.

    The script engine calls them on the objects that scripts hold (Owner); C++ code calls them
    by name:

    @code
    node.getScriptMethods().call ("setBypassed", { true });
    @endcode

    Tables are filled by the owner's constructor and only read afterwards. A call runs on the
    calling thread.
*/
class ScriptMethodTable
{
public:
    static constexpr int maxArguments = 3;
    static constexpr int maxMethodsPerTable = 64;

    using Method = std::function<juce::var (const juce::var* args)>;

    /** What a script engine's float buffer offers a native method: one channel of samples.
        The engine's buffer type derives from it; a value whose object is not one is not a
        buffer.
    */
    struct FloatBuffer
    {
        virtual ~FloatBuffer() = default;

        virtual float* getChannelData() noexcept = 0;
        virtual int getNumSamples() const noexcept = 0;

        /** Called when a native method is about to write the samples. */
        virtual void markAsNotClear() noexcept {}

        /** The buffer a value holds, or null. */
        static FloatBuffer* fromVar (const juce::var& v) noexcept
        {
            return dynamic_cast<FloatBuffer*> (v.getObject());
        }
    };

    /** What an object of a network that scripts hold offers the script engine: its table.
        The engine finds it behind a value's object and calls the table's methods by name.
    */
    struct Owner
    {
        virtual ~Owner() = default;

        virtual ScriptMethodTable& getScriptMethods() noexcept = 0;

        /** True for an owner whose elements scripts reach by subscript (`network[1]`,
            `network["id"]`); the others give undefined for a subscript.
        */
        virtual bool isIndexable() const noexcept                           { return false; }

        /** The index that a subscript value names (a number as it is). */
        virtual int getElementIndex (const juce::var& subscript) const      { return (int) subscript; }

        /** The element at an index, void where there is none. */
        virtual juce::var getElement (int index) const                      { juce::ignoreUnused (index); return {}; }

        /** `owner[index] = value` in a script: nothing by default. */
        virtual void setElement (int index, const juce::var& value)         { juce::ignoreUnused (index, value); }

        /** The type name and the value text that the script debugger's watch table shows
            for the object ("DspNetwork" and the network's id). An owner without a debug name
            (the default) is shown as a plain object.
        */
        virtual juce::String getDebugName() const                           { return {}; }
        virtual juce::String getDebugValue() const                          { return {}; }

        /** The owner that a value holds, or null. */
        static Owner* fromVar (const juce::var& v) noexcept
        {
            return dynamic_cast<Owner*> (v.getObject());
        }
    };

    /** A table for an object of that name ("Node", "DspNetwork", ...) with room for the
        given number of constants.
    */
    ScriptMethodTable (const juce::Identifier& objectName, int numConstants);

    /** Registers a method; false (and nothing stored) for a number of arguments outside
        0 ... maxArguments or a full table.
    */
    bool addMethod (const juce::Identifier& name, int numArguments, Method method);

    /** Stores a constant; beyond the room given to the constructor it is dropped (false). */
    bool addConstant (const juce::Identifier& name, const juce::var& value);

    //==============================================================================
    /** Calls a method with these arguments (see the class comment for what it gives). */
    juce::var call (const juce::Identifier& name, std::initializer_list<juce::var> args) const;

    /** Calls a method with the first numArgs values (see the class comment). */
    juce::var call (const juce::Identifier& name, const juce::var* args, int numArgs) const;

    /** The number of arguments of a registered method, or -1. */
    int getNumArguments (const juce::Identifier& name) const;

    /** The names of the methods, table by table (0 arguments first), in registration order. */
    juce::StringArray getMethodNames() const;

    int getNumConstants() const noexcept                    { return constants.size(); }
    int getMaxNumConstants() const noexcept                 { return maxNumConstants; }

    /** The value of a constant, void when there is none of that name. */
    juce::var getConstant (const juce::Identifier& name) const;

    const juce::Identifier& getObjectName() const noexcept  { return objectName; }

private:
    struct Entry
    {
        juce::Identifier name;
        Method method;
    };

    const Entry* find (const juce::Identifier& name, int numArguments) const;

    const juce::Identifier objectName;
    const int maxNumConstants;
    juce::NamedValueSet constants;
    std::array<juce::Array<Entry>, (size_t) maxArguments + 1> tables;

    JUCE_DECLARE_NON_COPYABLE (ScriptMethodTable)
};

} // namespace vantra
