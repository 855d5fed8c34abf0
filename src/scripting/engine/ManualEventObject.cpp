/*
 * Documents the properties of the mouse event object from one constant table. The list of names is
 * built from the table once, and the child count, the access by index and the constant names all
 * use that list. An index is first turned into a name, and getMemberDescription then finds the row
 * of that name and builds a new entry from it.
 */
#include "scripting/engine/ManualEventObject.h"

#include "identifiers/StaticTypefaces.h"
#include "scripting/api/SettableDebugInfo.h"

namespace kobu
{

namespace
{
    // One row of the table; the pointers refer to string literals, so nothing is owned or freed.
    struct MouseEventProperty
    {
        const char* name;
        const char* type;
        const char* description;
    };

    // The order of the rows is the order of the child indices, and a row added here shows up in
    // every query without further changes.
    constexpr MouseEventProperty mouseEventProperties[] =
    {
        { "mouseDownX",  "int",    "The x - position of the mouse click" },
        { "mouseDownY",  "int",    "the y - position of the mouse click" },
        { "x",           "int",    "the current mouse x - position" },
        { "y",           "int",    "the current mouse y - position" },
        { "clicked",     "bool",   "true if the mouse is currently clicked" },
        { "doubleClick", "bool",   "true if the mouse is currently double clicked" },
        { "rightClick",  "bool",   "true if the mouse is currently right clicked" },
        { "mouseUp",     "bool",   "true if the mouse was released" },
        { "drag",        "bool",   "true if the mouse is currently dragged or clicked" },
        { "isDragOnly",  "bool",   "true if the mouse is currently dragged only (false on clicked)" },
        { "dragX",       "int",    "the drag x - delta from the start" },
        { "dragY",       "int",    "the drag y - delta from the start" },
        { "insideDrag",  "bool",   "true if the mouse is being dragged inside the component" },
        { "hover",       "bool",   "true if the mouse is hovering the component" },
        { "result",      "int",    "the result of the popup menue" },
        { "itemText",    "String", "the text of the popup menu" },
        { "shiftDown",   "bool",   "true if the shift modifier is pressed" },
        { "cmdDown",     "bool",   "true if the cmd modifier is pressed" },
        { "altDown",     "bool",   "true if the alt modifier is pressed" },
        { "ctrlDown",    "bool",   "true if the ctrl modifier is pressed" }
    };
}

const juce::Array<juce::Identifier>& ManualEventObject::getPropertyNames()
{
    // Built on the first call, which the language makes thread-safe for a local static, and shared
    // by reference from then on.
    static const juce::Array<juce::Identifier> names = []
    {
        juce::Array<juce::Identifier> list;

        for (const auto& p : mouseEventProperties)
            list.add (p.name);

        return list;
    }();

    return names;
}

int ManualEventObject::getNumChildElements() const
{
    return getPropertyNames().size();
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ManualEventObject::getChildElement (int index)
{
    // Rejects negative indices as well as those past the end, because getReference needs a valid
    // index.
    if (! juce::isPositiveAndBelow (index, getPropertyNames().size()))
        return nullptr;

    return getMemberDescription (getPropertyNames().getReference (index));
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ManualEventObject::getMemberDescription (const juce::Identifier& memberName) const
{
    if (memberName.isNull())
        return nullptr;

    // The search is linear and case-sensitive: "dragX" finds its row, "dragx" runs through to the
    // null at the end.
    for (const auto& p : mouseEventProperties)
    {
        if (memberName.toString() != p.name)
            continue;

        // The plain pointer gives access to the fields of the concrete type, while the counted
        // pointer below owns the entry and keeps it alive for the caller.
        auto* entry = new SettableDebugInfo();
        juce::ReferenceCountedObjectPtr<DebugInformationBase> result (entry);

        entry->type = 2;
        // For the row "dragX" both the name and the inserted text become "event.dragX".
        entry->name = "event." + juce::String (p.name);
        entry->insertText = entry->name;
        entry->typeText = p.type;
        entry->extraText = "Event Callback property";
        entry->description.append ("\n" + juce::String (p.description), StaticTypefaces::getDefaultFont (14.0f));
        return result;
    }

    return nullptr;
}

void ManualEventObject::addConstantNames (juce::Array<juce::Identifier>& names) const
{
    // Appends to the list, so names collected before stay in it.
    names.addArray (getPropertyNames());
}

} // namespace kobu
