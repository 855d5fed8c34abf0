/*
 * Implements the common part of a node as a wrapper around its ValueTree: the tree holds the
 * stored state, and the object adds live parameters, listeners and script methods on top.
 * Construction fills in missing properties and starts the bypass listener, createParameters then
 * matches the stored parameter list with the expected one, and prepare sends the stored values to
 * the setters. Structural edits such as moves and bypass connections are made in the tree with the
 * network's undo manager. The network is reached through a reference that may have become null, so
 * methods test it before use.
 */
#include "nodegraph/NodeBase.h"

#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/network/DragDescription.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ranges/RangeHelpers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <optional>

namespace vantra
{

namespace NodeBaseHelpers
{
    /** The first bypass connection of the node id, depth first in document order. */
    juce::ValueTree findBypassConnection (const juce::ValueTree& tree, const juce::String& nodeId)
    {
        // The tree itself is tested before its children, so the search can start at any level,
        // from the whole network down to a single connection.
        if (tree.hasType ("Connection") && tree["NodeId"].toString() == nodeId
            && tree["ParameterId"].toString() == "Bypassed")
            return tree;

        for (const auto& child : tree)
            if (auto c = findBypassConnection (child, nodeId); c.isValid())
                return c;

        return {};
    }

    /** Removes the first bypass connection of the node from a connection list. */
    void removeBypassConnection (juce::ValueTree connections, const juce::String& nodeId, juce::UndoManager* um)
    {
        for (auto c : connections)
        {
            // Only connections whose target is the bypass state count; one from the same source to
            // an ordinary parameter of the node stays.
            if (c["NodeId"].toString() == nodeId && c["ParameterId"].toString() == "Bypassed")
            {
                // The removal changes the list being iterated, so the function returns at once
                // instead of moving the iterator on.
                connections.removeChild (c, um);
                return;
            }
        }
    }

    /** A switch-target number of a text ("2"), -1 when it is none. */
    juce::var toVar (juce::ReferenceCountedObject* o)
    {
        // A null pointer becomes a void var rather than a var holding a null object, so a script
        // sees "nothing found" and isObject() is false.
        return o != nullptr ? juce::var (o) : juce::var();
    }

    /** The body of the script method "getOrCreateParameter": the parameter that the data
        names; for a container a new one when there is none: "ID", the range of the data's
        range properties, "ModColour" 0, "ExternalModulation" "Disabled", empty "Page" and
        "SubGroup", and, only when the data gives "DefaultValue" (or "defaultValue"), that
        default (0 for NaN, infinite and subnormal values) clamped into the range and snapped
        to its step as "DefaultValue" and "Value". Appended with the node's undo manager.
    */
    juce::var getOrCreateParameter (NodeBase& node, const juce::var& data)
    {
        // Going through the script method gives the same lookup rules as a script call: a number
        // is an index, an object is searched by its "ID" and other data is taken as the ID text.
        auto existing = node.getScriptMethods().call ("getParameter", { data });

        // For a node that is no container the failed lookup is the answer: a void var, with no
        // change to the tree.
        if (existing.isObject() || dynamic_cast<NodeContainer*> (&node) == nullptr)
            return existing;

        const auto id = data.isObject() ? data.getProperty ("ID", {}).toString() : data.toString();

        // The ID is checked before anything is built, so a refused name leaves no half-made
        // parameter in the tree.
        if (id.isEmpty() || ! juce::Identifier::isValidIdentifier (id))
            return {};

        auto range = data.isObject() ? RangeHelpers::getDoubleRangeFromObject (data, RangeHelpers::getIdSetOf (data))
                                     : ParameterRange();

        juce::ValueTree p ("Parameter");
        p.setProperty ("ID", id, nullptr);

        // Kept optional because a default of 0 and no default at all differ: without one, neither
        // "DefaultValue" nor "Value" is written to the tree.
        std::optional<double> defaultValue;

        if (auto* obj = data.getDynamicObject())
        {
            if (obj->hasProperty ("DefaultValue"))
                defaultValue = (double) obj->getProperty ("DefaultValue");
            else if (obj->hasProperty ("defaultValue"))
                defaultValue = (double) obj->getProperty ("defaultValue");
        }

        if (defaultValue.has_value())
        {
            auto d = *defaultValue;

            // NaN, infinities, zero and subnormal values all become 0.
            if (! std::isfinite (d) || std::fpclassify (d) == FP_SUBNORMAL)
                d = 0.0;

            // The range may run backwards, while jlimit needs its lower limit first. A start of 10
            // and an end of 0 give lo = 0 and hi = 10, so a default of 12 is clamped to 10 before
            // it is snapped.
            const auto lo = juce::jmin (range.range.start, range.range.end), hi = juce::jmax (range.range.start, range.range.end);
            defaultValue = range.range.snapToLegalValue (juce::jlimit (lo, hi, d));
        }

        // The new tree is not attached yet, so its properties are written without the undo
        // manager; the later append carries the finished parameter in a single undoable action.
        RangeHelpers::storeDoubleRange (p, range, nullptr);

        if (data.isObject() && data.hasProperty ("mode"))
            p.setProperty ("TextToValueConverter", data["mode"], nullptr);

        p.setProperty ("ModColour", 0, nullptr);
        p.setProperty ("ExternalModulation", "Disabled", nullptr);
        p.setProperty ("Page", juce::String(), nullptr);
        p.setProperty ("SubGroup", juce::String(), nullptr);

        if (defaultValue.has_value())
        {
            p.setProperty ("DefaultValue", *defaultValue, nullptr);
            p.setProperty ("Value", *defaultValue, nullptr);
        }

        auto* um = node.getUndoManager();
        node.getValueTree().getOrCreateChildWithName ("Parameters", um).appendChild (p, um);
        // Nothing in this function builds the Parameter object. It is looked up after the append,
        // and the result is void unless the tree change has led to one by then.
        return toVar (node.getParameter (id));
    }
} // namespace NodeBaseHelpers

//==============================================================================
NodeBase::Holder::~Holder()
{
    // The root and the node list are let go first; weak references to the holder are cleared last,
    // so they still resolve while nodes are being released.
    root = nullptr;
    nodes.clear();
    masterReference.clear();
}

//==============================================================================
NodeBase::DynamicBypassParameter::DynamicBypassParameter (NodeBase* n, double rangeStart, double rangeEnd)
    : node (n),
      start (rangeStart),
      end (rangeEnd)
{
    // Remembers the path the node had before this parameter took over its bypass state; the
    // destructor writes it back.
    if (n != nullptr)
        savedBypassSource = n->bypassSourcePath;
}

NodeBase::DynamicBypassParameter::~DynamicBypassParameter()
{
    // The node can be gone before this parameter is, in which case there is nothing to restore.
    if (auto* n = node.get())
        n->bypassSourcePath = savedBypassSource;
}

void NodeBase::DynamicBypassParameter::call (double v) noexcept
{
    lastValue.store (v, std::memory_order_relaxed);

    // Written so that a NaN, which compares false with everything, bypasses.
    bypassed = ! (v >= start && v <= end);

    // The guard flag is back as it was however the change ends.
    if (auto* n = node.get())
    {
        const juce::ScopedValueSetter<bool> guard (n->guardFlag, false);
        n->setBypassed (bypassed);
    }
}

//==============================================================================
NodeBase::NodeBase() = default;

NodeBase::NodeBase (DspNetwork* n, juce::ValueTree tree)
    : nodeTree (std::move (tree)),
      network (n)
{
    constructionId = nodeTree.getProperty ("ID").toString();

    auto* um = getUndoManager();

    // A missing "Bypassed" or "Name" is added through the undo manager, unlike "NodeColour" and
    // "Comment" further down, which are written directly and so leave no undo step.
    if (! nodeTree.hasProperty ("Bypassed"))
        nodeTree.setProperty ("Bypassed", false, um);

    if (! nodeTree.hasProperty ("Name"))
        nodeTree.setProperty ("Name", nodeTree.getProperty ("ID"), um);

    // The atomic copy is filled from the tree after the default has been written, so both agree
    // before the listener starts.
    bypassed.store ((bool) nodeTree.getProperty ("Bypassed"), std::memory_order_relaxed);

    // From here on a change of the tree property, by undo or by setNodeProperty for instance,
    // reaches setBypassed within the same call. The callback captures this, so the destructor has
    // to cancel it.
    bypassListener.setCallback (nodeTree, { juce::Identifier ("Bypassed") }, kobu::valuetree::Synchronously,
                                [this] (const juce::Identifier&, const juce::var& v) { setBypassed ((bool) v); });

    if (! nodeTree.hasProperty ("NodeColour"))
        nodeTree.setProperty ("NodeColour", 0, nullptr);

    if (! nodeTree.hasProperty ("Comment"))
        nodeTree.setProperty ("Comment", juce::String(), nullptr);

    registerScriptMethods();

    const auto properties = nodeTree.getOrCreateChildWithName ("Properties", um);

    // Each stored property ID becomes a script constant with its own name as the value: a property
    // "Mode" can be passed to get or set as node.Mode. Properties added to the tree later get no
    // constant here.
    for (const auto& p : properties)
    {
        const auto id = p["ID"].toString();

        if (id.isNotEmpty() && juce::Identifier::isValidIdentifier (id))
            scriptMethods.addConstant (id, id);
    }
}

NodeBase::~NodeBase()
{
    // The listeners go first because their callbacks use this object and its parameter list. The
    // weak references are cleared last, after the parameters have been released.
    bypassListener.cancel();
    parameterListListener.cancel();

    parameters.clear();
    parameterDefinitions.clear();
    parentNode = nullptr;
    masterReference.clear();
}

//==============================================================================
void NodeBase::prepare (PrepareSpecs specs)
{
    // A channel count of 0 marks a node that has not been prepared yet. Its bypass state is
    // applied once more at that point, and the test must come before lastSpecs is overwritten
    // below.
    if (lastSpecs.numChannels == 0)
        setBypassed (isBypassed());

    lastSpecs = specs;
    setLastProcessingTime (0.0);

    // The stored values reach every voice of a polyphonic network, whichever voice the audio
    // thread renders meanwhile (a node made or a container prepared again while it plays).
    const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (specs.voiceIndex);

    for (auto* p : parameters)
    {
        // The stored value of an automated parameter is not sent, so a new preparation does not
        // overwrite what its connection delivered last. A tree without the flag counts as not
        // automated.
        if ((bool) p->getTreeWithValue().getProperty ("Automated", false))
            continue;

        if (auto* d = p->getDynamicParameter())
            d->call (p->getValue());
    }
}

// The base version visits only the node itself and hands back the callback's result. The callback
// gets a weak reference and has to test it before use.
bool NodeBase::forEach (const std::function<bool (juce::WeakReference<NodeBase>)>& f)
{
    return f (juce::WeakReference<NodeBase> (this));
}

// The base version makes no connection, so the script method "connectTo" returns a void var for a
// node that does not override this.
juce::var NodeBase::addModulationConnection (const juce::var&, Parameter*)
{
    return {};
}

namespace
{
    std::atomic<NodeBase::ScriptFormConverter>& scriptFormConverter() noexcept
    {
        // A function-local static is initialised on first use, so the converter can be set during
        // static initialisation of another source file without depending on the order.
        static std::atomic<NodeBase::ScriptFormConverter> converter { nullptr };
        return converter;
    }
}

// The converter is shared by all nodes of the process. Setting nullptr makes writeAsJSON fall back
// to the plain tree properties.
void NodeBase::setScriptFormConverter (ScriptFormConverter converter) noexcept
{
    scriptFormConverter().store (converter);
}

void NodeBase::writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces)
{
    juce::var object;

    if (auto convert = scriptFormConverter().load())
        object = convert (nodeTree);

    // Covers both a missing converter and one whose result is no dynamic object. The fallback
    // lists the node's own properties only, without its child trees.
    if (object.getDynamicObject() == nullptr)
    {
        // The var assigned on the next line owns the object by reference count; the raw pointer is
        // valid for as long as that var keeps it.
        auto* properties = new juce::DynamicObject();
        object = juce::var (properties);

        for (int i = 0; i < nodeTree.getNumProperties(); ++i)
            properties->setProperty (nodeTree.getPropertyName (i), nodeTree.getProperty (nodeTree.getPropertyName (i)));
    }

    object.getDynamicObject()->writeAsJSON (out, indentLevel, allOnOneLine, maximumDecimalPlaces);
}

//==============================================================================
void NodeBase::createParameters (const juce::Array<parameter::Definition>& list)
{
    auto* um = getUndoManager();
    auto listTree = nodeTree.getOrCreateChildWithName ("Parameters", um);

    // An empty stored list is a new node and no error: the loop below fills it with the defaults.
    // Only when both lists have entries are they compared.
    if (listTree.getNumChildren() > 0 && ! list.isEmpty())
    {
        juce::String message;
        message << "Error when loading " << nodeTree["ID"].toString() << ": Wrong parameter list in XML data:  \n> ";

        for (const auto& p : listTree)
            message << "`" << p["ID"].toString() << "`, ";

        message << "  \nExpected parameter list:  \n> ";

        for (const auto& d : list)
            message << "`" << d.descriptor.getId() << "`, ";

        bool differs = false;

        // The comparison goes by position, so a changed order is reported too: stored A, B against
        // expected B, A differs twice. A stored list that is too short yields an invalid child
        // with an empty ID, which also differs. Surplus stored entries at the end are not looked
        // at.
        for (int i = 0; i < list.size(); ++i)
        {
            const auto stored = listTree.getChild (i)["ID"].toString();

            if (stored != list.getReference (i).descriptor.getId())
            {
                differs = true;

                if (auto* n = network.get())
                    n->addError (this, Error (Error::InitialisationFailed, 0, 0), message);
            }
        }

        // A preparation clears the error handler's entry; the network keeps the difference
        // as well, so that a check of the network still sees it.
        if (differs)
            if (auto* n = network.get())
                n->addParameterListError (nodeTree["ID"].toString(), message);
    }

    // Both lists are rebuilt from scratch, so Parameter objects of an earlier call leave the node
    // even when their trees stay the same.
    parameters.clear();
    parameterDefinitions.clear();

    for (const auto& d : list)
    {
        // Despite the positional check above, the stored tree is found by its ID, so reordered
        // entries keep their values. A stored tree that the definitions do not name stays in the
        // list without a Parameter object.
        auto pTree = listTree.getChildWithProperty ("ID", d.descriptor.getId());

        if (! pTree.isValid())
        {
            pTree = d.descriptor.toValueTree();
            listTree.appendChild (pTree, um);
        }

        // The counted pointer keeps the parameter alive past addParameter, since the setter is
        // attached only once it is in the list.
        Parameter::Ptr p (new Parameter (this, pTree));
        p->valueNames = d.valueNames;
        addParameter (p, d);
        p->setDynamicParameter (new parameter::dynamic_base (d.setterObject, d.setter));
    }

    // ValueTree compares the underlying object, not the content, so the listener is attached again
    // only when the node has got another "Parameters" tree. Attaching it after the loop spares the
    // first call the notifications of its own appends.
    if (parameterListTree != listTree)
    {
        parameterListTree = listTree;
        parameterListListener.setCallback (parameterListTree, kobu::valuetree::Synchronously,
                                           [this] (juce::ValueTree& child, bool wasAdded) { parameterTreeRemoved (child, wasAdded); });
    }
}

// Additions are ignored, because createParameters and addParameter handle those. On a removal the
// Parameter is told that its tree has gone; taking it out of the two lists is the work of
// removeParameter.
void NodeBase::parameterTreeRemoved (juce::ValueTree& child, bool wasAdded)
{
    if (wasAdded)
        return;

    for (auto* p : parameters)
        if (p->getTreeWithValue() == child)
            p->treeRemoved();
}

// Inserts the parameter so that the list follows the order of the trees, whatever the order of the
// calls. The search relies on the list being sorted that way already.
void NodeBase::addParameter (Parameter::Ptr p, const parameter::Definition& definition)
{
    if (p == nullptr)
        return;

    const auto tree = p->getTreeWithValue();
    // A tree without a parent gives -1 and therefore sorts before all trees that have one.
    const int treeIndex = tree.getParent().indexOf (tree);

    // Binary search for the first parameter whose tree lies after this one.
    int low = 0, high = parameters.size();

    while (low < high)
    {
        // With tree indices 0, 1 and 3 in the list and 2 to insert, mid is 1 and low becomes 2;
        // then mid is 2, index 3 is larger and high becomes 2, so the parameter goes in at
        // position 2.
        const int mid = (low + high) / 2;
        const auto other = parameters.getUnchecked (mid)->getTreeWithValue();

        if (other.getParent().indexOf (other) <= treeIndex)
            low = mid + 1;
        else
            high = mid;
    }

    // The two lists are parallel: entry i of one belongs to entry i of the other, so each
    // insertion and removal has to be made in both.
    parameters.insert (low, p);
    parameterDefinitions.insert (low, definition);
}

// Finds the parameter by the identity of its tree, not by ID, so a copy of the tree with equal
// content does not match. Returns false when nothing was removed.
bool NodeBase::removeParameter (const juce::ValueTree& parameterTree)
{
    for (int i = 0; i < parameters.size(); ++i)
    {
        if (parameters.getUnchecked (i)->getTreeWithValue() == parameterTree)
        {
            parameters.remove (i);
            parameterDefinitions.remove (i);
            return true;
        }
    }

    return false;
}

Parameter* NodeBase::getParameter (const juce::String& parameterId) const
{
    for (auto* p : parameters)
        if (p->getId() == parameterId)
            return p;

    return nullptr;
}

double NodeBase::getParameterValue (int index) const
{
    // The array's index operator gives a null pointer for an index out of range, negative ones
    // included, so a bad index reads as 0.
    if (auto* p = parameters[index].get())
        return p->getValue();

    return 0.0;
}

ParameterRange NodeBase::getParameterRange (int index) const
{
    // The range is read from the tree on each call, so edits of the range properties show up
    // without any cached copy to refresh.
    if (auto* p = parameters[index].get())
        return RangeHelpers::getDoubleRange (p->getTreeWithValue());

    return {};
}

juce::ValueTree NodeBase::getParameterTree (int index) const
{
    if (auto* p = parameters[index].get())
        return p->getTreeWithValue();

    return {};
}

// The pointer refers to an element inside the array. It is valid only until the next addParameter,
// removeParameter or createParameters call, so it must not be stored.
const parameter::Definition* NodeBase::getParameterDefinition (int index) const
{
    return juce::isPositiveAndBelow (index, parameterDefinitions.size()) ? &parameterDefinitions.getReference (index) : nullptr;
}

int NodeBase::getParameterIndex (const juce::String& parameterId) const
{
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters.getUnchecked (i)->getId() == parameterId)
            return i;

    return -1;
}

//==============================================================================
juce::UndoManager* NodeBase::getUndoManager() const
{
    // Without a network the result is null, and ValueTree changes made with a null undo manager
    // still take effect but cannot be undone.
    if (auto* n = network.get())
        return n->getUndoManager();

    return nullptr;
}

brel::ExternalDataHolder* NodeBase::getExternalDataHolder() const
{
    if (auto* n = network.get())
        return n->getDataHolder();

    return nullptr;
}

kobu::MainController* NodeBase::getMainController() const
{
    if (auto* n = network.get())
        if (auto* h = n->getHolder())
            return h->getMainController();

    return nullptr;
}

// The counterpart of getPath: the namespaces a and b with the id c give "a::b::c". An empty id is
// left out, so no separator trails.
juce::String pathToString (const NodeBase::Path& path)
{
    auto tokens = path.namespaces;

    if (path.id.isNotEmpty())
        tokens.add (path.id);

    return tokens.joinIntoString ("::");
}

NodeBase::Path NodeBase::getPath() const
{
    // Both separators are brought to one form, so "a.b" and "a::b" give the same path: namespace
    // a, id b.
    const auto text = getValueTree().getProperty ("FactoryPath").toString().replace (".", "::");
    juce::StringArray tokens;

    for (auto rest = text;;)
    {
        const int split = rest.indexOf ("::");
        // The piece after the last separator is added before the loop ends, so a text without any
        // separator gives one token, which becomes the id.
        tokens.add (split < 0 ? rest : rest.substring (0, split));

        if (split < 0)
            break;

        rest = rest.substring (split + 2);
    }

    Path path;

    // Drops the empty tokens of leading, trailing or doubled separators: "a..b" splits into a, an
    // empty token and b, and ends as a and b. An empty text leaves the path empty.
    for (const auto& t : tokens)
        if (t.trim().isNotEmpty())
            path.namespaces.add (t);

    if (! path.namespaces.isEmpty())
    {
        path.id = path.namespaces[path.namespaces.size() - 1];
        path.namespaces.remove (path.namespaces.size() - 1);
    }

    return path;
}

DspNetwork* NodeBase::getRootNetwork() const
{
    return network.get();
}

//==============================================================================
NodeBase* NodeBase::getParentNode() const
{
    // The parent that was set explicitly wins. Otherwise it is derived from the tree, where a node
    // lies in the "Nodes" list of its container, hence the two steps up.
    if (auto* p = parentNode.get())
        return p;

    if (auto* n = network.get())
        return n->getNodeForValueTree (nodeTree.getParent().getParent());

    return nullptr;
}

void NodeBase::setParentNode (juce::WeakReference<NodeBase> newParent)
{
    // A null parent means the node is being taken out, so the errors of every node that forEach
    // visits are cleared in the network before the link is dropped.
    if (newParent.get() == nullptr)
    {
        if (auto* n = network.get())
        {
            forEach ([n] (juce::WeakReference<NodeBase> child)
            {
                if (auto* c = child.get())
                    n->clearErrors (c, Error::numErrorCodes);

                return false;
            });
        }
    }

    parentNode = newParent;
}

bool NodeBase::isBeingMoved (bool connections) const
{
    int depth = 0;

    // The ancestors are asked as well, because moving a container moves all nodes inside it while
    // only the container's own flag is set. The depth limit ends the walk should the parent chain
    // ever form a loop.
    for (auto* n = this; n != nullptr && depth < 1024; n = n->getParentNode(), ++depth)
        if (connections ? n->connectionMoveFlag : n->parameterMoveFlag)
            return true;

    return false;
}

bool NodeBase::isIndexable() const noexcept
{
    return dynamic_cast<const NodeContainer*> (this) != nullptr;
}

int NodeBase::getElementIndex (const juce::var& subscript) const
{
    return NodeContainer::indexFromValue (subscript);
}

// Script subscripts on a node reach the children of a container. Any other node reads as void
// here, and setElement leaves it unchanged.
juce::var NodeBase::getElement (int index) const
{
    if (auto* c = dynamic_cast<const NodeContainer*> (this))
        return c->getChildAsValue (index);

    return {};
}

void NodeBase::setElement (int index, const juce::var& value)
{
    if (auto* c = dynamic_cast<NodeContainer*> (this))
        c->assign (index, value);
}

void NodeBase::setParent (const juce::var& parentValue, int index)
{
    // Both flags stay set for the whole move, so that code notified by the tree changes below can
    // ask isBeingMoved and tell a move from a deletion. The scoped setters restore them on each
    // return path.
    const juce::ScopedValueSetter<bool> svs1 (parameterMoveFlag, true);
    const juce::ScopedValueSetter<bool> svs2 (connectionMoveFlag, true);

    auto* n = network.get();

    if (n == nullptr)
        return;

    auto target = parentValue;

    // A script may pass the network itself as the parent, which stands for its root node.
    if (auto* o = target.getObject(); o != nullptr && o == static_cast<juce::ReferenceCountedObject*> (n))
        target = juce::var (n->getRootNode());

    // Has to be read before the removal: once the tree is detached, its grandparent no longer
    // leads to the former container.
    auto* previousParent = getParentNode();

    // JUCE expects a tree to have left its old parent before it is added to another one.
    if (nodeTree.getParent().isValid())
        nodeTree.getParent().removeChild (nodeTree, getUndoManager());

    auto* parentNodeObject = dynamic_cast<NodeBase*> (n->resolveNodeVar (target).getObject());

    if (dynamic_cast<NodeContainer*> (parentNodeObject) != nullptr)
    {
        auto nodes = parentNodeObject->getValueTree().getOrCreateChildWithName ("Nodes", parentNodeObject->getUndoManager());
        // The count is taken after the removal. Moving the first of three nodes to index 2 of the
        // same container finds two children left, so 2 is out of range and -1 appends the node,
        // which makes it the last as asked.
        const int position = juce::isPositiveAndBelow (index, nodes.getNumChildren()) ? index : -1;
        nodes.addChild (nodeTree, position, getUndoManager());
        return;
    }

    // No container: the node stays detached from its former container.
    if (dynamic_cast<NodeContainer*> (previousParent) != nullptr)
    {
        auto nodes = previousParent->getValueTree().getChildWithName ("Nodes");

        if (nodes.indexOf (nodeTree) >= 0)
            nodes.removeChild (nodeTree, getUndoManager());
    }
}

//==============================================================================
void NodeBase::setNodeProperty (const juce::Identifier& id, const juce::var& value)
{
    auto* um = getUndoManager();
    // A value can live in the "Properties" list, directly on the node tree, or in both, and each
    // existing place is updated. An ID found in neither changes nothing, so no new property is
    // created by setting it.
    auto property = nodeTree.getChildWithName ("Properties").getChildWithProperty ("ID", id.toString());

    if (property.isValid())
        property.setProperty ("Value", value, um);

    if (nodeTree.hasProperty (id))
        nodeTree.setProperty (id, value, um);
}

juce::var NodeBase::getNodeProperty (const juce::Identifier& id)
{
    // Only the "Properties" list is read, not the direct properties of the node tree. A missing
    // list is created by the read, which is why the method is not const.
    auto properties = nodeTree.getOrCreateChildWithName ("Properties", getUndoManager());
    auto property = properties.getChildWithProperty ("ID", id.toString());

    if (property.isValid())
        return property.getProperty ("Value");

    return {};
}

bool NodeBase::setComplexDataIndex (const juce::String& dataType, int slot, int index)
{
    auto data = nodeTree.getChildWithName ("ComplexData");

    // The list is named after the type in the plural: "Table" leads to the child "Tables". The
    // text is checked first because an Identifier must not be built from an invalid name.
    if (! data.isValid() || dataType.isEmpty() || ! juce::Identifier::isValidIdentifier (dataType + "s"))
        return false;

    auto list = data.getChildWithName (juce::Identifier (dataType + "s"));

    if (! list.isValid() || ! juce::isPositiveAndBelow (slot, list.getNumChildren()))
        return false;

    list.getChild (slot).setProperty ("Index", index, getUndoManager());
    return true;
}

juce::Array<juce::var> NodeBase::getChildNodes (bool recursive)
{
    juce::Array<juce::var> result;

    if (auto* container = dynamic_cast<NodeContainer*> (this))
    {
        for (auto* child : container->getChildNodeReferences())
        {
            if (child == nullptr)
                continue;

            // Each child comes before its own children: for a container with B, which holds C, and
            // D, the recursive result is B, C, D.
            result.add (juce::var (child));

            if (recursive)
                result.addArray (child->getChildNodes (true));
        }
    }

    return result;
}

//==============================================================================
void NodeBase::connectToBypass (const juce::var& drag)
{
    using namespace NodeBaseHelpers;
    using D = DragDescription;

    // The drag data is matched against three kinds of source in turn: a container parameter or a
    // switch target, then a modulation source. When none fits, the call means "disconnect" and
    // removes the present bypass connection.
    auto* n = network.get();

    if (n == nullptr)
        return;

    const auto id = D::getSourceNodeId (drag);
    const auto param = D::getSourceParameterId (drag);
    const bool isSwitch = drag.isObject() && (bool) drag.getProperty ("SwitchTarget", false);
    auto* um = getUndoManager();

    juce::ValueTree target;

    if (! isSwitch)
    {
        auto* source = dynamic_cast<NodeBase*> (n->get (id).getObject());

        // Only parameters of a container can drive the bypass state here. For another node the
        // target stays invalid and the modulation source is tried instead.
        if (source != nullptr && dynamic_cast<NodeContainer*> (source) != nullptr)
            target = source->getValueTree().getOrCreateChildWithName ("Parameters", source->getUndoManager())
                                           .getChildWithProperty ("ID", param);
    }
    else if (auto* source = n->getNodeWithId (id))
    {
        const auto switchTargets = source->getValueTree().getChildWithName ("SwitchTargets");
        // For a switch target the parameter text is its number in the "SwitchTargets" list, and
        // the range check turns down a number that does not exist.
        const int i = D::parseIndex (param);

        if (switchTargets.isValid() && juce::isPositiveAndBelow (i, switchTargets.getNumChildren()))
            target = switchTargets.getChild (i);
    }

    // Looked up in any case but used only when no target tree was found, so a parameter or switch
    // target takes precedence.
    auto* modSource = D::getModulationSourceFromDrag (*n, drag);

    auto makeConnection = [this]
    {
        return juce::ValueTree ("Connection", { { "NodeId", getId() }, { "ParameterId", "Bypassed" } });
    };

    // A target without its list of connections (a stored network without it, an undo that took
    // it away) gets it with the connection, in the same step.
    if (target.isValid())
    {
        target.getOrCreateChildWithName ("Connections", um).appendChild (makeConnection(), um);
        return;
    }

    if (modSource != nullptr)
    {
        modSource->getValueTree().getOrCreateChildWithName ("ModulationTargets", um).appendChild (makeConnection(), um);
        return;
    }

    // The path is computed afresh from the tree, and its form tells where the connection is
    // stored: "a.b" for parameter b of node a, "a[2]" for the third switch target of node a, and a
    // bare "a" for a modulation source.
    const auto path = getBypassSourcePath();

    if (path.contains ("."))
    {
        if (auto* source = n->getNodeWithId (path.upToFirstOccurrenceOf (".", false, false)))
            if (auto* p = source->getParameter (path.fromFirstOccurrenceOf (".", false, false)))
                removeBypassConnection (p->getTreeWithValue().getChildWithName ("Connections"), getId(), um);
    }
    else if (path.contains ("["))
    {
        if (auto* source = n->getNodeWithId (path.upToFirstOccurrenceOf ("[", false, false)))
        {
            const auto switchTargets = source->getValueTree().getChildWithName ("SwitchTargets");
            // Takes the digits between the brackets, so "a[2]" gives 2, the same zero-based
            // position that getBypassSourcePath wrote.
            const int i = D::parseIndex (path.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false));

            if (juce::isPositiveAndBelow (i, switchTargets.getNumChildren()))
                removeBypassConnection (switchTargets.getChild (i).getChildWithName ("Connections"), getId(), um);
        }
    }
    else if (auto* source = dynamic_cast<ModulationSourceNode*> (n->getNodeWithId (path)))
    {
        removeBypassConnection (source->getValueTree().getOrCreateChildWithName ("ModulationTargets", um), getId(), um);
    }
}

juce::String NodeBase::getBypassSourcePath()
{
    using namespace NodeBaseHelpers;
    using D = DragDescription;

    // The member is reset first, so a node that has lost its connection or its network does not
    // keep an old path.
    bypassSourcePath = {};

    auto* n = network.get();

    if (n == nullptr)
        return {};

    const auto connection = findBypassConnection (n->getValueTree(), getId());

    if (connection.isValid())
    {
        // A connection is stored inside its source and names its target. The enclosing node tree
        // is therefore the source, while getId() was matched against the "NodeId" property.
        const auto sourceNode = D::findAncestorOfType (connection, "Node");
        const auto parameterTree = D::findAncestorOfType (connection, "Parameter");

        bypassSourcePath = sourceNode["ID"].toString();

        if (parameterTree.isValid())
        {
            bypassSourcePath << "." << parameterTree["ID"].toString();
        }
        else if (D::findAncestorOfType (connection, "SwitchTargets").isValid())
        {
            const auto switchTarget = D::findAncestorOfType (connection, "SwitchTarget");
            // The position among the siblings identifies the switch target, so the path changes
            // when targets before it are added or removed.
            bypassSourcePath << "[" << switchTarget.getParent().indexOf (switchTarget) << "]";
        }
    }

    return bypassSourcePath;
}

//==============================================================================
void NodeBase::registerScriptMethods()
{
    // Each lambda captures this, so the table must not be used after the node is gone. The number
    // after the name is the argument count, and a lambda may read no further than that in its
    // array.
    auto& m = scriptMethods;

    m.addMethod ("reset", 0, [this] (const juce::var*) { reset(); return juce::var::undefined(); });

    m.addMethod ("set", 2, [this] (const juce::var* a)
    {
        if (a[0].toString().isNotEmpty() && juce::Identifier::isValidIdentifier (a[0].toString()))
            setNodeProperty (a[0].toString(), a[1]);

        return juce::var::undefined();
    });

    m.addMethod ("get", 1, [this] (const juce::var* a)
    {
        const auto id = a[0].toString();

        if (id.isEmpty() || ! juce::Identifier::isValidIdentifier (id))
            return juce::var::undefined();

        auto v = getNodeProperty (id);
        // A missing property reads as undefined in the script rather than as a void value.
        return v.isVoid() ? juce::var::undefined() : v;
    });

    m.addMethod ("setBypassed", 1, [this] (const juce::var* a) { setBypassed ((bool) a[0]); return juce::var::undefined(); });
    m.addMethod ("isBypassed", 0, [this] (const juce::var*) { return juce::var (isBypassed()); });

    m.addMethod ("setParent", 2, [this] (const juce::var* a) { setParent (a[0], (int) a[1]); return juce::var::undefined(); });

    m.addMethod ("getOrCreateParameter", 1, [this] (const juce::var* a) { return NodeBaseHelpers::getOrCreateParameter (*this, a[0]); });

    m.addMethod ("getParameter", 1, [this] (const juce::var* a) -> juce::var
    {
        // A numeric argument is an index, with fractions cut off, so 1.9 selects parameter 1. An
        // object or a text is looked up by ID instead.
        if (a[0].isInt() || a[0].isInt64() || a[0].isDouble())
            return NodeBaseHelpers::toVar (getParameter ((int) a[0]));

        const auto id = a[0].isObject() ? a[0].getProperty ("ID", {}).toString() : a[0].toString();
        return NodeBaseHelpers::toVar (getParameter (id));
    });

    m.addMethod ("connectTo", 2, [this] (const juce::var* a) -> juce::var
    {
        // The script names the target parameter first and the source data second, the reverse of
        // the order in addModulationConnection. A first argument that is no Parameter gives a void
        // result.
        if (auto* target = dynamic_cast<Parameter*> (a[0].getObject()))
            return addModulationConnection (a[1], target);

        return {};
    });

    m.addMethod ("connectToBypass", 1, [this] (const juce::var* a) { connectToBypass (a[0]); return juce::var::undefined(); });

    m.addMethod ("setComplexDataIndex", 3, [this] (const juce::var* a)
    {
        return juce::var (setComplexDataIndex (a[0].toString(), (int) a[1], (int) a[2]));
    });

    m.addMethod ("getNumParameters", 0, [this] (const juce::var*) { return juce::var (getNumParameters()); });
    m.addMethod ("getChildNodes", 1, [this] (const juce::var* a) { return juce::var (getChildNodes ((bool) a[0])); });
}

//==============================================================================
float NodeBase::getSignalLevel (bool output, int channel) const noexcept
{
    if (! juce::isPositiveAndBelow (channel, numLevelChannels))
        return 0.0f;

    // The input levels fill the first numLevelChannels entries and the output levels the next
    // ones: with two channels, output channel 1 is entry 3. Relaxed access is enough for single
    // values, but levels read together may come from different blocks.
    return signalLevels[(output ? numLevelChannels : 0) + channel].load (std::memory_order_relaxed);
}

void NodeBase::setSignalLevel (bool output, int channel, float level) noexcept
{
    if (juce::isPositiveAndBelow (channel, numLevelChannels))
        signalLevels[(output ? numLevelChannels : 0) + channel].store (level, std::memory_order_relaxed);
}

void NodeBase::storeSignalLevels (bool output, const ProcessData& data) noexcept
{
    // Runs over all level channels rather than those of the data, so a channel that is missing,
    // null or without samples is set to 0 instead of keeping its last level.
    for (int c = 0; c < numLevelChannels; ++c)
    {
        auto level = 0.0f;

        if (c < data.numChannels && data.channels != nullptr && data.channels[c] != nullptr && data.numSamples > 0)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (data.channels[c], data.numSamples);
            // The peak is the larger magnitude of the two extremes: a minimum of -0.8 and a
            // maximum of 0.5 give 0.8.
            level = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
        }

        setSignalLevel (output, c, level);
    }
}

} // namespace vantra
