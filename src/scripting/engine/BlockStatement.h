#pragma once

#include "scripting/engine/ScopedBlockStatement.h"

#include <vector>

namespace kobu
{

/** A block in braces (and the whole program): its statements in order, optionally opened by
    scoped statements.

    The statements run until one does not end `ok`; that result is passed up. The entries of
    the scoped statements run first; after the statements (also after a script error, a text
    error, a result or a debugger stop thrown from them) the exits of the entered statements run in reverse
    order. An error inside an exit is dropped and the remaining exits still run.
*/
struct KobuJavascriptEngine::RootObject::BlockStatement : public Statement
{
    using Statement::Statement;

    [[gnu::hot]] PerformResult perform (const Scope&, juce::var* returnValue) const override;

    juce::String getDescription() const override;
    Statement* getChildStatement (int i) override;
    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override;

    std::vector<Statement::Ptr> statements;
    std::vector<ScopedBlockStatement::Ptr> scopedStatements;

private:
    /** Which scoped statements a run entered, one bit each for the first maxFlagsInRun; a
        statement past them goes by its own `enabled` flag.
    */
    using RunFlags = juce::uint64;
    static constexpr int maxFlagsInRun = 64;

    [[gnu::hot]] PerformResult performStatements (const Scope&, juce::var* returnValue) const;
    void runExitPass (const Scope&, int lastEntered, RunFlags enabledInRun) const;
};

} // namespace kobu
