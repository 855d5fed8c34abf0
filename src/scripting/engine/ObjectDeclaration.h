#pragma once

#include "scripting/engine/ContainerDepths.h"
#include "scripting/engine/Expression.h"
#include "scripting/engine/NestingProbe.h"
#include "scripting/engine/PlainObject.h"
#include "scripting/engine/Scope.h"

namespace kobu
{

/** `{ a: 1, b: 2 }`: a new object on every evaluation; a name written twice keeps the later
    value. The object is a PlainObject stamped for the engine's store checks.
*/
struct KobuJavascriptEngine::RootObject::ObjectDeclaration : public Expression
{
    using Expression::Expression;

    [[gnu::hot]] juce::var evaluate (const Scope& s) const override
    {
        // Held by the value it is returned in from the start, so that it is counted once.
        auto* o = new PlainObject (s.root->containerDepths->getStamp());
        juce::var result (o);

        for (size_t i = 0; i < names.size(); ++i)
        {
            auto value = initialisers[i]->evaluate (s);

            if (const auto* identity = NestingProbe::getIdentity (value))
                s.root->checkStoreIntoNewContainer (location, value, identity);

            // The new object is a plain one, whose setProperty only sets the value: moved in.
            o->getProperties().set (names[i], std::move (value));
        }

        return result;
    }

    Statement* getChildStatement (int i) override
    {
        return juce::isPositiveAndBelow (i, (int) initialisers.size()) ? initialisers[(size_t) i].get() : nullptr;
    }

    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override
    {
        for (auto& v : initialisers)
            if (v.get() == old)
                return takeExpression (v, newChild);

        return false;
    }

    std::vector<juce::Identifier> names;
    std::vector<Expression::Ptr> initialisers;
};

} // namespace kobu
