/*
 * Alternates between audio and events so that each event takes effect at its own sample. process()
 * walks the event list, runs the children up to each stamp, then hands them the event, and
 * finishes with the audio that is left. prepare() turns down unsuitable specs before it passes any
 * on.
 */
#include "nodegraph/container/MidiChainNode.h"

#include "nodegraph/dsp/NoteEvent.h"

namespace vantra
{

MidiChainNode::MidiChainNode (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    initListeners (true);
    processor.initialise (this);
}

MidiChainNode::~MidiChainNode() = default;

void MidiChainNode::prepare (PrepareSpecs specs)
{
    if (specs.blockSize == 1)
        Error::throwError (Error::NoFrameProcessing, 0, 0);

    throwIfForeignSampleRate (specs);

    NodeBase::prepare (specs);
    prepareContainer (specs);
}

void MidiChainNode::process (ProcessData& data)
{
    // The pointer array below has maxChannels entries, so wider blocks cannot be split.
    if (isBypassed() || data.numEvents < 1 || data.numChannels > ProcessData::maxChannels)
    {
        processor.process (data);
        return;
    }

    // Copies of the pointers, since processPiece() advances them and the caller's must stay put.
    float* channels[ProcessData::maxChannels];

    for (int c = 0; c < data.numChannels; ++c)
        channels[c] = data.channels[c];

    int remaining = data.numSamples;
    int last = 0;

    auto processPiece = [&] (int numSamples)
    {
        ProcessData piece;
        piece.channels = channels;
        piece.numChannels = data.numChannels;
        piece.numSamples = numSamples;
        processor.process (piece);

        for (int c = 0; c < data.numChannels; ++c)
            channels[c] += numSamples;

        remaining -= numSamples;
    };

    for (int i = 0; i < data.numEvents; ++i)
    {
        auto& e = *NoteEvent::at (data.events, i);

        // Skipping leaves last unchanged, so the next piece runs across this stamp.
        if (NoteEvent::isIgnored (e))
            continue;

        // With 100 samples and stamps 10, 10, 40 and 120, the pieces are 10, none, 30 and 60: the
        // last distance of 80 is limited to the 60 remaining, and that event follows the audio.
        const int t = NoteEvent::getTimestamp (e);
        const int n = juce::jmin (t - last, remaining);

        if (n > 0)
            processPiece (n);

        processor.handleKobuEvent (e);
        last = t;
    }

    if (remaining > 0)
        processPiece (remaining);
}

void MidiChainNode::processFrame (float* frame, int numChannels)
{
    processor.processFrame (frame, numChannels);
}

void MidiChainNode::handleKobuEvent (kobu::KobuEvent& e)
{
    processor.handleKobuEvent (e);
}

void MidiChainNode::reset()
{
    processor.reset();
}

} // namespace vantra
