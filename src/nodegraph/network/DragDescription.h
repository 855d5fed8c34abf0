#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

class DspNetwork;
class ModulationSourceNode;

/** What a dropped connection source (or a script's source argument) names: a text of a
    source node id, optionally followed by "." and a parameter id or switch-target index
    ("lfo1", "xf.Value", "sw.2"), or an object with "ID", "ParameterId", "SwitchTarget" (the
    source is a switch target of the node) and "Automated" (the source is a modulation source
    node named by "ID").
*/
struct DragDescription
{
    /** The text up to the first "." (the whole text without one), or the object's "ID". */
    static juce::String getSourceNodeId (const juce::var& drag);

    /** The text after the first "." (empty without one), or the object's "ParameterId". */
    static juce::String getSourceParameterId (const juce::var& drag);

    /** A text: the network's node of that whole text when it is a modulation source. An object
        with "Automated" set: the graph's first modulation source of its "ID". Else none.
    */
    static ModulationSourceNode* getModulationSourceFromDrag (DspNetwork& network, const juce::var& drag);

    /** The tree itself when it has the type, else its nearest ancestor of it, else invalid. */
    static juce::ValueTree findAncestorOfType (const juce::ValueTree& tree, const juce::Identifier& type);

    /** A switch-target index of a text ("2"), -1 for anything else. */
    static int parseIndex (const juce::String& text);
};

} // namespace vantra
