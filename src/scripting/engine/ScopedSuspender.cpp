/*
 * Pauses dispatch sources around a block: create() rejects bad text, so a node always holds a
 * readable path, which the entry and the exit both pass to the root dispatcher.
 */
#include "scripting/engine/ScopedSuspender.h"

#include "frontend/controller/MainController.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    /** The path of a text that create() has checked. */
    dispatch::HashedPath readCheckedPath (const juce::String& text)
    {
        // The result points into the argument, so that string must outlive it. The constructor
        // passes its member `text`, which is declared before `path` and therefore initialised
        // first.
        auto path = dispatch::HashedPath::all();
        [[maybe_unused]] const auto r = dispatch::HashedPath::fromText (text, path);
        jassert (r.wasOk());
        return path;
    }
}

// The path is read over the node's own copy of the text, which it points into.
RootObject::ScopedSuspender::ScopedSuspender (const ScriptLocation& l, const juce::String& pathText)
    : ScopedBlockStatement (l),
      text (pathText),
      path (readCheckedPath (text))
{
}

std::unique_ptr<RootObject::ScopedSuspender> RootObject::ScopedSuspender::create (const ScriptLocation& l, const juce::String& pathText)
{
    // Used only to test the text, then dropped; the constructor reads the path again over the
    // node's copy.
    auto check = dispatch::HashedPath::all();

    if (dispatch::HashedPath::fromText (pathText, check).failed())
        return {};

    return std::unique_ptr<ScopedSuspender> (new ScopedSuspender (l, pathText));
}

RootObject::Statement::PerformResult RootObject::ScopedSuspender::perform (const Scope& s, juce::var*) const
{
    if (auto* mc = getMainController (s))
        mc->getRootDispatcher().setState (path, dispatch::suspended);

    return ok;
}

void RootObject::ScopedSuspender::performExit (const Scope& s) const
{
    if (auto* mc = getMainController (s))
        mc->getRootDispatcher().setState (path, dispatch::running);
}

} // namespace kobu
