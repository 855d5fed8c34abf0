/*
 * Turns a dragged or scripted connection source, given as text or as an object, into ids or a
 * modulation source node, and holds two stateless helpers for tree ancestors and index texts.
 */
#include "nodegraph/network/DragDescription.h"

#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/network/DspNetwork.h"

namespace vantra
{

juce::String DragDescription::getSourceNodeId (const juce::var& drag)
{
    if (drag.isString())
        return drag.toString().upToFirstOccurrenceOf (".", false, false);

    if (drag.isObject())
        return drag.getProperty ("ID", {}).toString();

    return {};
}

juce::String DragDescription::getSourceParameterId (const juce::var& drag)
{
    // Only the first dot splits: "a.b.c" gives "b.c" here and "a" as the node id.
    if (drag.isString())
        return drag.toString().fromFirstOccurrenceOf (".", false, false);

    if (drag.isObject())
        return drag.getProperty ("ParameterId", {}).toString();

    return {};
}

ModulationSourceNode* DragDescription::getModulationSourceFromDrag (DspNetwork& network, const juce::var& drag)
{
    if (drag.isString())
        return dynamic_cast<ModulationSourceNode*> (network.getNodeWithId (drag.toString()));

    if (drag.isObject() && (bool) drag.getProperty ("Automated", false))
    {
        const auto id = getSourceNodeId (drag);

        // The first id match ends the search, even when the cast then yields null.
        for (auto& n : network.getModulationSourceList())
            if (auto* node = n.get(); node != nullptr && node->getId() == id)
                return dynamic_cast<ModulationSourceNode*> (node);
    }

    return nullptr;
}

juce::ValueTree DragDescription::findAncestorOfType (const juce::ValueTree& tree, const juce::Identifier& type)
{
    // Copies of a ValueTree share their data, so edits to the result reach the original tree.
    for (auto t = tree; t.isValid(); t = t.getParent())
        if (t.hasType (type))
            return t;

    return {};
}

int DragDescription::parseIndex (const juce::String& text)
{
    const auto t = text.trim();

    // Nine digits at most (999999999) keep the value within an int; "-1" fails on its minus sign.
    if (t.isEmpty() || ! t.containsOnly ("0123456789") || t.length() > 9)
        return -1;

    return t.getIntValue();
}

} // namespace vantra
