/*
 * Walks value trees down and up, and converts them to and from a JSON-style object. The downward
 * walks recurse depth first and stop as soon as the callback decides; the upward ones follow
 * getParent() until it gives an invalid tree. toJSON() and fromJSON() share one format, so a
 * change to one needs the matching change in the other: a ChildId key says that all children have
 * one type, and without it the child types come from the property names.
 */
#include "update/ValueTreeHelpers.h"

namespace kobu::valuetree
{

namespace HelperIds
{
    static const juce::Identifier& childId()
    {
        static const juce::Identifier id ("ChildId");
        return id;
    }

    static const juce::Identifier& children()
    {
        static const juce::Identifier id ("Children");
        return id;
    }

    static bool isEmptyTree (const juce::ValueTree& tree)
    {
        return tree.getNumProperties() == 0 && tree.getNumChildren() == 0;
    }

    // One element that is no object rejects the whole array, and so does an empty array: [{}, 3]
    // and [] both give false, and fromJSON() then makes no children from them.
    static bool isArrayOfObjects (const juce::var& value)
    {
        auto* array = value.getArray();

        if (array == nullptr || array->isEmpty())
            return false;

        for (auto& element : *array)
            if (element.getDynamicObject() == nullptr)
                return false;

        return true;
    }
}

bool Helpers::forEach (juce::ValueTree tree, const Predicate& predicate)
{
    if (predicate (tree))
        return true;

    // The predicate must not take the tree it was given out of its parent: the next sibling would
    // move into index i and be passed over.
    for (int i = 0; i < tree.getNumChildren(); ++i)
        if (forEach (tree.getChild (i), predicate))
            return true;

    return false;
}

bool Helpers::forEachWhile (const juce::ValueTree& tree, const std::function<bool (const juce::ValueTree&)>& predicate)
{
    if (! predicate)
        return true;

    if (! predicate (tree))
        return false;

    for (int i = 0; i < tree.getNumChildren(); ++i)
        if (! forEachWhile (tree.getChild (i), predicate))
            return false;

    return true;
}

bool Helpers::forEachParent (juce::ValueTree tree, const Predicate& predicate)
{
    while (tree.isValid())
    {
        if (predicate (tree))
            return true;

        tree = tree.getParent();
    }

    return false;
}

juce::ValueTree Helpers::findParentWithType (const juce::ValueTree& tree, const juce::Identifier& type)
{
    for (auto parent = tree.getParent(); parent.isValid(); parent = parent.getParent())
        if (parent.hasType (type))
            return parent;

    return {};
}

bool Helpers::isSelfOrChildOf (const juce::ValueTree& tree, const juce::ValueTree& possibleParent)
{
    if (! possibleParent.isValid())
        return false;

    for (auto t = tree; t.isValid(); t = t.getParent())
        if (t == possibleParent)
            return true;

    return false;
}

juce::var Helpers::toJSON (const juce::ValueTree& tree)
{
    auto* object = new juce::DynamicObject();
    // The var holds a counted reference that keeps the object alive, so the raw pointer may be
    // used as long as result exists.
    juce::var result (object);

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        auto name = tree.getPropertyName (i);
        object->setProperty (name, tree.getProperty (name));
    }

    const auto numChildren = tree.getNumChildren();

    if (numChildren == 0)
        return result;

    // A single child counts as one type, since the loop starts at 1: a lone child A becomes
    // ChildId "A" with a list of one.
    auto sameType = true;
    const auto firstType = tree.getChild (0).getType();

    for (int i = 1; i < numChildren; ++i)
        sameType = sameType && tree.getChild (i).hasType (firstType);

    auto childToJSON = [] (const juce::ValueTree& child)
    {
        return HelperIds::isEmptyTree (child) ? juce::var (new juce::DynamicObject())
                                              : toJSON (child);
    };

    if (sameType)
    {
        juce::Array<juce::var> list;

        for (int i = 0; i < numChildren; ++i)
            list.add (childToJSON (tree.getChild (i)));

        object->setProperty (HelperIds::childId(), firstType.toString());
        object->setProperty (HelperIds::children(), list);
        return result;
    }

    // Children of several types: one property per type. A type that occurs more than once
    // gets an array of its children, in order, so that none is lost.
    juce::NamedValueSet typeCounts;

    for (int i = 0; i < numChildren; ++i)
    {
        auto type = tree.getChild (i).getType();
        // A type not counted yet reads as a void var, which converts to 0, so children A, B, A
        // give A = 2 and B = 1.
        typeCounts.set (type, (int) typeCounts[type] + 1);
    }

    juce::NamedValueSet listsStarted;

    for (int i = 0; i < numChildren; ++i)
    {
        auto child = tree.getChild (i);
        auto type = child.getType();
        auto childObject = childToJSON (child);

        // With children A, B, A the first A starts a list, B is stored as a plain object and the
        // last A is appended to the list, whose key exists by then.
        if ((int) typeCounts[type] == 1)
        {
            object->setProperty (type, childObject);
        }
        else if (! listsStarted.contains (type))
        {
            listsStarted.set (type, true);
            object->setProperty (type, juce::Array<juce::var> { childObject });
        }
        else
        {
            object->getProperties().getVarPointer (type)->append (childObject);
        }
    }

    return result;
}

juce::ValueTree Helpers::fromJSON (const juce::var& objectToRead, const juce::Identifier& type, bool unwrap)
{
    // A missing property gives a void var, and the result is then an empty tree of the type, not
    // an invalid one. The recursive calls pass false because they already hold the child's own
    // object.
    auto object = unwrap ? objectToRead.getProperty (type, {}) : objectToRead;

    juce::ValueTree tree (type);
    auto* dynamicObject = object.getDynamicObject();

    if (dynamicObject == nullptr)
        return tree;

    auto& properties = dynamicObject->getProperties();

    if (properties.contains (HelperIds::childId()))
    {
        const auto childType = juce::Identifier (properties[HelperIds::childId()].toString());

        // In this form an object or array value stays a property; without ChildId an object
        // becomes a child.
        for (auto& property : properties)
            if (property.name != HelperIds::childId() && property.name != HelperIds::children())
                tree.setProperty (property.name, property.value, nullptr);

        if (auto* list = properties[HelperIds::children()].getArray())
            for (auto& element : *list)
                tree.appendChild (fromJSON (element, childType, false), nullptr);

        return tree;
    }

    // For example, { x: 1, A: { y: 2 } } gives the property x = 1 and a child A with y = 2.
    for (auto& property : properties)
    {
        if (property.value.getDynamicObject() != nullptr)
        {
            tree.appendChild (fromJSON (property.value, property.name, false), nullptr);
        }
        else if (property.value.isArray())
        {
            if (HelperIds::isArrayOfObjects (property.value))
                for (auto& element : *property.value.getArray())
                    tree.appendChild (fromJSON (element, property.name, false), nullptr);
        }
        else
        {
            tree.setProperty (property.name, property.value, nullptr);
        }
    }

    return tree;
}

} // namespace kobu::valuetree
