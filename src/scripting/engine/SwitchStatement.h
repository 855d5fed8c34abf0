#pragma once

#include "scripting/engine/CaseStatement.h"

namespace kobu
{

/** `switch (condition) { case ...: ... default: ... }`.

    The condition is evaluated once. Each case whose labels match it runs in source order;
    `break` ends the switch, a case that ends otherwise lets the following cases be tested
    (not run unconditionally), and the default runs after the last case unless a break or a
    return came first.
*/
struct KobuJavascriptEngine::RootObject::SwitchStatement : public Statement
{
    using Statement::Statement;

    PerformResult perform (const Scope& s, juce::var* returnValue) const override
    {
        const auto v = condition->evaluate (s);

        for (auto& c : cases)
        {
            if (! c->matches (s, v))
                continue;

            const auto r = c->perform (s, returnValue);

            if (r == returnHit)
                return r;

            if (r == breakHit)
                return ok;
        }

        if (defaultCase != nullptr && defaultCase->perform (s, returnValue) == returnHit)
            return returnHit;

        return ok;
    }

    std::vector<std::unique_ptr<CaseStatement>> cases;
    std::unique_ptr<CaseStatement> defaultCase;
    Expression::Ptr condition;
};

} // namespace kobu
