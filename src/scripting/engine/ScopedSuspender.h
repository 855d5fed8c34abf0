#pragma once

#include "scripting/engine/ScopedBlockStatement.h"
#include "update/dispatch/HashedId.h"

namespace kobu
{

/** `.defer("path")`: pauses the dispatch sources that the path selects while the rest of the
    block runs, so that their notifications wait until the block is left (also by an error).

    The path is read from the text when the statement is read (see
    dispatch::HashedPath::fromText); the statement keeps its own copy of the text, which the
    path points into. An engine without a main controller has no dispatch sources: the
    statement then does nothing.
*/
struct KobuJavascriptEngine::RootObject::ScopedSuspender : public ScopedBlockStatement
{
    /** Reads the path; null when the text is not a valid path. */
    static std::unique_ptr<ScopedSuspender> create (const ScriptLocation& l, const juce::String& pathText);

    /** Suspends the path's sources on the controller's dispatch root. */
    PerformResult perform (const Scope&, juce::var*) const override;

    /** Lets them run again. */
    void performExit (const Scope&) const override;

    const juce::String text;
    const dispatch::HashedPath path;

private:
    ScopedSuspender (const ScriptLocation& l, const juce::String& pathText);
};

} // namespace kobu
