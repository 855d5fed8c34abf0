#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

class MainController;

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

    /** True for the debugging aids (asserting, printing, counting, ...): the block reader
        drops them, so they never run in a block.
    */
    virtual bool isDebugOnly() const        { return false; }

    /** The main controller of the script processor that owns the scope's engine, or null for
        an engine without one.
    */
    static MainController* getMainController (const Scope&);

    Expression::Ptr condition;
    mutable bool enabled = true;
};

} // namespace kobu
