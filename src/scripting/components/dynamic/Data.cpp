/*
 * Turns a JSON description into two trees, one of component nodes and one of values keyed by
 * component id, and keeps them in step. The constructor builds both trees first and attaches the
 * child listener last, since its callback writes the values tree and fills the handler list. Adds
 * and removals that the listener reports go through onChildAdd, which creates or deletes the
 * node's handler and sets or drops its value. Handlers share the model's values tree, because
 * copies of a juce::ValueTree refer to one node, so written values reach them through their
 * listeners.
 */
#include "scripting/components/dynamic/Data.h"

#include "complexdata/ExternalData.h"
#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "scripting/components/dynamic/ComplexDataHandler.h"
#include "scripting/components/dynamic/DragContainerHandler.h"
#include "scripting/graphics/GraphicsObject.h"
#include "scripting/graphics/ScriptRectangle.h"
#include "update/ValueTreeHelpers.h"

namespace kobu::dyncomp
{

namespace C = ComponentIds;

namespace
{
    /** The short widget name of a stored interface's component type ("ScriptSlider" to
        "Slider"); other types as they are.
    */
    juce::var shortDynamicTypeName (const juce::var& type)
    {
        static const char* const scriptTypes[] = { "ScriptButton", "ScriptSlider", "ScriptComboBox",
                                                   "ScriptLabel", "ScriptPanel", "ScriptViewport" };
        const auto text = type.toString();

        for (auto* t : scriptTypes)
            if (text == t)
                return text.fromFirstOccurrenceOf ("Script", false, false);

        return type;
    }
} // namespace

//==============================================================================
Data::SubDataHandler::SubDataHandler (Data& model, const juce::ValueTree& node)
    : ControlledObject (model.getMainController()),
      id (node[C::id].toString()),
      data (node),
      values (model.valuesTree)
{
}

Data::SubDataHandler::~SubDataHandler()
{
    valueListener.cancel();
}

void Data::SubDataHandler::onValueChange (const juce::Identifier&, const juce::var&) {}

// Kept out of the base constructor because a virtual call made there would reach the empty base
// onValueChange; a derived constructor calls it once its own members exist.
void Data::SubDataHandler::initValueListener()
{
    if (id.isNull())
        return;

    // Synchronous delivery means the handler has acted by the time the setProperty call on the
    // values tree returns.
    valueListener.setCallback (values, { id }, valuetree::AsyncMode::Synchronously,
                               [this] (const juce::Identifier& changedId, const juce::var& newValue)
    {
        onValueChange (changedId, newValue);
    });
}

//==============================================================================
Data::GraphicsEntry::GraphicsEntry (const juce::ValueTree& n, ScriptingObjects::GraphicsObject* g)
    : node (n), graphics (g)
{
}

Data::GraphicsEntry::~GraphicsEntry() = default;

//==============================================================================
Data::Data (MainController* mc, const juce::var& description, juce::Rectangle<int> area)
    : ControlledObject (mc)
{
    // The object is shared with the description by reference, not cloned; the pointer stays null
    // for an array or an object without that property.
    if (auto* o = description.getDynamicObject(); o != nullptr && ! description.isArray())
        if (auto* tiles = o->getProperty (C::FloatingTileData).getDynamicObject())
            floatingTileData = tiles;

    undoManager = mc != nullptr ? mc->getControlUndoManager() : nullptr;
    dataTree = fromJSON (description, area);
    valuesTree = juce::ValueTree (juce::Identifier ("Values"));

    refreshBroadcaster.setEnableQueue (refreshQueueCapacity);
    refreshBroadcaster.setCopyListenersBeforeSend (true);

    if (mc != nullptr)
        refreshBroadcaster.enableLockFreeUpdate (mc->getGlobalUIUpdater());

    childListener.setParentTypes ({ C::Component });
    childListener.setCallback (dataTree, valuetree::AsyncMode::Synchronously,
                               [this] (juce::ValueTree& child, bool wasAdded) { onChildAdd (child, wasAdded); });
}

Data::~Data()
{
    // Cancelled first, as its callback adds to and removes from the handler list that is cleared
    // below.
    childListener.cancel();
    graphicsList.clear();
    subDataHandlers.clear();
}

//==============================================================================
juce::ValueTree Data::fromJSON (const juce::var& description, juce::Rectangle<int> area)
{
    // Two forms are accepted: an object that wraps its components in "ContentProperties", or the
    // component object or array itself.
    const auto* o = description.getDynamicObject();
    const auto source = (o != nullptr && ! description.isArray() && o->hasProperty (C::ContentProperties))
                            ? o->getProperty (C::ContentProperties)
                            : description;

    auto tree = createComponentTree (source);

    if (! tree.isValid())
        return tree;

    // The area replaces any position and size that the root brought along; a list root carries
    // bounds from here on too.
    tree.setProperty (C::x, area.getX(), nullptr);
    tree.setProperty (C::y, area.getY(), nullptr);
    tree.setProperty (C::width, area.getWidth(), nullptr);
    tree.setProperty (C::height, area.getHeight(), nullptr);

    valuetree::Helpers::forEach (tree, [] (juce::ValueTree& node)
    {
        if (node.hasProperty (C::type))
            node.setProperty (C::type, shortDynamicTypeName (node[C::type]), nullptr);

        // createComponentTree has already split "bounds" into its parts and the root has the area,
        // so this fallback meets only nodes that gave no width at all.
        if (! node.hasProperty (C::width))
            node.setProperty (C::width, 128, nullptr);

        if (! node.hasProperty (C::height))
            node.setProperty (C::height, 50, nullptr);

        // A child of "Panel1" stores "Panel1"; the root stores void, and so do the children of a
        // list, which has no id.
        const auto parent = node.getParent();
        node.setProperty (C::parentComponent, parent.isValid() ? parent[C::id] : juce::var(), nullptr);
        return false;
    });

    return tree;
}

juce::ValueTree Data::createComponentTree (const juce::var& value)
{
    if (auto* list = value.getArray())
    {
        juce::ValueTree tree (C::ContentProperties);

        // Elements that are neither objects nor arrays give an invalid tree and are left out, so
        // an object, the number 5 and another object yield two children.
        for (const auto& element : *list)
            if (auto child = createComponentTree (element); child.isValid())
                tree.appendChild (child, nullptr);

        return tree;
    }

    auto* object = value.getDynamicObject();

    if (object == nullptr)
        return {};

    juce::ValueTree tree (C::Component);
    static const juce::Identifier childComponents ("childComponents");

    for (const auto& property : object->getProperties())
    {
        if (property.name == childComponents)
            continue;

        // Properties are copied in the object's own order, so an "x" that follows "bounds"
        // overrides its part, while one that precedes it is overwritten.
        if (property.name == C::bounds)
        {
            const auto r = getRectangleFromVar (property.value);
            tree.setProperty (C::x, (double) r.getX(), nullptr);
            tree.setProperty (C::y, (double) r.getY(), nullptr);
            tree.setProperty (C::width, (double) r.getWidth(), nullptr);
            tree.setProperty (C::height, (double) r.getHeight(), nullptr);
            continue;
        }

        // Copying a var that holds an array or object shares it, so a later change inside the
        // description shows in the node too.
        tree.setProperty (property.name, property.value, nullptr);
    }

    if (auto* children = object->getProperty (childComponents).getArray())
        for (const auto& element : *children)
            if (auto child = createComponentTree (element); child.isValid())
                tree.appendChild (child, nullptr);

    return tree;
}

//==============================================================================
void Data::onChildAdd (const juce::ValueTree& node, bool wasAdded)
{
    const juce::Identifier valueId (node[C::id].toString());
    const auto type = node[C::type].toString();

    auto removeHandlerOf = [this] (const juce::ValueTree& n)
    {
        for (int i = 0; i < subDataHandlers.size(); ++i)
        {
            // juce::ValueTree compares the identity of the node, not its contents, so two
            // components with equal properties keep separate handlers.
            if (subDataHandlers[i]->getNode() == n)
            {
                subDataHandlers.remove (i);
                return;
            }
        }
    };

    using DataType = brel::ExternalData::DataType;

    for (auto t : { DataType::Table, DataType::SliderPack, DataType::AudioFile, DataType::FilterCoefficients, DataType::DisplayBuffer })
    {
        if (type == brel::ExternalData::getDataTypeName (t))
        {
            if (wasAdded)
                subDataHandlers.add (new ComplexDataHandler (*this, node, t));
            else
                removeHandlerOf (node);
        }
    }

    if (type == "DragContainer")
    {
        if (wasAdded)
            subDataHandlers.add (new DragContainerHandler (*this, node));
        else
            removeHandlerOf (node);
    }

    if (wasAdded)
    {
        // An added node with a default takes it even where its id holds a value already; a
        // widget that restores its saved state without values puts the values back itself.
        const auto defaultValue = node[C::defaultValue];

        // A handler made above is already listening, so it receives this default at once; for a
        // drag container that applies the effect order.
        if (! defaultValue.isVoid() && ! defaultValue.isUndefined())
            valuesTree.setProperty (valueId, defaultValue, nullptr);
    }
    else
    {
        // The handler is gone by now and does not see the removal; a component added again later
        // does not get the old value back.
        valuesTree.removeProperty (valueId, nullptr);
    }
}

ScriptingObjects::GraphicsObject* Data::getGraphicsObject (const juce::ValueTree& node) const
{
    for (auto* e : graphicsList)
        if (e->node == node)
            return e->graphics.get();

    return nullptr;
}

} // namespace kobu::dyncomp
