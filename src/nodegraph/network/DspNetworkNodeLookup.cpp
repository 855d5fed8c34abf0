/*
 * Turns an id, a value tree, a script value or a factory path into nodes by searching a flat node
 * list from front to back. While a current node holder is set, get, getNodeWithId and
 * getNodeForValueTree search the holder's list, whereas the lookups by index, path and modulation
 * source stay with the network's own. sortNodeList reorders that own list, so an index from
 * getElementIndex may name another node after a sort. rootIdChanged keeps an error on the root in
 * step with its id.
 */
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHelpers.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/analyse/Factory.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/container/NodeContainerFactory.h"
#include "nodegraph/control/Factory.h"
#include "nodegraph/core/Factory.h"
#include "nodegraph/dynamics/Factory.h"
#include "nodegraph/envelope/Factory.h"
#include "nodegraph/filters/Factory.h"
#include "nodegraph/fx/Factory.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/jdsp/Factory.h"
#include "nodegraph/math/Factory.h"
#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "nodegraph/routing/Factory.h"

#include <algorithm>
#include <cmath>
#include <optional>

/*  Finding the network's nodes: by id, tree, path or as modulation sources, the sorted node
    list, and the root's id.
*/

namespace vantra
{

//==============================================================================
juce::var DspNetwork::get (const juce::var& idOrNode) const
{
    if (dynamic_cast<NodeBase*> (idOrNode.getObject()) != nullptr)
        return idOrNode;

    const auto id = idOrNode.toString();

    if (id.isEmpty())
        return {};

    // The root is matched through the network tree before the lists are searched, as a current
    // holder's list need not contain it.
    if (id == networkTree["ID"].toString())
        return NetworkHelpers::toVar (root.get());

    auto* h = currentNodeHolder.get();

    for (auto* n : h != nullptr ? h->getNodeList() : nodes)
        if (n->getValueTree()["ID"].toString() == id)
            return juce::var (n);

    return {};
}

int DspNetwork::getElementIndex (const juce::var& subscript) const
{
    // A number is a place (1.7 is place 1); a value that is no number and no text (undefined,
    // an object) names no node, as it must not give the node at place 0, the root.
    if (subscript.isInt() || subscript.isInt64() || subscript.isBool())
        return (int) subscript;

    // NaN, infinity and magnitudes from 2147483648 up give -1, because casting them to int is not
    // defined in general. 2147483647.5 still passes and is cut to 2147483647.
    if (subscript.isDouble())
        return std::isfinite ((double) subscript) && std::abs ((double) subscript) < 2147483648.0 ? (int) subscript : -1;

    if (! subscript.isString())
        return -1;

    // Ids win over places: a node with the id "1" is found before the text can count as place 1.
    const auto text = subscript.toString();

    for (int i = 0; i < nodes.size(); ++i)
        if (nodes.getObjectPointerUnchecked (i)->getValueTree()["ID"].toString() == text)
            return i;

    // A text that names no node is a place only when it is a number ("1"); any other text
    // ("gian" for "gain") must not give the node at place 0, the root.
    const auto number = text.trim();
    const auto digits = number.startsWithChar ('-') || number.startsWithChar ('+') ? number.substring (1) : number;

    // getIntValue stops at the point, so "2.9" gives place 2, while "2a" fails the test and gives
    // -1.
    if (digits.isNotEmpty() && digits.containsOnly ("0123456789."))
        return number.getIntValue();

    return -1;
}

juce::var DspNetwork::getElement (int index) const
{
    return NetworkHelpers::toVar (getNode (index));
}

NodeBase* DspNetwork::getNodeWithId (const juce::String& id) const
{
    // A node tree without an ID reads as empty text, so an empty id would match the first such
    // node.
    if (id.isEmpty())
        return nullptr;

    if (id == networkTree["ID"].toString() && root != nullptr)
        return root.get();

    auto* h = currentNodeHolder.get();

    for (auto* n : h != nullptr ? h->getNodeList() : nodes)
        if (n->getValueTree()["ID"].toString() == id)
            return n;

    return nullptr;
}

// ValueTree compares by identity, not by content: a tree made with createCopy finds no node, even
// with the same ID. Two invalid trees compare equal, which is why an invalid one is turned away
// first.
NodeBase* DspNetwork::getNodeForValueTree (const juce::ValueTree& tree) const
{
    if (! tree.isValid())
        return nullptr;

    auto* h = currentNodeHolder.get();

    for (auto* n : h != nullptr ? h->getNodeList() : nodes)
        if (n->getValueTree() == tree)
            return n;

    return nullptr;
}

// Takes a node as it is and a text as an id. A number gives an empty var here, unlike in
// getElementIndex, where it is a place.
juce::var DspNetwork::resolveNodeVar (const juce::var& v) const
{
    if (dynamic_cast<NodeBase*> (v.getObject()) != nullptr)
        return v;

    if (v.isString() && v.toString().isNotEmpty())
        return NetworkHelpers::toVar (getNodeWithId (v.toString()));

    return {};
}

juce::Array<juce::WeakReference<NodeBase>> DspNetwork::getModulationSourceList() const
{
    juce::Array<juce::WeakReference<NodeBase>> result;

    if (root == nullptr)
        return result;

    const auto rootTree = root->getValueTree();

    for (auto* n : nodes)
    {
        const auto t = n->getValueTree();

        // isAChildOf covers descendants at any depth but not the tree itself, so the root needs
        // its own comparison.
        if ((t == rootTree || t.isAChildOf (rootTree)) && dynamic_cast<ModulationSourceNode*> (n) != nullptr)
            result.add (n);
    }

    return result;
}

juce::Array<juce::WeakReference<NodeBase>> DspNetwork::findNodesByPath (const juce::String& path, bool includeAll) const
{
    juce::Array<juce::WeakReference<NodeBase>> result;
    const auto rootTree = getRootTree();

    for (auto* n : nodes)
    {
        const auto tree = n->getValueTree();

        if (tree.getProperty ("FactoryPath").toString() != path)
            continue;

        // Without includeAll, a node that exists but does not hang under the root, such as one
        // made by create() and not yet given a parent, is left out.
        if (includeAll || tree == rootTree || tree.isAChildOf (rootTree))
            result.add (n);
    }

    return result;
}

void DspNetwork::sortNodeList()
{
    juce::Array<juce::ValueTree> order;
    NetworkHelpers::collectNodeTrees (getRootTree(), order);

    // The pairs hold counted references while the slots are rewritten. When B, A becomes A, B, the
    // first set() drops the list's reference to B, and the pair keeps B alive until the second
    // puts it back.
    std::vector<std::pair<int, NodeBase::Ptr>> keyed;
    keyed.reserve ((size_t) nodes.size());

    for (auto* n : nodes)
        keyed.emplace_back (order.indexOf (n->getValueTree()), n);

    std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    for (int i = 0; i < (int) keyed.size(); ++i)
        if (nodes.getObjectPointerUnchecked (i) != keyed[(size_t) i].second.get())
            nodes.set (i, keyed[(size_t) i].second);
}

// The search goes by the tree's identity, so it does not matter that the tree has left its parent.
// Only the node's errors are cleared; the node stays in the list.
void DspNetwork::nodeTreeRemoved (juce::ValueTree& child)
{
    if (auto* n = getNodeForValueTree (child))
        clearErrors (n, Error::numErrorCodes);
}

// With the networkId synth, renaming the root to synth1 adds the error, and renaming it back to
// synth removes it.
void DspNetwork::rootIdChanged (const juce::var& newId)
{
    if (root == nullptr)
        return;

    if (newId.toString() == networkId)
    {
        errorHandler->removeError (root.get(), 2);
        return;
    }

    addError (root.get(), Error (2, 0, 0),
              "ID mismatch between DSP network file and root container.  \n> Rename the root container back to `"
              + networkId + "` in order to clear this error.");
}

} // namespace vantra
