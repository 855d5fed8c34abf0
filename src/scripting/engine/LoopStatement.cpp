/*
 * Runs the loops of a script. The perform method handles the conditional loops itself and hands a
 * for-in loop to performForIn, which counts the elements first and links the state of its run into
 * the scope for the body to read. Both end on a return or a break from the body. The remaining
 * methods give tree walkers access to the child nodes.
 */
#include "scripting/engine/LoopStatement.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/Scope.h"
#include "scripting/objects/fixobj/Array.h"
#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::Statement::PerformResult RootObject::LoopStatement::perform (const Scope& s, juce::var* returnValue) const
{
    if (isForIn)
        return performForIn (s, returnValue);

    initialiser->perform (s, nullptr);

    // Unsigned, so a very long loop wraps to 0 instead of overflowing; 2^32 is a multiple of 32,
    // so the rhythm of the checks survives the wrap.
    for (unsigned int pass = 0;; ++pass)
    {
        if ((pass % timeCheckInterval) == 0)
            s.root->checkTimeOut (location);

        if (! isDoLoop && ! condition->evaluate (s))
            return ok;

        const auto r = body->perform (s, returnValue);

        if (r == returnHit)
            return r;

        // The break ends here and is reported as ok, otherwise it would stop an enclosing loop
        // too.
        if (r == breakHit)
            return ok;

        // A continue also gets here, so a counting loop still advances.
        iterator->perform (s, nullptr);

        if (isDoLoop && r != continueHit && ! condition->evaluate (s))
            return ok;
    }
}

RootObject::Statement::PerformResult RootObject::LoopStatement::performForIn (const Scope& s, juce::var* returnValue) const
{
    if (iteratedExpression == nullptr)
        location.raiseError ("Iterator does not exist");

    Scope::ForInRun run;
    run.loop = this;
    run.currentObject = iteratedExpression->evaluate (s);

    // Fixed before the first pass: elements that the body appends are not visited.
    int numPasses = 0;

    if (auto* array = run.currentObject.getArray())
        numPasses = array->size();
    else if (auto* buffer = juce::VariantBuffer::fromVar (run.currentObject))
        numPasses = buffer->size();
    else if (auto* o = run.currentObject.getDynamicObject())
        numPasses = o->getProperties().size();
    else if (auto* records = dynamic_cast<fixobj::Array*> (run.currentObject.getObject()))
        numPasses = records->size(); // a stack: the elements in use
    else
        location.raiseError ("no iterable type");

    // Linked into the scope only while it runs; unlinked on every exit, errors included.
    struct Link
    {
        Link (const Scope& sc, Scope::ForInRun& r) : scope (sc)
        {
            r.previous = scope.currentLoopStatement;
            scope.currentLoopStatement = &r;
            previous = r.previous;
        }

        ~Link()     { scope.currentLoopStatement = previous; }

        const Scope& scope;
        Scope::ForInRun* previous;
    };

    // Declared after the run and so destroyed before it; the scope is never left pointing at a
    // dead run.
    Link link (s, run);

    for (; run.index < numPasses; ++run.index)
    {
        if ((run.index % timeCheckInterval) == 0)
            s.root->checkTimeOut (location);

        const auto r = body->perform (s, returnValue);

        if (r == returnHit)
            return r;

        if (r == breakHit)
            break;
    }

    return ok;
}

juce::String RootObject::LoopStatement::getDescription() const
{
    if (dynamic_cast<BlockStatement*> (body.get()) != nullptr)
        return "loop {}";

    return "loop: " + body->getDescription();
}

RootObject::Statement* RootObject::LoopStatement::getChildStatement (int i)
{
    if (isForIn)
    {
        switch (i)
        {
            case 0:  return iteratedExpression.get();
            case 1:  return body.get();
            default: return nullptr;
        }
    }

    switch (i)
    {
        case 0:  return initialiser.get();
        case 1:  return iterator.get();
        case 2:  return condition.get();
        case 3:  return body.get();
        default: return nullptr;
    }
}

bool RootObject::LoopStatement::replaceChildStatement (Statement::Ptr& newChild, Statement* old)
{
    // Child pointers may be null, and a null argument would match the first of them.
    if (old == nullptr)
        return false;

    // These two are held as expressions, so the new node goes through takeExpression; the others
    // take any statement by a swap, which hands the old node back in newChild.
    if (old == condition.get())             return Expression::takeExpression (condition, newChild);
    if (old == iteratedExpression.get())    return Expression::takeExpression (iteratedExpression, newChild);

    for (auto* child : { &initialiser, &iterator, &body })
    {
        if (old == child->get())
        {
            std::swap (*child, newChild);
            return true;
        }
    }

    return false;
}

} // namespace kobu
