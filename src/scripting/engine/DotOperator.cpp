#include "scripting/engine/DotOperator.h"

#include "nodegraph/ScriptMethodTable.h"
#include "scripting/api/AssignableDotObject.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/engine/ContainerDepths.h"
#include "scripting/engine/NestingProbe.h"
#include "scripting/engine/Scope.h"
#include "scripting/objects/fixobj/ObjectReference.h"
#include "scripting/processors/VariantBuffer.h"

#include <limits>
#include <type_traits>
#include <typeinfo>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    // Made when the library loads, so that the first member read (perhaps on the audio
    // thread) allocates nothing.
    const juce::Identifier lengthId ("length");
}

juce::var RootObject::DotOperator::evaluate (const Scope& s) const
{
    // Nothing else runs until the member is read, so the parent can be read in place.
    juce::var parentValue;
    const auto* parentPointer = parent->peek (s);

    if (parentPointer == nullptr)
    {
        parentValue = parent->evaluate (s);
        parentPointer = &parentValue;
    }

    const auto& p = *parentPointer;

    // A plain object is told apart by its type alone: the cast of var::getDynamicObject()
    // costs more than the member read.
    if (auto* o = NestingProbe::getDynamicObject (p))
    {
        if (auto* value = o->getProperties().getVarPointer (child))
            return *value;

        // A subclass may answer members it does not store; a member that nothing answers is
        // undefined, as for every other kind of value.
        const auto& answered = o->getProperty (child);
        return answered.isVoid() ? juce::var::undefined() : answered;
    }

    if (child == lengthId)
    {
        if (auto* array = p.getArray())
            return array->size();

        if (auto* buffer = juce::VariantBuffer::fromVar (p))
            return buffer->size();

        // Counted without the int of juce::String::length(), so that no length is negative.
        if (p.isString())
        {
            const auto n = p.toString().getCharPointer().length();
            return n <= (size_t) std::numeric_limits<int>::max() ? juce::var ((int) n) : juce::var ((juce::int64) n);
        }
    }

    if (auto* api = dynamic_cast<ConstScriptingObject*> (p.getObject()))
    {
        const auto constantIndex = api->findConstant (child);

        if (constantIndex >= 0)
            return api->getConstantValue (constantIndex);
    }

    if (auto* dotObject = dynamic_cast<AssignableDotObject*> (p.getObject()))
        return dotObject->getDotProperty (child);

    if (auto* owner = vantra::ScriptMethodTable::Owner::fromVar (p))
        return owner->getScriptMethods().getConstant (child);

    if (auto* record = dynamic_cast<fixobj::ObjectReference*> (p.getObject()))
    {
        if (auto* member = record->getMember (child))
            return member->getValue();

        location.raiseError ("can't find property " + child.toString());
    }

    return juce::var::undefined();
}

bool RootObject::DotOperator::isConstant() const
{
    if (! parent->isConstant())
        return false;

    // The value the parent holds (a literal, an API object's constant), never a run of it:
    // this is asked while the script runs too (a subscript's key), where a constant that is
    // made anew each time (a function with a capture list) needs the scope it would not get.
    if (const auto* p = parent->peek (Scope (nullptr, nullptr, nullptr)))
        if (auto* api = dynamic_cast<ConstScriptingObject*> (p->getObject()))
            return api->findConstant (child) >= 0;

    return false;
}

template <typename Value>
void RootObject::DotOperator::storeIntoPlainObject (const Scope& s, const juce::var& p, juce::DynamicObject& object,
                                                    Value&& newValue) const
{
    if (const auto* identity = NestingProbe::getIdentity (newValue))
        s.root->checkContainerStore (location, p, newValue, identity);

    // What DynamicObject::setProperty does, with the value written over at hand: a container
    // that only the store checks still hold is let go of at once.
    auto& properties = object.getProperties();

    if (auto* slot = properties.getVarPointer (child))
    {
        // An equal value of the same type leaves the one in place (an array only when it is
        // the same array).
        if (isSameStoredValue (*slot, newValue))
            return;

        auto& depths = *s.root->containerDepths;
        ContainerDepths::Replaced replaced;
        depths.noteReplaced (*slot, replaced);
        *slot = std::forward<Value> (newValue);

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
        properties.set (child, std::forward<Value> (newValue));
    }
}

template <typename Value>
void RootObject::DotOperator::store (const Scope& s, Value&& newValue) const
{
    // A plain object named by a variable is stored into where the variable holds it: nothing
    // between the read and the store runs script code, and the variable keeps the object
    // alive, so the copy of the value (two counts on the object) is left out.
    if (const auto* peeked = parent->peek (s))
    {
        if (auto* object = peeked->getObject(); object != nullptr && NestingProbe::isPlainObjectClass (typeid (*object)))
        {
            storeIntoPlainObject (s, *peeked, *static_cast<juce::DynamicObject*> (object), std::forward<Value> (newValue));
            return;
        }
    }

    const auto p = parent->evaluate (s);

    // A store into a record member is what scripts that use records do in their loops. The
    // record types are found by their exact type: a failing dynamic cast through their several
    // bases costs more than the store itself.
    if (auto* object = p.getObject())
    {
        // Plain objects first, by the identity of their type: the name comparisons of the
        // record checks below are what a failed type_info comparison costs.
        if (NestingProbe::isPlainObjectClass (typeid (*object)))
        {
            storeIntoPlainObject (s, p, *static_cast<juce::DynamicObject*> (object), std::forward<Value> (newValue));
            return;
        }

        if (typeid (*object) == typeid (fixobj::ObjectReference))
        {
            if (auto* member = static_cast<fixobj::ObjectReference*> (object)->getMember (child))
            {
                member->setValue (newValue);
                return;
            }

            location.raiseError ("Can't find property " + child.toString());
        }

        if (typeid (*object) == typeid (fixobj::ObjectReference::MemberReference))
        {
            static_cast<fixobj::ObjectReference::MemberReference*> (object)->setValue (newValue);
            return;
        }
    }

    if (auto* o = NestingProbe::getDynamicObject (p))
    {
        s.root->checkStore (location, p, newValue);
        o->setProperty (child, newValue);
        return;
    }

    // A member reference (`obj.arr[1].x = v` reaches one) takes the value whatever the name.
    if (auto* member = dynamic_cast<fixobj::ObjectReference::MemberReference*> (p.getObject()))
    {
        member->setValue (newValue);
        return;
    }

    if (auto* dotObject = dynamic_cast<AssignableDotObject*> (p.getObject()))
    {
        if (auto* api = dynamic_cast<ConstScriptingObject*> (p.getObject()))
            api->recordCallLocation (child, { location.externalFile, location.getByteOffset() });

        if (! dotObject->setDotProperty (child, newValue))
            location.raiseError ("Cannot assign to " + child.toString() + " property");

        return;
    }

    if (auto* record = dynamic_cast<fixobj::ObjectReference*> (p.getObject()))
    {
        if (auto* member = record->getMember (child))
        {
            member->setValue (newValue);
            return;
        }

        location.raiseError ("Can't find property " + child.toString());
    }

    location.raiseError ("Cannot assign to this expression!");
}

void RootObject::DotOperator::assign (const Scope& s, const juce::var& newValue) const
{
    store (s, newValue);
}

void RootObject::DotOperator::assignMoved (const Scope& s, juce::var&& newValue) const
{
    store (s, std::move (newValue));
}

} // namespace kobu
