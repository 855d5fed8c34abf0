#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/GrowthLimits.h"
#include "scripting/engine/NestingProbe.h"
#include "scripting/engine/Scope.h"

namespace kobu
{

/** `[a, b, c]`: a new array of the values, on every evaluation (a literal of more elements
    than GrowthLimits::maxArrayLength is an error when it is evaluated).
*/
struct KobuJavascriptEngine::RootObject::ArrayDeclaration : public Expression
{
    using Expression::Expression;

    [[gnu::hot]] juce::var evaluate (const Scope& s) const override
    {
        GrowthLimits::checkArrayLength ((juce::int64) values.size(), location);

        juce::Array<juce::var> a;
        a.ensureStorageAllocated ((int) values.size());

        for (auto& v : values)
        {
            auto value = v->evaluate (s);

            if (const auto* identity = NestingProbe::getIdentity (value))
                s.root->checkStoreIntoNewContainer (location, value, identity);

            a.add (std::move (value));
        }

        return a;
    }

    Statement* getChildStatement (int i) override
    {
        return juce::isPositiveAndBelow (i, (int) values.size()) ? values[(size_t) i].get() : nullptr;
    }

    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override
    {
        for (auto& v : values)
            if (v.get() == old)
                return takeExpression (v, newChild);

        return false;
    }

    std::vector<Expression::Ptr> values;
};

} // namespace kobu
