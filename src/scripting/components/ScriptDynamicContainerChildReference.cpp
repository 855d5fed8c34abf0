// A reference to a child of a dynamic container: its life, its value and callbacks, its
// children, its state as text and base64, and its properties and preset state.

#include "scripting/components/ScriptDynamicContainer.h"

#include "complexdata/ComplexDataBase64.h"
#include "update/json/JSONWriter.h"
#include "update/json/ValueStream.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "resources/zstd/ZCompressor.h"
#include "scripting/components/dynamic/ComponentPropertyDefaults.h"
#include "scripting/graphics/GraphicsObject.h"
#include "scripting/graphics/ScriptRectangle.h"
#include "update/ValueTreeHelpers.h"
#include "update/ValueTreeStreamValidator.h"

#include <functional>

namespace kobu::ScriptingApi
{

using ScriptDynamicContainer = Content::ScriptDynamicContainer;
using ChildReference = ScriptDynamicContainer::ChildReference;
using RefreshType = dyncomp::Data::RefreshType;
namespace C = dyncomp::ComponentIds;

namespace
{
    // Type of the subtree that holds the saved values: toBase64 writes it and readStateText looks
    // it up, so a new name here would leave the values in saved states unread.
    const juce::Identifier& dynamicValuesId()      { static const juce::Identifier i ("Values"); return i; }
    const juce::Identifier& dynamicStateId()       { static const juce::Identifier i ("state"); return i; }

    // Climbs from t towards the top until it meets root, so t itself counts as well. ValueTree's
    // == compares the underlying node and not the content, which means that an equal copy outside
    // the tree gives false.
    bool isDescendantOrSelf (const juce::ValueTree& root, juce::ValueTree t)
    {
        if (! t.isValid() || ! root.isValid())
            return false;

        while (t.isValid())
        {
            if (t == root)
                return true;

            t = t.getParent();
        }

        return false;
    }

    // A juce::Identifier must not be built from an empty text, so a node without an id falls back
    // to the Component type. A node with the id "Knob1" gives a state of type Knob1.
    juce::Identifier stateTypeOf (const juce::ValueTree& node)
    {
        const auto id = node[C::id].toString();
        return id.isNotEmpty() ? juce::Identifier (id) : C::Component;
    }
} // namespace

ChildReference::ChildReference (ScriptDynamicContainer& owner, const juce::ValueTree& n)
    : ConstScriptingObject (owner.getScriptProcessor(), 0),
      container (&owner),
      controlCallback (owner.getScriptProcessor(), nullptr, {}, 1),
      paintRoutine (owner.getScriptProcessor(), nullptr, {}, 1),
      node (n),
      data (owner.getData()),
      childCallback (owner.getScriptProcessor(), nullptr, {}, 2)
{
    // The flag is read once, here: switching useUndoManager on the node later does not change
    // which undo manager this reference passes on.
    if (auto* mc = getControllerOfContainer(); mc != nullptr && (bool) node[C::useUndoManager])
        undoManager = mc->getControlUndoManager();

    if (data != nullptr)
    {
        // The lambda captures nothing and gets the reference as its argument. The entry in the
        // broadcaster has to be taken out again, which the destructor does, or isValid once the
        // node has left the tree.
        data->refreshBroadcaster.addListener (*this, [] (ChildReference& r, juce::ValueTree tree, RefreshType type, bool recursive)
        {
            onRefresh (r, tree, type, recursive);
        }, false);
    }

    registerChildReferenceMethods();
}

// Undoes what the constructor and the setters attached. The data pointer is dropped only after the
// broadcaster, which is reached through it, has let go of this reference.
ChildReference::~ChildReference()
{
    if (auto* mc = getControllerOfContainer())
        mc->getUserPresetHandler().removeStateManager (this);

    controlCallback.clear();
    childCallback.clear();
    lastValue = juce::var::undefined();

    if (data != nullptr)
        data->refreshBroadcaster.removeListener (*this);

    valueListener.cancel();
    childListener.cancel();
    data = nullptr;
    graphics = nullptr;
}

// The container can be gone while a script still holds the reference, so the result may be null
// and callers have to check it.
MainController* ChildReference::getControllerOfContainer() const
{
    auto* c = container.get();
    return c != nullptr ? c->getMainControllerOfComponent() : nullptr;
}

// A query with a side effect: the first call that finds the node outside the data tree takes the
// reference off the broadcaster and sets the removed flag. Nothing in this class clears that flag,
// so the reference stays invalid even if the same node is put back later.
bool ChildReference::isValid()
{
    if (removed || container.get() == nullptr || data == nullptr)
        return false;

    if (isDescendantOrSelf (data->dataTree, node))
        return true;

    data->refreshBroadcaster.removeListener (*this);
    removed = true;
    return false;
}

// Ends the use of the reference while the object lives on, as scripts may still hold it. The flag
// goes first so that anything arriving meanwhile is turned away by isValid. The value goes out of
// the given tree without an undo step.
void ChildReference::invalidate (juce::ValueTree oldValues)
{
    removed = true;
    controlCallback.clear();
    childCallback.clear();
    paintRoutine.clear();
    valueListener.cancel();
    childListener.cancel();

    const juce::Identifier id (node[C::id].toString());

    if (oldValues.isValid() && id.isValid() && oldValues.hasProperty (id))
        oldValues.removeProperty (id, nullptr);

    lastValue = juce::var();
}

//==============================================================================
juce::var ChildReference::getValue() const
{
    // Needs the data but not isValid, so a reference whose node was taken out can still be read.
    if (data == nullptr)
        return {};

    const juce::Identifier id (node[C::id].toString());

    if (id.isValid())
        if (auto* v = data->valuesTree.getPropertyPointer (id))
            return *v;

    return node[C::defaultValue];
}

void ChildReference::setValue (const juce::var& newValue, juce::UndoManager* um)
{
    if (! isValid())
        return;

    const juce::Identifier id (node[C::id].toString());

    // Leaving out this reference's own listener keeps setValue from running its control callback;
    // other listeners of the values tree are told as usual. A script that wants the callback calls
    // changed() afterwards.
    if (id.isValid())
        data->valuesTree.setPropertyExcludingListener (&valueListener, id, newValue, um);
}

// Notifies through the value listener, if one is watching, and through the broadcaster, whose
// message comes back in onRefresh. Both lead to onValueChange, where the comparison with lastValue
// keeps the control callback from running twice for one value.
void ChildReference::changed()
{
    if (! isValid())
        return;

    if (! valueListener.getWatchedIds().isEmpty())
        valueListener.sendMessageForAllProperties();

    sendRefresh (RefreshType::changed, false);
}

void ChildReference::sendRefresh (RefreshType type, bool recursive)
{
    // The message carries the node, as the broadcaster is shared by the references of the
    // container and a receiver has to tell whether it is meant. It is sent asynchronously, so
    // nothing has happened yet when this returns.
    if (data != nullptr)
        data->refreshBroadcaster.sendMessage (juce::sendNotificationAsync, node, type, recursive);
}

// Passes a value on only if it differs from the last one. After setValue(0.5), calling changed()
// twice runs the callback once. juce::var compares across number types, so 1 followed by 1.0 is no
// change either.
void ChildReference::onValueChange (const juce::var& value)
{
    if (! isValid() || value.isVoid() || value == lastValue)
        return;

    // Stored before the call, so a callback that calls changed() with the same value ends at the
    // check above instead of recursing. It is stored without a callback too.
    lastValue = value;

    if (controlCallback.isValid())
        controlCallback.callWithOneArgument (value);
}

void ChildReference::setControlCallback (const juce::var& f)
{
    if (! isValid())
        return;

    // Built on the side first: an argument that is no usable function returns below and leaves the
    // callback set earlier in place.
    WeakCallbackHolder holder (getScriptProcessor(), this, f, 1);

    if (! holder.isValid())
        return;

    controlCallback = std::move (holder);
    controlCallback.bindThisObject (this);
    controlCallback.holdFunctionStrongly();
    controlCallback.setHighPriority (true);

    const juce::Identifier id (node[C::id].toString());

    // Without an id there is no entry in the values tree to watch. The callback stays set and can
    // still be reached through changed(), with the node's default as the value.
    if (! id.isValid())
        return;

    juce::WeakReference<ChildReference> weakThis (this);

    // Watches just the one entry, under the id the node has at this moment. The weak reference
    // keeps the listener, a member of this object, from holding its owner alive.
    valueListener.setCallback (data->valuesTree, { id }, valuetree::AsyncMode::Synchronously,
                               [weakThis] (const juce::Identifier&, const juce::var& v)
    {
        if (auto* r = weakThis.get())
            r->onValueChange (v);
    });
}

void ChildReference::setChildCallback (const juce::var& f)
{
    if (! isValid())
        return;

    WeakCallbackHolder holder (getScriptProcessor(), this, f, 2);

    if (! holder.isValid())
        return;

    // The listener reports the children that exist as added when it is attached: those are
    // no changes, so the callback is set only afterwards.
    childCallback.clear();

    juce::WeakReference<ChildReference> weakThis (this);

    // While this attaches, childCallback is empty and the lambda returns early, which is what
    // swallows the reports of the existing children. Setting the callback before this line would
    // call the script once for each of them.
    childListener.setCallback (node, valuetree::AsyncMode::Synchronously,
                               [weakThis] (juce::ValueTree& child, bool wasAdded)
    {
        auto* r = weakThis.get();

        if (r == nullptr || ! r->childCallback.isValid() || ! r->isValid())
            return;

        // The id is read from the child's own tree, so it is there for a child that was just
        // removed as well; the second argument is then false.
        const juce::var args[] = { child[C::id], wasAdded };
        r->childCallback.call (args, 2);
    });

    childCallback = std::move (holder);
    childCallback.bindThisObject (this);
    childCallback.holdFunctionStrongly();
}

void ChildReference::setPaintRoutine (const juce::var& f)
{
    if (! isValid())
        return;

    WeakCallbackHolder holder (getScriptProcessor(), this, f, 1);

    if (! holder.isValid())
        return;

    paintRoutine = std::move (holder);
    paintRoutine.bindThisObject (this);
    paintRoutine.holdFunctionStrongly();

    // The graphics object belongs to the node and not to the reference: a second reference to the
    // same node, or a second paint routine, draws into the object that data already lists.
    if (auto* existing = data->getGraphicsObject (node))
    {
        graphics = existing;
    }
    else
    {
        graphics = new ScriptingObjects::GraphicsObject (getScriptProcessor(), this);
        data->graphicsList.add (new dyncomp::Data::GraphicsEntry (node, graphics.get()));
    }

    // Calls the handler directly, so the first paint is queued at once without a round trip
    // through the broadcaster. The routine itself still runs later, on the script thread pool.
    onRefresh (*this, node, RefreshType::repaint, false);
}

// Receives the messages of the shared broadcaster. It acts on changed and repaint; the other
// refresh types pass through without effect here.
void ChildReference::onRefresh (ChildReference& r, const juce::ValueTree& tree, RefreshType type, bool)
{
    if (r.removed || r.container.get() == nullptr || ! r.isValid())
        return;

    if (type == RefreshType::changed)
    {
        // The value is read on arrival and not when the message was sent: if a script sets 0.2 and
        // then 0.8 with changed() after each, a late message finds 0.8.
        if (tree == r.node)
            r.onValueChange (r.getValue());

        return;
    }

    if (type != RefreshType::repaint || ! r.paintRoutine.isValid())
        return;

    auto* mc = r.getControllerOfContainer();
    auto* pool = mc != nullptr ? mc->getJavascriptThreadPoolIfExists() : nullptr;

    if (pool == nullptr)
        return;

    // A strong pointer, unlike the weak ones in the listeners: the task may run after the script
    // has dropped its last reference, and it needs the object until the end.
    ChildReference::Ptr keepAlive (&r);

    pool->addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, r.getOwnerProcessor(),
                   [keepAlive] (Processor*) -> juce::Result
    {
        // Checked again because invalidate() may have cleared the routine between queueing and
        // running.
        if (keepAlive->graphics != nullptr && keepAlive->paintRoutine.isValid())
        {
            const juce::var args[] = { juce::var (keepAlive->graphics.get()) };
            // Has to finish before the flush, which passes on the drawing actions that the routine
            // has recorded in the graphics object.
            keepAlive->paintRoutine.callSync (args, 1);
            keepAlive->graphics->drawActionHandler.flush();
        }

        return juce::Result::ok();
    });
}

juce::var ChildReference::addChildComponent (const juce::var& description)
{
    if (! isValid())
        return {};

    juce::Rectangle<int> area;

    // A bounds property wins over x, y, width and height. Its numbers are rounded, while the
    // single ones are cut: 10.6 as the x of bounds becomes 11, as a plain x it becomes 10. A
    // description without sizes gets 128 by 50.
    if (auto* o = description.getDynamicObject(); o != nullptr && o->hasProperty (C::bounds))
    {
        const auto r = getRectangleFromVar (o->getProperty (C::bounds));
        area = { juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                 juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()) };
    }
    else
    {
        area = { (int) description.getProperty (C::x, 0), (int) description.getProperty (C::y, 0),
                 (int) description.getProperty (C::width, 128), (int) description.getProperty (C::height, 50) };
    }

    auto child = dyncomp::Data::fromJSON (description, area);

    if (! child.isValid())
        return {};

    // The child joins the tree before its reference is requested, because isValid accepts a
    // reference only if its node lies below the data root.
    node.appendChild (child, undoManager);

    if (auto* c = container.get())
        return c->getOrCreateChildReference (child);

    return {};
}

// Works in two steps: the stored values go at once, the node itself later on the message thread.
// Until then isValid still returns true for this reference.
void ChildReference::removeFromParent()
{
    juce::UndoManager* um = nullptr;

    // The parent's flag decides about undo here, not that of the node, since it is the parent's
    // list of children that changes. For a node without a parent the flag reads as void, hence
    // false.
    if (auto* mc = getControllerOfContainer(); mc != nullptr && (bool) node.getParent()[C::useUndoManager])
        um = mc->getControlUndoManager();

    if (! isValid())
        return;

    controlCallback.clear();

    // A second handle to the same tree, not a copy, so removing from it changes the container's
    // values.
    auto values = data->valuesTree;

    valuetree::Helpers::forEach (node, [&values, um] (juce::ValueTree& t)
    {
        const juce::Identifier id (t[C::id].toString());

        if (id.isValid())
            values.removeProperty (id, um);
    });

    juce::WeakReference<ChildReference> weakThis (this);

    juce::MessageManager::callAsync ([weakThis, um]
    {
        if (auto* r = weakThis.get())
        {
            auto parent = r->node.getParent();

            // Two calls in a row queue two removals; the second one finds no parent any more and
            // does nothing.
            if (parent.isValid())
                parent.removeChild (r->node, um);
        }
    });
}

void ChildReference::removeAllChildren()
{
    if (! isValid())
        return;

    juce::WeakReference<ChildReference> weakThis (this);

    juce::MessageManager::callAsync ([weakThis]
    {
        // Runs from the last child to the first, as each removal shifts the indices behind it. The
        // stored values of the children are not touched by this method.
        if (auto* r = weakThis.get())
            for (int i = r->node.getNumChildren(); --i >= 0;)
                r->node.removeChild (i, r->undoManager);
    });
}

//==============================================================================
juce::String ChildReference::writeStateText (const juce::ValueTree& state)
{
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock block;

    // A failed compression gives an empty text, which callers have to take as no state.
    if (! compressor.compress (state, block).wasOk())
        return {};

    return block.toBase64Encoding();
}

juce::String ChildReference::toBase64 (bool includeValues) const
{
    if (data == nullptr || ! node.isValid())
        return {};

    // The copy is kept as "Component", which a restore looks for, whatever the widget's own
    // tree is called: the root of a container is its "ContentProperties" list.
    juce::ValueTree copy (C::Component);
    // The copy is needed because a ValueTree can have only one parent: appending the node itself
    // to the state would clash with its place in the container.
    copy.copyPropertiesAndChildrenFrom (node, nullptr);

    // The finished state is a root named after the widget with a Component child and, if asked
    // for, a Values child. For "Knob1" that is Knob1 holding Component and Values.
    juce::ValueTree state (stateTypeOf (node));
    state.appendChild (copy, nullptr);

    if (includeValues)
    {
        juce::ValueTree values (dynamicValuesId());
        const auto& source = data->valuesTree;

        // Collects the values by the ids found below this node, so those of widgets elsewhere in
        // the container do not get into the state.
        valuetree::Helpers::forEach (node, [&values, &source] (juce::ValueTree& t)
        {
            const juce::Identifier id (t[C::id].toString());

            if (id.isValid())
                values.setProperty (id, source[id], nullptr);
        });

        state.appendChild (values, nullptr);
    }

    return writeStateText (state);
}

juce::Result ChildReference::readStateText (const juce::String& text, juce::ValueTree& component, juce::ValueTree& values)
{
    // Cleared first, so each early return leaves both results invalid, whatever the caller passed
    // in.
    component = {};
    values = {};

    juce::MemoryBlock compressed;

    if (! ComplexDataBase64::decode (text.trim(), compressed, maxStateSize) || compressed.isEmpty())
        return juce::Result::fail ("not a state text of a dynamic component");

    juce::uint64 expandedSize = 0;

    // The size query reports broken data by throwing a juce::String; it is turned into a Result
    // here so that callers have one way of failing to handle.
    try
    {
        expandedSize = zstd::Helpers::getDecompressedSize (compressed.getData(), compressed.getSize());
    }
    catch (const juce::String& error)
    {
        return juce::Result::fail ("the state does not expand: " + error);
    }

    // The claimed size is checked before expanding: a short text can announce a huge result, and
    // this turns it down before memory is taken for it.
    if (expandedSize == 0 || expandedSize > maxStateSize)
        return juce::Result::fail ("the state claims " + juce::String ((juce::int64) expandedSize) + " bytes");

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock expanded;

    if (auto r = compressor.expand (compressed, expanded); r.failed())
        return juce::Result::fail ("the state does not expand: " + r.getErrorMessage());

    auto state = ValueTreeStreamValidator::readSafely (expanded.getData(), expanded.getSize());

    if (! state.isValid())
        return juce::Result::fail ("the state holds no value tree");

    // The type of the root is not compared with anything, so a state saved from one widget can be
    // loaded into another. A missing Values child is no error: values stays invalid and
    // restoreState takes that as a state without values.
    component = state.getChildWithName (C::Component);
    values = state.getChildWithName (dynamicValuesId());

    if (! component.isValid())
    {
        values = {};
        return juce::Result::fail ("the state holds no component");
    }

    return juce::Result::ok();
}

// Rebuilds target in place, so references to it keep their node. The children are replaced by new
// trees, so references to the old children turn invalid.
void ChildReference::restoreState (juce::ValueTree target, juce::ValueTree valuesTree, const juce::ValueTree& component,
                                   const juce::ValueTree& storedValues, juce::UndoManager* um)
{
    // The values of the widgets that the restore replaces: those of the other widgets of the
    // container are theirs and stay.
    juce::Array<juce::Identifier> replacedIds;

    std::function<void (const juce::ValueTree&)> collectIds = [&] (const juce::ValueTree& t)
    {
        if (const auto id = t[C::id].toString(); id.isNotEmpty())
            replacedIds.addIfNotAlreadyThere (juce::Identifier (id));

        for (const auto& child : t)
            collectIds (child);
    };

    // Has to run before the children are removed, as the ids inside the widget cannot be found
    // afterwards.
    collectIds (target);

    // A state saved without values leaves the values as they are: taking the children out and
    // putting them back would otherwise drop the values of the widgets inside and write their
    // defaults again, so the values held now are put back once the widget is rebuilt.
    const auto valuesBefore = valuesTree.isValid() && ! storedValues.isValid() ? valuesTree.createCopy() : juce::ValueTree();

    for (int i = target.getNumChildren(); --i >= 0;)
        target.removeChild (i, um);

    target.removeAllProperties (um);

    if (component.isValid())
    {
        target.copyPropertiesFrom (component, um);

        // The child still belongs to the component tree, and a tree with a parent cannot be
        // appended elsewhere, hence the copy.
        for (const auto& child : component)
            target.appendChild (child.createCopy(), um);
    }

    if (storedValues.isValid() && valuesTree.isValid())
    {
        // Example: the widget held A and B, and the state stores only A = 0.3. B is removed, A
        // becomes 0.3, and the value of a widget C outside stays.
        for (const auto& id : replacedIds)
            if (! storedValues.hasProperty (id))
                valuesTree.removeProperty (id, um);

        for (int i = 0; i < storedValues.getNumProperties(); ++i)
        {
            const auto id = storedValues.getPropertyName (i);
            valuesTree.setProperty (id, storedValues[id], um);
        }
    }
    else if (valuesBefore.isValid())
    {
        // First drops the entries that appeared during the rebuild, backwards because of the
        // shifting indices, then writes the earlier values back over whatever the rebuild has
        // left.
        for (int i = valuesTree.getNumProperties(); --i >= 0;)
            if (const auto id = valuesTree.getPropertyName (i); ! valuesBefore.hasProperty (id))
                valuesTree.removeProperty (id, um);

        for (int i = 0; i < valuesBefore.getNumProperties(); ++i)
        {
            const auto id = valuesBefore.getPropertyName (i);
            valuesTree.setProperty (id, valuesBefore[id], um);
        }
    }
}

// The text is read and checked right away, but the tree changes later on the message thread. True
// therefore means that the text was accepted, and a script that reads the component directly
// afterwards still sees the old state.
bool ChildReference::fromBase64 (const juce::String& text)
{
    if (! isValid())
        return false;

    juce::ValueTree component, values;

    if (auto r = readStateText (text, component, values); r.failed())
    {
        if (auto* mc = getControllerOfContainer())
            mc->getConsoleHandler().addConsoleMessage ("fromBase64: " + r.getErrorMessage() + "; the component stays as it is",
                                                       MainController::CodeHandler::Error, getOwnerProcessor());
        return false;
    }

    juce::WeakReference<ChildReference> weakThis (this);

    // The captured trees are counted handles, so they outlive this call. Only the reference itself
    // can disappear, which the weak pointer covers.
    juce::MessageManager::callAsync ([weakThis, component, values]
    {
        if (auto* r = weakThis.get(); r != nullptr && r->data != nullptr)
            restoreState (r->node, r->data->valuesTree, component, values, r->undoManager);
    });

    return true;
}

//==============================================================================
const juce::Array<juce::Identifier>& ChildReference::getKnownPropertyIds()
{
    // The list that setDotProperty accepts, built on first use and shared by all references. The
    // script method "set" does not consult it and takes other names too.
    static const juce::Array<juce::Identifier> ids
    {
        C::id, C::index, C::type, C::text, C::enabled, C::visible, C::tooltip, C::class_, C::defaultValue,
        C::useUndoManager, C::elementStyle, C::parentComponent, C::x, C::y, C::width, C::height,
        C::isMomentary, C::radioGroupId, C::setValueOnClick, C::useCustomPopup, C::items, C::editable,
        C::multiline, C::updateEachKey, C::popupMenuAlign, C::min, C::max, C::middlePosition, C::stepSize,
        C::mode, C::suffix, C::style, C::showValuePopup, C::processorId, C::parameterId, C::filmstripImage,
        C::numStrips, C::isVertical, C::scaleFactor, C::animationSpeed, C::dragMargin, C::bgColour,
        C::itemColour, C::itemColour2, C::textColour
    };

    return ids;
}

// Turns the tree into nested objects by recursion. Children go into a "childComponents" array,
// which is left out if there are none.
juce::var ChildReference::toJSONObject (const juce::ValueTree& tree)
{
    auto* o = new juce::DynamicObject();
    juce::var result (o);

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        o->setProperty (name, tree[name]);
    }

    if (tree.getNumChildren() > 0)
    {
        juce::Array<juce::var> children;

        for (const auto& child : tree)
            children.add (toJSONObject (child));

        o->setProperty ("childComponents", children);
    }

    return result;
}

bool ChildReference::setDotProperty (const juce::Identifier& name, const juce::var& newValue)
{
    // False tells the caller that the name is no component property, and the node is left
    // unchanged.
    if (! getKnownPropertyIds().contains (name))
        return false;

    node.setProperty (name, newValue, undoManager);
    return true;
}

juce::var ChildReference::getDotProperty (const juce::Identifier& name) const
{
    // Unlike the script method "get", this does not look up a default: a property that is not set
    // on the node reads as void.
    return node[name];
}

void ChildReference::writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces)
{
    JSONWriter::write (out, toJSONObject (node), allOnOneLine, maximumDecimalPlaces, -1, indentLevel);
}

bool ChildReference::writeToStream (juce::OutputStream& out)
{
    return ValueStream::writeAsDynamicObject (out, toJSONObject (node));
}

// Packs the whole state, values included, as one base64 text into a single property, so the preset
// tree needs no knowledge of the widgets inside.
juce::ValueTree ChildReference::exportAsValueTree() const
{
    juce::ValueTree v (getUserPresetStateId());
    v.setProperty (dynamicStateId(), toBase64 (true), nullptr);
    return v;
}

void ChildReference::restoreFromValueTree (const juce::ValueTree& v)
{
    // The result is not passed on: a text that cannot be read leaves the component as it is, and
    // fromBase64 reports the reason on the console.
    fromBase64 (v[dynamicStateId()].toString());
}

juce::Identifier ChildReference::getUserPresetStateId() const
{
    return stateTypeOf (node);
}

// The value is reset at once, while the children go later on the message thread, so they are still
// in the tree when changed() is called.
void ChildReference::resetUserPresetState()
{
    if (isValid())
        removeAllChildren();

    // A node without a default keeps its value; its widget is told either way, as the node
    // lost its children.
    const auto defaultValue = node[C::defaultValue];

    // Goes without an undo step, and setValue skips this reference's own listener; the changed()
    // below is what brings the new value to the control callback.
    if (! defaultValue.isVoid() && ! defaultValue.isUndefined())
        setValue (defaultValue, nullptr);

    changed();
}

} // namespace kobu::ScriptingApi
