#include "resources/pools/ScriptObjectConversion.h"

namespace kobu
{

namespace ScriptObjectConversion
{
    void fillTree (juce::ValueTree& tree, const juce::var& value);

    juce::ValueTree createArrayTree (const juce::Identifier& type, const juce::var& array)
    {
        juce::ValueTree child (type);

        if (auto* elements = array.getArray())
        {
            for (const auto& element : *elements)
            {
                juce::ValueTree e (type);

                if (element.isArray())
                    e = createArrayTree (type, element);
                else if (element.getDynamicObject() != nullptr)
                    fillTree (e, element);
                else
                    e.setProperty ("value", element, nullptr);

                child.appendChild (e, nullptr);
            }
        }

        return child;
    }

    void fillTree (juce::ValueTree& tree, const juce::var& value)
    {
        if (auto* obj = value.getDynamicObject())
        {
            for (const auto& p : obj->getProperties())
            {
                if (p.value.isArray())
                {
                    tree.appendChild (createArrayTree (p.name, p.value), nullptr);
                }
                else if (p.value.getDynamicObject() != nullptr)
                {
                    juce::ValueTree child (p.name);
                    fillTree (child, p.value);
                    tree.appendChild (child, nullptr);
                }
                else
                {
                    tree.setProperty (p.name, p.value, nullptr);
                }
            }
        }
        else if (value.isArray())
        {
            auto arrayTree = createArrayTree (tree.getType(), value);

            while (arrayTree.getNumChildren() > 0)
            {
                auto c = arrayTree.getChild (0);
                arrayTree.removeChild (0, nullptr);
                tree.appendChild (c, nullptr);
            }
        }
    }

    /** True for the shape a list is written in: no properties, and either one child of the
        tree's own type or two or more children of one type.
    */
    bool isWrittenAsList (const juce::ValueTree& tree)
    {
        if (! tree.isValid() || tree.getNumProperties() != 0 || tree.getNumChildren() == 0)
            return false;

        const auto type = tree.getNumChildren() == 1 ? tree.getType() : tree.getChild (0).getType();

        for (const auto& c : tree)
            if (c.getType() != type)
                return false;

        return true;
    }

    juce::var convertChild (const juce::ValueTree& child)
    {
        static const juce::Identifier valueId ("value");

        if (child.getNumProperties() == 1 && child.hasProperty (valueId) && child.getNumChildren() == 0)
            return parseNumericText (child.getProperty (valueId));

        if (isWrittenAsList (child))
        {
            juce::Array<juce::var> elements;

            for (const auto& c : child)
                elements.add (convertChild (c));

            return elements;
        }

        juce::var nested (new juce::DynamicObject());
        valueTreeToScriptObject (nested, child, false);
        return nested;
    }
} // namespace ScriptObjectConversion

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

    if (numDigits == 0)
        return value;

    if (numOthers == 0)
    {
        const auto number = text.getLargeIntValue();

        if (number >= 2147483648LL || number <= -2147483648LL)
            return juce::var (number);

        return juce::var ((int) number);
    }

    if (other == '.')
        return text.getDoubleValue();

    return value;
}

juce::ValueTree scriptObjectToValueTree (const juce::var& value, const juce::Identifier& type)
{
    juce::ValueTree tree (type);
    ScriptObjectConversion::fillTree (tree, value);
    return tree;
}

void valueTreeToScriptObject (juce::var& value, const juce::ValueTree& tree, bool addTypeAsProperty)
{
    // A list written at the top (an array given to scriptObjectToValueTree()) reads back as
    // the array.
    if (! addTypeAsProperty && ScriptObjectConversion::isWrittenAsList (tree))
    {
        value = ScriptObjectConversion::convertChild (tree);
        return;
    }

    auto* obj = value.getDynamicObject();

    if (obj == nullptr)
    {
        obj = new juce::DynamicObject();
        value = juce::var (obj);
    }

    if (addTypeAsProperty)
        obj->setProperty ("type", tree.getType().toString());

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        auto id = tree.getPropertyName (i);
        obj->setProperty (id, parseNumericText (tree.getProperty (id)));
    }

    for (const auto& child : tree)
        obj->setProperty (child.getType(), ScriptObjectConversion::convertChild (child));
}

} // namespace kobu
