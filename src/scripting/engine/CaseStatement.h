#pragma once

#include "scripting/engine/BlockStatement.h"

namespace kobu
{

/** One `case` (or the `default`) of a switch: its labels, which several `case`s written
    before one body share, and the body. The labels are evaluated once, the first time the
    switch reaches the case, and their values kept.
*/
struct KobuJavascriptEngine::RootObject::CaseStatement : public Statement
{
    CaseStatement (const ScriptLocation& l, bool isNotDefault) : Statement (l), isCase (isNotDefault) {}

    PerformResult perform (const Scope& s, juce::var* returnValue) const override
    {
        return body != nullptr ? body->perform (s, returnValue) : ok;
    }

    /** True when the value equals one of the labels (evaluated on the first call). */
    bool matches (const Scope& s, const juce::var& v) const
    {
        if (! initialised)
        {
            initialised = true;

            for (auto& c : conditions)
                values.add (c->evaluate (s));
        }

        for (auto& label : values)
            if (v.equals (label))
                return true;

        return false;
    }

    Statement* getChildStatement (int i) override
    {
        const auto n = (int) conditions.size();

        if (juce::isPositiveAndBelow (i, n))
            return conditions[(size_t) i].get();

        return i == n ? body.get() : nullptr;
    }

    std::vector<Expression::Ptr> conditions;
    mutable juce::Array<juce::var> values;
    bool isCase;
    mutable bool initialised = false;
    std::unique_ptr<BlockStatement> body;
};

} // namespace kobu
