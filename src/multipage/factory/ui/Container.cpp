#include "multipage/factory/ui/Container.h"

#include "multipage/factory/ui/ImmediateAction.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/FlexboxContainer.h"

namespace kobu::multipage::factory
{

Container::Container (Dialog& d, int width, const juce::var& info)
    : Dialog::PageBase (d, width, info)
{
}

Container::~Container()
{
    for (int i = children.size(); --i >= 0;)
        removeFlexItem (*children[i]);

    children.clear();
}

void Container::rebuildChildren()
{
    for (int i = children.size(); --i >= 0;)
    {
        removeFlexItem (*children[i]);
        children.remove (i);
    }

    const auto list = infoObject["Children"];

    if (auto* entries = list.getArray())
    {
        for (const auto& entry : *entries)
        {
            if (auto info = factory.create (entry))
            {
                if (auto* child = info->create (rootDialog, getWidth()))
                {
                    children.add (child);
                    addFlexItem (*child);
                }
            }
        }
    }
    else if (auto* obj = infoObject.getDynamicObject())
    {
        obj->setProperty ("Children", juce::Array<juce::var>());
    }
}

void Container::addChildFromDescription (const juce::var& childDescription, bool relayout)
{
    int index = -1;

    {
        // A script of another thread may be changing the list (an element's innerHTML): it is
        // read under the lock that the scripts run under.
        const juce::ScopedLock sl (rootDialog.getState().getJavascriptLock());

        if (auto* entries = infoObject["Children"].getArray())
            for (int i = 0; i < entries->size() && index < 0; ++i)
                if ((*entries)[i].getDynamicObject() != nullptr && (*entries)[i].getDynamicObject() == childDescription.getDynamicObject())
                    index = i;
    }

    auto info = factory.create (childDescription);

    if (info == nullptr)
        return;

    auto* child = info->create (rootDialog, getWidth());

    if (child == nullptr)
        return;

    if (index < 0 || index > children.size())
        children.add (child);
    else
        children.insert (index, child);

    addFlexItem (*child);
    child->setStateObject (stateObject);

    if (auto* root = simple_css::CSSRootComponent::find (this))
        child->setCSS (root->css);

    child->postInit();

    if (relayout)
    {
        rebuildLayout();

        for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
            if (auto* flex = dynamic_cast<simple_css::FlexboxContainer*> (p))
                flex->rebuildLayout();
    }
}

void Container::addChildItems()
{
    for (auto& info : childItems)
    {
        if (auto* child = info->create (rootDialog, getWidth()))
        {
            children.add (child);
            addFlexItem (*child);
        }
    }
}

void Container::postInit()
{
    init();

    if ((bool) infoObject["UseChildState"] && ! id.isNull())
    {
        if (auto* obj = stateObject.getDynamicObject())
        {
            const juce::ScopedLock sl (rootDialog.getState().getStateLock());

            if (obj->hasProperty (id) && obj->getProperty (id).getDynamicObject() != nullptr)
            {
                stateObject = obj->getProperty (id);
            }
            else
            {
                juce::var child (new juce::DynamicObject());
                obj->setProperty (id, child);
                stateObject = child;
            }
        }
    }

    rebuildChildren();
    addChildItems();

    for (auto* child : children)
    {
        child->setStateObject (stateObject);

        if (stateObject.getDynamicObject() != nullptr && ! child->id.isNull())
        {
            bool hasValue = false;

            {
                const juce::ScopedLock sl (rootDialog.getState().getStateLock());
                hasValue = stateObject.hasProperty (child->id);
            }

            if (hasValue)
                child->clearInitValue();
        }

        child->postInit();
    }

    updateChildVisibility();
}

void Container::clearInitValue()
{
    Dialog::PageBase::clearInitValue();

    for (auto* child : children)
        child->clearInitValue();
}

juce::Result Container::checkGlobalState (juce::var globalState)
{
    for (auto* child : children)
    {
        auto r = child->check (globalState);

        if (r.failed())
            return r;
    }

    return juce::Result::ok();
}

void Container::updateChildVisibility()
{
    for (auto* child : children)
    {
        const auto visibility = child->infoObject["Visibility"].toString();
        auto& info = childInfo[child];

        // An immediate action does its work and is never shown, whatever its "Visibility" or
        // a "Style" that a script gives it later.
        if (dynamic_cast<ImmediateAction*> (child) != nullptr)
            info = { false, true, false };
        else if (visibility == "Default")
            info = { false, false, false };
        else if (visibility == "Hidden")
            info = { false, true, false };
        else if (visibility == "Placeholder")
            info = { false, true, true };
        else
            info = { true, false, false };
    }

    rebuildLayout();
}

} // namespace kobu::multipage::factory
