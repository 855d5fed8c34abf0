#pragma once

#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/PlainObject.h"
#include "scripting/engine/RootObject.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace kobu
{

/** Walks a value that is about to be stored into a container (an object property, an array
    element, a captured value of a function object) and finds two things: how deep it nests
    containers, and whether it leads back to that container, so that the store closes a
    reference cycle.

    The height of a plain value is 0, of an empty object or array 1, of `[[1]]` 2. A path that
    leads back to a container already on the walk ends there (it adds nothing to the height);
    a value shared by several parents is walked once. The walk stops as soon as the height
    passes the limit, so its own recursion stays within the limit, whatever the value.
*/
struct KobuJavascriptEngine::RootObject::NestingProbe
{
    /** The container may be null (a container that is being made has no way back to it). */
    NestingProbe (const void* containerToFind, int maximumHeight) noexcept
        : container (containerToFind), limit (maximumHeight) {}

    /** The height of the value, or limit + 1 when it is deeper than the limit. */
    int measure (const juce::var& value);

    /** As measure, with the value's identity already found. */
    int measure (const juce::var& value, const void* identity)   { return visit (value, identity, 1); }

    /** True once a measured value led back to the container. */
    bool reachesContainer() const noexcept   { return foundContainer; }

    /** What identifies a container value: its object or its array; null for other values. */
    static const void* getIdentity (const juce::var& value) noexcept
    {
        const auto& layout = getLayout();

        if (layout.readsDirectly)
        {
            const auto* type = typeOf (value);

            if (type == layout.arrayType)
                return arrayOf (value, layout);

            if (type == layout.objectType)
                return asDynamicObject (static_cast<juce::ReferenceCountedObject*> (payloadOf (value)));

            if (layout.isPlain (type))
                return nullptr;
        }

        if (! value.isObject())
            return nullptr;

        if (value.isArray())
            return value.getArray();

        return asDynamicObject (value.getObject());
    }

    /** The value's array, or null: as var::getArray, which calls into the value's type and
        casts the array's holder on every call; where the layout of values was confirmed at
        the first call, the array is read from the value directly.
    */
    static juce::Array<juce::var>* getArray (const juce::var& value) noexcept
    {
        const auto& layout = getLayout();

        if (layout.readsDirectly)
        {
            const auto* type = typeOf (value);

            if (type == layout.arrayType)
                return arrayOf (value, layout);

            if (type == layout.objectType || layout.isPlain (type))
                return nullptr;
        }

        return value.getArray();
    }

    /** True when the value is a container with at least one container among its children:
        a value without any has a height of 1 and leads back to no other container.
    */
    static bool hasContainerChildren (const juce::var& value)
    {
        bool found = false;

        forEachChild (value, [&] (const juce::var& child)
        {
            found = getIdentity (child) != nullptr;
            return ! found;
        });

        return found;
    }

    /** True when no property of a plain object is a container: hasContainerChildren for a
        value that holds the object, where its class is known to be a plain one (which holds
        nothing but its properties).
    */
    static bool holdsOnlyPlainValues (juce::DynamicObject& plainObject) noexcept
    {
        for (const auto& property : plainObject.getProperties())
            if (getIdentity (property.value) != nullptr)
                return false;

        return true;
    }

    /** The value's object when it is a DynamicObject, or null: as var::getDynamicObject, but a
        plain object (most of what scripts store) is told apart by its type alone, without a
        cast.
    */
    static juce::DynamicObject* getDynamicObject (const juce::var& value) noexcept
    {
        const auto& layout = getLayout();

        if (layout.readsDirectly)
        {
            const auto* type = typeOf (value);

            if (type == layout.objectType)
                return asDynamicObject (static_cast<juce::ReferenceCountedObject*> (payloadOf (value)));

            if (type == layout.arrayType || layout.isPlain (type))
                return nullptr;
        }

        return asDynamicObject (value.getObject());
    }

    /** True for the two classes of plain objects: juce::DynamicObject itself and the engine's
        own PlainObject, told apart by the address of their type alone.
    */
    static bool isPlainObjectClass (const std::type_info& type) noexcept
    {
        return &type == &typeid (PlainObject) || &type == &typeid (juce::DynamicObject);
    }

    /** The value's object when it is one of the engine's own PlainObjects, or null. */
    static PlainObject* getPlainObject (const juce::var& value) noexcept
    {
        const auto& layout = getLayout();
        juce::ReferenceCountedObject* o = nullptr;

        if (layout.readsDirectly)
        {
            if (typeOf (value) != layout.objectType)
                return nullptr;

            o = static_cast<juce::ReferenceCountedObject*> (payloadOf (value));
        }
        else
        {
            o = value.getObject();
        }

        if (o == nullptr || &typeid (*o) != &typeid (PlainObject))
            return nullptr;

        return static_cast<PlainObject*> (static_cast<juce::DynamicObject*> (o));
    }

    /** Calls back with each child of a container (the elements of an array; the properties of
        an object and the captured values of a function object) until the callback returns
        false.
    */
    template <typename Callback>
    static void forEachChild (const juce::var& value, Callback&& callback)
    {
        if (auto* array = getArray (value))
        {
            for (const auto& element : *array)
                if (! callback (element))
                    return;

            return;
        }

        if (auto* o = getDynamicObject (value))
        {
            for (const auto& property : o->getProperties())
                if (! callback (property.value))
                    return;

            // Most objects of a script are plain ones, which a type comparison tells apart
            // more cheaply than a failed cast.
            if (isPlainObjectClass (typeid (*o)))
                return;

            if (auto* f = dynamic_cast<FunctionObject*> (o))
                for (const auto& captured : f->capturedValues)
                    if (! callback (captured.value))
                        return;
        }
    }

    /** The containers found inside a shallow value (see measureShallow), so that recording
        it needs no second walk; a value with more of them than there is room for is walked
        again (overflowed).
    */
    struct ShallowChildren
    {
        static constexpr int capacity = 8;

        int num = 0;
        bool overflowed = false;
        std::array<const juce::var*, capacity> values;       // left unset beyond num
        std::array<const void*, capacity> identities;

        void add (const juce::var& child, const void* identity) noexcept
        {
            if (num == capacity)
            {
                overflowed = true;
                return;
            }

            values[(size_t) num] = &child;
            identities[(size_t) num] = identity;
            ++num;
        }
    };

    /** The height of a shallow value measured without a probe: 1 for a container with no
        containers inside, 2 for one whose containers hold only plain values; -1 when the
        value is deeper, is the container or holds it (then a probe must measure it). The
        containers inside a value of height 2 are noted in the children.
    */
    static int measureShallow (const juce::var& value, const void* identity, const void* containerToFind,
                               ShallowChildren& children)
    {
        if (identity == containerToFind)
            return -1;

        int height = 1;

        forEachChild (value, [&] (const juce::var& child)
        {
            const auto* childIdentity = getIdentity (child);

            if (childIdentity == nullptr)
                return true;

            if (childIdentity == containerToFind || hasContainerChildren (child))
            {
                height = -1;
                return false;
            }

            children.add (child, childIdentity);
            height = 2;
            return true;
        });

        return height;
    }

    /** Reads two values that are both 64-bit integers (the kind of integer literals) without
        asking their types: true, with the numbers, when both are; false for any other pair,
        and always where the layout of values was not confirmed.
    */
    static bool readInt64Pair (const juce::var& a, const juce::var& b, juce::int64& x, juce::int64& y) noexcept
    {
        const auto& layout = getLayout();

        if (! layout.readsNumbers || typeOf (a) != layout.int64Type || typeOf (b) != layout.int64Type)
            return false;

        std::memcpy (&x, payloadAddress (a), sizeof (x));
        std::memcpy (&y, payloadAddress (b), sizeof (y));
        return true;
    }

    /** Whether a store of the second value over the first may be left out, told from the
        values' bits where that is certain: 1 when they are the very same value (the same
        type and payload: writing it again changes nothing) or the same container, 0 when
        both are containers and not the same one, -1 when their kinds must be asked.
    */
    static int compareForStore (const juce::var& a, const juce::var& b) noexcept
    {
        if (std::memcmp (&a, &b, sizeof (juce::var)) == 0)
            return 1;

        const auto& layout = getLayout();

        if (! layout.readsDirectly)
            return -1;

        const auto* typeA = typeOf (a);
        const auto* typeB = typeOf (b);
        const auto isContainerType = [&] (const void* type) { return type == layout.arrayType || type == layout.objectType; };

        // Two containers (an array's payload is its holder, an object's the object): the same
        // only when they are one.
        if (isContainerType (typeA) && isContainerType (typeB))
            return typeA == typeB && payloadOf (a) == payloadOf (b) ? 1 : 0;

        return -1;
    }

    /** As readInt64Pair, for two doubles. */
    static bool readDoublePair (const juce::var& a, const juce::var& b, double& x, double& y) noexcept
    {
        const auto& layout = getLayout();

        if (! layout.readsNumbers || typeOf (a) != layout.doubleType || typeOf (b) != layout.doubleType)
            return false;

        std::memcpy (&x, payloadAddress (a), sizeof (x));
        std::memcpy (&y, payloadAddress (b), sizeof (y));
        return true;
    }

    /** As measureShallow, where the containers inside are not needed. */
    static int measureShallow (const juce::var& value, const void* identity, const void* containerToFind)
    {
        ShallowChildren children;
        return measureShallow (value, identity, containerToFind, children);
    }

private:
    /** How values are laid out: a value is a pointer to its type followed by its payload,
        which for an object or an array is the pointer to the object that holds it. Where
        that was confirmed once (readsDirectly), the kind of a value is told by its type
        pointer alone: the types of arrays, of objects, and of values that are never
        containers. A value of any other type is asked through its own calls.
    */
    struct ValueLayout
    {
        bool readsDirectly = false;
        bool readsNumbers = false;          // 64-bit integers and doubles sit in the payload
        std::ptrdiff_t arrayOffset = 0;     // where the array sits in its holder
        const void* arrayType = nullptr;
        const void* objectType = nullptr;
        const void* int64Type = nullptr;
        const void* doubleType = nullptr;
        std::array<const void*, 8> plainTypes {};

        bool isPlain (const void* type) const noexcept
        {
            for (const auto* plain : plainTypes)
                if (type == plain)
                    return true;

            return false;
        }
    };

    static ValueLayout findValueLayout();

    /** Learnt when the program starts; until then (all zero) values are asked through their
        own calls, which is always right, only slower.
    */
    static inline const ValueLayout layout = findValueLayout();

    static const ValueLayout& getLayout() noexcept   { return layout; }

    static_assert (sizeof (juce::var) == 2 * sizeof (void*), "a value is a type and a payload");

    static const void* typeOf (const juce::var& value) noexcept
    {
        const void* type = nullptr;
        std::memcpy (&type, &value, sizeof (type));
        return type;
    }

    static const char* payloadAddress (const juce::var& value) noexcept
    {
        return reinterpret_cast<const char*> (&value) + sizeof (void*);
    }

    static void* payloadOf (const juce::var& value) noexcept
    {
        void* payload = nullptr;
        std::memcpy (&payload, reinterpret_cast<const char*> (&value) + sizeof (void*), sizeof (payload));
        return payload;
    }

    static juce::Array<juce::var>* arrayOf (const juce::var& value, const ValueLayout& layout) noexcept
    {
        auto* holder = static_cast<char*> (payloadOf (value));
        return holder != nullptr ? reinterpret_cast<juce::Array<juce::var>*> (holder + layout.arrayOffset) : nullptr;
    }

    /** The object as a DynamicObject, or null: a plain one by a type comparison, any other
        through a cast.
    */
    static juce::DynamicObject* asDynamicObject (juce::ReferenceCountedObject* o) noexcept
    {
        if (o == nullptr)
            return nullptr;

        if (const auto& type = typeid (*o); isPlainObjectClass (type) || type == typeid (juce::DynamicObject))
            return static_cast<juce::DynamicObject*> (o);

        return dynamic_cast<juce::DynamicObject*> (o);
    }

    int visit (const juce::var& value, const void* identity, int depth);

    /** The recorded height of a container, or nullptr. */
    int* findHeight (const void* identity);
    void setHeight (const void* identity, int height);

    const void* container;
    int limit;
    bool foundContainer = false;

    /** The height of every container walked so far; -1 while its children are walked. Only
        containers with containers inside them are entered, so flat values cost no allocation;
        the first few such containers sit in the probe itself, searched in turn, and only a
        larger value moves them into the map.
    */
    static constexpr size_t inlineHeights = 16;
    struct KnownHeight
    {
        const void* identity;
        int height;
    };

    // Left unset: only the first numFirstHeights entries are ever read.
    std::array<KnownHeight, inlineHeights> firstHeights;
    size_t numFirstHeights = 0;
    std::unordered_map<const void*, int> heights;
};

} // namespace kobu
