/*
 * Lets a script read, edit, store and watch the connections of a global modulation container. The
 * connections live in the container's value tree; this object refers to a source by its position
 * in a list of ids taken at construction. Script calls arrive through small wrapper functions, and
 * connecting, clearing and loading text are deferred to a suitable thread, while single properties
 * are written at once. Changes of the tree and the container's broadcasters lead back to script
 * callbacks, which are swapped and copied under a spin lock and called outside it. User presets
 * save and restore the same tree.
 */
#include "scripting/objects/ScriptModulationMatrix.h"

#include "complexdata/ComplexDataBase64.h"
#include "core/modulation/MatrixIds.h"
#include "core/modulation/Modulator.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SafeFunctionCall.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "resources/zstd/ZCompressor.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "update/ValueTreeStreamValidator.h"

#include <cmath>

namespace kobu::ScriptingObjects
{

namespace
{
    using ScriptSlider = ScriptingApi::Content::ScriptSlider;
    using MatrixTextCompressor = zstd::ZCompressor<zstd::NoDictionaryProvider<void>>;

    // The cast is unchecked: it relies on the wrappers below being registered by this class alone,
    // in its constructor.
    ScriptModulationMatrix& modulationMatrixOf (ApiClass* o) noexcept     { return static_cast<ScriptModulationMatrix&> (*o); }

    /** True for the properties of a connection that scripts may read and write. */
    bool isMatrixConnectionProperty (const juce::String& id)
    {
        // Both the getter and the setter for connection properties ask this list, so a script can
        // neither read nor create other properties in the tree.
        static const juce::StringArray ids { MatrixIds::TargetId.toString(), MatrixIds::Mode.toString(), MatrixIds::SourceIndex.toString(),
                                             MatrixIds::Intensity.toString(), MatrixIds::AuxIndex.toString(), MatrixIds::AuxIntensity.toString(),
                                             MatrixIds::Inverted.toString() };
        return ids.contains (id);
    }

    bool isSameMatrixRange (const juce::NormalisableRange<double>& a, const juce::NormalisableRange<double>& b) noexcept
    {
        // Exact comparison is intended to find settings equal to a preset's; a range that differs
        // in the last digit counts as another range.
        return a.start == b.start && a.end == b.end && a.interval == b.interval && a.skew == b.skew
            && a.symmetricSkew == b.symmetricSkew;
    }

    /** The name of the preset whose settings these are, empty for none. */
    juce::String matrixRangePresetNameOf (const MatrixIds::Helpers::TargetData& d)
    {
        using TargetData = MatrixIds::Helpers::TargetData;

        // Each preset is built anew and compared in all its settings; the first match wins.
        // getMatrixModulationProperties then writes the name in place of the ranges.
        for (const auto& name : TargetData::getPresetNames())
        {
            const auto p = TargetData::fromPreset (name);

            if (p.textMode == d.textMode && p.useMidPositionAsZero == d.useMidPositionAsZero
                && isSameMatrixRange (p.inputRange, d.inputRange) && isSameMatrixRange (p.outputRange, d.outputRange)
                && p.inputRangeInverted == d.inputRangeInverted && p.outputRangeInverted == d.outputRangeInverted)
                return name;
        }

        return {};
    }

    /** A range as a script object: "min", "max", "stepSize", "middlePosition"; an inverted one
        as the node-graph form that a script gives it ("MinValue" above "MaxValue"), which reads
        back inverted.
    */
    juce::var matrixRangeObject (const juce::NormalisableRange<double>& r, bool inverted)
    {
        juce::var object (new juce::DynamicObject());

        if (inverted)
        {
            // The ends are swapped: an inverted range from 0 to 1 becomes "MinValue" 1 and
            // "MaxValue" 0.
            auto* o = object.getDynamicObject();
            o->setProperty ("MinValue", r.end);
            o->setProperty ("MaxValue", r.start);
            o->setProperty ("StepSize", r.interval);
            o->setProperty ("SkewFactor", r.skew);
            return object;
        }

        vantra::RangeHelpers::storeDoubleRangeToObject (object, vantra::ParameterRange (r), vantra::RangeHelpers::IdSet::ScriptComponents);
        return object;
    }

    namespace modulationMatrixMethods
    {
        using V = const juce::var&;

        // The wrappers turn the script's values into the method's argument types. Those for
        // methods without a result return undefined.
        juce::var connect (ApiClass* o, V s, V t, V add)        { return modulationMatrixOf (o).connect (s.toString(), t.toString(), (bool) add); }
        juce::var fromBase64 (ApiClass* o, V text)              { modulationMatrixOf (o).fromBase64 (text.toString()); return juce::var::undefined(); }
        juce::var toBase64 (ApiClass* o)                        { return modulationMatrixOf (o).toBase64(); }
        juce::var setConnectionCallback (ApiClass* o, V f)      { modulationMatrixOf (o).setConnectionCallback (f); return juce::var::undefined(); }
        juce::var setEditCallback (ApiClass* o, V items, V f)   { modulationMatrixOf (o).setEditCallback (items, f); return juce::var::undefined(); }
        juce::var getSourceList (ApiClass* o)                   { return modulationMatrixOf (o).getSourceList(); }
        juce::var getTargetList (ApiClass* o)                   { return modulationMatrixOf (o).getTargetList(); }
        juce::var getTargetId (ApiClass* o, V c)                { return modulationMatrixOf (o).getTargetId (c); }
        juce::var getComponent (ApiClass* o, V t)               { return modulationMatrixOf (o).getComponent (t.toString()); }
        juce::var canConnect (ApiClass* o, V s, V t)            { return modulationMatrixOf (o).canConnect (s.toString(), t.toString()); }
        juce::var clearAllConnections (ApiClass* o, V t)        { modulationMatrixOf (o).clearAllConnections (t.toString()); return juce::var::undefined(); }
        juce::var setCurrentlySelectedSource (ApiClass* o, V s) { modulationMatrixOf (o).setCurrentlySelectedSource (s.toString()); return juce::var::undefined(); }
        juce::var setSourceSelectionCallback (ApiClass* o, V f) { modulationMatrixOf (o).setSourceSelectionCallback (f); return juce::var::undefined(); }
        juce::var setDragCallback (ApiClass* o, V f)            { modulationMatrixOf (o).setDragCallback (f); return juce::var::undefined(); }
        juce::var setMatrixModulationProperties (ApiClass* o, V p) { modulationMatrixOf (o).setMatrixModulationProperties (p); return juce::var::undefined(); }
        juce::var getMatrixModulationProperties (ApiClass* o)   { return modulationMatrixOf (o).getMatrixModulationProperties(); }
        juce::var getConnectionProperty (ApiClass* o, V s, V t, V id)        { return modulationMatrixOf (o).getConnectionProperty (s.toString(), t.toString(), id.toString()); }
        juce::var setConnectionProperty (ApiClass* o, V s, V t, V id, V v)   { modulationMatrixOf (o).setConnectionProperty (s.toString(), t.toString(), id.toString(), v); return juce::var::undefined(); }
        juce::var getModulationDisplayData (ApiClass* o, V t)   { return modulationMatrixOf (o).getModulationDisplayData (t.toString()); }
    } // namespace modulationMatrixMethods
} // namespace

//==============================================================================
ScriptModulationMatrix::ScriptModulationMatrix (ProcessorWithScriptingContent* processor, const juce::String& containerId)
    : ConstScriptingObject (processor, 0),
      ControlledObject (ProcessorWithScriptingContent::getMainControllerOf (processor)),
      connectionCallback (processor, this, {}, 3),
      editCallback (processor, this, {}, 1),
      sourceSelectionCallback (processor, this, {}, 1),
      dragCallback (processor, this, {}, 3)
{
    auto* mc = getMainController();

    if (mc != nullptr)
    {
        // Handed to the tree edits below, so they can be undone together with other control
        // changes.
        undoManager = mc->getControlUndoManager();

        auto* module = ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), containerId);

        // A module with the right id is not enough: it must also act as a source of global
        // modulation. Otherwise the container stays null.
        if (auto* links = dynamic_cast<GlobalModulationLinks*> (module); links != nullptr && links->isGlobalModulationSource())
            container = module;
    }

    // Construction goes on after the report. The object then exists without a container, and the
    // methods have to cope with that, which is why they test getContainer or the validity of the
    // tree.
    if (container == nullptr)
        reportError (containerId + " is not a global modulation container");

    // The digit in the register call is the number of script arguments and has to match the
    // wrapper's parameters after the object.
    registerMethod3 ("connect", modulationMatrixMethods::connect);
    registerMethod1 ("fromBase64", modulationMatrixMethods::fromBase64);
    registerMethod0 ("toBase64", modulationMatrixMethods::toBase64);
    registerMethod1 ("setConnectionCallback", modulationMatrixMethods::setConnectionCallback);
    registerMethod2 ("setEditCallback", modulationMatrixMethods::setEditCallback);
    registerMethod0 ("getSourceList", modulationMatrixMethods::getSourceList);
    registerMethod0 ("getTargetList", modulationMatrixMethods::getTargetList);
    registerMethod1 ("getTargetId", modulationMatrixMethods::getTargetId);
    registerMethod1 ("getComponent", modulationMatrixMethods::getComponent);
    registerMethod2 ("canConnect", modulationMatrixMethods::canConnect);
    registerMethod1 ("clearAllConnections", modulationMatrixMethods::clearAllConnections);
    registerMethod1 ("setCurrentlySelectedSource", modulationMatrixMethods::setCurrentlySelectedSource);
    registerMethod1 ("setSourceSelectionCallback", modulationMatrixMethods::setSourceSelectionCallback);
    registerMethod1 ("setDragCallback", modulationMatrixMethods::setDragCallback);
    registerMethod1 ("setMatrixModulationProperties", modulationMatrixMethods::setMatrixModulationProperties);
    registerMethod0 ("getMatrixModulationProperties", modulationMatrixMethods::getMatrixModulationProperties);
    registerMethod3 ("getConnectionProperty", modulationMatrixMethods::getConnectionProperty);
    registerMethod4 ("setConnectionProperty", modulationMatrixMethods::setConnectionProperty);
    registerMethod1 ("getModulationDisplayData", modulationMatrixMethods::getModulationDisplayData);

    if (mc != nullptr)
        mc->getUserPresetHandler().addStateManager (this);

    if (auto* links = getContainer())
    {
        // The function captures a bare pointer to this object, so the destructor has to cancel the
        // listener. It runs during the change of the tree, on the thread that makes it.
        dataListener.setCallback (links->getMatrixConnectionData(), valuetree::Synchronously,
                                  [this] (juce::ValueTree& child, bool wasAdded) { onConnectionChange (child, wasAdded); });

        // The ids are read once, here. Their positions are what the methods below compare with the
        // connections' SourceIndex and turn back into names for the callbacks.
        for (int i = 0; i < links->getNumMatrixSources(); ++i)
            if (auto* m = links->getMatrixSource (i))
                sourceList.add (m->getId());

        // Also taken once; getTargetList returns this list, while getMatrixModulationProperties
        // collects the targets afresh.
        MatrixIds::Helpers::fillModTargetList (mc, targetList, MatrixIds::Helpers::AllTargets);
    }
}

ScriptModulationMatrix::~ScriptModulationMatrix()
{
    // Comes first, so that no change of the tree can call into an object that is being taken
    // apart.
    dataListener.cancel();

    // The broadcasters belong to the container; without one there is nothing to leave.
    if (auto* links = getContainer())
    {
        if (auto* properties = links->getMatrixTargetProperties())
            properties->targetBroadcaster.removeListener (listenerOwner());

        if (auto* b = links->getMatrixMenuBroadcaster())
            b->removeListener (listenerOwner());

        if (auto* b = links->getMatrixSelectionBroadcaster())
            b->removeListener (listenerOwner());

        if (auto* b = links->getMatrixDragBroadcaster())
            b->removeListener (listenerOwner());
    }

    if (auto* mc = getMainController())
        mc->getUserPresetHandler().removeStateManager (this);
}

//==============================================================================
const juce::StringArray& ScriptModulationMatrix::getModeNames()
{
    // The position is the number used for a mode: "Scale" is 0, "Unipolar" 1, "Bipolar" 2.
    // Reordering the names would change the meaning of stored settings.
    static const juce::StringArray names { "Scale", "Unipolar", "Bipolar" };
    return names;
}

const juce::StringArray& ScriptModulationMatrix::getDragActionNames()
{
    // Indexed with the drag action cast to int in setDragCallback, so the order must follow that
    // enumeration.
    static const juce::StringArray names { "DragEnd", "DragStart", "Drop", "Hover", "DisabledHover" };
    return names;
}

// Compresses the tree and encodes the result as text. An invalid tree and a failed compression
// both give an empty string.
juce::String ScriptModulationMatrix::writeStoredText (const juce::ValueTree& matrixData)
{
    if (! matrixData.isValid())
        return {};

    MatrixTextCompressor compressor;
    juce::MemoryBlock frame;

    if (compressor.compress (matrixData, frame).failed())
        return {};

    return frame.toBase64Encoding();
}

// Undoes writeStoredText for text from a script, which may hold anything. Each stage can refuse
// it: the decoding, the size in the frame header, the expansion, the reading of the tree and the
// check of its types. A refusal gives an invalid tree, which fromBase64 takes as a reason to
// change nothing.
juce::ValueTree ScriptModulationMatrix::readStoredText (const juce::String& text)
{
    juce::MemoryBlock frame;

    // The limit applies to the compressed data here and again to the expanded data below, as a
    // small frame can expand to a very large block.
    if (! ComplexDataBase64::decode (text.trim(), frame, maxStoredSize) || frame.isEmpty())
        return {};

    juce::MemoryBlock expanded;

    // A broken frame may be answered with a thrown string instead of a failed result; both end in
    // an invalid tree.
    try
    {
        // The frame header's count decides the size of the expanded block: check it first.
        const auto expandedSize = zstd::Helpers::getDecompressedSize (frame.getData(), frame.getSize());

        // A count of zero is refused too: there would be no tree to read.
        if (expandedSize == 0 || expandedSize > maxStoredSize)
            return {};

        MatrixTextCompressor compressor;

        if (compressor.expand (frame, expanded).failed())
            return {};
    }
    catch (const juce::String&)
    {
        return {};
    }

    auto tree = ValueTreeStreamValidator::readSafely (expanded.getData(), expanded.getSize());

    // An invalid tree has no type, so this also catches data that could not be read as a tree.
    if (! tree.hasType (MatrixIds::MatrixData))
        return {};

    // One child of another type rejects the whole text; nothing is loaded in part.
    for (const auto& c : tree)
        if (! c.hasType (MatrixIds::Connection))
            return {};

    return tree;
}

//==============================================================================
GlobalModulationLinks* ScriptModulationMatrix::getContainer() const
{
    // Looked up at each call instead of being stored as a second pointer. Null when there is no
    // container, so callers have to test it.
    return dynamic_cast<GlobalModulationLinks*> (container.get());
}

// The returned tree is a handle to the container's own data, not a copy: edits to it change the
// matrix. It is invalid without a container.
juce::ValueTree ScriptModulationMatrix::getMatrixData() const
{
    if (auto* links = getContainer())
        return links->getMatrixConnectionData();

    return {};
}

void ScriptModulationMatrix::reportError (const juce::String& message) const
{
    // A bad argument or a missing container is reported silently, as every API object's
    // report is in this product: the script console hears nothing of it.
    reportSilently (message);
}

void ScriptModulationMatrix::setCallback (WeakCallbackHolder& target, WeakCallbackHolder&& newCallback)
{
    // Binding and holding are finished before the lock is taken, so the lock covers the move
    // alone.
    newCallback.bindThisObject (this);

    // An anonymous function of the script lives as long as this object holds it.
    newCallback.holdFunctionStrongly();

    const juce::SpinLock::ScopedLockType sl (callbackLock);
    target = std::move (newCallback);
}

// The caller gets its own copy and calls that after the lock is released. A spin lock is not
// re-entrant: a script function that sets a new callback while it runs would otherwise wait for
// itself.
WeakCallbackHolder ScriptModulationMatrix::copyCallback (const WeakCallbackHolder& holder) const
{
    const juce::SpinLock::ScopedLockType sl (callbackLock);
    return holder;
}

void ScriptModulationMatrix::onConnectionChange (juce::ValueTree& child, bool wasAdded)
{
    // The script processor may be gone while the container and its tree live on.
    if (getScriptProcessor() == nullptr)
        return;

    auto callback = copyCallback (connectionCallback);

    if (! callback.isValid())
        return;

    const auto index = (int) child[MatrixIds::SourceIndex];
    // The arguments are the source id, the target id and whether the connection was added. An
    // index outside the source list gives an empty source id.
    juce::var args[3] = { juce::isPositiveAndBelow (index, sourceList.size()) ? sourceList[index] : juce::String(),
                          child[MatrixIds::TargetId].toString(),
                          wasAdded };
    callback.call (args, 3);
}

// Runs an edit of the matrix as a deferred task of the owner processor. The function can run after
// the caller has returned, so it must capture by value and use the object it is given.
void ScriptModulationMatrix::callSuspended (const std::function<void (ScriptModulationMatrix&)>& f)
{
    auto* mc = getMainController();
    // The owner is asked for when the script processor still exists; otherwise the call does
    // nothing.
    auto* processor = getScriptProcessor() != nullptr ? getOwnerProcessor() : nullptr;

    if (mc == nullptr || processor == nullptr)
        return;

    auto& killState = mc->getKillStateHandler();
    // A call that comes from the sample loading thread stays there; from other threads the work
    // goes to the scripting thread.
    const auto target = killState.getCurrentThread() == TargetThread::SampleLoadingThread ? TargetThread::SampleLoadingThread
                                                                                            : TargetThread::ScriptingThread;
    // The task must not keep a bare pointer: the script may have released this object by the time
    // it runs.
    juce::WeakReference<ConstScriptingObject> weakThis (this);

    killState.deferToThread (processor, [weakThis, f] (Processor*)
    {
        // If the object is gone, the edit is dropped and the task still reports success.
        if (auto* o = weakThis.get())
            f (static_cast<ScriptModulationMatrix&> (*o));

        return SafeFunctionCall::succeeded;
    }, target);
}

//==============================================================================
bool ScriptModulationMatrix::connect (const juce::String& sourceId, const juce::String& targetId, bool addConnection)
{
    // The id is resolved now, so the task needs the number alone. An unknown source gives -1 and
    // ends the call without a task.
    const auto index = sourceList.indexOf (sourceId);

    if (index < 0 || getContainer() == nullptr)
        return false;

    callSuspended ([targetId, index, addConnection] (ScriptModulationMatrix& m)
    {
        // Fetched again inside the task, since the container may have disappeared between the call
        // and its execution.
        auto data = m.getMatrixData();

        if (! data.isValid())
            return;

        if (addConnection)
            MatrixIds::Helpers::addConnection (data, m.getMainController(), targetId, index);
        else
            MatrixIds::Helpers::removeConnection (data, targetId, index, m.undoManager);
    });

    return false;
}

bool ScriptModulationMatrix::canConnect (const juce::String& sourceId, const juce::String& targetId) const
{
    const auto index = sourceList.indexOf (sourceId);
    const auto data = getMatrixData();

    // Three conditions: a known source, an existing matrix and no connection between the two yet.
    // The target id is not compared with the target list.
    return index >= 0 && data.isValid() && ! MatrixIds::Helpers::getConnection (data, index, targetId).isValid();
}

void ScriptModulationMatrix::clearAllConnections (const juce::String& targetId)
{
    if (getContainer() == nullptr)
        return;

    callSuspended ([targetId] (ScriptModulationMatrix& m)
    {
        // As in connect, the tree is fetched when the task runs, not when it is queued.
        if (auto data = m.getMatrixData(); data.isValid())
            MatrixIds::Helpers::removeAllConnections (data, targetId, m.undoManager);
    });
}

juce::String ScriptModulationMatrix::toBase64() const
{
    return writeStoredText (getMatrixData());
}

void ScriptModulationMatrix::fromBase64 (const juce::String& text)
{
    // The text is decoded on the calling thread and before the task is queued, so text that cannot
    // be read leaves the present connections untouched.
    const auto stored = readStoredText (text);

    if (! stored.isValid() || getContainer() == nullptr)
        return;

    // The captured tree is a counted reference, which keeps the decoded data alive until the task
    // has used it.
    callSuspended ([stored] (ScriptModulationMatrix& m) { m.replaceConnections (stored); });
}

// Changes the children of the container's tree and keeps the tree itself, so listeners attached to
// it stay attached and hear each removal and each addition.
void ScriptModulationMatrix::replaceConnections (const juce::ValueTree& source)
{
    auto data = getMatrixData();

    if (! data.isValid())
        return;

    // A copy first: the source may be the matrix tree itself.
    const auto copy = source.createCopy();

    // Removing from the end keeps the remaining positions valid and avoids moving the others up at
    // each step.
    while (data.getNumChildren() > 0)
        data.removeChild (data.getNumChildren() - 1, undoManager);

    // A tree node can have one parent only, so each child is copied again instead of being taken
    // out of the list that is being walked.
    for (const auto& c : copy)
        data.appendChild (c.createCopy(), undoManager);
}

juce::ValueTree ScriptModulationMatrix::exportAsValueTree() const
{
    // A detached copy: later edits of the matrix do not reach a preset that was already exported.
    // Without a container the result is an invalid tree.
    return getMatrixData().createCopy();
}

void ScriptModulationMatrix::restoreFromValueTree (const juce::ValueTree& v)
{
    // Works directly on the calling thread, unlike fromBase64. A tree without children removes the
    // present connections and adds none.
    replaceConnections (v);
}

//==============================================================================
juce::var ScriptModulationMatrix::getConnectionProperty (const juce::String& sourceId, const juce::String& targetId,
                                                         const juce::String& propertyId) const
{
    const auto index = sourceList.indexOf (sourceId);
    const auto data = getMatrixData();

    // An unknown source, a missing matrix and a property that is not on the list all give an
    // undefined value, the same as a missing connection.
    if (index < 0 || ! data.isValid() || ! isMatrixConnectionProperty (propertyId))
        return {};

    // A connection that exists but has no such property also answers with an undefined value.
    if (const auto c = MatrixIds::Helpers::getConnection (data, index, targetId); c.isValid())
        return c[juce::Identifier (propertyId)];

    return {};
}

void ScriptModulationMatrix::setConnectionProperty (const juce::String& sourceId, const juce::String& targetId,
                                                    const juce::String& propertyId, const juce::var& value)
{
    const auto index = sourceList.indexOf (sourceId);
    const auto data = getMatrixData();

    if (index < 0 || ! data.isValid() || ! isMatrixConnectionProperty (propertyId))
        return;

    // The local tree is a handle to the node in the matrix, so setting the property changes the
    // matrix itself. It does not create a missing connection.
    if (auto c = MatrixIds::Helpers::getConnection (data, index, targetId); c.isValid())
        c.setProperty (juce::Identifier (propertyId), value, undoManager);
}

//==============================================================================
void ScriptModulationMatrix::setConnectionCallback (const juce::var& f)
{
    WeakCallbackHolder holder (getScriptProcessor(), this, f, 3);

    // Something that is no function leaves an earlier callback in place here; it does not switch
    // it off.
    if (! holder.isValid())
        return;

    setCallback (connectionCallback, std::move (holder));
}

void ScriptModulationMatrix::setEditCallback (const juce::var& menuItems, const juce::var& f)
{
    juce::StringArray items;

    // Several items come as an array; a single value is taken as a list of one.
    if (auto* a = menuItems.getArray())
    {
        for (const auto& v : *a)
            items.add (v.toString());
    }
    else
    {
        items.add (menuItems.toString());
    }

    // Backwards, because a removal moves the later items down: "A", " ", "B" becomes "A", "B"
    // without skipping any. An empty argument therefore ends as an empty list.
    for (int i = items.size(); --i >= 0;)
        if (items[i].trim().isEmpty())
            items.remove (i);

    auto* links = getContainer();
    auto* menu = links != nullptr ? links->getMatrixMenuBroadcaster() : nullptr;

    if (menu == nullptr)
        return;

    WeakCallbackHolder holder (getScriptProcessor(), this, f, 1);

    // No function or no items left switches the menu off: its entries are cleared and the listener
    // is removed, so the function stored before is no longer reached.
    if (! holder.isValid() || items.isEmpty())
    {
        links->setMatrixMenuItems ({});
        menu->removeListener (listenerOwner());
        return;
    }

    // Stored before the listener is added, so the listener cannot find an old function.
    setCallback (editCallback, std::move (holder));

    links->setMatrixMenuItems (items);

    // One listener per object: a second call replaces the function, not adds a second call.
    menu->removeListener (listenerOwner());
    // The function captures nothing and receives the object from the broadcaster. It reads the
    // callback at the time of the call, not at the time of registration.
    menu->addListener (listenerOwner(), [] (ConstScriptingObject& o, int index, const juce::String& targetId)
    {
        // A menu choice without a target is not passed on to the script.
        if (targetId.isEmpty())
            return;

        auto& m = static_cast<ScriptModulationMatrix&> (o);
        juce::var args[2] = { index, targetId };
        m.copyCallback (m.editCallback).call (args, 2);
    }, false);
}

void ScriptModulationMatrix::setCurrentlySelectedSource (const juce::String& sourceId)
{
    const auto index = sourceList.indexOf (sourceId);
    auto* links = getContainer();

    // An id that is no source is ignored; the present selection stays.
    if (index < 0 || links == nullptr)
        return;

    if (auto* properties = links->getMatrixTargetProperties(); properties != nullptr && ! properties->selectableSources)
        reportError ("Selectable sources are disabled");

    // The matrix editor's controls listen too: they hear it on the message thread.
    if (auto* b = links->getMatrixSelectionBroadcaster())
        b->sendMessage (juce::sendNotificationAsync, index);
}

void ScriptModulationMatrix::setSourceSelectionCallback (const juce::var& f)
{
    auto* links = getContainer();
    auto* b = links != nullptr ? links->getMatrixSelectionBroadcaster() : nullptr;

    if (b == nullptr)
        return;

    // Done before the new function is looked at, so passing something that is no function switches
    // the callback off. setConnectionCallback behaves differently.
    b->removeListener (listenerOwner());

    WeakCallbackHolder holder (getScriptProcessor(), this, f, 1);

    if (! holder.isValid())
        return;

    if (auto* properties = links->getMatrixTargetProperties(); properties != nullptr && ! properties->selectableSources)
        reportError ("Selectable sources are disabled");

    // The function has to be in place before addListener below, because the listener reads it from
    // the member.
    setCallback (sourceSelectionCallback, std::move (holder));

    b->addListener (listenerOwner(), [] (ConstScriptingObject& o, int index)
    {
        auto& m = static_cast<ScriptModulationMatrix&> (o);

        // The broadcaster sends a number, the script gets the id. An index that names no source
        // calls nothing.
        if (juce::isPositiveAndBelow (index, m.sourceList.size()))
            m.copyCallback (m.sourceSelectionCallback).callWithOneArgument (m.sourceList[index]);
    }, true);
}

void ScriptModulationMatrix::setDragCallback (const juce::var& f)
{
    auto* links = getContainer();
    auto* b = links != nullptr ? links->getMatrixDragBroadcaster() : nullptr;

    if (b == nullptr)
        return;

    // As with the source selection, the old listener goes first, so an invalid function ends the
    // drag reports.
    b->removeListener (listenerOwner());

    WeakCallbackHolder holder (getScriptProcessor(), this, f, 3);

    if (! holder.isValid())
        return;

    setCallback (dragCallback, std::move (holder));

    using DragAction = GlobalModulationLinks::MatrixDragAction;

    b->addListener (listenerOwner(), [] (ConstScriptingObject& o, int index, const juce::String& targetId, DragAction action)
    {
        auto& m = static_cast<ScriptModulationMatrix&> (o);
        // Other than for the selection, an index outside the list still calls the script, with an
        // empty source id. The action is passed as its name.
        juce::var args[3] = { juce::isPositiveAndBelow (index, m.sourceList.size()) ? m.sourceList[index] : juce::String(),
                              targetId,
                              getDragActionNames()[(int) action] };
        m.copyCallback (m.dragCallback).call (args, 3);
    }, false);
}

//==============================================================================
void ScriptModulationMatrix::setMatrixModulationProperties (const juce::var& properties)
{
    auto* links = getContainer();
    auto* target = links != nullptr ? links->getMatrixTargetProperties() : nullptr;

    if (target == nullptr)
        return;

    using Defaults = MatrixIds::Helpers::Properties::ConnectionDefaults;
    using TargetData = MatrixIds::Helpers::TargetData;

    // Both maps are filled locally and handed over complete, so readers do not see half of the new
    // settings. What the script leaves out is not kept from before: a missing section gives an
    // empty map, which replaces the old one.
    std::map<juce::String, Defaults> defaults;
    std::map<juce::String, TargetData> ranges;

    // Null for a missing section and for a value that is no object; the loop is then skipped.
    if (auto* o = properties.getProperty ("DefaultInitValues", {}).getDynamicObject())
    {
        for (const auto& nv : o->getProperties())
        {
            Defaults d;
            // Missing values mean an intensity of 0 that counts as normalised.
            d.intensity = (float) (double) nv.value.getProperty ("Intensity", 0.0);
            d.intensityIsNormalised = (bool) nv.value.getProperty ("IsNormalized", true);

            const auto mode = getModeNames().indexOf (nv.value.getProperty ("Mode", juce::String()).toString());
            // A missing or unknown mode becomes 4, outside the three names at 0 to 2. It marks "no
            // mode given" for the check below and for getMatrixModulationProperties.
            d.mode = mode >= 0 ? mode : 4;
            defaults[nv.name.toString()] = d;
        }
    }

    if (auto* o = properties.getProperty ("RangeProperties", {}).getDynamicObject())
        for (const auto& nv : o->getProperties())
            ranges[nv.name.toString()] = TargetData::fromJSON (nv.value);

    // The editor may read the settings on the message thread meanwhile: they are replaced
    // under the container's lock, in one step.
    for (const auto& [id, d] : defaults)
        if (d.intensity != 0.0f && d.mode == 4)
            reportError (id + " init value has no Mode property defined");

    // This flag is separate from the maps and is set before they are replaced.
    target->selectableSources = (bool) properties.getProperty ("SelectableSources", true);
    target->replaceAll (std::move (defaults), std::move (ranges));
    // Sent last, so listeners that now read the settings find the new ones.
    target->sendTargetChange ({});
}

juce::var ScriptModulationMatrix::getMatrixModulationProperties() const
{
    auto* links = getContainer();
    auto* source = links != nullptr ? links->getMatrixTargetProperties() : nullptr;

    if (source == nullptr)
        return {};

    juce::StringArray ids;
    // Collected at each call, so targets that appeared after construction are included. The
    // const_cast is needed because the controller is reached through a function that is not const.
    MatrixIds::Helpers::fillModTargetList (const_cast<ScriptModulationMatrix*> (this)->getMainController(), ids,
                                           MatrixIds::Helpers::AllTargets);

    auto* defaults = new juce::DynamicObject();
    auto* ranges = new juce::DynamicObject();

    for (const auto& id : ids)
    {
        auto* entry = new juce::DynamicObject();
        // May be empty: a target without stored defaults is listed with 0, normalised and no mode,
        // the same values the setter assumes for missing ones.
        const auto d = source->getConnectionDefaults (id);
        entry->setProperty ("Intensity", d ? (double) d->intensity : 0.0);
        entry->setProperty ("IsNormalized", d ? d->intensityIsNormalised : true);

        // The marker 4 is outside the names and leaves "Mode" out. Read back by the setter, the
        // missing mode becomes 4 again.
        if (d && juce::isPositiveAndBelow (d->mode, getModeNames().size()))
            entry->setProperty ("Mode", getModeNames()[d->mode]);

        defaults->setProperty (id, juce::var (entry));

        // A target without range settings has an entry among the defaults but none among the
        // ranges.
        if (const auto r = source->getTargetData (id))
        {
            // Settings equal to a preset are written as its name; others are written out in full
            // below.
            if (const auto preset = matrixRangePresetNameOf (*r); preset.isNotEmpty())
            {
                ranges->setProperty (id, preset);
            }
            else
            {
                auto* range = new juce::DynamicObject();
                // The two ranges carry their own inversion, so one can have the inverted form
                // while the other has the usual one.
                range->setProperty ("InputRange", matrixRangeObject (r->inputRange, r->inputRangeInverted));
                range->setProperty ("OutputRange", matrixRangeObject (r->outputRange, r->outputRangeInverted));
                range->setProperty ("mode", r->textMode);
                range->setProperty ("UseMidPositionAsZero", r->useMidPositionAsZero);
                ranges->setProperty (id, juce::var (range));
            }
        }
    }

    auto* result = new juce::DynamicObject();
    // An atomic, read on its own and not together with the maps.
    result->setProperty ("SelectableSources", source->selectableSources.load());
    result->setProperty ("DefaultInitValues", juce::var (defaults));
    result->setProperty ("RangeProperties", juce::var (ranges));
    return juce::var (result);
}

//==============================================================================
juce::var ScriptModulationMatrix::getSourceList() const
{
    // Built for each call, so a script that changes the array does not alter the ids kept here.
    juce::Array<juce::var> list;

    for (const auto& s : sourceList)
        list.add (s);

    return list;
}

juce::var ScriptModulationMatrix::getTargetList() const
{
    juce::Array<juce::var> list;

    for (const auto& t : targetList)
        list.add (t);

    return list;
}

// Answers for a control that drives a matrix modulator's value. The connected module must have a
// target id and the control must be connected to the value attribute; a control for another
// parameter of the same modulator does not count.
GlobalModulationLinks* ScriptModulationMatrix::matrixModulatorOf (ScriptComponent& c)
{
    auto* links = dynamic_cast<GlobalModulationLinks*> (c.getConnectedProcessor());

    if (links != nullptr && links->getMatrixTargetId().isNotEmpty() && c.getConnectedParameterIndex() == matrixValueAttribute)
        return links;

    return nullptr;
}

// The connected modulator comes first; the slider's own target property is asked when there is
// none. Other kinds of component have no target id.
juce::String ScriptModulationMatrix::targetIdOfComponent (ScriptComponent& c)
{
    if (auto* links = matrixModulatorOf (c))
        return links->getMatrixTargetId();

    if (auto* s = dynamic_cast<ScriptSlider*> (&c))
        return s->getPropertyValueByIndex (ScriptSlider::matrixTargetId).toString();

    return {};
}

juce::String ScriptModulationMatrix::getTargetId (const juce::var& componentOrId) const
{
    // A component can be given directly; anything else is taken as a component name.
    if (auto* c = dynamic_cast<ScriptComponent*> (componentOrId.getObject()))
        return targetIdOfComponent (*c);

    auto* processor = getScriptProcessor();
    auto* content = processor != nullptr ? processor->getScriptingContent() : nullptr;
    const auto name = componentOrId.toString();

    if (content == nullptr || name.isEmpty())
        return {};

    // The first component of that name decides, even if its target id turns out to be empty.
    for (int i = 0; i < content->getNumComponents(); ++i)
        if (auto* c = content->getComponent (i); c != nullptr && c->getName().toString() == name)
            return targetIdOfComponent (*c);

    return {};
}

// Tells whether a component shows the given target, and fills in the module and the query that
// supply its display values. There are two ways, in the same order as in targetIdOfComponent: a
// connected matrix modulator, or a slider with the target id as a property.
bool ScriptModulationMatrix::findDisplaySource (ScriptComponent& c, const juce::String& targetId, DisplaySource& result) const
{
    if (targetId.isEmpty())
        return false;

    if (auto* links = matrixModulatorOf (c))
    {
        // A modulator with another id does not end the search; the slider's property is still
        // compared below.
        if (links->getMatrixTargetId() == targetId)
        {
            auto* module = c.getConnectedProcessor();
            auto* modulator = dynamic_cast<Modulator*> (module);
            // The query can be null while the answer is still true. Finding a component needs no
            // query; getModulationDisplayData tests for it.
            result = { &c, module, modulator != nullptr ? modulator->getModulationQueryFunction (matrixValueAttribute) : nullptr };
            return true;
        }
    }

    if (auto* s = dynamic_cast<ScriptSlider*> (&c); s != nullptr && s->getPropertyValueByIndex (ScriptSlider::matrixTargetId).toString() == targetId)
    {
        auto* processor = getScriptProcessor();
        auto* content = processor != nullptr ? processor->getScriptingContent() : nullptr;
        // Here the script processor supplies the query, by the component's position in the
        // content; -1 stands for no content.
        const auto index = content != nullptr ? content->getComponentIndex (c.getName()) : -1;

        result = { &c, getOwnerProcessor(), processor != nullptr && index >= 0 ? processor->getModulationQueryFunction (index) : nullptr };
        return true;
    }

    return false;
}

ScriptModulationMatrix::ScriptComponent* ScriptModulationMatrix::findComponentForTarget (const juce::String& targetId) const
{
    auto* processor = getScriptProcessor();
    auto* content = processor != nullptr ? processor->getScriptingContent() : nullptr;

    if (content == nullptr)
        return nullptr;

    // The search needs the yes or no alone; getModulationDisplayData asks the found component
    // again for the details.
    DisplaySource unused;

    // In the order of the content, so with several components for one target the first is used.
    for (int i = 0; i < content->getNumComponents(); ++i)
        if (auto* c = content->getComponent (i); c != nullptr && findDisplaySource (*c, targetId, unused))
            return c;

    return nullptr;
}

juce::var ScriptModulationMatrix::getComponent (const juce::String& targetId) const
{
    if (auto* c = findComponentForTarget (targetId))
        return juce::var (c);

    return {};
}

juce::var ScriptModulationMatrix::getModulationDisplayData (const juce::String& targetId)
{
    DisplaySource source;

    // Display data is a repeated question, and the search goes through all components. The cache
    // remembers the answer for each target id.
    if (auto it = displayCache.find (targetId); it != displayCache.end())
    {
        source = it->second;
    }
    else
    {
        auto* c = findComponentForTarget (targetId);

        // A miss is not stored, so a component that is given this target later is found by a later
        // call.
        if (c == nullptr || ! findDisplaySource (*c, targetId, source))
            return {};

        displayCache[targetId] = source;
    }

    // The cached entry is checked again at each use: the component or the module may no longer
    // exist. A component that is no slider has no range and gives no data.
    auto* slider = dynamic_cast<ScriptSlider*> (source.component.get());
    auto* module = source.module.get();

    if (slider == nullptr || module == nullptr || source.query == nullptr)
        return {};

    // The range is read at each call and not cached, so changed slider properties take effect at
    // once.
    const auto min = (double) slider->getPropertyValue ("min");
    const auto max = (double) slider->getPropertyValue ("max");
    const auto middle = (double) slider->getPropertyValue ("middlePosition");

    // Written with a negation so that values that are not numbers are refused too, along with
    // empty and reversed ranges, which would divide by zero or give a wrong range below.
    if (! (max > min))
        return {};

    // A middle position on the lower end would give a skew of zero: no skew then.
    const auto skew = (min < middle && middle < max) ? std::log (0.5) / std::log ((middle - min) / (max - min)) : 1.0;
    // The skew puts the middle position at half of the travel: from 0 to 100 with the middle at 25
    // it is log 0.5 / log 0.25 = 0.5, and with the middle at 50 it is 1. The interval of 0 means
    // no snapping to steps.
    const juce::NormalisableRange<double> range (min, max, 0.0, skew);

    // The query combines the slider's present value with the modulation, in terms of the range
    // built here.
    const auto value = source.query->getModulationDisplayValue (module, range, (double) slider->getValue());

    auto* o = new juce::DynamicObject();
    // Writes straight into the new object's property set; the var returned below then takes
    // ownership of the object.
    value.writeToDynamicObject (o->getProperties());
    return juce::var (o);
}

} // namespace kobu::ScriptingObjects
