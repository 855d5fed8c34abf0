#pragma once

#include "scripting/api/DebugInformation.h"

#include <functional>

namespace kobu
{

/** A watch-table entry whose value a function gives: a register, a constant, a callback's
    parameter. The function is asked when the entry is made, again whenever the kept value is
    undefined, and every time the value text is drawn, so the row shows the current value.
    Value functions hold their data weakly and give void once it is gone.
*/
class LambdaValueInformation : public DebugInformation
{
public:
    using ValueFunction = std::function<juce::var()>;

    /** An empty function throws std::bad_function_call. */
    LambdaValueInformation (const ValueFunction& valueFunction, const juce::Identifier& id,
                            const juce::Identifier& namespaceId, int kind,
                            const DebugableObjectBase::Location& location, const juce::String& comment = {});

    juce::String getNameText() const override;
    juce::String getInsertText() const override     { return getNameText(); }
    juce::String getTypeText() const override       { return getVarType (getValueCopy()); }
    juce::String getValueText() const override;
    DebugableObjectBase::Location getLocation() const override    { return location; }
    bool isWatchEntry() const override              { return true; }
    bool isCompletionEntry() const override         { return getValueCopy().isObject(); }
    juce::var getValueCopy() const override;

    DebugableObjectBase* getObject() override;

    /** The comment written with the declaration (empty when there was none). */
    const juce::String comment;

    const juce::Identifier id;
    const juce::Identifier namespaceId;
    const DebugableObjectBase::Location location;

private:
    ValueFunction valueFunction;
    mutable juce::var cachedValue;
};

} // namespace kobu
