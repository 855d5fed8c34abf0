#pragma once

#include "scripting/api/DebugInformation.h"

#include <functional>

namespace kobu
{

/** A watch-table entry whose value a function gives: a register, a constant, a callback's
    parameter. The function is asked when the entry is made, again whenever no value is kept
    (a script object is never kept) and every time the value text is drawn, so the row shows
    the current value. Value functions hold their data weakly and give void once it is gone.

    The value's members are the entry's children: those of a debuggable object, the samples
    of a buffer (up to maxBufferChildren), the properties of an object and the elements of an
    array (up to maxArrayChildren). A child reads its value through the parent entry, held
    weakly, so a child that outlives its parent reads void.
*/
class LambdaValueInformation : public DebugInformation
{
public:
    using ValueFunction = std::function<juce::var()>;

    /** A buffer with more samples than this shows no children. */
    static constexpr int maxBufferChildren = 512;

    /** An array shows at most this many elements as children. */
    static constexpr int maxArrayChildren = 128;

    /** An empty function throws std::bad_function_call. The comment, when given, is the
        row's help text.
    */
    LambdaValueInformation (const ValueFunction& valueFunction, const juce::Identifier& id,
                            const juce::Identifier& namespaceId, int kind,
                            const DebugableObjectBase::Location& location, const juce::String& comment = {});

    juce::String getTextForName() const override;
    juce::String getExpression() const override     { return getTextForName(); }
    juce::String getTextForTypeName() const override { return getVarType (getValue()); }
    juce::String getTextForValue() const override;
    DebugableObjectBase::Location getLocation() const override    { return location; }
    juce::AttributedString getDescription() const override        { return description; }
    bool getFirstFlag() const override              { return true; }
    bool getSecondFlag() const override;
    juce::var getValue() const override;

    int getNumChildElements() const override;
    Ptr getChildElement (int index) override;

    /** The number of children a watch entry holding this value shows: those of a debuggable
        object, the samples of a buffer of up to maxBufferChildren, the properties of an object
        and up to maxArrayChildren elements of an array.
    */
    static int getNumChildrenOfValue (const juce::var& value);

    /** The child entry at the index of a watch entry (named name, holding value) as
        getNumChildrenOfValue() counts them: "name.property", "name[i]" and, for a buffer's
        samples, "%PARENT%[i]". The child reads its value through the parent, held weakly;
        its properties and elements go into childNamespace, its samples into none.
    */
    static Ptr createChildOfValue (DebugInformationBase& parent, const juce::var& value, int index,
                                   const juce::String& name, const juce::Identifier& childNamespace,
                                   int kind, const DebugableObjectBase::Location& location);

    DebugableObjectBase* getObject() override;

    /** Makes getSecondFlag() answer this instead of whether the value is an object. */
    void setCompletionOverride (bool isCompletion)  { overrideCompletion = true; completionAnswer = isCompletion; }

    /** The comment written with the declaration (empty when there was none). */
    const juce::String comment;

    const juce::Identifier id;
    const juce::Identifier namespaceId;

private:
    ValueFunction valueFunction;
    mutable juce::var cachedValue;

public:
    const DebugableObjectBase::Location location;
    const juce::AttributedString description;

private:
    bool overrideCompletion = false;
    bool completionAnswer = true;
};

} // namespace kobu
