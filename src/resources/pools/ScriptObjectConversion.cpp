/*
 * Converts script values to value trees and back, by recursion in both directions. Writing starts
 * in scriptObjectToValueTree(), and writeObjectToValueTree() and addArrayAsChildList() call each
 * other for nested members. A tree carries no mark that says whether it was an array or an object,
 * so valueTreeToScriptObject() decides from its shape, and the writing side must keep producing
 * exactly the shapes that isWrittenAsList() recognises.
 */
#include "resources/pools/ScriptObjectConversion.h"

namespace kobu
{

namespace ScriptObjectConversion
{
    const juce::Identifier& valueId()
    {
        static const juce::Identifier id ("value");
        return id;
    }

    /** True for the shape a list is written in: no properties, and either one child of the
        tree's own type or two or more children of one type.
    */
    bool isWrittenAsList (const juce::ValueTree& tree)
    {
        // A list never has properties of its own, so a single property is enough to make the tree
        // an object. A tree without children counts as an object as well.
        if (! tree.isValid() || tree.getNumProperties() != 0 || tree.getNumChildren() == 0)
            return false;

        // A lone child is ambiguous: an object with one object member also gives one child. The
        // parent's type settles it: "a" holding one "a" is a list of one element, while "a"
        // holding one "b" is an object with the member "b".
        const auto type = tree.getNumChildren() == 1 ? tree.getType() : tree.getChild (0).getType();

        for (const auto& c : tree)
            if (c.getType() != type)
                return false;

        return true;
    }

    juce::var readIntoNewObject (const juce::ValueTree& tree)
    {
        // The reading function fills an object only if the target already holds one, so it gets an
        // empty one here. It takes the var by reference and may replace that object with an array.
        juce::var object (new juce::DynamicObject());
        valueTreeToScriptObject (object, tree);
        return object;
    }
} // namespace ScriptObjectConversion

// Classifies the text in one pass over its characters and converts only afterwards. "60" has no
// other character and becomes an integer, "0.5" has one, the point, and becomes a double, and
// "1.2.3" is given up at its second point.
juce::var parseNumericText (const juce::var& value)
{
    if (! value.isString())
        return value;

    const auto text = value.toString();
    int numDigits = 0, numOthers = 0;
    juce::juce_wchar other = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if ((c >= '0' && c <= '9') || c == '-')
        {
            ++numDigits;
        }
        else if (++numOthers > 1)
        {
            return value;
        }
        else
        {
            other = c;
        }
    }

    // An empty text and a lone "." end here and stay texts.
    if (numDigits == 0)
        return value;

    if (numOthers == 0)
    {
        const auto number = text.getLargeIntValue();

        // Tested in 64 bits before the narrowing below: 2147483647 still becomes an int,
        // 2147483648 does not. The lower bound is inclusive, so -2147483648 stays a 64-bit value
        // too.
        if (number >= 2147483648LL || number <= -2147483648LL)
            return juce::var (number);

        return juce::var ((int) number);
    }

    if (other == '.')
        return text.getDoubleValue();

    return value;
}

void writeObjectToValueTree (juce::ValueTree& tree, const juce::var& object)
{
    if (! object.isObject() || object.isArray())
        return;

    // A native object has no members that a tree could keep: its child stays empty.
    auto* dynamicObject = object.getDynamicObject();

    if (dynamicObject == nullptr)
        return;

    for (const auto& member : dynamicObject->getProperties())
    {
        // Arrays are tested first because a JUCE array var answers true to isObject() as well.
        if (member.value.isArray())
        {
            addArrayAsChildList (tree, member.name, member.value);
        }
        else if (member.value.isObject())
        {
            juce::ValueTree child (member.name);
            // The child is filled before it is attached, so listeners of the tree hear of one
            // added child and not of each property in it.
            writeObjectToValueTree (child, member.value);
            tree.appendChild (child, nullptr);
        }
        else
        {
            tree.setProperty (member.name, member.value, nullptr);
        }
    }
}

void addArrayAsChildList (juce::ValueTree& parent, const juce::Identifier& type, const juce::var& array)
{
    // The list is appended even when there are no elements, so an empty array still leaves a child
    // that carries the member's name.
    juce::ValueTree list (type);

    if (auto* elements = array.getArray())
    {
        for (const auto& element : *elements)
        {
            // An inner list is the element itself: wrapped into one more child of the type, it
            // would read back one level deeper than it was written.
            if (element.isArray())
            {
                // With the type "a", [[1, 2], 3] gives a list of two children: the first is itself
                // a list with the values 1 and 2, the second holds the value 3.
                addArrayAsChildList (list, type, element);
                continue;
            }

            juce::ValueTree child (type);

            if (element.isObject())
                writeObjectToValueTree (child, element);
            else
                child.setProperty (ScriptObjectConversion::valueId(), element, nullptr);

            list.appendChild (child, nullptr);
        }
    }

    parent.appendChild (list, nullptr);
}

juce::ValueTree scriptObjectToValueTree (const juce::var& value, const juce::Identifier& type)
{
    if (value.isArray())
    {
        // addArrayAsChildList() can only append to a parent, so a temporary one receives the list.
        // Removing the list from it again returns a tree without a parent, which the caller can
        // attach elsewhere.
        juce::ValueTree scratch (type);
        addArrayAsChildList (scratch, type, value);
        auto list = scratch.getChild (0);
        scratch.removeChild (list, nullptr);
        return list;
    }

    juce::ValueTree tree (type);
    writeObjectToValueTree (tree, value);
    return tree;
}

void valueTreeToScriptObject (juce::var& target, const juce::ValueTree& tree)
{
    using namespace ScriptObjectConversion;

    if (isWrittenAsList (tree))
    {
        juce::Array<juce::var> elements;

        for (const auto& child : tree)
        {
            if (child.getNumProperties() == 1 && child.getPropertyName (0) == valueId())
                elements.add (parseNumericText (child.getProperty (valueId())));
            else
                elements.add (readIntoNewObject (child));
        }

        target = elements;
        return;
    }

    // Here the target's object is filled in place and keeps members that the tree does not name,
    // whereas the list case above replaces the whole target.
    auto* object = target.getDynamicObject();

    if (object == nullptr)
        return;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto id = tree.getPropertyName (i);
        object->setProperty (id, parseNumericText (tree.getProperty (id)));
    }

    for (const auto& child : tree)
        object->setProperty (child.getType(), readIntoNewObject (child));
}

juce::ValueTree ValueTreeHelpers::createFlatTreeFromArray (const juce::var& list, const juce::Identifier& treeType,
                                                          const juce::Identifier& childType)
{
    juce::ValueTree tree (treeType);

    if (auto* elements = list.getArray())
    {
        for (const auto& element : *elements)
        {
            juce::ValueTree child (childType);

            // Only one level is converted: unlike in writeObjectToValueTree(), a member that is an
            // array or object stays a property value and does not become a child.
            if (auto* o = element.getDynamicObject())
                for (const auto& nv : o->getProperties())
                    child.setProperty (nv.name, nv.value, nullptr);

            tree.appendChild (child, nullptr);
        }
    }

    return tree;
}

} // namespace kobu
