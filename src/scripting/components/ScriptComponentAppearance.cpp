// How the component looks: its local look and feel, its style sheet properties, classes and
// pseudo states, repaints and fades, its filmstrip images and colours.

#include "scripting/components/ScriptComponent.h"

#include "resources/expansions/ExpansionHandler.h"
#include "frontend/controller/SampleManager.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/PoolReference.h"
#include "scripting/api/engine/ScriptedLookAndFeel.h"
#include "scripting/components/ScriptComponentHelpers.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/components/StyleSheetValueFromVar.h"

namespace kobu::ScriptingApi
{

//==============================================================================
void ScriptComponent::setLocalLookAndFeel (const juce::var& lookAndFeelObject)
{
    // A look-and-feel object styles this component and every component below it in the
    // property tree; any other value removes this component's own only.
    auto* laf = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel*> (lookAndFeelObject.getObject());

    // The cast gives null both for a value that holds no object and for an object of another type,
    // so either one clears the look and feel.
    if (laf == nullptr)
    {
        localLookAndFeel = juce::var::undefined();
        return;
    }

    // An object with a style sheet selects the component by its type class: classes of the
    // script's own are set after the look-and-feel.
    if (laf->getStyleSheetCode().isNotEmpty())
        setStyleSheetClass ({});

    localLookAndFeel = lookAndFeelObject;

    // The children share the same object by reference. They are assigned directly instead of
    // through this method, so their own style sheet classes stay as they were.
    for (auto& child : getChildComponents())
        child->localLookAndFeel = lookAndFeelObject;
}

void ScriptComponent::setStyleSheetProperty (const juce::String& variableId, const juce::var& v, const juce::String& type)
{
    // The type string steers how the value is converted, and only the converted result is stored.
    const auto stored = getStyleSheetValueFromVar (v, type);

    // A juce::Identifier must not be built from an empty string, so a nameless variable is dropped
    // before the tree is created or touched.
    if (variableId.isEmpty())
        return;

    if (! styleSheetProperties.isValid())
        styleSheetProperties = juce::ValueTree (ids::ComponentStyleSheetProperties);

    styleSheetProperties.setProperty (juce::Identifier (variableId), stored, nullptr);
}

// Replaces the whole class list and puts the type class first. For a type of "ScriptButton", the
// argument ".big" stores ".scriptbutton .big", while an empty argument leaves just the type class
// and a trailing space.
void ScriptComponent::setStyleSheetClass (const juce::String& classNames)
{
    juce::String type;

    {
        // The lock covers only the copy of the type; the style sheet tree is written after its
        // release.
        const juce::ScopedLock sl (*propertyLock);
        type = propertyTree[ids::type].toString();
    }

    const auto classList = "." + type.toLowerCase() + " " + classNames;

    if (! styleSheetProperties.isValid())
        styleSheetProperties = juce::ValueTree (ids::ComponentStyleSheetProperties);

    styleSheetProperties.setProperty (ids::klass, classList, nullptr);
}

void ScriptComponent::prepareForStyleSheets()
{
    if (! styleSheetProperties.isValid())
        styleSheetProperties = juce::ValueTree (ids::ComponentStyleSheetProperties);

    juce::String type;

    {
        const juce::ScopedLock sl (*propertyLock);

        // Only missing colours are filled in with their defaults, so a colour that is already set
        // keeps its value.
        for (const auto& id : { componentLiterals::bgColour, componentLiterals::itemColour,
                                componentLiterals::itemColour2, componentLiterals::textColour })
            if (propertyTree.isValid() && ! propertyTree.hasProperty (id))
                propertyTree.setProperty (id, getDefaultValue (id), nullptr);

        removePropertyIfDefault = false;
        type = propertyTree[ids::type].toString();
    }

    // A class list set earlier wins here; the type class is only a fallback. Leading dots are
    // trimmed from the type first, so the stored selector starts with exactly one.
    if (! styleSheetProperties.hasProperty (ids::klass))
        styleSheetProperties.setProperty (ids::klass, "." + type.trimCharactersAtStart (".").toLowerCase(), nullptr);
}

// Rebuilds the state from nothing on each call: ":hover:active" gives hover | active, a following
// ":hover" drops active, and an empty string clears all flags. Matching is by substring, so order
// and separators don't matter, and unknown names are ignored.
void ScriptComponent::setStyleSheetPseudoState (const juce::String& states)
{
    static const std::pair<const char*, int> flags[] = {
        { ":first-child", firstChild }, { ":last-child", lastChild }, { ":root", root },
        { ":hover", hover }, { ":active", active }, { ":focus", focus },
        { ":disabled", disabled }, { ":hidden", hidden }, { ":checked", checked }
    };

    int newState = 0;

    for (auto& [text, flag] : flags)
        if (states.contains (text))
            newState |= flag;

    pseudoState = newState;
    sendRepaintMessage();
}

void ScriptComponent::sendRepaintMessage()
{
    repaintBroadcaster.sendMessage (juce::sendNotificationAsync, true);
}

void ScriptComponent::repaintWithChildPanels()
{
    auto* content = getContent();

    if (content == nullptr)
        return;

    for (auto* c : content->getComponentsSnapshot())
    {
        if (auto* panel = dynamic_cast<ScriptPanel*> (c))
        {
            const auto tree = panel->getPropertyValueTree();

            // isAChildOf looks through all parent levels, so panels nested at any depth are
            // repainted. A tree is not its own child, which is why this component needs the
            // separate test.
            if (panel == this || (propertyTree.isValid() && tree.isAChildOf (propertyTree)))
                panel->repaint();
        }
    }
}

void ScriptComponent::fadeComponent (bool shouldBeVisible, int milliseconds)
{
    // A request for the current visibility ends here, with no property change and no fade message.
    if ((bool) getPropertyValueByIndex (visible) == shouldBeVisible)
        return;

    // The visible property changes before the fade message goes out, so it already holds the
    // target state while the fade is still to run.
    setScriptObjectPropertyWithChangeMessage (baseId (visible), shouldBeVisible, juce::sendNotification);

    // Fades travel through the pooled interface timer, every request in order.
    if (! fadeBroadcaster.hasPooledTimer())
    {
        // The timer and queue are set up on the first fade that finds a main controller. Without
        // one, the message below is still sent.
        if (auto* mc = getMainControllerOfComponent())
        {
            fadeBroadcaster.enableLockFreeUpdate (mc->getGlobalUIUpdater());
            fadeBroadcaster.setEnableQueue();
        }
    }

    fadeBroadcaster.sendMessage (juce::sendNotificationAsync, shouldBeVisible, milliseconds);
}

//==============================================================================
void ScriptComponent::preRecompileCallback()
{
    // A control callback still pending from the old script must not run after the recompile, and
    // the look and feel is a script object, so its reference is released too.
    cancelChangedControlCallback();
    localLookAndFeel = juce::var::undefined();
}

PooledImage ScriptComponent::loadFilmstripImage (const juce::String& reference) const
{
    auto* mc = getMainControllerOfComponent();

    if (reference.isEmpty() || mc == nullptr || mc->getExpansionHandler() == nullptr)
        return {};

    return mc->getExpansionHandler()->loadImageReference (PoolHelpers::Reference (mc, reference, FileHandlerBase::Images));
}

juce::StringArray ScriptComponent::getImagePoolReferences() const
{
    juce::StringArray references;

    // Each stage of the lookup may be absent, in which case the list is returned empty.
    if (auto* mc = getMainControllerOfComponent())
        if (auto* project = mc->getSampleManager().getProjectHandler())
            if (auto* pools = project->getPoolCollection(); pools != nullptr && pools->getPool<juce::Image>() != nullptr)
                for (const auto& r : pools->getImagePool().collectAllReferences())
                    if (r.isValid())
                        references.addIfNotAlreadyThere (r.getReferenceString());

    return references;
}

juce::StringArray ScriptComponent::getFilmstripImageOptions() const
{
    juce::StringArray options { "Load new File", "Use default skin" };
    options.addArray (getImagePoolReferences());
    // The fixed entries were added first, so they keep their place at the top. Comparison is
    // case-sensitive: "a.png" and "A.png" both stay.
    options.removeDuplicates (false);
    return options;
}

juce::var ScriptComponent::getColourValue (const juce::var& colour)
{
    // The cast through int32 makes the top alpha bit the sign before widening, so opaque black,
    // 0xFF000000, is returned as -16777216 and not 4278190080.
    return (juce::int64) (juce::int32) getColourValueFromVar (colour);
}

} // namespace kobu::ScriptingApi
