#pragma once

// A network built from XML for the tests of the interpreted containers, with the node family
// "test": "test.probe" records what reaches it (the specs it was prepared with and whether the
// holder's write lock was held then, the length, channels and events of every block, frames,
// events and resets) and changes the signal by
// its tree's "Factor" and "Offset" (sample × Factor + Offset; a frame the same way);
// "test.const" writes its "Offset" into every sample (silence becomes a constant);
// "test.sidecopy" fills the second half of the channels from the first.

#include "../network/NetworkModelHelpers.h"

#include "update/events/KobuEvent.h"
#include "nodegraph/container/NodeContainer.h"

#include <vector>

namespace vantra::containertest
{

using namespace modeltest;

/** See the file comment. */
struct ProbeNode : public NodeBase
{
    ProbeNode (DspNetwork* n, juce::ValueTree t, bool constant)
        : NodeBase (n, t),
          factor (constant ? 0.0f : (float) (double) t.getProperty ("Factor", 1.0)),
          offset ((float) (double) t.getProperty ("Offset", 0.0)),
          eventsWanted ((bool) t.getProperty ("ProcessesEvents", false))
    {
    }

    void prepare (PrepareSpecs specs) override
    {
        NodeBase::prepare (specs);
        preparedSpecs.push_back (specs);

        auto* holder = getRootNetwork() != nullptr ? getRootNetwork()->getHolder() : nullptr;
        preparedUnderHolderLock.push_back (holder != nullptr && holder->getNetworkLock().isWriteLockedByCurrentThread());
    }

    void process (ProcessData& d) override
    {
        blockSizes.push_back (d.numSamples);
        blockChannels.push_back (d.numChannels);
        blockEventCounts.push_back (d.numEvents);

        for (int i = 0; i < d.numEvents; ++i)
            blockEventTimestamps.push_back (d.events[i].getTimestamp());

        order.push_back ('b');

        for (int c = 0; c < d.numChannels; ++c)
            for (int i = 0; i < d.numSamples; ++i)
                d.channels[c][i] = d.channels[c][i] * factor + offset;
    }

    void processFrame (float* frame, int numChannels) override
    {
        ++numFrames;
        frameWidths.push_back (numChannels);
        lastChannelIn.push_back (numChannels > 0 ? frame[numChannels - 1] : 0.0f);

        for (int c = 0; c < numChannels; ++c)
            frame[c] = frame[c] * factor + offset;
    }

    void handleKobuEvent (kobu::KobuEvent& e) override
    {
        ++numEvents;
        eventTimestamps.push_back (e.getTimestamp());
        eventNumbers.push_back (e.getNoteNumber());
        order.push_back ('e');

        if (changesEvents)
            e.setNoteNumber (e.getNoteNumber() + 1);
    }

    bool isProcessingKobuEvent() const override     { return eventsWanted; }
    void reset() override                           { ++numResets; }

    const PrepareSpecs& lastPrepared() const        { return preparedSpecs.back(); }

    float factor, offset;
    bool eventsWanted;
    bool changesEvents = false;
    std::vector<PrepareSpecs> preparedSpecs;
    std::vector<bool> preparedUnderHolderLock;      // per prepare: the holder's write side held
    std::vector<int> blockSizes, blockChannels, blockEventCounts, blockEventTimestamps;
    std::vector<int> frameWidths, eventTimestamps, eventNumbers;
    std::vector<float> lastChannelIn;
    std::vector<char> order;
    int numFrames = 0, numEvents = 0, numResets = 0;
};

/** "test.sidecopy": writes each channel of the first half, plus 1, into the channel of the
    second half, and records what the second half held when the block came.
*/
struct SidechainWriter : public NodeBase
{
    using NodeBase::NodeBase;

    void process (ProcessData& d) override
    {
        const int half = d.numChannels / 2;
        heldBefore.push_back (d.channels[half][0]);

        for (int c = 0; c < half; ++c)
            for (int i = 0; i < d.numSamples; ++i)
                d.channels[half + c][i] = d.channels[c][i] + 1.0f;
    }

    void processFrame (float*, int) override    {}
    void reset() override                       {}

    std::vector<float> heldBefore;
};

struct ProbeFamily : public NodeFactory
{
    explicit ProbeFamily (DspNetwork* n) : NodeFactory (n)
    {
        registerNode ("sidecopy", [] (DspNetwork* network, juce::ValueTree t) -> NodeBase* { return new SidechainWriter (network, t); });
        registerNode ("probe", [] (DspNetwork* network, juce::ValueTree t) -> NodeBase* { return new ProbeNode (network, t, false); });
        registerNode ("const", [] (DspNetwork* network, juce::ValueTree t) -> NodeBase* { return new ProbeNode (network, t, true); });
    }

    juce::Identifier getId() const override         { return "test"; }
};

/** A holder whose networks know the "test" family. */
struct ProbeHolder : public TestHolder
{
    using TestHolder::TestHolder;

    void addExtraFactories (DspNetwork& network) override
    {
        network.addFactory (new ProbeFamily (&network));
    }
};

/** A network of the holder from XML text, prepared on request, with lookups by id. */
struct ContainerNetwork
{
    explicit ContainerNetwork (const char* xml, bool polyphonic = false)
        : holder (polyphonic)
    {
        network = holder.addNetwork (parseNetwork (xml));
        EXPECT_NE (network, nullptr);

        if (network != nullptr)
        {
            EXPECT_TRUE (network->getCreationErrors().isEmpty()) << network->getCreationErrors().getFirst().message;
        }
    }

    void prepare (double sampleRate, int blockSize, int numChannels = 2)
    {
        network->setNumChannels (numChannels);
        network->prepareToPlay (sampleRate, blockSize);
    }

    NodeBase* node (const juce::String& id) const   { return network->getNodeWithId (id); }

    template <typename T>
    T& as (const juce::String& id) const            { return nodeAs<T> (node (id)); }

    ProbeNode& probe (const juce::String& id) const { return as<ProbeNode> (id); }

    /** The code of the first error stored for the node, 0 when it has none. */
    int errorCode (const juce::String& id) const
    {
        auto errors = network->getErrors (node (id));
        return errors.isEmpty() ? 0 : errors.getFirst().code;
    }

    juce::String errorText (const juce::String& id) const
    {
        return network->getErrorHandler().getErrorText (node (id));
    }

    /** Sets a parameter's tree "Value" (as an editor would). */
    void setParameter (const juce::String& nodeId, const juce::String& parameterId, double value) const
    {
        auto* p = node (nodeId)->getParameter (parameterId);
        EXPECT_NE (p, nullptr) << parameterId;

        if (p != nullptr)
            p->setValueSync (value);
    }

    void setBypassed (const juce::String& id, bool shouldBeBypassed) const
    {
        node (id)->getValueTree().setProperty ("Bypassed", shouldBeBypassed, nullptr);
    }

    NodePropertyRegistry::ScopedReference registry;
    ProbeHolder holder;
    DspNetwork* network = nullptr;
};

/** Channels of a given length, filled with one value, or with 1, 2, 3 ... (channel c adds
    100 × c).
*/
struct Block
{
    Block (int numChannels, int numSamples, float value)
        : samples ((size_t) numChannels, std::vector<float> ((size_t) numSamples, value))
    {
        update();
    }

    Block (int numChannels, int numSamples)
        : samples ((size_t) numChannels, std::vector<float> ((size_t) numSamples))
    {
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                samples[(size_t) c][(size_t) i] = (float) (i + 1 + 100 * c);

        update();
    }

    void update()
    {
        pointers.clear();

        for (auto& s : samples)
            pointers.push_back (s.data());
    }

    ProcessData data (kobu::KobuEvent* events = nullptr, int numEvents = 0)
    {
        ProcessData d;
        d.channels = pointers.data();
        d.numChannels = (int) samples.size();
        d.numSamples = samples.empty() ? 0 : (int) samples[0].size();
        d.events = events;
        d.numEvents = numEvents;
        return d;
    }

    float& at (int channel, int index)             { return samples[(size_t) channel][(size_t) index]; }

    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};

/** A note-on at a sample position. */
inline kobu::KobuEvent noteAt (int timestamp, int note = 60)
{
    kobu::KobuEvent e (kobu::KobuEvent::Type::NoteOn, 1, (uint8_t) note, 100);
    e.setTimestamp (timestamp);
    return e;
}

} // namespace vantra::containertest
