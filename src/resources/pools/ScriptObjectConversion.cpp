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

    juce::var convertChild (const juce::ValueTree& child)
    {
        static const juce::Identifier valueId ("value");

        if (child.getNumProperties() == 1 && child.hasProperty (valueId) && child.getNumChildren() == 0)
            return child.getProperty (valueId);

        if (child.getNumProperties() == 0 && child.getNumChildren() > 0)
        {
            bool allOfSameType = true;

            for (const auto& c : child)
                allOfSameType &= (c.getType() == child.getType());

            if (allOfSameType)
            {
                juce::Array<juce::var> elements;

                for (const auto& c : child)
                    elements.add (convertChild (c));

                return elements;
            }
        }

        juce::var nested (new juce::DynamicObject());
        valueTreeToScriptObject (nested, child, false);
        return nested;
    }
} // namespace ScriptObjectConversion

juce::ValueTree scriptObjectToValueTree (const juce::var& value, const juce::Identifier& type)
{
    juce::ValueTree tree (type);
    ScriptObjectConversion::fillTree (tree, value);
    return tree;
}

void valueTreeToScriptObject (juce::var& value, const juce::ValueTree& tree, bool addTypeAsProperty)
{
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
        obj->setProperty (id, tree.getProperty (id));
    }

    for (const auto& child : tree)
        obj->setProperty (child.getType(), ScriptObjectConversion::convertChild (child));
}

} // namespace kobu
