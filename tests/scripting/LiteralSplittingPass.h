#pragma once

#include "scripting/engine/AdditionOp.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/OptimizationPass.h"
#include "scripting/engine/RootObject.h"

#include <memory>

namespace kobu::test
{

/** An optimisation pass for tests: splits every integer literal above 1 into the sum of its
    halves. 4 becomes (2 + 2), whose literals are split in turn, so the value stays and the
    replacements nest.
*/
struct LiteralSplittingPass : public KobuJavascriptEngine::RootObject::OptimizationPass
{
    using RootObject = KobuJavascriptEngine::RootObject;

    juce::String getPassName() const override  { return "split literals"; }

    RootObject::Statement* getOptimizedStatement (RootObject::Statement*, RootObject::Statement* child) override
    {
        auto* literal = dynamic_cast<RootObject::LiteralValue*> (child);

        if (literal == nullptr || ! (literal->value.isInt() || literal->value.isInt64()) || (int) literal->value < 2)
            return child;

        const auto n = (int) literal->value;
        const auto& l = child->location;

        return new RootObject::AdditionOp (l, std::make_unique<RootObject::LiteralValue> (l, n / 2),
                                           std::make_unique<RootObject::LiteralValue> (l, n - n / 2));
    }
};

} // namespace kobu::test
