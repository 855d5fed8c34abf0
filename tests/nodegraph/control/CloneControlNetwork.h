#pragma once

// A network with a clone container "clone" of equal clones "c0", "c1" ..., each a chain of one
// "math.mul" node "g<i>" whose "Value" has a given range, and a clone control node "src"
// (clone_pack, clone_cable or clone_forward) connected to the "Value" of one node. The value
// a clone's node received is the last value of its "Value" parameter.

#include "../container/ContainerNetwork.h"
#include "ControlTestHelpers.h"

#include "nodegraph/control/clone/clone_cable.h"
#include "nodegraph/control/clone/clone_forward.h"
#include "nodegraph/control/clone/clone_holder.h"
#include "nodegraph/control/clone/dynamic_dupli_pack.h"
#include "nodegraph/control/duplilogic/dynamic.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"

#include <vector>

namespace vantra::clonecontroltest
{

using Cable = control::clone_cable<parameter::clone_holder, duplilogic::dynamic>;
using Forward = control::clone_forward<parameter::clone_holder>;
using Pack = control::dynamic_dupli_pack;

/** What the network is made of. */
struct CloneSetup
{
    juce::String sourcePath = "control.clone_cable";
    juce::String mode;                                  ///< the cable's "Mode" (none: the default)
    int numClones = 4;
    juce::String targetRange = R"(MinValue="0.0" MaxValue="1.0")";
    juce::String target = "g0";                         ///< the node the source connects to
    bool secondTarget = false;                          ///< also connect to "h0" (a second mul per clone)
    juce::String secondRange = R"(MinValue="0.0" MaxValue="1.0")";
    bool outsideNode = false;                           ///< a mul "outside" next to the container
    bool sourceFirst = false;                           ///< the source before the other nodes (else after them)
};

inline juce::String cloneControlXml (const CloneSetup& s)
{
    juce::String clones;

    for (int i = 0; i < s.numClones; ++i)
    {
        clones << "<Node ID=\"c" << i << "\" FactoryPath=\"container.chain\"><Nodes>"
               << "<Node ID=\"g" << i << "\" FactoryPath=\"math.mul\"><Parameters><Parameter ID=\"Value\" "
               << s.targetRange << " Value=\"0.0\"/></Parameters></Node>";

        if (s.secondTarget)
            clones << "<Node ID=\"h" << i << "\" FactoryPath=\"math.mul\"><Parameters><Parameter ID=\"Value\" "
                   << s.secondRange << " Value=\"0.0\"/></Parameters></Node>";

        clones << "</Nodes></Node>";
    }

    juce::String connections = "<Connection NodeId=\"" + s.target + "\" ParameterId=\"Value\"/>";

    if (s.secondTarget)
        connections << "<Connection NodeId=\"h0\" ParameterId=\"Value\"/>";

    juce::String properties;

    if (s.mode.isNotEmpty())
        properties = "<Properties><Property ID=\"Mode\" Value=\"" + s.mode + "\"/></Properties>";

    const juce::String source = "<Node ID=\"src\" FactoryPath=\"" + s.sourcePath + "\">" + properties
                              + "<ModulationTargets>" + connections + "</ModulationTargets></Node>";

    return "<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"container.chain\"><Nodes>"
           + (s.sourceFirst ? source : juce::String())
           + juce::String (s.outsideNode ? "<Node ID=\"outside\" FactoryPath=\"math.mul\"/>" : "")
           + "<Node ID=\"clone\" FactoryPath=\"container.clone\"><Parameters>"
             "<Parameter ID=\"NumClones\" MinValue=\"1.0\" MaxValue=\"" + juce::String (s.numClones) + "\" StepSize=\"1.0\" Value=\""
           + juce::String (s.numClones) + "\"/>"
             "<Parameter ID=\"SplitSignal\" MinValue=\"0.0\" MaxValue=\"2.0\" StepSize=\"1.0\" Value=\"0\"/>"
             "</Parameters><Nodes>" + clones + "</Nodes></Node>"
           + (s.sourceFirst ? juce::String() : source)
           + "</Nodes></Node></Network>";
}

/** Writes the clone cable's "Mode" property (as its mode box would). */
inline void setMode (NodeBase* node, const juce::String& mode)
{
    controltest::setNodeProperty (node, "Mode", mode);
}

/** The network of a setup, prepared (connections are made by the first prepare). */
struct CloneControlNetwork : public containertest::ContainerNetwork
{
    explicit CloneControlNetwork (const CloneSetup& s, double sampleRate = 44100.0, int blockSize = 512)
        : ContainerNetwork (cloneControlXml (s).toRawUTF8()),
          numClones (s.numClones)
    {
        prepare (sampleRate, blockSize, 1);
    }

    template <typename T>
    T& object() const
    {
        return *static_cast<T*> (dynamic_cast<InterpretedCableNode&> (*node ("src")).getObjectPtr());
    }

    parameter::clone_holder& holder() const
    {
        return dynamic_cast<parameter::clone_holder&> (*dynamic_cast<InterpretedCableNode&> (*node ("src")).getParameterHolder());
    }

    /** The value the node of each clone received. */
    std::vector<double> received (const juce::String& prefix = "g") const
    {
        std::vector<double> v;

        for (int i = 0; i < numClones; ++i)
            v.push_back (node (prefix + juce::String (i))->getParameter ("Value")->getValue());

        return v;
    }

    void setReceived (double value, const juce::String& prefix = "g") const
    {
        for (int i = 0; i < numClones; ++i)
            node (prefix + juce::String (i))->getParameter ("Value")->setValueAsync (value);
    }

    int numClones;
};

} // namespace vantra::clonecontroltest
