#include "scripting/engine/ArraySubscript.h"

#include "nodegraph/ScriptMethodTable.h"
#include "scripting/api/ApiClass.h"
#include "scripting/api/AssignableObject.h"
#include "scripting/engine/BinaryOperatorBase.h"
#include "scripting/engine/GrowthLimits.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/UnqualifiedName.h"
#include "scripting/engine/ContainerDepths.h"
#include "scripting/engine/NestingProbe.h"
#include "scripting/engine/Scope.h"
#include "scripting/processors/VariantBuffer.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    /** The index as a 64-bit integer. Doubles are truncated; those outside the range (and NaN)
        become an index that no array or buffer has, instead of an undefined conversion.
    */
    juce::int64 toIndex (const juce::var& v) noexcept
    {
        if (! v.isDouble())
            return (juce::int64) v;

        const auto d = (double) v;

        if (std::isnan (d) || d <= -1.0e18)
            return -1;

        return d >= 1.0e18 ? (juce::int64) 1.0e18 : (juce::int64) d;
    }

    int toSampleIndex (const juce::var& v) noexcept
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), toIndex (v));
    }

    int toAssignableIndex (const AssignableObject& o, const juce::var& subscript)
    {
        return subscript.isString() && o.namesElementsByText() ? o.getCachedIndex (subscript) : toSampleIndex (subscript);
    }

    vantra::ScriptMethodTable::Owner* getIndexedOwner (const juce::var& v) noexcept
    {
        auto* owner = vantra::ScriptMethodTable::Owner::fromVar (v);
        return owner != nullptr && owner->isIndexable() ? owner : nullptr;
    }
}

juce::Identifier RootObject::ArraySubscript::getKey (const juce::var& evaluatedIndex) const
{
    const auto constantKey = index->isConstant();

    if (constantKey)
        if (auto* cached = cachedKey.load (std::memory_order_acquire))
            return *cached;

    const auto text = evaluatedIndex.toString();

    if (text.isEmpty())
        return {};

    juce::Identifier key (text);

    if (constantKey)
    {
        auto made = std::make_unique<const juce::Identifier> (key);
        const juce::Identifier* none = nullptr;

        if (cachedKey.compare_exchange_strong (none, made.get(), std::memory_order_acq_rel))
            made.release();
    }

    return key;
}

AssignableObject* RootObject::ArraySubscript::getIndexedElements (juce::DynamicObject& o, const juce::var& evaluatedIndex)
{
    // A native object that is a plain object as well (a Rectangle) is indexed by number and
    // named by text: r[2] is its third element, r["width"] its property.
    return evaluatedIndex.isString() ? nullptr : dynamic_cast<AssignableObject*> (&o);
}

juce::var RootObject::ArraySubscript::evaluate (const Scope& s) const
{
    const auto v = object->evaluate (s);

    if (auto* buffer = juce::VariantBuffer::fromVar (v))
    {
        const auto i = toSampleIndex (index->evaluate (s));

        // The element access checks the index: its error names the buffer and the index.
        try
        {
            return (double) (*buffer)[i];
        }
        catch (const juce::String& message)
        {
            location.raiseError (message);
        }
    }

    if (auto* array = v.getArray())
    {
        const auto i = toIndex (index->evaluate (s));
        return juce::isPositiveAndBelow (i, (juce::int64) array->size()) ? array->getReference ((int) i) : juce::var();
    }

    if (auto* o = v.getDynamicObject())
    {
        const auto subscript = index->evaluate (s);

        if (auto* elements = getIndexedElements (*o, subscript))
            return elements->getAssignedValue (toAssignableIndex (*elements, subscript));

        const auto key = getKey (subscript);
        return key.isNull() ? juce::var() : o->getProperty (key);
    }

    // A native object that names its elements by index (a DSP module's parameters, say), or
    // by text (an interface component's properties).
    if (auto* assignable = dynamic_cast<AssignableObject*> (v.getObject()))
        return assignable->getAssignedValue (toAssignableIndex (*assignable, index->evaluate (s)));

    // A network object that names its elements by position and by id (a network's nodes).
    if (auto* owner = getIndexedOwner (v))
        return owner->getElement (owner->getElementIndex (index->evaluate (s)));

    // An API object's constant by its text: ModuleIds["Hardcoded Envelope Modulator"].
    if (auto* api = dynamic_cast<ApiClass*> (v.getObject()))
    {
        const auto key = getKey (index->evaluate (s));
        const auto constantIndex = key.isNull() ? -1 : api->findConstant (key);
        return constantIndex >= 0 ? api->getConstantValue (constantIndex) : juce::var::undefined();
    }

    return juce::var::undefined();
}

namespace
{
    /** True for an expression whose evaluation changes nothing and calls no script code: a
        literal, a name, and operators on those.
    */
    bool changesNothing (const RootObject::Expression& e)
    {
        const auto& type = typeid (e);

        if (type == typeid (RootObject::LiteralValue) || type == typeid (RootObject::UnqualifiedName))
            return true;

        if (auto* op = dynamic_cast<const RootObject::BinaryOperatorBase*> (&e))
            return changesNothing (*op->lhs) && changesNothing (*op->rhs);

        return false;
    }
}

bool RootObject::ArraySubscript::indexChangesNothing() const
{
    auto known = indexKind.load (std::memory_order_relaxed);

    if (known < 0)
    {
        known = changesNothing (*index) ? 1 : 0;
        indexKind.store (known, std::memory_order_relaxed);
    }

    return known == 1;
}

template <typename Value>
void RootObject::ArraySubscript::store (const Scope& s, Value&& newValue) const
{
    // An array named by a variable is stored into where the variable holds it, when the
    // index cannot change the variable: nothing between the read and the store runs script
    // code, and the variable keeps the array alive, so the copy of the value (two counts on
    // it) is left out. Anything else is copied: a native object's own store may run script
    // code that changes the variable.
    std::optional<juce::var> copy;
    const juce::var* target = indexChangesNothing() ? object->peek (s) : nullptr;

    if (target == nullptr || NestingProbe::getArray (*target) == nullptr)
        target = &copy.emplace (target != nullptr ? *target : object->evaluate (s));

    const auto& v = *target;

    // Arrays first, read without a cast: most element stores of a script go to them (a
    // buffer is never an array).
    if (auto* array = NestingProbe::getArray (v))
    {
        const auto i = toIndex (index->evaluate (s));

        if (i < 0)
            return;

        if (i >= GrowthLimits::maxArrayLength)
            location.raiseError ("Array index " + juce::String (i) + " is beyond the limit of "
                                 + juce::String (GrowthLimits::maxArrayLength) + " elements");

        if (const auto* identity = NestingProbe::getIdentity (newValue))
            s.root->checkContainerStore (location, v, newValue, identity);

        array->ensureStorageAllocated ((int) i + 1);

        while (array->size() < i)
            array->add (juce::var::undefined());

        if (i < array->size())
        {
            auto& slot = array->getReference ((int) i);
            auto& depths = *s.root->containerDepths;
            ContainerDepths::Replaced replaced;
            depths.noteReplaced (slot, replaced);
            slot = std::forward<Value> (newValue);

            // A container that only the store checks still hold is let go of at once.
            if (replaced.needsRelease())
            {
                // A moved value takes the one it replaced (moving a var swaps them): that one
                // goes first, as it would have gone with the store.
                if constexpr (! std::is_lvalue_reference_v<Value>)
                {
                    const juce::var released (std::move (newValue));
                }

                depths.releaseReplaced (replaced);
            }
        }
        else
        {
            array->add (std::forward<Value> (newValue));
        }

        return;
    }

    if (auto* buffer = juce::VariantBuffer::fromVar (v))
    {
        const auto i = toSampleIndex (index->evaluate (s));

        try
        {
            // The index is checked by the element access, as a read checks it; the store
            // then sanitises the value.
            (*buffer)[i];
            buffer->setSample (i, (float) (double) newValue);
        }
        catch (const juce::String& message)
        {
            location.raiseError (message);
        }

        return;
    }

    if (auto* o = NestingProbe::getDynamicObject (v))
    {
        const auto subscript = index->evaluate (s);

        if (auto* elements = getIndexedElements (*o, subscript))
        {
            elements->assign (toAssignableIndex (*elements, subscript), newValue);
            return;
        }

        const auto key = getKey (subscript);

        if (key.isNull())
            location.raiseError ("An empty text cannot name a property");

        s.root->checkStore (location, v, newValue);

        storeProperty (*o, key, newValue);
        return;
    }

    if (auto* assignable = dynamic_cast<AssignableObject*> (v.getObject()))
    {
        assignable->assign (toAssignableIndex (*assignable, index->evaluate (s)), newValue);
        return;
    }

    if (auto* owner = getIndexedOwner (v))
    {
        owner->setElement (owner->getElementIndex (index->evaluate (s)), newValue);
        return;
    }

    location.raiseError ("Cannot assign to this expression!");
}

void RootObject::ArraySubscript::assign (const Scope& s, const juce::var& newValue) const
{
    store (s, newValue);
}

void RootObject::ArraySubscript::assignMoved (const Scope& s, juce::var&& newValue) const
{
    store (s, std::move (newValue));
}

} // namespace kobu
