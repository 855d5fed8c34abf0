#pragma once

#include "scripting/engine/ScopedBlockStatement.h"

#include <vector>

namespace kobu
{

/*  The debugging aids among the scoped statements: `.before`, `.after`, `.print`, `.sample`,
    `.dump`, `.count`, `.trace` and `.noop`, and `.profile`, which measures nothing in this
    build. They are read like the others so that scripts written with them still compile, but
    every aid is debug-only: the block reader drops it, and it never runs. What each would do
    on its own is written out here all the same (evaluating and comparing, counting), without
    reporting anything.
*/

/** `.profile("name")`: no action at the entry or the exit. */
struct KobuJavascriptEngine::RootObject::ScopedProfiler : public ScopedBlockStatement
{
    using ScopedBlockStatement::ScopedBlockStatement;

    PerformResult perform (const Scope&, juce::var*) const override  { return ok; }
    void performExit (const Scope&) const override                   {}
};

/** Compares an expected and an actual value: at the entry when checkAtEntry is true, else at
    the exit.
*/
template <bool checkAtEntry>
struct ScopedAssert : public KobuJavascriptEngine::RootObject::ScopedBlockStatement
{
    using RootObject = KobuJavascriptEngine::RootObject;

    ScopedAssert (const RootObject::ScriptLocation& l, std::unique_ptr<RootObject::Expression> expectedValue,
                  std::unique_ptr<RootObject::Expression> actualValue)
        : ScopedBlockStatement (l), expected (std::move (expectedValue)), actual (std::move (actualValue))
    {
    }

    PerformResult perform (const RootObject::Scope& s, juce::var*) const override
    {
        if constexpr (checkAtEntry)
            compare (s);

        return ok;
    }

    void performExit (const RootObject::Scope& s) const override
    {
        if constexpr (! checkAtEntry)
            compare (s);
    }

    bool isDebugOnly() const override     { return true; }

    bool compare (const RootObject::Scope& s) const
    {
        const auto e = expected->evaluate (s);
        return e == actual->evaluate (s);
    }

    std::unique_ptr<RootObject::Expression> expected, actual;
};

/** `.before(expected, actual)`: compares the two at the entry. */
struct KobuJavascriptEngine::RootObject::ScopedBefore : public ScopedAssert<true>
{
    using ScopedAssert<true>::ScopedAssert;
};

/** `.after(expected, actual)`: compares the two at the exit. */
struct KobuJavascriptEngine::RootObject::ScopedAfter : public ScopedAssert<false>
{
    using ScopedAssert<false>::ScopedAssert;
};

/** A debugging aid that does nothing observable: `.print`, `.trace` and `.noop`. */
struct KobuJavascriptEngine::RootObject::ScopedNoop : public ScopedBlockStatement
{
    using ScopedBlockStatement::ScopedBlockStatement;

    PerformResult perform (const Scope&, juce::var*) const override  { return ok; }
    void performExit (const Scope&) const override                   {}
    bool isDebugOnly() const override                                { return true; }
};

/** `.print("name")`. */
struct KobuJavascriptEngine::RootObject::ScopedPrinter : public ScopedNoop
{
    ScopedPrinter (const ScriptLocation& l, const juce::String& printName) : ScopedNoop (l), name (printName) {}

    const juce::String name;
};

/** `.trace("name")`: the name and the jump text "goto <file>@<offset>" of the statement. */
struct KobuJavascriptEngine::RootObject::ScopedTracer : public ScopedNoop
{
    ScopedTracer (const ScriptLocation& l, const juce::String& traceName, const juce::String& jump)
        : ScopedNoop (l), name (traceName), jumpText (jump)
    {
    }

    const juce::String name, jumpText;
};

/** `.count("name")`: adds 1 to its counter at the entry. */
struct KobuJavascriptEngine::RootObject::ScopedCounter : public ScopedBlockStatement
{
    ScopedCounter (const ScriptLocation& l, const juce::String& counterName) : ScopedBlockStatement (l), name (counterName) {}

    PerformResult perform (const Scope&, juce::var*) const override  { ++count; return ok; }
    void performExit (const Scope&) const override                   {}
    bool isDebugOnly() const override                                { return true; }

    const juce::String name;
    mutable int count = 0;
};

/** `.sample(expression)`: evaluates the expression at the entry. */
struct KobuJavascriptEngine::RootObject::ScopedSampling : public ScopedBlockStatement
{
    ScopedSampling (const ScriptLocation& l, Expression::Ptr e) : ScopedBlockStatement (l), expression (std::move (e)) {}

    PerformResult perform (const Scope& s, juce::var*) const override { expression->evaluate (s); return ok; }
    void performExit (const Scope&) const override                    {}
    bool isDebugOnly() const override                                 { return true; }

    Expression::Ptr expression;
};

/** `.dump(expression, ...)`: evaluates the expressions at the entry and at the exit. */
struct KobuJavascriptEngine::RootObject::ScopedDumper : public ScopedBlockStatement
{
    ScopedDumper (const ScriptLocation& l, std::vector<Expression::Ptr> e) : ScopedBlockStatement (l), expressions (std::move (e)) {}

    PerformResult perform (const Scope& s, juce::var*) const override { evaluateAll (s); return ok; }
    void performExit (const Scope& s) const override                  { evaluateAll (s); }
    bool isDebugOnly() const override                                 { return true; }

    void evaluateAll (const Scope& s) const
    {
        for (auto& e : expressions)
            e->evaluate (s);
    }

    std::vector<Expression::Ptr> expressions;
};

} // namespace kobu
