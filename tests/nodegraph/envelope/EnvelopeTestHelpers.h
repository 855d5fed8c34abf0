#pragma once

// What the envelope tests share: a network of one envelope node in a chain (its wrapped
// object and the ring of its display slot at hand), an output list that records what an
// envelope sends, in order, and note events.

#include "update/events/KobuEvent.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/envelope/Factory.h"
#include "nodegraph/envelope/envelope_base.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/parameter/Definition.h"
#include "nodegraph/wrap/data.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace vantra::envelope_tests
{

/** A fixed output list of two outputs that records every send as (output, value). */
struct RecordingOutputs
{
    static constexpr int size = 2;

    template <int I>
    void call (double v) noexcept
    {
        if (sends.size() < sends.capacity())
            sends.emplace_back (I, v);
    }

    RecordingOutputs()  { sends.reserve (4096); }

    std::vector<std::pair<int, double>> sends;
};

using Send = std::pair<int, double>;

inline kobu::KobuEvent noteOn (int note, int eventId = 1)
{
    kobu::KobuEvent e (kobu::KobuEvent::Type::NoteOn, 1, note, 100);
    e.setEventId ((uint16_t) eventId);
    return e;
}

inline kobu::KobuEvent noteOff (int note, int eventId = 1)
{
    kobu::KobuEvent e (kobu::KobuEvent::Type::NoteOff, 1, note, 0);
    e.setEventId ((uint16_t) eventId);
    return e;
}

inline kobu::KobuEvent controller (int number, int value)
{
    return kobu::KobuEvent (kobu::KobuEvent::Type::Controller, 1, number, value);
}

inline kobu::KobuEvent allNotesOff()
{
    return kobu::KobuEvent (kobu::KobuEvent::Type::AllNotesOff, 1, 0, 0);
}

/** Every parameter of a node object at its default, through its setters. */
template <class Node>
void applyDefaults (Node& n)
{
    juce::Array<parameter::Definition> list;
    n.createParameters (list);

    for (auto& p : list)
        p.callSetter (p.descriptor.defaultValue);
}

/** What a node makes of n samples of a constant 1 in one channel (one block). */
template <class Node>
std::vector<float> runOnes (Node& node, int n)
{
    std::vector<float> s ((size_t) n, 1.0f);
    float* channels[] = { s.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 1;
    d.numSamples = n;
    node.process (d);
    return s;
}

/** A network with one node of the envelope family (or any path) in its chain, or inside the
    containers given (outermost first) below the chain.
*/
struct EnvelopeTestNetwork
{
    explicit EnvelopeTestNetwork (const juce::String& path, bool polyphonic = false, const juce::StringArray& containers = {})
        : tree (juce::ValueTree::fromXml ("<Network ID=\"net\"><Node ID=\"root\" FactoryPath=\"container.chain\"><Nodes>"
                                          + nested (path, containers) + "</Nodes></Node></Network>"))
    {
        network = std::make_unique<DspNetwork> (tree, nullptr, polyphonic);
        network->setNumChannels (2);
        EXPECT_TRUE (network->getCreationErrors().isEmpty()) << network->getCreationErrors().getFirst().message;
        node = network->getNodeWithId ("e");
    }

    /** The node's wrapped object as T (a wrap::data around the envelope). */
    template <class T>
    T& object() const
    {
        return *static_cast<T*> (dynamic_cast<InterpretedModNode&> (*node).getObjectPtr());
    }

    /** The display-buffer holder, as the node's display creator gets it. */
    data::dynamic::displaybuffer& holder() const
    {
        auto& w = dynamic_cast<InterpretedModNode&> (*node);
        return *reinterpret_cast<data::dynamic::displaybuffer*> (static_cast<char*> (w.getObjectPtr()) + w.extraComponentObjectOffset);
    }

    /** The envelope base of the node, found as the displays find it. */
    template <class ParameterType>
    envelope::pimpl::envelope_base<ParameterType>* envelope() const
    {
        return dynamic_cast<envelope::pimpl::envelope_base<ParameterType>*> (&holder().getDataReceiver());
    }

    /** Processes the channels through the network in one block with the events (their time
        stamps inside the block); false when the network did not process.
    */
    bool render (std::vector<std::vector<float>>& channels, std::vector<kobu::KobuEvent> events = {})
    {
        std::vector<float*> pointers;

        for (auto& c : channels)
            pointers.push_back (c.data());

        ProcessData d;
        d.channels = pointers.data();
        d.numChannels = (int) pointers.size();
        d.numSamples = channels.empty() ? 0 : (int) channels[0].size();
        d.events = events.empty() ? nullptr : events.data();
        d.numEvents = (int) events.size();
        return network->process (d);
    }

    static juce::String nested (const juce::String& path, const juce::StringArray& containers)
    {
        juce::String xml = "<Node ID=\"e\" FactoryPath=\"" + path + "\"/>";

        for (int i = containers.size(); --i >= 0;)
            xml = "<Node ID=\"c" + juce::String (i) + "\" FactoryPath=\"" + containers[i] + "\"><Nodes>" + xml + "</Nodes></Node>";

        return xml;
    }

    NodePropertyRegistry::ScopedReference registry;
    juce::ValueTree tree;
    std::unique_ptr<DspNetwork> network;
    NodeBase* node = nullptr;
};

} // namespace vantra::envelope_tests
