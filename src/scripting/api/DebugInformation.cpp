/*
 * Turns script values into the texts, display copies and popups of the watch table. Three
 * recursive walks do the work: arrayText() with elementText() builds the short value text,
 * displayValue() builds a copy for the JSON view, and graphViewable() decides whether a graph can
 * show the value. Each carries a depth that starts at 0 and stops at maxValueWalkDepth.
 * createViewerComponent() picks a popup from these results and builds it through the functions in
 * one shared PopupCreators set, which has to be installed beforehand.
 */
#include "scripting/api/DebugInformation.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/ScriptMethodTable.h"
#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

namespace
{
    /** How deep the value texts, display values and the graph test follow nested values. A
        value may hold itself (`a[0] = a`): the walks end there instead of running out of stack.
    */
    constexpr int maxValueWalkDepth = 200;

    DebugInformation::PopupCreators& popupCreatorsInstance()
    {
        // Created on the first call, so it is ready whatever the order in which other static
        // objects are initialised.
        static DebugInformation::PopupCreators creators;
        return creators;
    }

    /** A network object that names itself for the debugger (a network), or null. */
    const vantra::ScriptMethodTable::Owner* debugNamedOwner (const juce::var& value)
    {
        // An owner with an empty debug name counts as none, so callers go on to their next case.
        auto* o = vantra::ScriptMethodTable::Owner::fromVar (value);
        return o != nullptr && o->getDebugName().isNotEmpty() ? o : nullptr;
    }

    juce::String elementText (const juce::var& value, int depth);

    // Shows at most four elements at each level: [[1, 2], 3] gives "[[1, 2], 3]", and a fifth
    // element is replaced by "(...)".
    juce::String arrayText (const juce::Array<juce::var>& a, int depth)
    {
        constexpr int maxShown = 4;

        if (depth >= maxValueWalkDepth)
            return "[(...)]";

        juce::StringArray texts;

        for (int i = 0; i < juce::jmin (maxShown, a.size()); ++i)
            texts.add (elementText (a.getReference (i), depth + 1));

        return "[" + texts.joinIntoString (", ") + (a.size() > maxShown ? ", (...)]" : "]");
    }

    juce::String elementText (const juce::var& value, int depth)
    {
        // The depth goes on unchanged, because arrayText() adds one for each level itself.
        if (auto* a = value.getArray())
            return arrayText (*a, depth);

        // Inside an array an object shows only its display name, while getVarText() gives the
        // value text of an object standing alone.
        if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
            return d->getDisplayName();

        if (auto* o = debugNamedOwner (value))
            return o->getDebugName();

        return value.toString();
    }

    juce::var displayValue (const juce::var& value, int depth)
    {
        // Tested ahead of the depth limit, so a buffer becomes its text at any level.
        if (auto* b = juce::VariantBuffer::fromVar (value))
            return b->toDebugString();

        // Only containers are cut off here; a number or string at the limit is still returned as
        // it is.
        if (depth >= maxValueWalkDepth && (value.isArray() || value.isObject()))
            return "(...)";

        if (auto* a = value.getArray())
        {
            // A new array is needed because a var shares its array with other vars: replacing
            // elements in place would change the script's own data.
            juce::Array<juce::var> copy;

            for (const auto& element : *a)
                copy.add (displayValue (element, depth + 1));

            return copy;
        }

        // Comes before the dynamic object case, so an object that is both becomes one line of text
        // instead of a copy of its members.
        if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
            return d->getDisplayName() + ": " + d->getValueText();

        if (auto* o = debugNamedOwner (value))
            return o->getDebugName() + ": " + o->getDebugValue();

        if (auto* o = value.getDynamicObject())
        {
            auto* copy = new juce::DynamicObject();
            // Owns the new object from the start, so its reference count is held while the members
            // are added.
            juce::var result (copy);

            for (const auto& p : o->getProperties())
                copy->setProperty (p.name, displayValue (p.value, depth + 1));

            return result;
        }

        return value;
    }

    // One unsuitable leaf rejects the whole value: [1, [2, 3]] passes, [1, "a"] does not. An empty
    // array or an object without properties passes, as there is no leaf to reject it.
    bool graphViewable (const juce::var& value, bool isInsideArray, int depth)
    {
        if (juce::VariantBuffer::isBuffer (value))
            return true;

        // A list that holds itself reaches this limit and is rejected as a whole. Buffers were
        // accepted above, whatever their depth.
        if (depth >= maxValueWalkDepth)
            return false;

        if (auto* a = value.getArray())
        {
            for (const auto& element : *a)
                if (! graphViewable (element, true, depth + 1))
                    return false;

            return true;
        }

        if (auto* o = value.getDynamicObject())
        {
            // The flag is reset for members: {a: [1, 2]} passes but {a: 1} doesn't, even when that
            // object is itself an element of a list.
            for (const auto& p : o->getProperties())
                if (! graphViewable (p.value, false, depth + 1))
                    return false;

            return true;
        }

        if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
            return isInsideArray;

        return false;
    }
}

//==============================================================================
juce::String DebugInformation::getTextForTypeName() const
{
    return getTextForType (type);
}

juce::Component* DebugInformation::createViewerComponent (const juce::MouseEvent& event, juce::Component* component)
{
    if (auto* own = DebugInformationBase::createViewerComponent (event, component))
        return own;

    // Read once, so that the graph test and the JSON view work on the same value.
    const auto value = getValue();
    const auto& creators = getPopupCreators();

    if (isGraphViewable (value))
    {
        // A graph-viewable value gets no popup at all without a graph function; it doesn't fall
        // back to the JSON view.
        if (! creators.createGraphViewer)
            return nullptr;

        // The popup keeps the row alive: the row reads the value anew for each refresh.
        DebugInformationBase::Ptr row (this);
        return creators.createGraphViewer (component, *this, "Graph Viewer: " + getExpression(), [row] { return row->getValue(); });
    }

    if (value.isObject() || value.isArray())
    {
        const auto title = (value.isArray() ? "Show Array: " : "Show Object: ") + getTextForName();
        return creators.createJsonViewer ? creators.createJsonViewer (makeDisplayValue (value), title) : nullptr;
    }

    return nullptr;
}

void DebugInformation::performAction (const juce::MouseEvent& event, juce::Component* component)
{
    // The object's own action first (a File shows its file), then the editor's.
    DebugInformationBase::performAction (event, component);

    if (const auto& handle = getPopupCreators().handleDoubleClick)
        handle (*this, component);
}

void DebugInformation::setPopupCreators (PopupCreators creators)
{
    // Replaces the whole set: a function left empty in the new set is no longer available, even if
    // the old set had it.
    popupCreatorsInstance() = std::move (creators);
}

const DebugInformation::PopupCreators& DebugInformation::getPopupCreators()
{
    return popupCreatorsInstance();
}

//==============================================================================
juce::String DebugInformation::getTextForType (int kind)
{
    switch (kind)
    {
        case RegisterVariable:  return "Register";
        case Variables:         return "Variable";
        case Constant:          return "Constant";
        case InlineFunction:    return "InlineFunction";
        case Globals:           return "Globals";
        case Callback:          return "Callback";
        case ExternalFunction:  return "ExternalFunction";
        case Namespace:         return "Namespace";
        // Object ends here, as does a number outside the enum, since the kind arrives as a plain
        // int.
        default:                return {};
    }
}

juce::String DebugInformation::getVarType (const juce::var& value)
{
    if (value.isUndefined())    return "undefined";
    if (value.isArray())        return "Array";
    if (value.isBool())         return "bool";
    if (value.isInt() || value.isInt64())   return "int";
    // Stands before the object test so that a buffer is reported as "Buffer" and not by the more
    // general names below.
    if (juce::VariantBuffer::isBuffer (value))  return "Buffer";

    if (value.isObject())
    {
        if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
            return d->getCategory();

        if (auto* o = debugNamedOwner (value))
            return o->getDebugName();

        return "Object";
    }

    if (value.isDouble())       return "double";
    if (value.isString())       return "String";
    if (value.isMethod())       return "function";

    // A void value matches none of the tests above and so gets the same name as an undefined one.
    return "undefined";
}

juce::String DebugInformation::getVarText (const juce::var& value)
{
    // The special cases come before the plain conversion at the end, which knows nothing of debug
    // names or value texts.
    if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
        return d->getValueText();

    if (auto* o = debugNamedOwner (value))
        return o->getDebugValue();

    if (auto* b = juce::VariantBuffer::fromVar (value))
        return b->toDebugString();

    if (auto* a = value.getArray())
        return arrayText (*a, 0);

    return value.toString();
}

juce::var DebugInformation::makeDisplayValue (const juce::var& value)
{
    return displayValue (value, 0);
}

juce::AttributedString DebugInformation::makeDescription (const juce::String& text)
{
    juce::AttributedString description;

    if (text.isNotEmpty())
        description.append (text, StaticTypefaces::getRegularFont (13.0f), juce::Colours::white);

    return description;
}

void DebugInformation::createFunctionDescription (juce::AttributedString& target, const juce::String& comment,
                                                  const juce::Array<juce::Identifier>& parameterNames)
{
    const auto heading = StaticTypefaces::getDefaultFont (14.0f);
    const auto black = juce::Colours::black;
    const auto parameterFont = juce::Font (StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (14.0f);

    // Without this, filling the same target twice would append the second help text to the first.
    target.clear();
    target.append ("Description: ", heading, black);
    target.append (comment, StaticTypefaces::getRegularFont (13.0f), black.withBrightness (0.2f));
    target.append ("\nParameters: ", heading, black);

    for (int i = 0; i < parameterNames.size(); ++i)
    {
        target.append (parameterNames.getReference (i).toString(), parameterFont, juce::Colour (0xff00008b));

        // Separators go only between names: a and b give "a, b", and an empty list leaves the
        // heading alone.
        if (i < parameterNames.size() - 1)
            target.append (", ", heading, black);
    }
}

bool isGraphViewable (const juce::var& value, bool isInsideArray)
{
    // With isInsideArray true, a plain number passes as if it were a list element; with the
    // default false it fails.
    return graphViewable (value, isInsideArray, 0);
}

} // namespace kobu
