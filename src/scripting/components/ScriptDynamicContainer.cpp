// The dynamic container: its construction, its data and value callback, and the references
// to its children. The child references are in ScriptDynamicContainerChildReference*.cpp.

#include "scripting/components/ScriptDynamicContainer.h"

#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "scripting/components/dynamic/ComponentPropertyDefaults.h"
#include "scripting/graphics/ScriptRectangle.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "update/ValueTreeHelpers.h"

namespace kobu::ScriptingApi
{

using ScriptDynamicContainer = Content::ScriptDynamicContainer;
using ChildReference = ScriptDynamicContainer::ChildReference;
using RefreshType = dyncomp::Data::RefreshType;
namespace C = dyncomp::ComponentIds;

//==============================================================================
ScriptDynamicContainer::ScriptDynamicContainer (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName),
      valueCallback (processor, nullptr, {}, 2)
{
    setDefaultValue ("x", px);
    setDefaultValue ("y", py);
    setDefaultValue ("width", 200);
    setDefaultValue ("height", 100);

    // Called from the constructor, so this class's own version runs, even for an object of a
    // derived class.
    deactivateDefaultProperties();

    registerMethod1 ("setData", [] (ApiClass* o, const juce::var& description) -> juce::var
    {
        if (auto* c = dynamic_cast<ScriptDynamicContainer*> (o))
            return c->setData (description);

        return {};
    });

    registerMethod1 ("setValueCallback", [] (ApiClass* o, const juce::var& f) -> juce::var
    {
        if (auto* c = dynamic_cast<ScriptDynamicContainer*> (o))
            c->setValueCallback (f);

        return juce::var::undefined();
    });
}

ScriptDynamicContainer::~ScriptDynamicContainer()
{
    // The script may still hold handles, so they are marked dead while the container is intact.
    // The empty tree means that no values are removed.
    for (auto* r : childReferences)
        r->invalidate ({});

    childReferences.clear();
    // Cancelled before the callback and the model go, so no value change reaches them half torn
    // down.
    valueListener.cancel();
    valueCallback.clear();
    data = nullptr;
    dataBroadcaster.removeAllListeners();
}

void ScriptDynamicContainer::deactivateDefaultProperties()
{
    ScriptComponent::deactivateDefaultProperties();

    for (auto* id : { "macroControl", "isPluginParameter", "min", "max", "defaultValue", "pluginParameterName",
                      "tooltip", "processorId", "parameterId", "isMetaParameter", "linkedTo", "automationID",
                      "deferControlCallback", "pluginParameterGroup", "saveInPreset" })
        addDeactivatedProperty (id);
}

juce::var ScriptDynamicContainer::setData (const juce::var& description)
{
    // A ValueTree is a shared handle, so this keeps the old values reachable while each old child
    // reference takes the value of its node out of them.
    const auto oldValues = data != nullptr ? data->valuesTree : juce::ValueTree();

    for (auto* r : childReferences)
        r->invalidate (oldValues);

    childReferences.clear();

    const auto isSingleObject = ! description.isArray();
    juce::var list = description;

    // The model is built from a list in either case. A single { "type": "Slider" } becomes a list
    // of one, and the script gets the handle of child 0 instead of the root.
    if (isSingleObject)
        list = juce::Array<juce::var> { description };

    // The size is read at this call; with the defaults the area is (0, 0, 200, 100).
    const juce::Rectangle<int> area (0, 0, (int) getPropertyValue ("width"), (int) getPropertyValue ("height"));
    data = new dyncomp::Data (getMainControllerOfComponent(), list, area);

    auto target = isSingleObject ? data->dataTree.getChild (0) : data->dataTree;

    // The widgets follow later on the message thread, but the handle returned below works on the
    // new model at once.
    dataBroadcaster.sendMessage (juce::sendNotificationAsync, data);

    return getOrCreateChildReference (target);
}

void ScriptDynamicContainer::setValueCallback (const juce::var& function)
{
    // The listener below attaches to the values of the model present at this call, so without a
    // model there is nothing to listen to and the function is dropped.
    if (data == nullptr)
        return;

    WeakCallbackHolder holder (getScriptProcessor(), this, function, 2);

    // A value that makes no valid callback leaves the earlier callback and listener in place.
    if (! holder.isValid())
        return;

    valueCallback = std::move (holder);
    valueCallback.bindThisObject (this);
    valueCallback.holdFunctionStrongly();
    valueCallback.setHighPriority (true);

    juce::WeakReference<ScriptDynamicContainer> weakThis (this);

    // Synchronous: the script function runs inside the change that caused it, before the code that
    // set the value goes on.
    valueListener.setCallback (data->valuesTree, valuetree::AsyncMode::Synchronously,
                               [weakThis] (const juce::Identifier& id, const juce::var& newValue)
    {
        if (auto* c = weakThis.get(); c != nullptr && c->valueCallback.isValid())
        {
            const juce::var args[] = { id.toString(), newValue };
            c->valueCallback.call (args, 2);
        }
    });
}

juce::var ScriptDynamicContainer::getOrCreateChildReference (const juce::ValueTree& node)
{
    // Backwards, because a removal shifts the later entries down. Dead handles go first so that
    // the search below can't hand one out.
    for (int i = childReferences.size(); --i >= 0;)
        if (! childReferences.getObjectPointerUnchecked (i)->isValid())
            childReferences.remove (i);

    // ValueTree's == compares the identity of the node, not its content: two sliders with equal
    // properties get separate handles, while a repeated request returns the same one with its
    // callbacks.
    for (auto* r : childReferences)
        if (r->getNode() == node)
            return juce::var (r);

    auto* r = new ChildReference (*this, node);
    // The container's own reference keeps the handle and its callbacks alive even if the script
    // doesn't store it.
    childReferences.add (r);
    return juce::var (r);
}

} // namespace kobu::ScriptingApi
