// The interpreted containers per stereo block of 512 samples at 48 kHz, each beside what it
// is measured against in the same loop ("ratio" is the container's time over the other's):
//   container.oversample2x, 4x and 16x around one "core.gain", polyphase IIR (FilterType 0)
//     and equiripple FIR (1), beside juce::dsp::Oversampling<float> with the same stages and
//     design around a juce::dsp::Gain
//   a split of 8 gains, a 16-clone "Copy" clone container of one gain each, "fix8_block" and
//     "midichain" (64 note events per block) around 4 gains, each beside the plain chain of
//     the same gains (with the same events)
// The "allocations" counter must stay 0.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "BesideCounters.h"
#include "StereoBenchBlock.h"

#include "update/events/KobuEvent.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

namespace vantra::containerBench
{

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
constexpr int numEvents = 64;

struct StereoBlock : public kobu::bench::StereoBenchBlock<blockSize>
{
    StereoBlock() : StereoBenchBlock (0.5f) {}
};

juce::String gainNode (const juce::String& id)
{
    return "<Node ID=\"" + id + "\" FactoryPath=\"core.gain\"><Parameters>"
           "<Parameter ID=\"Gain\" MinValue=\"-100.0\" MaxValue=\"0.0\" SkewFactor=\"5.42227\" Value=\"-0.01\"/>"
           "</Parameters></Node>";
}

juce::String gains (int num, const juce::String& prefix = "g")
{
    juce::String s;

    for (int i = 0; i < num; ++i)
        s << gainNode (prefix + juce::String (i));

    return s;
}

/** A network with one container of the given path around the given inside, prepared for
    the blocks; process() runs a block with the events given.
*/
struct Network
{
    struct Holder : public DspNetwork::Holder {};

    Network (const juce::String& path, const juce::String& inside)
    {
        const auto xml = "<Network ID=\"b\"><Node ID=\"b\" FactoryPath=\"container.chain\"><Nodes>"
                         "<Node ID=\"c\" FactoryPath=\"" + path + "\">" + inside + "</Node></Nodes></Node></Network>";

        network = holder.addNetwork (juce::ValueTree::fromXml (xml));
        network->setNumChannels (2);
        network->prepareToPlay (sampleRate, blockSize);
    }

    bool isReady() const
    {
        return network != nullptr && network->getCreationErrors().isEmpty() && network->getErrors (nullptr).isEmpty();
    }

    void process (StereoBlock& b, kobu::KobuEvent* events = nullptr, int num = 0) noexcept
    {
        auto d = b.data();
        d.events = events;
        d.numEvents = num;
        network->process (d);
    }

    NodePropertyRegistry::ScopedReference registry;
    Holder holder;
    DspNetwork* network = nullptr;
};

//==============================================================================
/** Arguments: the factor (2, 4, 16) and the filter design (0 polyphase IIR, 1 FIR). */
void BM_Oversample_BesideJuce (benchmark::State& state)
{
    const int factor = (int) state.range (0);
    const bool fir = state.range (1) != 0;
    state.SetLabel (juce::String (factor).toStdString() + "x " + (fir ? "FIR" : "IIR"));

    Network ours ("container.oversample" + juce::String (factor) + "x",
                  "<Parameters><Parameter ID=\"FilterType\" MinValue=\"0.0\" MaxValue=\"1.0\" StepSize=\"1.0\" Value=\""
                  + juce::String (fir ? 1 : 0) + "\"/></Parameters><Nodes>" + gainNode ("g") + "</Nodes>");

    if (! ours.isReady())
    {
        state.SkipWithError ("the network did not prepare");
        return;
    }

    size_t stages = 0;

    for (int f = factor; f > 1; f /= 2)
        ++stages;

    using Oversampling = juce::dsp::Oversampling<float>;
    Oversampling oversampling (2, stages, fir ? Oversampling::filterHalfBandFIREquiripple : Oversampling::filterHalfBandPolyphaseIIR, false);
    oversampling.initProcessing ((size_t) blockSize);

    juce::dsp::Gain<float> gain;
    gain.prepare ({ sampleRate * factor, (juce::uint32) (blockSize * factor), 2 });
    gain.setGainDecibels (-0.01f);
    gain.setRampDurationSeconds (0.02);
    gain.reset();

    kobu::bench::runBlocksBeside<StereoBlock> (state,
                                               [&] (StereoBlock& b) { ours.process (b); },
                                               [&] (StereoBlock& b)
                                               {
                                                   auto block = b.audioBlock();
                                                   auto up = oversampling.processSamplesUp (block);
                                                   gain.process (juce::dsp::ProcessContextReplacing<float> (up));
                                                   oversampling.processSamplesDown (block);
                                               });
}
BENCHMARK (BM_Oversample_BesideJuce)->ArgsProduct ({ { 2, 4, 16 }, { 0, 1 } });

/** The containers timed beside the plain chain of the same gains: argument 0 a split of 8,
    1 a 16-clone "Copy", 2 "fix8_block" of 4, 3 "midichain" of 4 with 64 events per block
    (the chain gets the same events).
*/
void BM_ContainerBesideChain (benchmark::State& state)
{
    juce::String clones;

    for (int i = 0; i < 16; ++i)
        clones << "<Node ID=\"c" << i << "\" FactoryPath=\"container.chain\"><Nodes>" << gainNode ("g" + juce::String (i)) << "</Nodes></Node>";

    const struct { const char* label; const char* path; juce::String inside; int numGains; int numEventsPerBlock; } cases[] = {
        { "split of 8", "container.split", "<Nodes>" + gains (8) + "</Nodes>", 8, 0 },
        { "clone Copy of 16", "container.clone",
          "<Parameters>"
          "<Parameter ID=\"NumClones\" MinValue=\"1.0\" MaxValue=\"16.0\" StepSize=\"1.0\" Value=\"16.0\"/>"
          "<Parameter ID=\"SplitSignal\" MinValue=\"0.0\" MaxValue=\"2.0\" StepSize=\"1.0\" Value=\"2.0\"/>"
          "</Parameters><Nodes>" + clones + "</Nodes>", 16, 0 },
        { "fix8_block of 4", "container.fix8_block", "<Nodes>" + gains (4) + "</Nodes>", 4, 0 },
        { "midichain of 4, 64 events", "container.midichain", "<Nodes>" + gains (4) + "</Nodes>", 4, numEvents },
    };

    const auto& c = cases[state.range (0)];
    state.SetLabel (c.label);

    Network ours (c.path, c.inside);
    Network chain ("container.chain", "<Nodes>" + gains (c.numGains) + "</Nodes>");

    if (! ours.isReady() || ! chain.isReady())
    {
        state.SkipWithError ("a network did not prepare");
        return;
    }

    kobu::KobuEvent oursEvents[numEvents], chainEvents[numEvents];

    auto placeEvents = [&c] (kobu::KobuEvent* events)
    {
        for (int i = 0; i < c.numEventsPerBlock; ++i)
        {
            events[i] = kobu::KobuEvent (kobu::KobuEvent::Type::NoteOn, 1, (uint8_t) (36 + i), 100);
            events[i].setTimestamp (i * (blockSize / numEvents));
        }
    };

    kobu::bench::runBlocksBeside<StereoBlock> (state,
                                               [&] (StereoBlock& b) { placeEvents (oursEvents); ours.process (b, oursEvents, c.numEventsPerBlock); },
                                               [&] (StereoBlock& b) { placeEvents (chainEvents); chain.process (b, chainEvents, c.numEventsPerBlock); });
}
BENCHMARK (BM_ContainerBesideChain)->DenseRange (0, 3);

} // namespace vantra::containerBench
