// The component's z-level and focus requests, the listeners to its sub-components and the
// key presses it consumes.

#include "scripting/components/ScriptComponent.h"

#include "scripting/components/ScriptComponentHelpers.h"
#include "scripting/components/ScriptComponentSubComponentNotifier.h"

namespace kobu::ScriptingApi
{

//==============================================================================
void ScriptComponent::setZLevel (const juce::String& levelName)
{
    static const juce::StringArray names { "Back", "Default", "Front", "AlwaysOnTop" };
    const auto level = names.indexOf (levelName);

    if (level < 0)
        reportSilently ("Invalid z-Index: " + levelName);

    if (level == zLevel)
        return;

    zLevel = level;

    // The listeners (the widgets' wrappers) come and go on the message thread while scripts
    // call this: they are told under the property lock, under which they also leave.
    const juce::ScopedLock sl (*propertyLock);

    for (auto& l : juce::Array<juce::WeakReference<ZLevelListener>> (zLevelListeners))
        if (auto* listener = l.get())
            listener->zLevelChanged ((ZLevelListener::ZLevel) level);
}

void ScriptComponent::addZLevelListener (ZLevelListener* l)
{
    const juce::ScopedLock sl (*propertyLock);
    zLevelListeners.addIfNotAlreadyThere (l);
}

void ScriptComponent::removeZLevelListener (ZLevelListener* l)
{
    const juce::ScopedLock sl (*propertyLock);
    zLevelListeners.removeAllInstancesOf (l);
}

void ScriptComponent::loseFocus()
{
    const juce::ScopedLock sl (*propertyLock);

    for (auto& l : juce::Array<juce::WeakReference<ZLevelListener>> (zLevelListeners))
        if (auto* listener = l.get())
            listener->loseFocusRequested();
}

void ScriptComponent::grabFocus()
{
    const juce::ScopedLock sl (*propertyLock);

    for (auto& l : juce::Array<juce::WeakReference<ZLevelListener>> (zLevelListeners))
    {
        if (auto* listener = l.get())
        {
            listener->wantsToGrabFocus();
            return;
        }
    }
}

void ScriptComponent::addSubComponentListener (SubComponentListener* l)
{
    subComponentListeners.addIfNotAlreadyThere (l);
}

void ScriptComponent::removeSubComponentListener (SubComponentListener* l)
{
    subComponentListeners.removeAllInstancesOf (l);
}

void ScriptComponent::sendSubComponentChangeMessage (ScriptComponent* subComponent, bool wasAdded)
{
    // Made on first use: only components that hold others send these.
    if (subComponentNotifier == nullptr)
        subComponentNotifier = std::make_unique<SubComponentNotifier> (*this);

    subComponentNotifier->add (subComponent, wasAdded);
}

//==============================================================================
void ScriptComponent::setConsumedKeyPresses (const juce::var& keys)
{
    consumedKeyPressesDefined = true;
    consumedKeyPresses.clearQuick();

    if (auto* list = keys.getArray())
    {
        consumedKeyMode = 0;

        for (auto& element : *list)
        {
            juce::String error;
            const auto k = ScriptKeyPress::fromVar (element, &error);

            if (error.isEmpty())
                consumedKeyPresses.add (k);
        }

        return;
    }

    if (keys.isString() && keys.toString() == "all")
    {
        consumedKeyMode = 1;
        return;
    }

    if (keys.isString() && keys.toString() == "all_nonexclusive")
    {
        consumedKeyMode = 2;
        return;
    }

    juce::String error;
    const auto k = ScriptKeyPress::fromVar (keys, &error);

    if (error.isEmpty())
    {
        consumedKeyMode = 0;
        consumedKeyPresses.add (k);
    }
}

void ScriptComponent::setKeyPressCallback (const juce::var& function)
{
    if (! consumedKeyPressesDefined && function.getObject() != nullptr)
        reportSilently ("You need to call setConsumedKeyPresses() before calling this method.");

    keyboardCallback = WeakCallbackHolder (getScriptProcessor(), this, function, 1);
    keyboardCallback.holdFunctionStrongly();
    keyboardCallback.bindThisObject (this);
}

} // namespace kobu::ScriptingApi
