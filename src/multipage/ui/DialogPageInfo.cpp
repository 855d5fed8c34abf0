#include "multipage/ui/DialogPageInfo.h"

#include "multipage/factory/ui/Container.h"
#include "multipage/ui/DialogPageBase.h"

namespace kobu::multipage
{

Dialog::PageInfo::PageInfo (const juce::var& d)
    : data (d)
{
}

Dialog::PageBase* Dialog::PageInfo::create (Dialog& dialog, int width) const
{
    if (! pageCreator)
        return nullptr;

    auto* element = pageCreator (dialog, width, data);

    if (element == nullptr)
        return nullptr;

    if (! isTopLevelPage && stateObject.getDynamicObject() != nullptr)
        element->setStateObject (stateObject);

    if (! element->customCheck)
        element->customCheck = customCheck;

    if (auto* container = dynamic_cast<factory::Container*> (element))
        for (auto& c : childItems)
            container->childItems.add (c);

    return element;
}

juce::var& Dialog::PageInfo::operator[] (const juce::Identifier& key)
{
    if (auto* obj = data.getDynamicObject())
    {
        if (! obj->hasProperty (key))
            obj->setProperty (key, juce::var());

        if (auto* v = obj->getProperties().getVarPointer (key))
            return *v;
    }

    static juce::var nothing;
    nothing = juce::var();
    return nothing;
}

} // namespace kobu::multipage
