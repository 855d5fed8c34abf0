#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** A statement written at the start of a block whose entry and exit actions bracket the rest
    of the block (a lock, a temporary value, a paused notification).

    The block runs the entry (perform()) when the statement is enabled, and the exit when the
    block is left, in reverse order of the entries, also when the block is left by an error.
    An optional condition decides on every run whether the statement is enabled.
*/
struct KobuJavascriptEngine::RootObject::ScopedBlockStatement : public Statement
{
    using Ptr = std::unique_ptr<ScopedBlockStatement>;

    using Statement::Statement;

    /** The exit action. */
    virtual void performExit (const Scope&) const = 0;

    /** True for statements that exist only in debug builds; the parser drops them otherwise. */
    virtual bool isDebugOnly() const        { return false; }

    Expression::Ptr condition;
    mutable bool enabled = true;
};

} // namespace kobu
