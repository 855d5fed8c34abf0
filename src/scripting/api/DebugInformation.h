#pragma once

#include "scripting/api/DebugInformationBase.h"

namespace kobu
{

/** A watch-table entry with a kind: its type text is the kind's name and its insert text is
    its name.
*/
class DebugInformation : public DebugInformationBase
{
public:
    /** The kinds of entries, with the type texts of getTypeText. */
    enum Type
    {
        RegisterVariable = 0,   // "Register"
        Variables,              // "Variable"
        Constant,               // "Constant"
        InlineFunction,         // "InlineFunction"
        Globals,                // "Globals"
        Callback,               // "Callback"
        Object,                 // no text
        ExternalFunction,       // "ExternalFunction"
        Namespace               // "Namespace"
    };

    explicit DebugInformation (int kind) : type (kind) {}

    int getType() const override                    { return type; }
    juce::String getTypeText() const override;
    juce::String getDataTypeText() const override   { return getVarType (getValueCopy()); }
    juce::String getInsertText() const override     { return getNameText(); }

    /** The text of a kind: "Register", "Variable", ... for 0 to 8 except 6, else empty. */
    static juce::String getTextForType (int kind);

    /** The type name of a value: "undefined", "Array", "bool", "int", "Buffer", the category
        of a debuggable object or "Object", "double", "String", "function".
    */
    static juce::String getVarType (const juce::var& value);

    /** The text of a value in the value column: a debuggable object's own text, an array as
        its first four elements ("[1, 2, 3, 4, (...)]" when there are more), else the value
        as text.
    */
    static juce::String getTextForValue (const juce::var& value);

    const int type;
};

} // namespace kobu
