/*
 * Watches the audio without altering it and keeps one float per channel for a display to read.
 * Both processing methods overwrite these values, reset zeroes them, and prepare stores the
 * context and tests for MIDI. The values and the MIDI flag are relaxed atomics, so each is read on
 * its own with no ordering between them.
 */
#include "nodegraph/analyse/SpecNode.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/MidiContext.h"
#include "nodegraph/core/Error.h"

namespace vantra::analyse
{

SpecNode::SpecNode (DspNetwork* network, juce::ValueTree tree)
    : NodeBase (network, tree)
{
    NodePropertyRegistry::addNodeWithProperty ("specs", "UncompileableNode");

    for (auto& v : lastValues)
        v.store (0.0f, std::memory_order_relaxed);
}

NodeBase* SpecNode::createNode (DspNetwork* network, juce::ValueTree tree)
{
    return new SpecNode (network, tree);
}

void SpecNode::process (ProcessData& data)
{
    const int numChannels = juce::jmin (data.numChannels, maxChannels);

    for (int c = 0; c < numChannels; ++c)
    {
        if (data.numSamples <= 0)
            break;

        const auto range = juce::FloatVectorOperations::findMinAndMax (data.channels[c], data.numSamples);
        // A block spanning -0.8 to 0.5 stores -0.8; on a tie such as -0.5 to 0.5 the strict
        // comparison picks the maximum.
        const auto peak = std::abs (range.getStart()) > std::abs (range.getEnd()) ? range.getStart() : range.getEnd();
        lastValues[(size_t) c].store (peak, std::memory_order_relaxed);
    }
}

void SpecNode::processFrame (float* frame, int numChannels)
{
    const int n = juce::jmin (numChannels, maxChannels);

    for (int c = 0; c < n; ++c)
        lastValues[(size_t) c].store (frame[c], std::memory_order_relaxed);
}

void SpecNode::prepare (PrepareSpecs newSpecs)
{
    NodeBase::prepare (newSpecs);
    specs = newSpecs;

    // An Error thrown by checkMidiContext is taken as the answer "no MIDI here", so prepare still
    // completes.
    try
    {
        checkMidiContext (this);
        midiAvailable.store (true, std::memory_order_relaxed);
    }
    catch (const Error&)
    {
        midiAvailable.store (false, std::memory_order_relaxed);
    }
}

void SpecNode::reset()
{
    for (auto& v : lastValues)
        v.store (0.0f, std::memory_order_relaxed);
}

float SpecNode::getLastValue (int channel) const noexcept
{
    if (! juce::isPositiveAndBelow (channel, maxChannels))
        return 0.0f;

    return lastValues[(size_t) channel].load (std::memory_order_relaxed);
}

} // namespace vantra::analyse
