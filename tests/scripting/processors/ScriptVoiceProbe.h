#pragma once

// A root node for the networks of the script modules that records what reaches it (events,
// resets and blocks, each with the current voice of the module's voice handler), and a thread
// that holds a network lock while a test runs.

#include "update/events/KobuEvent.h"
#include "update/ReadWriteSpinLock.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/NodeFactory.h"
#include "nodegraph/core/PolyHandler.h"
#include "support/WriterThread.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <tuple>
#include <vector>

namespace kobu::test::scriptprobe
{

using Type = KobuEvent::Type;

inline KobuEvent makeNote (Type type, int channel, int note, int eventId)
{
    KobuEvent e (type, (uint8_t) channel, (uint8_t) note, 100);
    e.setEventId ((uint16_t) eventId);
    return e;
}

/** One call that reached the root: the voice it was about, what it was. */
struct Delivery
{
    int voice;
    Type type;
    int eventId;
    int velocity;

    bool operator== (const Delivery& other) const
    {
        return voice == other.voice && type == other.type && eventId == other.eventId && velocity == other.velocity;
    }

    bool operator< (const Delivery& other) const
    {
        return std::tie (voice, eventId, velocity) < std::tie (other.voice, other.eventId, other.velocity);
    }
};

/** What the root heard (filled on the test's own thread only). */
struct ProbeLog
{
    const brel::Types::PolyHandler* handler = nullptr;
    std::vector<Delivery> events;
    std::vector<int> resets, processedVoices;
};

inline ProbeLog probeLog;

/** A root node that logs its events, resets and blocks with the current voice, and halves
    the audio.
*/
struct VoiceProbe : public vantra::NodeBase
{
    using NodeBase::NodeBase;

    int voice() const { return probeLog.handler != nullptr ? probeLog.handler->getRawVoiceIndex() : -2; }

    void process (vantra::ProcessData& d) override
    {
        probeLog.processedVoices.push_back (voice());

        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::multiply (d.channels[c], 0.5f, d.numSamples);
    }

    void handleKobuEvent (KobuEvent& e) override
    {
        probeLog.events.push_back ({ voice(), e.getType(), (int) e.getEventId(), (int) e.getVelocity() });
    }

    void processFrame (float*, int) override    {}
    void reset() override                       { probeLog.resets.push_back (voice()); }
};

struct ProbeFamily : public vantra::NodeFactory
{
    explicit ProbeFamily (vantra::DspNetwork* n) : NodeFactory (n)
    {
        registerNode ("voices", [] (vantra::DspNetwork* network, juce::ValueTree t) -> vantra::NodeBase*
        {
            return new VoiceProbe (network, t);
        });
    }

    juce::Identifier getId() const override     { return "probe"; }
};

/** The events the root heard, in voice order. */
inline std::vector<Delivery> sortedEvents()
{
    auto e = probeLog.events;
    std::sort (e.begin(), e.end());
    return e;
}

/** A network whose root chain has the parameters "Attack", "Hold" and "Release". */
inline juce::ValueTree makeThreeParameterNetwork()
{
    return juce::ValueTree::fromXml (R"(
<Network ID="three">
  <Node ID="three" FactoryPath="container.chain">
    <Parameters>
      <Parameter ID="Attack" Value="0.1"/>
      <Parameter ID="Hold" Value="0.2"/>
      <Parameter ID="Release" Value="0.3"/>
    </Parameters>
  </Node>
</Network>)");
}

/** A network tree whose root is the probe. */
inline juce::ValueTree makeProbeNetwork()
{
    juce::ValueTree network ("Network", { { "ID", "probe" } });
    network.appendChild (juce::ValueTree ("Node", { { "ID", "probe" }, { "FactoryPath", "probe.voices" } }), nullptr);
    return network;
}

} // namespace kobu::test::scriptprobe
