/*
 * Answers a watch table's questions about one entry by asking the object that getObject or
 * getReadOnlyObject returns at that moment. Both return null in this base, so a subclass has to
 * supply the object. The methods fetch the pointer afresh, test it and keep no copy, so an object
 * that vanishes between two calls leads to the fallback value.
 */
#include "tools/debug/DebugInformationBase.h"

namespace kobu
{

DebugInformationBase::~DebugInformationBase()
{
    // Nulls the weak references while the entry is still whole, so a viewer that holds one finds
    // null, not a dangling pointer.
    masterReference.clear();
}

void DebugInformationBase::performAction (const juce::MouseEvent& event, juce::Component* component)
{
    if (auto* o = getObject())
        o->onDoubleClick (event, component);
}

juce::Component* DebugInformationBase::createViewerComponent (const juce::MouseEvent& event, juce::Component* component)
{
    auto* o = getObject();

    if (o == nullptr)
        return nullptr;

    // Has to come before createPopupComponent, which may read it. The text is stored in the
    // object, so entries that share an object overwrite each other's.
    o->currentPopupExpression = getExpression();
    return o->createPopupComponent (event, component);
}

int DebugInformationBase::getType() const
{
    if (auto* o = getReadOnlyObject())
        return o->getTypeNumber();

    return 0;
}

int DebugInformationBase::getNumChildElements() const
{
    // Turns the object's default of -1, meaning no children, into 0, so that the result can serve
    // as a loop bound.
    if (auto* o = getReadOnlyObject())
        return juce::jmax (0, o->getNumChildElements());

    return 0;
}

DebugInformationBase::Ptr DebugInformationBase::getChildElement (int index)
{
    if (auto* o = getObject())
        return o->getChildElement (index);

    return nullptr;
}

juce::String DebugInformationBase::getTextForName() const
{
    if (auto* o = getReadOnlyObject())
        return o->getDisplayName();

    return "undefined";
}

juce::String DebugInformationBase::getCategory() const
{
    if (auto* o = getReadOnlyObject())
        return o->getExtraText();

    return {};
}

DebugableObjectBase::Location DebugInformationBase::getLocation() const
{
    if (auto* o = getReadOnlyObject())
        return o->getLocation();

    return {};
}

// The object's getCategory is the type text here, while this class's own getCategory returns the
// extra text.
juce::String DebugInformationBase::getTextForTypeName() const
{
    if (auto* o = getReadOnlyObject())
        return o->getCategory();

    return "undefined";
}

juce::String DebugInformationBase::getTextForValue() const
{
    if (auto* o = getReadOnlyObject())
        return o->getValueText();

    return "empty";
}

bool DebugInformationBase::getFirstFlag() const
{
    if (auto* o = getReadOnlyObject())
        return o->isWatchEntry();

    return true;
}

bool DebugInformationBase::getSecondFlag() const
{
    if (auto* o = getReadOnlyObject())
        return o->isCompletionEntry();

    return true;
}

juce::AttributedString DebugInformationBase::getDescription() const
{
    if (auto* o = getReadOnlyObject())
        return o->getDescription();

    return {};
}

} // namespace kobu
