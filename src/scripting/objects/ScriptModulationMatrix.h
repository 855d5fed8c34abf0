#pragma once

#include "core/modulation/GlobalModulationLinks.h"
#include "core/modulation/ModulationDisplayValue.h"
#include "core/presets/UserPresetStateManager.h"
#include "frontend/controller/ControlledObject.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/components/ScriptComponent.h"
#include "update/ValueTreeChildListeners.h"

#include <functional>
#include <map>

namespace kobu::ScriptingObjects
{

/** The script object "ScriptModulationMatrix" (made by Engine.createModulationMatrix): the
    connections of the modulation matrix of one global modulator container, as an interface
    script edits them.

    The connections live in the container's "MatrixData" tree, one "Connection" child each
    ("TargetId", "Mode", "SourceIndex", "Intensity", "AuxIndex", "AuxIntensity",
    "Inverted"); this object keeps none of its own. Its sources are the container's
    modulators (a connection's "SourceIndex" is a position in getSourceList()), its targets the
    target ids of the tree's matrix modulators and the "matrixTargetId"s of the interface's
    sliders, both lists taken when the object is made.

    - connect(), clearAllConnections() and fromBase64() change the tree as suspended calls:
      through the kill-state handler, with the voices stopped, on the scripting thread (or on
      the sample-loading thread when that is the caller). setConnectionProperty() changes it
      at once. Every change goes through the controller's control undo manager.
    - Every connection added to or removed from the tree, by whoever, queues the connection
      callback (source id, target id, added) on the script thread.
    - The stored text (toBase64(), fromBase64()) is the tree in JUCE's binary value-tree form,
      in one zstd frame, as JUCE's MemoryBlock Base64 text. fromBase64() reads only what it
      can check: a text of that form whose counts are believable (readStoredText()); anything
      else leaves the matrix as it is.
    - As a user-preset state manager ("MatrixData") the object saves a copy of the tree,
      replaces the connections with the stored ones when a preset loads and removes them all
      when a preset carries none.
    - The source selection, drags and custom menu items of the matrix editor reach the
      script through the container's broadcasters; their listeners hold this object weakly
      and only queue the script's callbacks.

    An id that names no global modulator container gives an object that reads and changes
    nothing (the constructor reports it); so does a container that was deleted since.
*/
class ScriptModulationMatrix : public ConstScriptingObject,
                               public ControlledObject,
                               public UserPresetStateManager
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptModulationMatrix>;

    /** The largest stored text that fromBase64() takes, compressed and expanded. */
    static constexpr juce::uint64 maxStoredSize = 4u * 1024u * 1024u;

    /** The attribute of a matrix modulator that a control is connected to when it shows
        that modulator's target ("Value").
    */
    static constexpr int matrixValueAttribute = 2;

    ScriptModulationMatrix (ProcessorWithScriptingContent* processor, const juce::String& containerId);
    ~ScriptModulationMatrix() override;

    juce::Identifier getObjectName() const override             { return "ScriptModulationMatrix"; }
    bool objectExists() const override                          { return getContainer() != nullptr; }
    bool objectDeleted() const override                         { return getContainer() == nullptr; }

    //==============================================================================
    /** The mode names of a connection, by "Mode" value. */
    static const juce::StringArray& getModeNames();

    /** The names of the drag actions handed to the drag callback, by value. */
    static const juce::StringArray& getDragActionNames();

    /** The stored text of a matrix tree (see the class description); empty when it cannot be
        compressed.
    */
    static juce::String writeStoredText (const juce::ValueTree& matrixData);

    /** The matrix tree of a stored text: a "MatrixData" tree whose children are all
        "Connection"s. An invalid tree for a text that is not in the form, claims more than
        maxStoredSize bytes, does not expand or holds anything else.
    */
    static juce::ValueTree readStoredText (const juce::String& text);

    //==============================================================================
    bool connect (const juce::String& sourceId, const juce::String& targetId, bool addConnection);
    void fromBase64 (const juce::String& text);
    juce::String toBase64() const;
    void setConnectionCallback (const juce::var& f);
    void setEditCallback (const juce::var& menuItems, const juce::var& f);
    juce::var getSourceList() const;
    juce::var getTargetList() const;
    juce::String getTargetId (const juce::var& componentOrId) const;
    juce::var getComponent (const juce::String& targetId) const;
    bool canConnect (const juce::String& sourceId, const juce::String& targetId) const;

    /** Removes every connection of the target, or every connection for an empty id, as a
        suspended call.
    */
    void clearAllConnections (const juce::String& targetId);

    void setCurrentlySelectedSource (const juce::String& sourceId);
    void setSourceSelectionCallback (const juce::var& f);
    void setDragCallback (const juce::var& f);
    void setMatrixModulationProperties (const juce::var& properties);
    juce::var getMatrixModulationProperties() const;
    juce::var getConnectionProperty (const juce::String& sourceId, const juce::String& targetId, const juce::String& propertyId) const;
    void setConnectionProperty (const juce::String& sourceId, const juce::String& targetId, const juce::String& propertyId, const juce::var& value);
    juce::var getModulationDisplayData (const juce::String& targetId);

    /** Runs the function on this object with the voices stopped: on the sample-loading
        thread when that is the caller, else on the scripting thread (at once while no audio
        runs). Nothing runs once the object is gone.
    */
    void callSuspended (const std::function<void (ScriptModulationMatrix&)>& f);

    //==============================================================================
    juce::Identifier getUserPresetStateId() const override      { return "MatrixData"; }
    void resetUserPresetState() override                        { clearAllConnections ({}); }

    /** A copy of the container's matrix tree (invalid without a container). */
    juce::ValueTree exportAsValueTree() const override;

    /** Replaces the connections with copies of the tree's children, through the undo
        manager, on the calling thread.
    */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    /** The container's matrix tree (invalid without a container). */
    juce::ValueTree getMatrixData() const;

    /** The container as a source of global modulation, or null when it is none or gone. */
    GlobalModulationLinks* getContainer() const;

private:
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    /** Where the modulation display of a target comes from. */
    struct DisplaySource
    {
        juce::WeakReference<ScriptComponent> component;
        juce::WeakReference<Processor> module;
        ModulationDisplayValue::QueryFunction::Ptr query;
    };

    void onConnectionChange (juce::ValueTree& child, bool wasAdded);
    void replaceConnections (const juce::ValueTree& source);
    void reportError (const juce::String& message) const;

    /** The content's component that shows the target, or null. */
    ScriptComponent* findComponentForTarget (const juce::String& targetId) const;

    /** The matrix modulator whose value the component is connected to, or null. */
    static GlobalModulationLinks* matrixModulatorOf (ScriptComponent& c);

    /** The target id that the component shows, empty for none. */
    static juce::String targetIdOfComponent (ScriptComponent& c);

    /** The display source of the component, when it shows the target. */
    bool findDisplaySource (ScriptComponent& c, const juce::String& targetId, DisplaySource& result) const;

    /** The broadcaster listener as it is registered (the owner type that holds the weak
        reference).
    */
    ConstScriptingObject& listenerOwner() noexcept              { return *this; }

    /** Replaces a callback under the callback lock, holding its function. */
    void setCallback (WeakCallbackHolder& target, WeakCallbackHolder&& newCallback);

    /** The held function of a holder, copied under the callback lock. */
    WeakCallbackHolder copyCallback (const WeakCallbackHolder& holder) const;

    std::map<juce::String, DisplaySource> displayCache;
    juce::StringArray sourceList;
    juce::StringArray targetList;
    juce::UndoManager* undoManager = nullptr;

    mutable juce::SpinLock callbackLock;
    WeakCallbackHolder connectionCallback;
    WeakCallbackHolder editCallback;
    WeakCallbackHolder sourceSelectionCallback;
    WeakCallbackHolder dragCallback;

    valuetree::ChildListener dataListener;
    juce::WeakReference<Processor> container;

    JUCE_DECLARE_NON_COPYABLE (ScriptModulationMatrix)
};

} // namespace kobu::ScriptingObjects
