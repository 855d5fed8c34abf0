#pragma once

#include "update/ObjectWithJSONConverter.h"
#include "core/presets/UserPresetStateManager.h"
#include "scripting/api/AssignableDotObject.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/dynamic/Data.h"

namespace kobu::ScriptingObjects
{
class GraphicsObject;
}

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A script component whose widgets are described by data ("ScriptDynamicContainer",
    "Content.addDynamicContainer").

    setData() turns a JSON description of widgets (one object or an array of them, nested
    through "childComponents") into a new dyncomp::Data model and hands it to the wrappers,
    which build the widgets from it. The script works with the widgets through handles
    (ChildReference, "ContainerChild"): one per node of the model, handed out again for the
    same node, and dead from the next setData() on. setValueCallback() is told about every
    change of the model's values.

    @code
    const dc = Content.addDynamicContainer ("dc", 0, 0);
    const root = dc.setData ([{ "type": "Slider", "id": "Gain" }, { "type": "Button", "id": "On" }]);
    root.getComponent ("Gain").setValue (0.5);
    @endcode

    Script thread; the widgets get each new model asynchronously on the message thread.
*/
class Content::ScriptDynamicContainer : public Content::ScriptComponent
{
public:
    class ChildReference;
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptDynamicContainer>;

    ScriptDynamicContainer (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptDynamicContainer() override;

    static juce::Identifier getStaticObjectName()           { static const juce::Identifier name ("ScriptDynamicContainer"); return name; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    /** Replaces the model (see the class description) and returns the handle of the root for
        an array, of the single node for an object.
    */
    juce::var setData (const juce::var& description);

    /** With a model: the function hears (id, value) for every change of its values. */
    void setValueCallback (const juce::var& function);

    /** The handle of a node of the current model, made on first request. */
    juce::var getOrCreateChildReference (const juce::ValueTree& node);

    /** The current model (null before the first setData()). */
    dyncomp::Data::Ptr getData() const noexcept             { return data; }

    /** Carries each new model to the wrappers; its last value is the current model. */
    LambdaBroadcaster<dyncomp::Data::Ptr> dataBroadcaster;

protected:
    void deactivateDefaultProperties() override;

private:
    juce::ReferenceCountedArray<ChildReference> childReferences;
    WeakCallbackHolder valueCallback;
    valuetree::AnyPropertyListener valueListener;
    dyncomp::Data::Ptr data;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptDynamicContainer)
    JUCE_DECLARE_NON_COPYABLE (ScriptDynamicContainer)
};

//==============================================================================
/**
    The script's handle to one widget of a dynamic container ("ContainerChild"): its
    properties, bounds, value and children, callbacks for its value, its children and its
    painting, refresh requests to its widget, and its saved state.

    A handle is valid while its node belongs to the container's current model; the first
    check that finds it outside (the node was removed, the container got new data or is gone)
    makes it invalid for good, and its methods then do nothing.

    The state text of toBase64() is the node (and with values, the values of its subtree) as a
    zstd-compressed value tree in JUCE's MemoryBlock Base64 form. fromBase64() restores only a
    text of that form: anything else, or one that claims more than maxStateSize bytes
    compressed or expanded, is refused with a message in the console, and the node and values
    stay as they are.
*/
class Content::ScriptDynamicContainer::ChildReference : public ConstScriptingObject,
                                                        public AssignableDotObject,
                                                        public juce::ObjectWithJSONConverter,
                                                        public UserPresetStateManager
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ChildReference>;

    /** The largest state text, compressed and expanded, that fromBase64() accepts. */
    static constexpr juce::uint64 maxStateSize = 8u * 1024u * 1024u;

    ChildReference (ScriptDynamicContainer& container, const juce::ValueTree& node);
    ~ChildReference() override;

    juce::Identifier getObjectName() const override         { return "ContainerChild"; }
    bool objectExists() const override                      { return const_cast<ChildReference*> (this)->isValid(); }

    /** The validity check (see the class description). */
    bool isValid();

    /** Marks the handle dead and drops its callbacks and listeners; with a values tree, the
        value of its node is removed from it.
    */
    void invalidate (juce::ValueTree oldValues);

    const juce::ValueTree& getNode() const noexcept         { return node; }

    //==============================================================================
    juce::var getValue() const;
    void setValue (const juce::var& newValue, juce::UndoManager* um);
    void changed();
    void setControlCallback (const juce::var& f);
    void setChildCallback (const juce::var& f);
    void setPaintRoutine (const juce::var& f);
    juce::var addChildComponent (const juce::var& description);
    void removeFromParent();
    void removeAllChildren();
    void sendRefresh (dyncomp::Data::RefreshType type, bool recursive);

    juce::String toBase64 (bool includeValues) const;

    /** Checks the text and posts the restore to the message thread; false (nothing changes)
        when the text is not a state of toBase64().
    */
    bool fromBase64 (const juce::String& text);

    //==============================================================================
    /** The state tree in a text of toBase64(), checked: a failed result for text that is not
        in the Base64 form, claims too much, does not expand or holds no "Component" tree.
    */
    static juce::Result readStateText (const juce::String& text, juce::ValueTree& component, juce::ValueTree& values);

    /** The text of a state tree. */
    static juce::String writeStateText (const juce::ValueTree& state);

    /** Makes the node hold the stored component (properties and children) and, with stored
        values, gives the widgets of the node (before and after) exactly the stored values:
        the stored ones are set, the others of those widgets removed. The values of the
        container's other widgets stay.
    */
    static void restoreState (juce::ValueTree target, juce::ValueTree valuesTree, const juce::ValueTree& component,
                              const juce::ValueTree& storedValues, juce::UndoManager* um);

    /** The 45 property names that dot assignment accepts, in their order. */
    static const juce::Array<juce::Identifier>& getKnownPropertyIds();

    /** A JSON object of the node: its properties and, with children, "childComponents". */
    static juce::var toJSONObject (const juce::ValueTree& tree);

    //==============================================================================
    bool setDotProperty (const juce::Identifier& name, const juce::var& newValue) override;
    juce::var getDotProperty (const juce::Identifier& name) const override;
    void writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) override;

    /** The binary value form of the same plain object that writeAsJSON() writes. */
    bool writeToStream (juce::OutputStream& out) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    juce::Identifier getUserPresetStateId() const override;
    void resetUserPresetState() override;

    /** The reaction to the model's refresh requests. */
    static void onRefresh (ChildReference& r, const juce::ValueTree& tree, dyncomp::Data::RefreshType type, bool recursive);

private:
    void onValueChange (const juce::var& value);
    void registerChildReferenceMethods();
    MainController* getControllerOfContainer() const;

    juce::WeakReference<ScriptDynamicContainer> container;
    juce::UndoManager* undoManager = nullptr;
    bool removed = false;
    juce::var lastValue;
    WeakCallbackHolder controlCallback;
    WeakCallbackHolder paintRoutine;
    juce::ReferenceCountedObjectPtr<ScriptingObjects::GraphicsObject> graphics;
    valuetree::PropertyListener valueListener;
    juce::ValueTree node;
    dyncomp::Data::Ptr data;
    WeakCallbackHolder childCallback;
    valuetree::ChildListener childListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChildReference)
    JUCE_DECLARE_NON_COPYABLE (ChildReference)
};

} // namespace kobu::ScriptingApi
