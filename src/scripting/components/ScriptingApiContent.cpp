#include "scripting/components/ScriptingApiContent.h"
#include "update/ValueTreeXmlValidator.h"

#include "scripting/components/ScriptingApiContentHelpers.h"

#include "core/presets/FrontInterface.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/ScriptComponentSelection.h"
#include "resources/handlers/FrontendHandler.h"
#include "tools/debug/DebugableObjectBase.h"
#include "scripting/api/engine/ScriptRegex.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ScriptMultipageDialog.h"
#include "scripting/components/ScriptSliderPack.h"
#include "scripting/components/ScriptWebView.h"
#include "scripting/components/TextInputData.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/MarkdownObject.h"
#include "scripting/graphics/RectangleDynamicObject.h"
#include "scripting/graphics/SVGObject.h"
#include "scripting/graphics/ScriptShader.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "update/XmlTextValidator.h"
#include "update/FileReplacement.h"

namespace kobu::ScriptingApi
{

using namespace contentHelpers;

//==============================================================================
/** Tells the rebuild listeners on the message thread that the components were made again. */
class Content::AsyncRebuildMessageBroadcaster : public juce::AsyncUpdater
{
public:
    explicit AsyncRebuildMessageBroadcaster (Content& c) : content (c) {}
    ~AsyncRebuildMessageBroadcaster() override      { cancelPendingUpdate(); }

    void handleAsyncUpdate() override               { content.deliverRebuildMessage(); }

private:
    Content& content;
};

//==============================================================================
const juce::Array<juce::Identifier>& Content::getNumericPropertyIds()
{
    static const juce::Array<juce::Identifier> list = []
    {
        juce::Array<juce::Identifier> l;
        l.ensureStorageAllocated (32);

        for (auto* n : { "x", "y", "width", "height", "min", "max", "stepSize", "middlePosition",
                         "defaultValue", "numStrips", "scaleFactor", "mouseSensitivity", "radioGroup",
                         "fontSize", "FontSize", "sliderAmount", "alpha", "offset", "scale", "borderSize",
                         "borderRadius" })
            l.add (n);

        return l;
    }();

    return list;
}

Content::Content (ProcessorWithScriptingContent* owner)
    : ScriptingObject (owner),
      suspendTimerCallback (owner, nullptr, juce::var(), 1),
      rebuildBroadcaster (std::make_unique<AsyncRebuildMessageBroadcaster> (*this))
{
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (owner);

    // The dispatcher runs for a front interface only (makeFrontInterface() starts it).
    updateDispatcher = std::make_unique<UpdateDispatcher> (mc);
    updateDispatcher->stopDispatching();

    getNumericPropertyIds();

    if (auto* jp = dynamic_cast<JavascriptProcessor*> (owner))
        propertyTree = jp->getInterfaceData().getChildWithProperty (contentIds::DeviceType, "Desktop");
    else
        propertyTree = juce::ValueTree (contentIds::ContentProperties);

    registerMethods();
}

Content::~Content()
{
    rebuildBroadcaster->cancelPendingUpdate();
    removeUpdateWatcher();
    clearComponentScriptReferences();
    removeAllComponents();
    propertyTree = juce::ValueTree();
    masterReference.clear();
    rebuildBroadcaster.reset();
}

//==============================================================================
void Content::attachUpdateWatcher()
{
    const juce::ScopedLock sl (*propertyLock);
    updateWatcher.reset();
    updateWatcher = std::make_unique<ValueTreeUpdateWatcher> (propertyTree, this);
}

void Content::removeUpdateWatcher()
{
    const juce::ScopedLock sl (*propertyLock);
    updateWatcher.reset();
}

//==============================================================================
int Content::getNumComponents() const noexcept
{
    const ReadWriteSpinLock::ScopedReadLock sl (componentLock);
    return components.size();
}

Content::ScriptComponent* Content::getComponent (int index) const
{
    const ReadWriteSpinLock::ScopedReadLock sl (componentLock);
    return components[index].get();
}

Content::ComponentPtr Content::getComponentPtr (int index) const
{
    const ReadWriteSpinLock::ScopedReadLock sl (componentLock);
    return components[index];
}

Content::ScriptComponent* Content::getComponent (const juce::Identifier& componentName) const
{
    if (componentName.isNull())
        return nullptr;

    const ReadWriteSpinLock::ScopedReadLock sl (componentLock);

    for (auto* c : components)
        if (c->getName() == componentName)
            return c;

    return nullptr;
}

int Content::getComponentIndex (const juce::Identifier& componentName) const
{
    if (componentName.isNull())
        return -1;

    const ReadWriteSpinLock::ScopedReadLock sl (componentLock);

    for (int i = 0; i < components.size(); ++i)
        if (components.getUnchecked (i)->getName() == componentName)
            return i;

    return -1;
}

juce::ReferenceCountedArray<Content::ScriptComponent> Content::getComponentsSnapshot() const
{
    const ReadWriteSpinLock::ScopedReadLock sl (componentLock);
    return components;
}

juce::ValueTree Content::createStoredCopy (const juce::ValueTree& data) const
{
    // The list is taken before the property lock, which the list's writers may hold.
    const auto list = getComponentsSnapshot();
    const juce::ScopedLock sl (*propertyLock);
    auto copy = data.createCopy();

    std::function<void (const juce::ValueTree&, juce::ValueTree)> leaveDefaultsOut = [&] (const juce::ValueTree& node, juce::ValueTree stored)
    {
        for (auto* c : list)
        {
            if (c->getPropertyValueTree() == node)
            {
                c->removeDefaultsFromStoredNode (stored);
                break;
            }
        }

        for (int i = 0; i < node.getNumChildren(); ++i)
            leaveDefaultsOut (node.getChild (i), stored.getChild (i));
    };

    leaveDefaultsOut (data, copy);
    return copy;
}

juce::var Content::getComponentValue (const juce::String& componentName) const
{
    if (auto* c = getComponent (componentName))
        return c->getValue();

    return {};
}

bool Content::setComponentValue (const juce::String& componentName, const juce::var& newValue)
{
    if (auto* c = getComponent (componentName))
    {
        c->setValue (newValue);
        return true;
    }

    return false;
}

void Content::appendComponent (ScriptComponent* c)
{
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (componentLock);
        components.add (c);
    }

    // A panel made while the host flips the interface's suspension ends in its state.
    if (auto* panel = dynamic_cast<ScriptPanel*> (c))
        if (auto* sp = panel->getScriptProcessor())
            sp->followPanelSuspension (*panel);
}

void Content::removeAllComponents()
{
    juce::ReferenceCountedArray<ScriptComponent> removed;

    {
        const ReadWriteSpinLock::ScopedWriteLock sl (componentLock);
        removed.swapWith (components);
    }

    while (! removed.isEmpty())
        removed.removeLast();
}

//==============================================================================
void Content::applySavedComponentValue (ScriptComponent& c)
{
    auto* owner = getScriptProcessor();

    if (owner == nullptr)
        return;

    // A child named by the component holds its saved value. The content's own export (one
    // "Control" child per component) never matches: those values come back after onInit, by
    // the restore of the compilation, so that onInit sees a component added again at its
    // default.
    const auto saved = owner->getSavedValues().getChildWithName (c.getName());

    if (saved.isValid() && saved.hasProperty (contentIds::value) && ! saved[contentIds::value].isUndefined())
        c.setValue (ScriptComponent::restoreValueFromState (saved[contentIds::value], c.getObjectName() == juce::Identifier ("ScriptLabel")));
}

void Content::updateNumAttributes()
{
    if (auto* module = getOwnerProcessor())
        module->getDispatcher().setNumAttributes ((uint16_t) juce::jmin (0xffff, getNumComponents()));
}

//==============================================================================
int Content::rebuildComponentsFromPropertyTree()
{
    if (rebuilding)
        return getNumComponents();

    const juce::ScopedValueSetter<bool> guard (rebuilding, true);

    const auto values = exportAsValueTree();
    clearComponentScriptReferences();
    removeAllComponents();
    createComponentsFromValueTree (propertyTree);
    restoreFromValueTree (values);
    sendRebuildMessage();
    updateNumAttributes();

    return getNumComponents();
}

void Content::createComponentsFromValueTree (const juce::ValueTree& tree)
{
    // The ids that one node of the content's own tree has: a component made from such a node
    // takes it at once; one of an id stored twice searches the tree for its first node.
    std::unordered_set<juce::String> once;

    if (tree == propertyTree)
    {
        const juce::ScopedLock sl (*propertyLock);
        std::unordered_map<juce::String, int> counts;

        std::function<void (const juce::ValueTree&)> count = [&] (const juce::ValueTree& node)
        {
            for (const auto& child : node)
            {
                if (auto* id = child.getPropertyPointer (contentIds::id))
                    ++counts[id->toString()];

                count (child);
            }
        };

        count (tree);

        for (const auto& entry : counts)
            if (entry.second == 1)
                once.insert (entry.first);
    }

    const juce::ScopedValueSetter<std::unordered_set<juce::String>> ids (idsStoredOnce, std::move (once), {});
    juce::Array<juce::ValueTree> visited;
    createComponentsFromNode (tree, visited);
}

juce::ValueTree Content::getNodeBeingMade (const juce::Identifier& componentName) const
{
    // Only the walking thread's own components: another thread never reads the walk's node.
    if (componentName.isNull() || walkingThread.load() != juce::Thread::getCurrentThreadId() || ! nodeBeingMade.isValid())
        return {};

    const auto name = componentName.toString();

    if (nodeBeingMade[contentIds::id].toString() != name || idsStoredOnce.count (name) == 0)
        return {};

    return nodeBeingMade;
}

void Content::createComponentsFromNode (const juce::ValueTree& node, juce::Array<juce::ValueTree>& visited)
{
    // A stored "parentComponent" moves a node below another one, which the walk may reach
    // later: a node makes its component once.
    if (visited.contains (node))
        return;

    visited.add (node);

    if (node.hasType (contentIds::Component))
    {
        ComponentPtr made;

        try
        {
            juce::String type, componentName;
            int px = 0, py = 0;
            juce::NamedValueSet stored;

            {
                const juce::ScopedLock sl (*propertyLock);
                type = node[contentIds::type].toString();
                componentName = node[contentIds::id].toString();
                px = (int) node[contentIds::x];
                py = (int) node[contentIds::y];

                for (int i = 0; i < node.getNumProperties(); ++i)
                    stored.set (node.getPropertyName (i), node.getProperty (node.getPropertyName (i)));
            }


            if (type.isNotEmpty() && isKnownComponentType (type))
            {
                const juce::ScopedValueSetter<juce::ValueTree> being (nodeBeingMade, node, {});
                const auto previousThread = walkingThread.exchange (juce::Thread::getCurrentThreadId());
                const juce::ScopeGuard restoreThread { [this, previousThread] { walkingThread.store (previousThread); } };
                made = createComponentOfType (type, componentName.isEmpty() ? juce::Identifier() : juce::Identifier (componentName), px, py);
            }

            if (made != nullptr)
            {
                juce::DynamicObject::Ptr parent (new juce::DynamicObject());
                juce::DynamicObject::Ptr properties (new juce::DynamicObject());

                {
                    const juce::ScopedLock sl (*propertyLock);
                    parent->setProperty (contentIds::parentComponent, node.getParent()[contentIds::id].toString());
                }

                for (auto& p : stored)
                    properties->setProperty (p.name, p.value);

                appendComponent (made.get());

                // Properties restored from the description are not listed as set by the script.
                // The parent follows the default rule (a top-level node gets no empty parent);
                // the node's own properties go back as they were written, defaults included, so
                // that a rebuild leaves the description as it was.
                made->setScriptChangedPropertyRecording (false);
                made->setPropertiesFromObject (juce::var (parent.get()));

                {
                    const juce::ScopedValueSetter<bool> asWritten (made->removePropertyIfDefault, false);
                    made->setPropertiesFromObject (juce::var (properties.get()));
                }

                made->setScriptChangedPropertyRecording (true);
            }
        }
        catch (const juce::String&)
        {
            // A script error while a node is made ends that node: its children are not made.
            if (made != nullptr)
                made->setScriptChangedPropertyRecording (true);

            return;
        }
    }

    // The children as they are now: making a component may move nodes of the description.
    juce::Array<juce::ValueTree> children;

    {
        const juce::ScopedLock sl (*propertyLock);

        for (const auto& child : node)
            children.add (child);
    }

    for (const auto& child : children)
        createComponentsFromNode (child, visited);
}

void Content::sendRebuildMessage()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        rebuildBroadcaster->cancelPendingUpdate();
        deliverRebuildMessage();
    }
    else
    {
        rebuildBroadcaster->triggerAsyncUpdate();
    }
}

void Content::deliverRebuildMessage()
{
    for (int i = 0; i < rebuildListeners.size();)
    {
        if (auto* l = rebuildListeners.getReference (i).get())
        {
            l->onContentRebuilt();
            ++i;
        }
        else
        {
            rebuildListeners.remove (i);
        }
    }

    // Components selected for editing may be the removed ones: the selection lets them go.
    if (auto* mc = ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor()))
        mc->getScriptComponentSelection().clear();
}

void Content::addRebuildListener (RebuildListener* l)
{
    if (l != nullptr)
        rebuildListeners.addIfNotAlreadyThere (l);
}

void Content::removeRebuildListener (RebuildListener* l)
{
    rebuildListeners.removeAllInstancesOf (l);
}

bool Content::sendDragAction (int action, ScriptComponent* source, juce::var& data)
{
    // A copy: a listener may go while it is asked.
    for (auto& l : juce::Array<juce::WeakReference<RebuildListener>> (rebuildListeners))
        if (auto* listener = l.get(); listener != nullptr && listener->onDragAction (action, source, data))
            return true;

    return false;
}

void Content::sendRebuildStateChange (bool isRebuilding)
{
    for (auto& l : juce::Array<juce::WeakReference<RebuildListener>> (rebuildListeners))
        if (auto* listener = l.get())
            listener->contentRebuildStateChanged (isRebuilding);
}

void Content::addScreenshotListener (ScreenshotListener* l)
{
    const juce::ScopedLock sl (screenshotListenerLock);

    // Shaders come and go with the compiles: the entries of those that went are dropped.
    screenshotListeners.removeIf ([] (const juce::WeakReference<ScreenshotListener>& r) { return r.get() == nullptr; });

    if (l != nullptr)
        screenshotListeners.addIfNotAlreadyThere (l);
}

void Content::removeScreenshotListener (ScreenshotListener* l)
{
    const juce::ScopedLock sl (screenshotListenerLock);
    screenshotListeners.removeAllInstancesOf (l);
}

juce::Array<juce::WeakReference<ScreenshotListener>> Content::getScreenshotListeners() const
{
    const juce::ScopedLock sl (screenshotListenerLock);
    return screenshotListeners;
}

//==============================================================================
juce::ValueTree Content::exportAsValueTree() const
{
    juce::ValueTree v (contentIds::Content);

    for (auto* c : getComponentsSnapshot())
        if ((bool) c->getPropertyValueByIndex (ScriptComponent::saveInPreset))
            v.appendChild (c->exportAsValueTree(), nullptr);

    return v;
}

void Content::restoreFromValueTree (const juce::ValueTree& contentTree)
{
    for (auto* c : getComponentsSnapshot())
    {
        if (! (bool) c->getPropertyValueByIndex (ScriptComponent::saveInPreset))
            continue;

        const auto child = contentTree.getChildWithProperty (contentIds::id, c->getName().toString());

        if (! child.isValid())
            c->resetValueToDefault();
        else if (child[contentIds::type].toString().isNotEmpty())
            c->restoreFromValueTree (child);
    }
}

void Content::restoreControlValuesFromTree (const juce::ValueTree& contentTree)
{
    restoreFromValueTree (contentTree);

    auto* processor = getScriptProcessor();
    auto* module = getOwnerProcessor();
    const auto list = getComponentsSnapshot();

    if (list.isEmpty())
        return;

    const auto macroOptions = list.getFirst()->getOptionsForProperty ("macroControl");

    for (int k = 0; k < list.size(); ++k)
    {
        auto* c = list[k].get();

        if (! (bool) c->getPropertyValueByIndex (ScriptComponent::saveInPreset))
            continue;

        const auto isLabel = c->getObjectName() == juce::Identifier ("ScriptLabel");
        const auto child = contentTree.getChildWithProperty (contentIds::id, c->getName().toString());
        juce::var v;

        if (child.isValid() && child.hasProperty (contentIds::value))
        {
            v = ScriptComponent::restoreValueFromState (child[contentIds::value], isLabel);
        }
        else
        {
            c->resetValueToDefault();
            v = c->getValue();
        }

        if (processor == nullptr || module == nullptr)
        {
            if (dynamic_cast<ScriptSliderPack*> (c) == nullptr)
                c->setValue (v);

            continue;
        }

        // Each value goes where a moved control would send it: a text, an object and a value
        // that could not be read straight to the control callback, a number through the
        // module's attribute of the component. A slider pack's value is its data: it restores
        // the data from its entry and hands that on; what the entry holds as "value" (the
        // slider changed last) is no value to set it to.
        if (auto* pack = dynamic_cast<ScriptSliderPack*> (c))
        {
            if (child.isValid())
                pack->restoreFromValueTree (child);

            processor->controlCallback (c, c->getValue());
        }
        else if (isLabel || v.isObject() || v.isArray() || v.isString() || v.isVoid())
        {
            c->setValue (v);
            processor->controlCallback (c, v);
        }
        else
        {
            processor->applyControlValue (k, (float) (double) v);

            if (! module->areAttributeMessagesSuppressed() && juce::isPositiveAndBelow (k, module->getNumAttributes())
                && module->getAttributeId (k) == c->getName())
                module->getDispatcher().sendAttributeChange ((uint16_t) k, dispatch::dispatchAsync);
        }

        // A control assigned to a macro slot sets it to its value within its range.
        if (const auto j = macroOptions.indexOf (c->getPropertyValueByIndex (ScriptComponent::macroControl).toString()); j >= 1)
        {
            const auto lo = (double) c->getPropertyValueByIndex (ScriptComponent::min);
            const auto hi = (double) c->getPropertyValueByIndex (ScriptComponent::max);
            const auto current = (double) c->getValue();
            const auto normalised = hi > lo ? juce::jlimit (0.0, 1.0, (current - lo) / (hi - lo)) : 0.0;
            processor->setMacroSlotValue (j - 1, (float) (normalised * 127.0));
        }
    }
}

void Content::clearComponentScriptReferences()
{
    setInitialised (false);

    for (auto* c : getComponentsSnapshot())
    {
        c->cancelChangedControlCallback();
        c->setControlCallback (juce::var::undefined());
        c->clearScriptChangedProperties();
        c->setLocalLookAndFeel (juce::var::undefined());
        clearScriptReferencesOfType (*c);
    }
}

//==============================================================================
void Content::setWidth (int newWidth)
{
    if (newWidth != width.load())
    {
        width.store (newWidth);

        if (height.load() != 0)
            interfaceSizeBroadcaster.sendMessage (juce::sendNotificationAsync, width.load(), height.load());
    }
}

void Content::setHeight (int newHeight)
{
    if (newHeight != height.load())
    {
        height.store (newHeight);

        if (width.load() != 0)
            interfaceSizeBroadcaster.sendMessage (juce::sendNotificationAsync, width.load(), height.load());
    }
}

void Content::makeFrontInterface (int newWidth, int newHeight)
{
    width.store (newWidth);
    height.store (newHeight);
    interfaceSizeBroadcaster.sendMessage (juce::sendNotificationAsync, newWidth, newHeight);

    if (auto* front = dynamic_cast<FrontInterface*> (getScriptProcessor()))
        front->setFrontInterface (true);

    updateDispatcher->startDispatching (30);
}

void Content::makeFullScreenInterface()
{
    width.store (1024);
    height.store (768);

    if (auto* front = dynamic_cast<FrontInterface*> (getScriptProcessor()))
        front->setFrontInterface (true);

    updateDispatcher->startDispatching (30);
}

void Content::clearVisualGuidesAndKeyPressCallbacks()
{
    visualGuides.clear();
    keyPressCallbacks.clear();
}

//==============================================================================
void Content::createScreenshot (const juce::var& area, const juce::var& directory, const juce::var& fileName)
{
    const auto listeners = getScreenshotListeners();

    if (listeners.isEmpty())
        return;

    auto* folderObject = ScriptingObjects::ScriptFile::fromVar (directory);

    if (folderObject == nullptr)
        return;

    const auto folder = folderObject->getFile();

    if (! folder.isDirectory())
        folder.createDirectory();

    if (! folder.isDirectory())
        return;

    // The picture is a file of that folder: a name that leads elsewhere ("../x", "a/b", an
    // absolute path, an empty name, which would name the folder itself) writes nothing.
    const auto target = folder.getChildFile (fileName.toString()).withFileExtension ("png");

    if (target.getParentDirectory() != folder || fileName.toString().containsAnyOf ("/\\"))
        throw juce::String ("The screenshot's file name must name a file in its folder: " + fileName.toString());

    juce::Rectangle<float> bounds;

    if (auto* sc = dynamic_cast<ScriptComponent*> (area.getObject()))
    {
        bounds = { (float) sc->getGlobalPositionX(), (float) sc->getGlobalPositionY(),
                   (float) (double) sc->getPropertyValueByIndex (ScriptComponent::width),
                   (float) (double) sc->getPropertyValueByIndex (ScriptComponent::height) };
    }
    else
    {
        juce::Result ignored = juce::Result::ok();
        bounds = RectangleDynamicObject::readRectangle (area, &ignored);
    }

    for (auto& l : listeners)
        if (auto* listener = l.get())
            listener->prepareForScreenshot();

    for (auto& l : listeners)
        if (auto* listener = l.get())
            listener->waitForScreenshotCapture();

    for (auto& l : listeners)
        if (auto* listener = l.get())
            listener->makeScreenshot (target, bounds);
}

void Content::addVisualGuide (const juce::var& data, const juce::var& colour)
{
    if (auto* list = data.getArray())
    {
        VisualGuide g;
        g.colour = getColourValueFromVar (colour);

        if (list->size() == 2)
        {
            const auto a = (float) (double) list->getReference (0);
            const auto b = (float) (double) list->getReference (1);

            if (a == 0.0f)
            {
                g.area = { 0.0f, b, (float) width.load(), 1.0f };
                g.kind = 0;
            }
            else if (b == 0.0f)
            {
                g.area = { a, 0.0f, 1.0f, (float) height.load() };
                g.kind = 1;
            }
        }
        else if (list->size() == 4)
        {
            g.area = RectangleDynamicObject::readRectangle (data);
            g.kind = 2;
        }

        visualGuides.add (g);
    }
    else
    {
        visualGuides.clear();
    }

    for (auto& l : getScreenshotListeners())
        if (auto* listener = l.get())
            listener->visualGuidesChanged();
}

void Content::showModalTextInput (const juce::var& properties, const juce::var& callback)
{
    TextInputDataBase::Ptr request (new TextInputData (getScriptProcessor(), properties, callback));
    textInputBroadcaster.sendMessage (juce::sendNotificationAsync, request);
}

void Content::setKeyPressCallback (const juce::var& key, const juce::var& callback)
{
    const auto k = ScriptKeyPress::fromVar (key);

    for (int i = 0; i < keyPressCallbacks.size(); ++i)
    {
        if (keyPressCallbacks.getReference (i).key.matches (k))
        {
            if (isCallableValue (callback))
                keyPressCallbacks.getReference (i).callback = callback;
            else
                keyPressCallbacks.remove (i);

            return;
        }
    }

    if (isCallableValue (callback))
        keyPressCallbacks.add ({ k, callback });
}

void Content::callAfterDelay (int milliseconds, const juce::var& function, const juce::var& thisObject)
{
    WeakCallbackHolder holder (getScriptProcessor(), nullptr, function, 0);

    if (holder.isValid())
        holder.holdFunctionStrongly();

    if (auto* debugable = dynamic_cast<DebugableObjectBase*> (thisObject.getObject()))
        holder.bindThisObject (debugable);

    juce::Timer::callAfterDelay (milliseconds, [holder]() mutable { holder.call (nullptr, 0); });
}

void Content::storeAllControlsAsPreset (const juce::String& fileName)
{
    auto* module = getOwnerProcessor();

    if (module == nullptr || fileName.isEmpty())
        return;

    // A full path is the script's own choice (its developer writes the script); any other name
    // is a file in the project's user preset folder.
    const auto isFullPath = fileName.startsWith ("~") || fileName.startsWith ("/");
    juce::File target;

    if (isFullPath)
    {
        target = fileName.startsWith ("~") ? juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                                 .getChildFile (fileName.substring (1).trimCharactersAtStart ("/"))
                                           : juce::File (fileName);
    }
    else
    {
        auto* mc = ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
        auto* handler = mc != nullptr ? mc->getSampleManager().getProjectHandler() : nullptr;
        const auto folder = handler != nullptr ? handler->getSubDirectory (FileHandlerBase::UserPresets) : juce::File();

        if (folder == juce::File())
            return;

        target = folder.getChildFile (fileName);
    }

    auto values = exportAsValueTree();
    values.setProperty (contentIds::Processor, module->getId(), nullptr);

    juce::ValueTree presets;

    if (! target.existsAsFile())
    {
        presets = juce::ValueTree (contentIds::Preset);
        presets.appendChild (values, nullptr);
    }
    else
    {
        auto xml = XmlTextValidator::parseSafely (target);

        if (xml == nullptr)
            return;

        presets = kobu::ValueTreeXmlValidator::readSafely (*xml);

        if (! presets.isValid())
            return;

        auto existing = presets.getChildWithProperty (contentIds::Processor, module->getId());

        if (existing.isValid())
        {
            existing.copyPropertiesAndChildrenFrom (values, nullptr);
        }
        else
        {
            presets.appendChild (values, nullptr);
        }
    }

    if (auto xml = presets.createXml())
    {
        juce::XmlElement::TextFormat format;
        format.newLineChars = "\n";

        if (! isFullPath)
            target.getParentDirectory().createDirectory();

        FileReplacement::writeText (target, xml->toString (format), FileReplacement::productOptions());
    }
}

void Content::restoreAllControlsFromPreset (const juce::String& fileName)
{
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
    auto* module = getOwnerProcessor();
    auto* handler = mc != nullptr ? mc->getSampleManager().getProjectHandler() : nullptr;

    juce::ValueTree values;

    if (handler != nullptr && module != nullptr)
    {
        const auto preset = handler->getPresetData().getChildWithProperty (contentIds::FileName, fileName);
        values = preset.getChildWithProperty (contentIds::Processor, module->getId());
    }

    restoreControlValuesFromTree (values);
}

//==============================================================================
juce::Array<juce::var> Content::addPopupPanel (const juce::var& panel, bool closeOtherPopups)
{
    const juce::ScopedLock sl (popupLock);
    juce::Array<juce::var> others;

    if (closeOtherPopups)
    {
        for (const auto& p : popupPanels)
            if (p.getObject() != panel.getObject())
                others.addIfNotAlreadyThere (p);

        popupPanels.clearQuick();
    }

    popupPanels.add (panel);
    return others;
}

juce::Array<juce::var> Content::getPopupPanels() const
{
    const juce::ScopedLock sl (popupLock);
    return popupPanels;
}

} // namespace kobu::ScriptingApi
