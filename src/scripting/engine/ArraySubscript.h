#pragma once

#include "scripting/engine/Expression.h"

#include <atomic>

namespace kobu
{

class AssignableObject;

/** `object[index]` on buffers, arrays and objects.

    A read outside an array gives void, of a missing object property void, of anything else
    undefined; a buffer index outside the buffer is a script error. A write past the end of an
    array fills the gap with undefined, but the array may not grow beyond
    GrowthLimits::maxArrayLength elements: such a write is an error and writes nothing. A negative array index changes
    nothing. An empty text names no property (read: void; write: an error). A constant object key is made into an identifier once and reused.
    A native object that is a plain object as well (a Rectangle) takes a number as the index of
    its elements and a text as the name of a property. A network object that scripts index (a
    network, vantra::ScriptMethodTable::Owner::isIndexable()) maps the subscript to an index
    and gives its element there; a write to it goes to the object, which may ignore it.
*/
struct KobuJavascriptEngine::RootObject::ArraySubscript : public Expression
{
    ArraySubscript (const ScriptLocation& l, Expression::Ptr o, Expression::Ptr i)
        : Expression (l), object (std::move (o)), index (std::move (i)) {}

    ~ArraySubscript() override                  { delete cachedKey.load(); }

    [[gnu::hot]] juce::var evaluate (const Scope&) const override;
    [[gnu::hot]] void assign (const Scope&, const juce::var&) const override;
    [[gnu::hot]] void assignMoved (const Scope&, juce::var&&) const override;

    Statement* getChildStatement (int i) override
    {
        return i == 0 ? static_cast<Statement*> (object.get()) : (i == 1 ? index.get() : nullptr);
    }

    bool replaceChildStatement (Statement::Ptr& newChild, Statement* old) override
    {
        if (old == object.get())    return takeExpression (object, newChild);
        if (old == index.get())
        {
            indexKind.store (-1, std::memory_order_relaxed);
            delete cachedKey.exchange (nullptr);
            return takeExpression (index, newChild);
        }

        return false;
    }

    Expression::Ptr object, index;

private:
    /** The property name of an evaluated index; a constant one is made once. */
    juce::Identifier getKey (const juce::var& evaluatedIndex) const;

    /** The elements of a plain object that is also indexed natively, for an index that is
        no text; null otherwise.
    */
    static AssignableObject* getIndexedElements (juce::DynamicObject& o, const juce::var& evaluatedIndex);

    /** assign, for a value that is copied (a const reference) or moved (an rvalue). */
    template <typename Value>
    [[gnu::hot]] void store (const Scope&, Value&& newValue) const;

    /** True when evaluating the index changes no variable and runs no script code. */
    bool indexChangesNothing() const;

    // Whether the index changes nothing: -1 until it was asked (and after the index changed).
    mutable std::atomic<int> indexKind { -1 };

    /** The identifier of a constant key, published once: the first threads that run the node
        may make one each, and the first to publish it wins.
    */
    mutable std::atomic<const juce::Identifier*> cachedKey { nullptr };

    JUCE_DECLARE_NON_COPYABLE (ArraySubscript)
};

} // namespace kobu
