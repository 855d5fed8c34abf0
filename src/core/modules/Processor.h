#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include "core/modulation/ModulationDisplayValue.h"
#include "frontend/controller/ControlledObject.h"
#include "update/Dispatchable.h"
#include "update/SafeChangeBroadcaster.h"
#include "update/dispatch/Dispatch.h"

#include <atomic>
#include <functional>

namespace kobu
{

class EngineLocks;
class KillStateHandler;
class MainController;

//==============================================================================
/** An object that saves its state as one value tree and restores itself from such a tree. */
class RestorableObject
{
public:
    virtual ~RestorableObject() = default;

    /** The object's state. */
    virtual juce::ValueTree exportAsValueTree() const = 0;

    /** Restores the object from a tree made by exportAsValueTree(). */
    virtual void restoreFromValueTree (const juce::ValueTree& v) = 0;

    /** A new JSON object that holds every property of the object's state tree, name for name,
        in the tree's order; the tree's children are not copied.
    */
    static juce::var exportPropertiesAsJSON (const RestorableObject& object);
};

//==============================================================================
/** The help text of a module type: its name, a description, and one entry for each attribute
    and each child chain.
*/
struct ProcessorDocumentation
{
    struct Entry
    {
        int index = -1;
        juce::Identifier id;
        juce::String displayName;
        juce::String description;
        juce::String extra;
    };

    juce::String name;
    juce::String description;
    juce::Array<Entry> attributes;
    juce::Array<Entry> childChains;
};

//==============================================================================
/** The base class of every module of the module tree: sound generators, modulators, MIDI
    processors, effects and the chains that hold them.

    A module has a type id (getType(), what a factory creates it by) and a module id (getId(),
    the user-visible name that the state restore matches children by); a set of float
    attributes addressed by index; a bypass state; editor-state flags; the sample rate and
    block size it was prepared with; and a dispatch source through which it announces changes
    of its id, its bypass state and its attributes.

    Its state is one value tree of type "Processor" (storeAsValueTree()), which holds the trees
    of all its children, so one tree describes a whole module tree and rebuilds it
    (restoreFromValueTree(), which recreates the children of chains through their factories).

    Modules are never deleted where they are taken out of the tree: the chains hand them to the
    main controller's deferred deletion, which tells their delete listeners and deletes them on
    the message thread.
*/
class Processor : public ControlledObject,
                  public Dispatchable,
                  public dispatch::SourceOwner,
                  public RestorableObject
{
public:
    /** The texts of the four editor-state flags every module has, by flag number. */
    enum EditorState
    {
        Folded = 0,
        BodyShown,
        Visible,
        Solo,
        numEditorStates
    };

    /** The slots of the "other" dispatch sender that services use. */
    enum OtherChangeCode
    {
        ProcessorDestroyed = 1,     ///< sent on the root chain when another module is destroyed
        ModuleStateRestored = 2,    ///< sent after the module-state manager restored the module
        CustomContentChanged = 4    ///< sent after a module changed its own content
    };

    Processor (MainController* mc, const juce::String& id, int numVoices);
    ~Processor() override;

    //==============================================================================
    /** The services of the main controller that modules use most. The controller owns them;
        these only forward to the module's controller, so that the code of a module that needs
        nothing else does not depend on the controller's whole interface.
    */

    /** The engine's locks (the audio, iterator, script and sample locks). */
    EngineLocks& getEngineLocks() noexcept;

    /** The root of the module tree the module belongs to. */
    Processor* getMainSynthChain() noexcept;

    /** True while the main controller is being destroyed. */
    bool isMainControllerBeingDeleted() const noexcept;

    /** The seconds of audio that the controller has rendered. */
    double getUptime() const noexcept;

    /** True while the controller renders offline (an export or a non-realtime host pass). */
    bool isNonRealtime() const noexcept;

    /** The controller's record of which threads run and its deferral of jobs to them. */
    KillStateHandler& getKillStateHandler() noexcept;

    //==============================================================================
    /** Told when a module goes away and when its child list must be rebuilt. Held by weak
        reference.
    */
    class DeleteListener
    {
    public:
        virtual ~DeleteListener();

        /** The deferred deletion of the module has started; the module is still valid. */
        virtual void processorDeleted (Processor* deletedProcessor) = 0;

        /** The module's child list changed and must be rebuilt (message thread). */
        virtual void rebuildRequested (bool forceUpdate) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (DeleteListener)
    };

    //==============================================================================
    /** Follows the bypass state of modules through their dispatch sources.

        A derived class that uses its own members in bypassStateChanged() calls
        removeAllBypassListeners() at the start of its destructor.
    */
    class BypassListener : public dispatch::ListenerOwner
    {
    public:
        explicit BypassListener (dispatch::RootObject& root);
        ~BypassListener() override;

        /** Called with the module and its new bypass state, on the queue of the dispatch type
            it was registered for.
        */
        virtual void bypassStateChanged (Processor* p, bool isBypassed) = 0;

        /** Starts following a module's bypass state on the queue of the dispatch type. */
        void addBypassListenerTo (Processor& p, dispatch::DispatchType type = dispatch::dispatchAsync);

        /** Stops following a module. */
        void removeBypassListenerFrom (Processor& p);

        /** Stops following every module; a module that was deleted meanwhile is only
            forgotten (its dispatch source went with it).
        */
        void removeAllBypassListeners();

    private:
        /** A followed module, held weakly, with the address of its dispatch source: the
            listener's registrations name the source, which must not be touched once the
            module is gone.
        */
        struct Followed
        {
            juce::WeakReference<Processor> module;
            const dispatch::Source* source = nullptr;
        };

        dispatch::library::ProcessorHandler::BypassListener listener;
        juce::Array<Followed> followed;

        JUCE_DECLARE_NON_COPYABLE (BypassListener)
    };

    //==============================================================================
    /** Follows some attributes of one module through its dispatch source and calls back
        with the index of each attribute that changed.
    */
    class AttributeListener : public dispatch::ListenerOwner
    {
    public:
        using Callback = std::function<void (int attributeIndex)>;

        explicit AttributeListener (dispatch::RootObject& root);
        ~AttributeListener() override;

        /** Follows the attributes of the module on the queue of the dispatch type; replaces any
            earlier set-up.
        */
        void setCallback (Processor& p, juce::Array<uint16_t> attributeIndexes,
                          dispatch::DispatchType type, const Callback& callback);

        /** Stops following the module. */
        void removeCallback();

        Processor* getObservedProcessor() const   { return observed.get(); }

    private:
        juce::WeakReference<Processor> observed;
        Callback callback;
        dispatch::DispatchType dispatchType = dispatch::dispatchAsync;
        dispatch::library::ProcessorHandler::AttributeListener listener;

        JUCE_DECLARE_NON_COPYABLE (AttributeListener)
    };

    //==============================================================================
    /** Told on the message thread when a module announces an "other" change of one kind (a
        slot of its other sender, 1 to 4), or of every kind with kind 0. Attribute and bypass
        changes never reach it. Made for one module and one kind for its whole life; the
        module may go first.
    */
    class OtherListener : public dispatch::ListenerOwner,
                          public SafeChangeListener
    {
    public:
        OtherListener (Processor& p, int kind);
        ~OtherListener() override;

        /** The module announced a change of the kind. */
        virtual void onOtherChange (Processor* p) = 0;

        /** A change broadcaster's message means nothing to this listener: only the module's
            other changes reach onOtherChange().
        */
        void changeListenerCallback (SafeChangeBroadcaster*) override {}

        /** Stops following the module. A derived class whose onOtherChange() uses its own
            members calls it at the start of its destructor.
        */
        void removeOtherListener();

        Processor* getObservedProcessor() const   { return processor.get(); }
        int getKind() const noexcept              { return listener.getKind(); }

    private:
        dispatch::library::ProcessorHandler::OtherChangeListener listener;
        juce::WeakReference<Processor> processor;

        JUCE_DECLARE_NON_COPYABLE (OtherListener)
    };

    //==============================================================================
    /** A change broadcaster that knows its module; its pooled updates run on the main
        controller's UI updater.
    */
    class OldBroadcaster : public SafeChangeBroadcaster
    {
    public:
        explicit OldBroadcaster (Processor& p) : owner (p) {}

        Processor& getOwnerProcessor() const noexcept  { return owner; }

    private:
        Processor& owner;
    };

    //==============================================================================
    juce::ValueTree exportAsValueTree() const override    { return storeAsValueTree(); }

    /** Writes the module's "Processor" tree: "Type", "ID", "Bypassed", then "EditorStates" and
        "ChildProcessors" with a tree for each child. Subclasses call it first and add their
        own properties and children.
    */
    virtual juce::ValueTree storeAsValueTree() const;

    /** Restores the bypass state, the editor states and the children. A chain first empties
        itself and creates a new child for every child node through its factory; then every
        child is restored from the node that carries its id. Subclasses call it and then read
        their own properties.
    */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The type id ("SynthChain", "MidiProcessorChain", ...). */
    virtual juce::Identifier getType() const = 0;

    /** The help text of the module type, or null. The caller owns the result. */
    virtual ProcessorDocumentation* createDocumentation() const   { return nullptr; }

    virtual float getAttribute (int index) const = 0;
    virtual float getDefaultValue (int index) const;

    /** What a control bound to an attribute asks for the modulation applied to it: a new
        query function for an attribute that one of the module's chains modulates, null for
        every other attribute (and in this base, for every attribute). Message thread.
    */
    virtual ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const
    {
        juce::ignoreUnused (attributeIndex);
        return nullptr;
    }

    virtual Processor* getChildProcessor (int index) = 0;
    virtual const Processor* getChildProcessor (int index) const = 0;
    virtual int getNumChildProcessors() const = 0;

    /** A short description ("chain", ...). */
    virtual juce::String getDescription() const = 0;

    virtual int getNumInternalChains() const                { return 0; }
    virtual juce::Colour getColour() const                  { return juce::Colour (0xFF808080); }

    /** The display name; the type id's text unless a subclass says otherwise. */
    virtual juce::String getName() const                    { return getType().toString(); }

    /** Changes the bypass state. Nothing happens when it does not change; otherwise the
        display values are reset and the dispatch source announces it with the type.
    */
    virtual void setBypassed (bool shouldBeBypassed, dispatch::DispatchType type = dispatch::dispatchAsync);

    /** Stores the sample rate and the largest block size. */
    virtual void prepareToPlay (double newSampleRate, int samplesPerBlock);

    /** Resets the module's state of one voice; chains forward it to their children. */
    virtual void resetVoice (bool resetAll, int voiceIndex)  { juce::ignoreUnused (resetAll, voiceIndex); }

    /** The id of an attribute, or the null identifier outside the list. */
    virtual juce::Identifier getAttributeId (int index) const;

    /** The index of an attribute id, -1 when absent. */
    virtual int getAttributeIndex (const juce::Identifier& id) const;

    virtual int getNumAttributeIds() const;
    virtual int getNumAttributes() const;

    /** Adds a modulation-matrix connection from a source to an attribute; nothing by default. */
    virtual void addMatrixConnection (int attributeIndex, int sourceIndex) { juce::ignoreUnused (attributeIndex, sourceIndex); }

    /** The target id under which the modulation matrix stores the connections of an
        attribute: the attribute's id by default.
    */
    virtual juce::String getMatrixTargetId (int attributeIndex) const { return getAttributeId (attributeIndex).toString(); }

    virtual juce::String getAttributeDisplayName (int index) const;
    virtual juce::Path getIconPath() const                  { return {}; }

    /** Stores an attribute value without any notification. */
    virtual void setInternalAttribute (int index, float value) = 0;

    //==============================================================================
    /** Stores an attribute and announces it on the attribute's slot of the dispatch source
        (unless attribute messages are suppressed).
    */
    void setAttribute (int index, float newValue, dispatch::DispatchType type);

    /** While set, setAttribute() only stores values. */
    void setAttributeMessagesSuppressed (bool shouldBeSuppressed) noexcept { attributeMessagesSuppressed.store (shouldBeSuppressed); }
    bool areAttributeMessagesSuppressed() const noexcept        { return attributeMessagesSuppressed.load(); }

    //==============================================================================
    /** The module id. Safe on any thread: the id is replaced atomically. */
    juce::String getId() const;

    /** The module id as an identifier; the null identifier when the id is empty or uses other
        characters than ASCII letters, digits and _ - : # @ $ %.
    */
    juce::Identifier getIDAsIdentifier() const;

    /** Renames the module and announces it (slot 0 of "namecolour", synchronously). */
    void setId (const juce::String& newId);

    /** True when the text is a valid module-id identifier (see getIDAsIdentifier()). */
    static bool isValidIdentifierText (const juce::String& text);

    bool isBypassed() const noexcept                        { return bypassed.load (std::memory_order_acquire); }
    double getSampleRate() const noexcept                   { return sampleRate; }
    int getLargestBlockSize() const noexcept                { return blockSize; }
    int getVoiceAmount() const noexcept                     { return numVoices; }

    //==============================================================================
    /** Sets an editor-state flag by number (0 to 3 and the ids a subclass added). */
    void setEditorState (int index, bool value);

    /** Sets an editor-state flag by id; ids that the module does not have are ignored. */
    void setEditorState (const juce::Identifier& id, bool value);

    /** An editor-state flag (false when it was never set). */
    bool getEditorState (int index) const;
    bool getEditorState (const juce::Identifier& id) const;

    int getNumEditorStates() const                          { return editorStateIds.size(); }
    juce::Identifier getEditorStateId (int index) const     { return editorStateIds[index]; }

    //==============================================================================
    /** Sets the attached-to-tree flag of this module and, depth first, of every child. Chain
        operations take the iterator and audio locks only while their module is attached.
    */
    void setAttachedToTree (bool isAttached);
    bool isAttachedToTree() const noexcept                  { return attachedToTree.load (std::memory_order_acquire); }

    /** Sets the parent link of this module and, recursively, the links of its children to
        their direct parents.
    */
    void setParentProcessor (Processor* newParent);

    /** The module that owns this one, or null. */
    Processor* getCachedParent() const                      { return parent.get(); }

    /** Marks this module and its whole subtree as pending deletion. */
    void setPendingDeletion();
    bool isPendingDeletion() const noexcept                 { return pendingDeletion.load(); }

    /** While set, restoreFromValueTree() leaves the children alone. */
    void setIsRestoringModuleState (bool isRestoring) noexcept { restoringModuleState.store (isRestoring); }
    bool isRestoringModuleState() const noexcept            { return restoringModuleState.load(); }

    /** True while restoreFromValueTree() adds the children of this chain that it restores
        from their stored states right after: work that a child's own restore does (the
        compile of a script) is left to it by the chain's handler.
    */
    bool isAddingRestoredChildren() const noexcept           { return addingRestoredChildren.load(); }

    //==============================================================================
    /** Adds a delete listener unless it is registered already. */
    void addDeleteListener (DeleteListener* listener);

    /** Removes every reference to the listener; with null, every dead reference. */
    void removeDeleteListener (DeleteListener* listener);

    int getNumDeleteListeners() const;

    /** Tells the live delete listeners, from the last registered to the first, that the
        module's deletion has started.
    */
    void sendDeleteNotification();

    /** Asks the editors of this module to rebuild its child list. Nothing happens while a
        rebuild of this module or of a module above it is on its way; otherwise a job is posted
        to the message thread that calls rebuildRequested() on the delete listeners of the
        topmost module with a pending rebuild.
    */
    void sendRebuildMessage (bool forceUpdate = false);

    bool isRebuildPending() const noexcept                  { return rebuildPending.load(); }

    /** Forgets a rebuild that is on its way for this module and for the modules above it, as
        far up as one is pending (the clear of the module tree: the modules go).
    */
    void clearRebuildPending() noexcept;

    //==============================================================================
    dispatch::library::Processor& getDispatcher() noexcept  { return dispatcher; }
    OldBroadcaster& getOldBroadcaster() noexcept            { return oldBroadcaster; }

    /** The meter values: effects write their output peaks into 1 (left) and 3 (right). */
    float getDisplayValue (int index) const noexcept        { return displayValues[juce::jlimit (0, 3, index)].load (std::memory_order_relaxed); }
    void setDisplayValue (int index, float value) noexcept  { displayValues[juce::jlimit (0, 3, index)].store (value, std::memory_order_relaxed); }

protected:
    /** Appends attribute ids in index order and makes the dispatch source able to send them. */
    void addAttributeIds (std::initializer_list<juce::Identifier> ids);

    /** Appends an editor-state id; returns its flag number. */
    int addEditorStateId (const juce::Identifier& id);

private:
    void restoreChainChildren (const juce::ValueTree& childProcessors);
    void notifyRebuildRequested (bool forceUpdate);

    juce::Array<juce::Identifier> attributeIds;
    // Written by the audio thread, reset by a bypass change on any thread, read by the interface.
    std::atomic<float> displayValues[4] {};
    juce::Array<juce::Identifier> editorStateIds;

    dispatch::library::Processor dispatcher;
    OldBroadcaster oldBroadcaster { *this };

    mutable juce::CriticalSection deleteListenerLock;
    juce::Array<juce::WeakReference<DeleteListener>> deleteListeners;

    std::atomic<bool> attachedToTree { false };
    std::atomic<bool> pendingDeletion { false };
    std::atomic<bool> rebuildPending { false };
    std::atomic<bool> restoringModuleState { false };
    std::atomic<bool> addingRestoredChildren { false };
    std::atomic<bool> attributeMessagesSuppressed { false };
    juce::WeakReference<Processor> parent;

    mutable juce::CriticalSection editorStateLock;
    juce::NamedValueSet editorStateValues;

    const int numVoices;
    std::atomic<bool> bypassed { false };
    double sampleRate = -1.0;
    int blockSize = -1;

    mutable juce::SpinLock idLock;
    juce::String moduleId;
    juce::Identifier idAsIdentifier;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Processor)
    JUCE_DECLARE_NON_COPYABLE (Processor)
};

} // namespace kobu
