// The display slots of the core family's peak followers and oscillator in a network: the node
// object carries its display-buffer holder, the peak followers plot every value they send into
// the slot's ring (a block's worth per block, one per frame) on a modulation plot, the
// oscillator's ring shows one cycle of its current wave and is told to read it again when the
// wave changes, the clock-synced ramp shows what it sends (the ramp, or its hold value while
// the transport stops) and draws only the voice of the last note, and stored networks from
// before the slot existed still load.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/Parameter.h"
#include "nodegraph/core/clock_ramp.h"
#include "nodegraph/core/oscillator.h"
#include "nodegraph/core/peak.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/data/OpaqueNodeDataHolder.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/wrap/data.h"
#include "complexdata/ModPlotterPropertyObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::display_slot_tests
{

namespace
{
    using Holder = data::dynamic::displaybuffer;

    template <typename T>
    using WithDisplay = wrap::data<T, Holder>;

    juce::ValueTree nodeTree (const juce::String& path)
    {
        static int counter = 0;
        return juce::ValueTree ("Node", { { "ID", "display" + juce::String (++counter) }, { "FactoryPath", path } });
    }

    /** The holder inside the object of a node created as W (its editor is made for it). */
    template <typename W>
    Holder* holderOf (NodeBase& node)
    {
        auto* wrapper = dynamic_cast<WrapperNode*> (&node);
        auto* object = wrapper != nullptr ? static_cast<W*> (wrapper->getObjectPtr()) : nullptr;

        if (object == nullptr)
            return nullptr;

        EXPECT_EQ (wrapper->extraComponentObjectOffset, object->getDataHolderOffset());
        return &object->getDataHolder();
    }

    int advanceOf (const kobu::SimpleRingBuffer& ring, int before)
    {
        return (ring.getWriteIndex() - before + ring.getRingBufferSize()) % ring.getRingBufferSize();
    }

    float lastWritten (kobu::SimpleRingBuffer& ring)
    {
        const auto size = ring.getRingBufferSize();
        return ring.getInternalBuffer().getSample (0, (ring.getWriteIndex() - 1 + size) % size);
    }

    /** Processes the channels as one block (all of the first channel's length). */
    void processBlock (NodeBase& node, std::vector<std::vector<float>>& channels)
    {
        std::vector<float*> pointers;

        for (auto& c : channels)
            pointers.push_back (c.data());

        ProcessData d;
        d.channels = pointers.data();
        d.numChannels = (int) pointers.size();
        d.numSamples = (int) channels.front().size();
        node.process (d);
    }

    juce::ValueTree slotOf (const juce::ValueTree& tree)
    {
        return tree.getChildWithName ("ComplexData").getChildWithName ("DisplayBuffers").getChild (0);
    }
} // namespace

TEST (CoreDisplaySlots, PeakFollowersPlotEachValueOnceForEverySampleItStandsFor)
{
    NodePropertyRegistry::ScopedReference registry;

    struct Case { const char* path; bool isSigned; float expected; };
    const Case cases[] = { { "core.peak", false, 0.7f }, { "core.peak_unscaled", true, -0.7f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        DspNetwork network (juce::ValueTree ("Network"), nullptr);
        auto tree = nodeTree (c.path);
        auto* node = network.createFromValueTree (false, tree);
        ASSERT_NE (node, nullptr) << network.getLastCreationError();

        auto* holder = c.isSigned ? holderOf<WithDisplay<core::peak_unscaled>> (*node)
                                  : holderOf<WithDisplay<core::peak>> (*node);
        ASSERT_NE (holder, nullptr);
        auto* ring = holder->getInternalData();
        ASSERT_EQ (holder->getCurrentData(), ring);
        EXPECT_TRUE (slotOf (tree).hasType ("DisplayBuffer"));
        EXPECT_EQ ((int) slotOf (tree)["Index"], -1);

        // The modulation plot: one channel of 65536 values, kept by preparing.
        ASSERT_NE (dynamic_cast<kobu::ModPlotterPropertyObject*> (ring->getPropertyObject()), nullptr);
        EXPECT_EQ (ring->getPropertyObject()->getClassIndex(), 1000);
        node->prepare ({ 44100.0, 512, 2, nullptr });
        EXPECT_EQ (ring->getNumChannels(), 1);
        EXPECT_EQ (ring->getRingBufferSize(), 65536);

        std::vector<std::vector<float>> block { std::vector<float> (512, 0.2f), std::vector<float> (512, -0.7f) };
        auto before = ring->getWriteIndex();
        processBlock (*node, block);
        EXPECT_EQ (advanceOf (*ring, before), 512);
        EXPECT_EQ (lastWritten (*ring), c.expected);
        EXPECT_EQ (block[0][0], 0.2f) << "the audio passes unchanged";

        before = ring->getWriteIndex();
        span<1> mono { -0.25f };
        span<2> stereo { 0.3f, -0.9f };
        node->processMonoFrame (mono);
        EXPECT_EQ (lastWritten (*ring), c.isSigned ? -0.25f : 0.25f);
        node->processStereoFrame (stereo);
        EXPECT_EQ (lastWritten (*ring), c.isSigned ? -0.9f : 0.9f);
        EXPECT_EQ (advanceOf (*ring, before), 2);
    }
}

TEST (CoreDisplaySlots, TheModulationPlotKeepsOneChannelOfAPowerOfTwo)
{
    // A ring of another shape keeps its length within the plot's rules.
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    ring->setRingBufferSize (2, 1000);
    kobu::ModPlotterPropertyObject::install (*ring);
    auto* plot = ring->getPropertyObject();

    EXPECT_EQ (ring->getNumChannels(), 1);
    EXPECT_EQ (ring->getRingBufferSize(), 4096);
    EXPECT_EQ ((int) plot->getProperty ("BufferLength"), 4096);

    const struct { int requested, expected; } cases[] = { { 2048, 4096 }, { 5000, 8192 }, { 65536, 65536 },
                                                          { 1000000, 131072 }, { 4096, 4096 } };

    for (const auto& c : cases)
    {
        plot->setProperty ("BufferLength", c.requested);
        EXPECT_EQ (ring->getRingBufferSize(), c.expected) << c.requested;
    }

    plot->setProperty ("NumChannels", 2);
    EXPECT_EQ (ring->getNumChannels(), 1);

    // A second install keeps the object (and the shape it has).
    kobu::ModPlotterPropertyObject::install (*ring);
    EXPECT_EQ (ring->getPropertyObject(), plot);
    EXPECT_EQ (ring->getRingBufferSize(), 4096);
}

template <int NV>
void expectTheOscillatorsSlotShowsItsWave()
{
    DspNetwork network (juce::ValueTree ("Network"), nullptr, NV > 1);
    auto* node = network.createFromValueTree (NV > 1, nodeTree ("core.oscillator"));
    ASSERT_NE (node, nullptr) << network.getLastCreationError();
    ASSERT_EQ (node->isPolyphonic(), NV > 1);

    auto* holder = holderOf<WithDisplay<core::oscillator<NV>>> (*node);
    ASSERT_NE (holder, nullptr);
    auto* ring = holder->getInternalData();
    ASSERT_EQ (holder->getCurrentData(), ring);
    ASSERT_NE (ring->getPropertyObject(), nullptr);
    EXPECT_EQ (ring->getPropertyObject()->getClassIndex(), kobu::OscillatorDisplayProvider::propertyType);

    brel::Types::PolyHandler voice { true };
    node->prepare ({ 44100.0, 64, 2, NV > 1 ? &voice : nullptr });
    EXPECT_EQ (ring->getNumChannels(), 1);
    EXPECT_EQ (ring->getRingBufferSize(), kobu::OscillatorDisplayProvider::displayLength);

    // The node's shown describes the ring as it is now: its channels and its shape.
    auto* object = static_cast<WithDisplay<core::oscillator<NV>>*> (dynamic_cast<WrapperNode*> (node)->getObjectPtr());
    const auto& shown = object->getWrappedObject().getExternalData();
    EXPECT_EQ (shown.obj, ring);
    EXPECT_EQ (shown.data, static_cast<const void*> (ring->getInternalBuffer().getArrayOfReadPointers()));
    EXPECT_EQ (shown.numSamples, ring->getRingBufferSize());
    EXPECT_EQ (shown.numChannels, 1);
    EXPECT_TRUE (shown.isCurrent());

    // Changing what the display draws tells the ring's displays to read again (a display
    // position of 0); the frequency and the gate do not.
    const struct { const char* parameter; double value; bool refreshes; } changes[] = {
        { "Frequency", 440.0, false }, { "Gate", 0.0, false }, { "Gate", 1.0, false },
        { "Freq Ratio", 2.0, true }, { "Phase", 0.25, true }, { "Gain", 0.5, true }, { "Mode", 1.0, true },
        { "Freq Ratio", 1.0, true }, { "Phase", 0.0, true },
    };

    for (const auto& c : changes)
    {
        ring->setDisplayIndex (0.5);
        node->getParameter (c.parameter)->setValueSync (c.value);
        EXPECT_EQ (ring->getLastDisplayIndex(), c.refreshes ? 0.0f : 0.5f) << c.parameter;
    }

    // The read is a saw's cycle, at full height whatever the gain.

    juce::AudioSampleBuffer b;
    ring->read (b);
    ASSERT_EQ (b.getNumSamples(), 256);

    for (const auto& [index, value] : { std::pair { 64, -0.5f }, { 128, 0.0f }, { 192, 0.5f } })
        EXPECT_NEAR (b.getSample (0, index), value, 1.0e-3f) << index;

    // The audio path writes nothing into the ring.
    std::vector<std::vector<float>> block { std::vector<float> (64, 0.0f) };
    const auto before = ring->getWriteIndex();
    processBlock (*node, block);
    EXPECT_EQ (ring->getWriteIndex(), before);
    EXPECT_NE (block[0][10], 0.0f) << "the saw sounds";
}

TEST (CoreDisplaySlots, TheOscillatorsSlotShowsOneCycleOfItsWave)
{
    NodePropertyRegistry::ScopedReference registry;
    {
        SCOPED_TRACE ("one voice");
        expectTheOscillatorsSlotShowsItsWave<1>();
    }
    {
        SCOPED_TRACE ("256 voices");
        expectTheOscillatorsSlotShowsItsWave<256>();
    }
}

template <int NV>
void expectTheClockRampShowsWhatItSends()
{
    DspNetwork network (juce::ValueTree ("Network"), nullptr, NV > 1);
    auto* node = dynamic_cast<InterpretedModNode*> (network.createFromValueTree (NV > 1, nodeTree ("core.clock_ramp")));
    ASSERT_NE (node, nullptr) << network.getLastCreationError();

    // The display buffer lies inside the node, as the peak followers' do.
    auto* holder = holderOf<WithDisplay<core::clock_ramp<NV>>> (*node);
    ASSERT_NE (holder, nullptr);
    auto* ring = dynamic_cast<kobu::SimpleRingBuffer*> (holder->getCurrentData());
    ASSERT_NE (ring, nullptr);

    // What the node sent after its last block (the wrapper hands each new value out once).
    auto modulation = [node]
    {
        double v = -1.0;
        EXPECT_TRUE (node->obj.obj.handleModulation (v)) << "no value sent";
        return v;
    };

    // A host that reports a tempo of 0: the ramp runs as at 120 bpm, 22050 samples a quarter.
    auto& tempo = network.getTempoSyncer();
    tempo.tempoChanged (0.0);
    brel::Types::PolyHandler voice { true };
    node->prepare ({ 44100.0, 512, 2, NV > 1 ? &voice : nullptr, &tempo });
    node->reset();
    tempo.onTransportChange (true, 2.5);

    std::vector<std::vector<float>> block { std::vector<float> (1, 0.25f), std::vector<float> (1, 0.25f) };
    processBlock (*node, block);
    EXPECT_NEAR (modulation(), 2.5 + 1.0 / 22050.0 - 2.0, 1.0e-6);
    EXPECT_NEAR (lastWritten (*ring), 0.50005f, 1.0e-5f);
    EXPECT_EQ (block[0][0], 0.25f) << "\"AddToSignal\" is off: the audio passes unchanged";

    block = { std::vector<float> (11025, 0.0f), std::vector<float> (11025, 0.0f) };
    processBlock (*node, block);
    const auto sent = modulation();
    EXPECT_NEAR (sent, 11026.0 / 22050.0 - 0.5, 1.0e-5) << "a quarter note per cycle";
    EXPECT_NEAR (lastWritten (*ring), (float) sent, 1.0e-6f);

    // Stopped with "Inactive" on "One": the output, the display and the modulation say 1.
    node->getParameter ("Inactive")->setValueSync (2.0);
    tempo.onTransportChange (false, 3.0);
    block = { std::vector<float> (64, 0.0f), std::vector<float> (64, 0.0f) };
    const auto before = ring->getWriteIndex();
    processBlock (*node, block);
    EXPECT_EQ (modulation(), 1.0);
    EXPECT_EQ (lastWritten (*ring), 1.0f);
    EXPECT_EQ (advanceOf (*ring, before), 64) << "one value per sample";

    if constexpr (NV > 1)
    {
        // A note-on makes its voice the one drawn; another voice renders without a trace.
        tempo.onTransportChange (true, 0.0);
        voice.setVoiceIndex (3);
        kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 60, 100);
        node->handleKobuEvent (on);

        voice.setVoiceIndex (1);
        auto index = ring->getWriteIndex();
        processBlock (*node, block);
        EXPECT_EQ (advanceOf (*ring, index), 0) << "voice 1 is not drawn";

        voice.setVoiceIndex (3);
        index = ring->getWriteIndex();
        processBlock (*node, block);
        EXPECT_EQ (advanceOf (*ring, index), 64) << "voice 3 is drawn";
        EXPECT_NEAR (lastWritten (*ring), 64.0f / 22050.0f, 1.0e-6f);
    }
}

TEST (CoreDisplaySlots, TheClockRampShowsWhatItSendsAndDrawsTheVoiceOfTheLastNote)
{
    NodePropertyRegistry::ScopedReference registry;

    {
        SCOPED_TRACE ("one voice");
        expectTheClockRampShowsWhatItSends<1>();
    }

    {
        SCOPED_TRACE ("256 voices");
        expectTheClockRampShowsWhatItSends<256>();
    }
}

TEST (CoreDisplaySlots, StoredNodesWithoutTheSlotLoadWithTheirOwnRing)
{
    NodePropertyRegistry::ScopedReference registry;

    // As a network stored before the nodes had their display slot: no "ComplexData" child.
    const auto xml = R"(<Network ID="old" Version="0.0.0">
                          <Node ID="peak1" FactoryPath="core.peak" Bypassed="0"><Properties/><Parameters/></Node>
                          <Node ID="raw1" FactoryPath="core.peak_unscaled" Bypassed="0"><Properties/><Parameters/></Node>
                          <Node ID="osc1" FactoryPath="core.oscillator" Bypassed="0"><Properties/>
                            <Parameters><Parameter ID="Mode" MinValue="0.0" MaxValue="4.0" StepSize="1.0" Value="3.0"/></Parameters>
                          </Node>
                        </Network>)";
    const auto stored = juce::ValueTree::fromXml (xml);
    ASSERT_TRUE (stored.isValid());

    DspNetwork network (juce::ValueTree ("Network", { { "ID", "old" } }), nullptr);

    for (const auto& child : stored)
    {
        SCOPED_TRACE (child["ID"].toString().toStdString());
        auto tree = child.createCopy();
        auto* node = network.createFromValueTree (false, tree);
        ASSERT_NE (node, nullptr) << network.getLastCreationError();

        // The slot is added, embedded, and the node shows its own ring.
        EXPECT_EQ ((int) slotOf (tree)["Index"], -1);
        const bool isOscillator = tree["FactoryPath"] == "core.oscillator";
        auto* holder = isOscillator ? holderOf<WithDisplay<core::oscillator<1>>> (*node)
                                    : (tree["FactoryPath"] == "core.peak" ? holderOf<WithDisplay<core::peak>> (*node)
                                                                          : holderOf<WithDisplay<core::peak_unscaled>> (*node));
        ASSERT_NE (holder, nullptr);
        auto* ring = holder->getInternalData();
        ASSERT_EQ (holder->getCurrentData(), ring);
        EXPECT_EQ (ring->getCurrentWriter() != nullptr, true);

        node->prepare ({ 44100.0, 64, 1, nullptr });
        std::vector<std::vector<float>> block { std::vector<float> (64, 0.5f) };
        const auto before = ring->getWriteIndex();
        processBlock (*node, block);

        if (isOscillator)
        {
            // The stored wave (a square) is the one shown.
            juce::AudioSampleBuffer b;
            ring->read (b);
            EXPECT_NEAR (b.getSample (0, 64), 1.0f, 1.0e-3f);
            EXPECT_NEAR (b.getSample (0, 192), -1.0f, 1.0e-3f);
        }
        else
        {
            EXPECT_EQ (advanceOf (*ring, before), 64);
            EXPECT_EQ (lastWritten (*ring), 0.5f);
        }
    }
}

} // namespace vantra::display_slot_tests
