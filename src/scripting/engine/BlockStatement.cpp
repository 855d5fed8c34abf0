#include "scripting/engine/BlockStatement.h"

#include "scripting/engine/Error.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::Statement::PerformResult RootObject::BlockStatement::performStatements (const Scope& s, juce::var* returnValue) const
{
    for (auto& statement : statements)
        if (auto r = statement->perform (s, returnValue); r != ok)
            return r;

    return ok;
}

RootObject::Statement::PerformResult RootObject::BlockStatement::perform (const Scope& s, juce::var* returnValue) const
{
    if (scopedStatements.empty())
        return performStatements (s, returnValue);

    // The index of the last scoped statement whose entry was attempted in this run, and which
    // of them were enabled in this run. Both live on the stack, so a block that a function
    // re-enters keeps the state of each run apart: an inner run whose condition differs cannot
    // make the outer run skip an exit or run one without its entry.
    int lastEntered = -1;
    RunFlags enabledInRun = 0;

    try
    {
        for (auto& scoped : scopedStatements)
        {
            ++lastEntered;

            if (scoped->condition != nullptr)
                scoped->enabled = (bool) scoped->condition->evaluate (s);

            if (scoped->enabled && lastEntered < maxFlagsInRun)
                enabledInRun |= (RunFlags) 1 << lastEntered;

            if (scoped->enabled)
                scoped->perform (s, nullptr);
        }

        auto result = performStatements (s, returnValue);
        runExitPass (s, lastEntered, enabledInRun);
        return result;
    }
    catch (const Error&)            { runExitPass (s, lastEntered, enabledInRun); throw; }
    catch (const juce::String&)     { runExitPass (s, lastEntered, enabledInRun); throw; }
    catch (const juce::Result&)     { runExitPass (s, lastEntered, enabledInRun); throw; }

    // A stop of the debugger leaves the block like an error: what the block's entries
    // changed is put back before the run ends.
    catch (const KobuJavascriptEngine::Breakpoint&) { runExitPass (s, lastEntered, enabledInRun); throw; }
}

void RootObject::BlockStatement::runExitPass (const Scope& s, int lastEntered, RunFlags enabledInRun) const
{
    for (int i = lastEntered; i >= 0; --i)
    {
        auto& scoped = scopedStatements[(size_t) i];

        const auto wasEnabled = i < maxFlagsInRun ? (enabledInRun & ((RunFlags) 1 << i)) != 0
                                                  : scoped->enabled;

        if (! wasEnabled)
            continue;

        try
        {
            scoped->performExit (s);
        }
        catch (const Error&) {}
        catch (const juce::String&) {}
        catch (const juce::Result&) {}
        catch (const KobuJavascriptEngine::Breakpoint&) {}
    }
}

juce::String RootObject::BlockStatement::getDescription() const
{
    return "{...} (Line " + juce::String (location.getLine()) + ")";
}

RootObject::Statement* RootObject::BlockStatement::getChildStatement (int i)
{
    const auto n = (int) statements.size();

    if (juce::isPositiveAndBelow (i, n))
        return statements[(size_t) i].get();

    if (juce::isPositiveAndBelow (i - n, (int) scopedStatements.size()))
        return scopedStatements[(size_t) (i - n)].get();

    return nullptr;
}

bool RootObject::BlockStatement::replaceChildStatement (Statement::Ptr& newChild, Statement* old)
{
    for (auto it = statements.begin(); it != statements.end(); ++it)
    {
        if (it->get() != old)
            continue;

        if (newChild == nullptr)
            statements.erase (it);
        else
            *it = std::move (newChild);

        newChild.reset();
        return true;
    }

    return false;
}

} // namespace kobu
