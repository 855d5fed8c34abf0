#include "tools/debug/DebugInformationBase.h"

namespace kobu
{

DebugInformationBase::~DebugInformationBase()
{
    masterReference.clear();
}

void DebugInformationBase::onDoubleClick (const juce::MouseEvent& event, juce::Component* component)
{
    if (auto* o = getObject())
        o->onDoubleClick (event, component);
}

juce::Component* DebugInformationBase::createPopupComponent (const juce::MouseEvent& event, juce::Component* component)
{
    auto* o = getObject();

    if (o == nullptr)
        return nullptr;

    o->currentPopupExpression = getInsertText();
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

juce::String DebugInformationBase::getNameText() const
{
    if (auto* o = getReadOnlyObject())
        return o->getDisplayName();

    return "undefined";
}

juce::String DebugInformationBase::getExtraText() const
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

juce::String DebugInformationBase::getTypeText() const
{
    if (auto* o = getReadOnlyObject())
        return o->getCategory();

    return "undefined";
}

juce::String DebugInformationBase::getValueText() const
{
    if (auto* o = getReadOnlyObject())
        return o->getValueText();

    return "empty";
}

bool DebugInformationBase::isWatchEntry() const
{
    if (auto* o = getReadOnlyObject())
        return o->isWatchEntry();

    return true;
}

bool DebugInformationBase::isCompletionEntry() const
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
