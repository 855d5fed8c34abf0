// The filter node: its parameters and what they do to the filters of one or 256 voices, the
// coefficient messages to its filter data object, the curve it reports, and the rate it hands
// the object.

#include "nodegraph/data/SlotTestNode.h"
#include "nodegraph/filters/FilterNodes.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/data/ExternalDataHolderWithForcedUpdate.h"

#include <gtest/gtest.h>

#include <random>

namespace vantra::filters
{

using kobu::ComplexDataUIUpdaterBase;
using kobu::FilterDataObject;

// Reaching FilterNodeBase directly, without the opaque node, lets a test call the typed setters
// and read a single voice's filter through getFilter().
template <class SubType, int NumVoices>
using Node = FilterNodeBase<kobu::MultiChannelFilter<SubType>, NumVoices>;

/** A filter data object and a node of the type attached to it. */
template <class SubType, int NumVoices = 1>
struct AttachedNode
{
    // Attaching may itself leave an event pending, so the constructor ends with deliver(). A test
    // then starts with an idle object, and a pending event seen later comes from its own change.
    AttachedNode()
    {
        object = new FilterDataObject();
        node.setExternalData (brel::ExternalData (object.get()), 0);
        deliver();
    }

    // Detaches by handing over an empty ExternalData while both the node and the object are still
    // alive, so the object drops its source before either member is destroyed.
    ~AttachedNode()
    {
        node.setExternalData ({}, 0);
    }

    /** Delivers the pending event now, so that the object's records are fresh. */
    void deliver()
    {
        // The synchronous notification runs the update inside this call, so no message loop is
        // needed and getCoefficients() can be read right after it.
        object->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.0, juce::sendNotificationSync);
    }

    bool isMessagePending() const
    {
        return object->getPendingEvent() != ComplexDataUIUpdaterBase::EventType::Idle;
    }

    // Member order matters: the registry is built before the node and outlives it, and the object,
    // declared between them, also outlives the node.
    NodePropertyRegistry::ScopedReference registry;
    FilterDataObject::Ptr object;
    Node<SubType, NumVoices> node;
};

/** Makes the node class in the opaque node, as a network does, and gives every parameter its
    default.
*/
template <class NodeType>
void createFilterNodeWithDefaults (OpaqueNode& opaque)
{
    // The parameters belong to the node type, so create() has to come before the loop that reads
    // their count and defaults.
    opaque.create<NodeType>();

    for (int p = 0; p < opaque.getNumParameters(); ++p)
        opaque.setParameter (p, opaque.getParameterList()[p].descriptor.defaultValue);
}

//==============================================================================
TEST (FilterNode, ParametersHaveTheirRangesDefaultsAndNames)
{
    NodePropertyRegistry::ScopedReference registry;
    Node<kobu::StateVariableFilterSubType, 1> node;

    juce::Array<parameter::Definition> list;
    node.createParameters (list);
    ASSERT_EQ (list.size(), 6);

    // The skews follow the rule that the slider position is the normalised value raised to the
    // skew. For Frequency, 1000 Hz normalises to 980 / 19980 = 0.049, and 0.049 to the power of
    // 0.229905 is 0.5, so 1 kHz sits mid-slider. In the same way Q has 1.0 in the middle and
    // Smoothing 0.1.
    struct Expected { const char* id; float min, max, step, skew, defaultValue; juce::StringArray names; };
    const Expected expected[] = {
        { "Frequency", 20.0f, 20000.0f, 0.0f, 0.229905f, 1000.0f, {} },
        { "Q", 0.3f, 9.9f, 0.0f, 0.264718f, 1.0f, {} },
        { "Gain", -18.0f, 18.0f, 0.0f, 1.0f, 0.0f, {} },
        { "Smoothing", 0.0f, 1.0f, 0.0f, 0.30103f, 0.01f, {} },
        { "Mode", 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, { "LP", "HP", "BP", "Notch", "Allpass" } },
        { "Enabled", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, { "Off", "On" } },
    };

    for (int i = 0; i < 6; ++i)
    {
        const auto& d = list.getReference (i);
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);

        EXPECT_EQ (d.descriptor.getId(), juce::String (e.id));
        // The position in the list must equal the index, since callers address parameters by
        // number: setParameter (4, ...) means Mode.
        EXPECT_EQ (d.descriptor.index, i);
        EXPECT_FLOAT_EQ (d.descriptor.min, e.min);
        EXPECT_FLOAT_EQ (d.descriptor.max, e.max);
        EXPECT_FLOAT_EQ (d.descriptor.step, e.step);
        EXPECT_FLOAT_EQ (d.descriptor.skew, e.skew);
        EXPECT_FLOAT_EQ (d.descriptor.defaultValue, e.defaultValue);
        EXPECT_EQ (d.valueNames, e.names);
    }
}

TEST (FilterNode, SettersReachTheFilter)
{
    AttachedNode<kobu::StateVariableFilterSubType> a;
    // A reference, not a copy, so the later checks see what the setters did to the node's own
    // filter.
    auto& f = a.node.getFilter (0);

    a.node.setFrequency (5.0);
    EXPECT_DOUBLE_EQ (f.getTargetFrequency(), 20.0);
    a.node.setQ (12.0);
    // The limit that applies here is 9.999, not the 9.9 at which the parameter's range ends: a
    // setter called directly can go a little beyond the slider.
    EXPECT_DOUBLE_EQ (f.getTargetQ(), 9.999);
    a.node.setGain (30.0);
    EXPECT_DOUBLE_EQ (f.getTargetGain(), 18.0);
    // The mode is truncated, not rounded: 2.7 selects type 2 and 1.9 selects type 1.
    a.node.setMode (2.7);
    EXPECT_EQ (f.getType(), 2);
    a.node.setMode (1.9);
    EXPECT_EQ (f.getType(), 1);
    a.node.setSmoothing (0.5);
    EXPECT_DOUBLE_EQ (f.getSmoothingTime(), 0.5);
    // 44100 / 64 = 689.0625 steps per second, times 0.5 s gives 344.53, which the cast cuts to
    // 344.
    EXPECT_EQ (f.getRampLength(), (int) (44100.0 / 64.0 * 0.5)) << "before prepare the default rate counts";

    // The switch lies strictly above one half: exactly 0.5 counts as off, 0.51 as on.
    a.node.setEnabled (0.5);
    EXPECT_FALSE (a.node.isEnabled());
    a.node.setEnabled (0.51);
    EXPECT_TRUE (a.node.isEnabled());
}

TEST (FilterNode, EveryChangeButSmoothingTellsTheDataObject)
{
    AttachedNode<kobu::StaticBiquadSubType> a;
    auto& n = a.node;

    // The rows run in order and share one node. "the same Mode again" relies on the row before it
    // having set 4.0, and shows that the setter sends its message without comparing old and new
    // values.
    const struct { const char* name; std::function<void()> change; bool tells; } cases[] = {
        { "Frequency", [&] { n.setFrequency (300.0); }, true },
        { "Q", [&] { n.setQ (2.0); }, true },
        { "Gain", [&] { n.setGain (3.0); }, true },
        { "Mode", [&] { n.setMode (4.0); }, true },
        { "the same Mode again", [&] { n.setMode (4.0); }, true },
        { "Enabled", [&] { n.setEnabled (1.0); }, true },
        { "Smoothing", [&] { n.setSmoothing (0.2); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        a.deliver();
        // A message left over from the previous row would let a row that expects one pass without
        // its setter doing anything, so the test stops here if the object is not idle.
        ASSERT_FALSE (a.isMessagePending());
        c.change();
        EXPECT_EQ (a.isMessagePending(), c.tells);
    }
}

TEST (FilterNode, DisabledNodePassesThroughAndShowsNoCurve)
{
    AttachedNode<kobu::StateVariableFilterSubType> a;
    a.node.prepare ({ 44100.0, 64, 1 });
    a.node.setMode (0.0);
    a.node.setFrequency (500.0);
    // The object's record is brought up to date by the event, so each change is followed by
    // deliver() before the coefficients are read.
    a.deliver();
    EXPECT_FALSE (a.object->getCoefficients (0).isOff());

    a.node.setEnabled (0.0);
    a.deliver();
    EXPECT_TRUE (a.object->getCoefficients (0).isOff());

    // A unit impulse shows a bypass clearly: the 500 Hz low pass would shrink the first sample and
    // smear it over the following ones, while a disabled node must return exactly 1, 0.
    std::vector<float> samples (64, 0.0f);
    samples[0] = 1.0f;
    float* channels[] = { samples.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 1;
    d.numSamples = 64;
    a.node.process (d);
    EXPECT_EQ (samples[0], 1.0f);
    EXPECT_EQ (samples[1], 0.0f);

    // Frames enter through a method of their own, so the bypass is checked there separately from
    // the block path.
    span<1> frame { 0.75f };
    a.node.processFrame (frame);
    EXPECT_EQ (frame[0], 0.75f);

    a.node.setEnabled (1.0);
    a.deliver();
    // getMagnitude() takes the frequency as a fraction of the sample rate, here 500 / 44100 =
    // 0.0113. The mode and cutoff set before disabling must still be in force, as nothing sets
    // them again.
    const auto curve = a.object->getCoefficients (0);
    EXPECT_NEAR (curve.getMagnitude (500.0 / 44100.0), 1.0, 0.2) << "the current curve again at once";
}

TEST (FilterNode, NewSvfNodeFiltersAsA1kHzLowPass)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode opaque;
    createFilterNodeWithDefaults<FilterNode<kobu::StateVariableFilterSubType, 1>> (opaque);

    opaque.prepare ({ 44100.0, 512, 1 });
    opaque.reset();

    // Frequency, Q and gain are deliberately not set here, so the node's parameter defaults are
    // compared with the filter's own defaults.
    kobu::MultiChannelFilter<kobu::StateVariableFilterSubType> reference;
    reference.setType (0);
    reference.setSmoothing (0.01);
    reference.prepare (44100.0, 512, 1);

    std::vector<float> samples (512), expected (512);

    // A step of 0.3 radians per sample is about 2106 Hz at 44.1 kHz, roughly an octave above the
    // cutoff, so the low pass changes the signal noticeably.
    for (int i = 0; i < 512; ++i)
        samples[(size_t) i] = expected[(size_t) i] = (float) std::sin (i * 0.3);

    float* channels[] = { samples.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 1;
    d.numSamples = 512;
    opaque.process (d);

    juce::AudioBuffer<float> b (1, 512);
    b.copyFrom (0, 0, expected.data(), 512);
    kobu::FilterRenderData r (b, 0, 512);
    reference.process (r);

    // Exact equality is possible because both sides run the same filter class on the same input; a
    // tolerance could hide a slightly different default.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (samples[(size_t) i], b.getSample (0, i)) << i;

    // Ties the comparison to a number: the samples matched, and the reference ran at 1 kHz, so the
    // node did too.
    EXPECT_DOUBLE_EQ (reference.getCurrentFrequency(), 1000.0);
}

// A new "Mode" changes the coefficients of the running recursion and keeps what is in it:
// the biquad node's output goes on as a reference filter's does when it is given the new
// coefficients, without a jump back to silence.
TEST (FilterNode, AModeChangeKeepsTheBiquadsState)
{
    NodePropertyRegistry::ScopedReference registry;
    OpaqueNode opaque;
    createFilterNodeWithDefaults<FilterNode<kobu::StaticBiquadSubType, 1>> (opaque);

    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 256;
    // One over the square root of two, the Q at which a second-order filter has no resonant peak
    // and is 3 dB down at its cutoff.
    constexpr double butterworthQ = 0.70710678118654752440;

    opaque.prepare ({ sampleRate, blockSize, 2 });
    opaque.reset();

    // Mode 0 is a low pass and mode 1 a high pass, both at the default 1 kHz.
    const juce::IIRCoefficients modes[] = { kobu::BiquadCoefficients::lowPass (sampleRate, 1000.0, butterworthQ),
                                            kobu::BiquadCoefficients::highPass (sampleRate, 1000.0, butterworthQ) };
    // A juce::IIRFilter holds the state of a single channel, so left and right need one each. Both
    // live outside the block loop to carry their state across blocks.
    juce::IIRFilter reference[2];

    std::mt19937 random (3u);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    float largestError = 0.0f;

    for (int block = 0; block < 4; ++block)
    {
        const int mode = block < 2 ? 0 : 1;

        // The mode changes once, between blocks 1 and 2, which is after 512 samples, when the
        // recursion is full of low-pass history.
        if (block == 2)
            opaque.setParameter (4, 1.0);

        std::vector<float> left (blockSize), right (blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            left[(size_t) i] = noise (random);
            right[(size_t) i] = noise (random);
        }

        // The node works in place, so the input is copied for the reference before process()
        // overwrites it.
        auto expectedLeft = left, expectedRight = right;
        float* channels[] = { left.data(), right.data() };
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = blockSize;
        opaque.process (d);

        // setCoefficients() replaces the coefficients and leaves the filter's state alone, which
        // is the behaviour the node is held to at the switch.
        for (auto& r : reference)
            r.setCoefficients (modes[mode]);

        reference[0].processSamples (expectedLeft.data(), blockSize);
        reference[1].processSamples (expectedRight.data(), blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            largestError = juce::jmax (largestError, std::abs (left[(size_t) i] - expectedLeft[(size_t) i]));
            largestError = juce::jmax (largestError, std::abs (right[(size_t) i] - expectedRight[(size_t) i]));
        }
    }

    // The margin covers float rounding between two implementations. A state cleared at the switch
    // would show up as a much larger error at the start of block 2.
    EXPECT_LE (largestError, 1.0e-5f);
}

TEST (FilterNode, PolyphonicChangesReachTheRenderingVoiceOrAll)
{
    AttachedNode<kobu::LadderSubType, 256> a;
    auto& n = a.node;

    n.setFrequency (2000.0);   // no voice handler yet: all voices

    // The first, an inner and the last voice stand for the whole range.
    for (const int v : { 0, 17, 255 })
        EXPECT_DOUBLE_EQ (n.getFilter (v).getTargetFrequency(), 2000.0) << v;

    brel::Types::PolyHandler voice { true };
    n.prepare ({ 48000.0, 64, 2, &voice });

    // With voice 3 rendering, a setter changes that voice alone; its neighbour and voice 0 keep
    // the 2000 Hz set earlier.
    voice.setVoiceIndex (3);
    n.setFrequency (500.0);
    EXPECT_DOUBLE_EQ (n.getFilter (3).getTargetFrequency(), 500.0);
    EXPECT_DOUBLE_EQ (n.getFilter (4).getTargetFrequency(), 2000.0);
    EXPECT_DOUBLE_EQ (n.getFilter (0).getTargetFrequency(), 2000.0);

    // Voice 3 is still the rendering voice and got the latest change, 500 Hz, yet the object must
    // show voice 0, which is still at 2000 Hz.
    a.deliver();
    const auto shown = a.object->getCoefficients (0);
    const auto voiceZero = n.getFilter (0).getDisplayCoefficients();
    EXPECT_EQ (shown.coefficients.coefficients[0], voiceZero.coefficients.coefficients[0]) << "the curve is voice 0's";

    // Index -1 means that no single voice is rendering, so the change goes to all voices and also
    // overwrites voice 3's own 500 Hz.
    voice.setVoiceIndex (-1);
    n.setFrequency (800.0);

    for (const int v : { 0, 3, 255 })
        EXPECT_DOUBLE_EQ (n.getFilter (v).getTargetFrequency(), 800.0) << v;
}

TEST (FilterNode, SampleRateReachesTheDataObject)
{
    AttachedNode<kobu::LinkwitzRiley> a;
    EXPECT_EQ (a.object->getSampleRate(), -1.0) << "no rate before prepare";

    a.node.prepare ({ 96000.0, 64, 2 });
    EXPECT_EQ (a.object->getSampleRate(), 96000.0);

    // The new object is attached after prepare(), so the rate has to come from what the node
    // remembers, not from another prepare() call.
    FilterDataObject::Ptr other = new FilterDataObject();
    a.node.setExternalData (brel::ExternalData (other.get()), 0);
    EXPECT_EQ (other->getSampleRate(), 96000.0) << "a new object gets the node's rate";
    EXPECT_EQ (other->getNumFilters(), 1);
    EXPECT_EQ (a.object->getNumFilters(), 0) << "the node left the old object";

    // Returns to the fixture's object, so that the other one is detached before its pointer goes
    // out of scope, which happens ahead of the fixture's destructor.
    a.node.setExternalData (brel::ExternalData (a.object.get()), 0);
    EXPECT_EQ (other->getNumFilters(), 0);
}

//==============================================================================
namespace slottest
{
    /** The data of the module that hosts the network: filter data objects by slot. */
    struct NetworkData : public brel::ExternalDataHolderWithForcedUpdate
    {
        int getNumDataObjects (DataType t) const override
        {
            return t == DataType::FilterCoefficients ? filters.size() : 0;
        }

        kobu::Table* getTable (int) override                        { return nullptr; }
        kobu::SliderPackData* getSliderPack (int) override          { return nullptr; }
        kobu::MultiChannelAudioBuffer* getAudioFile (int) override  { return nullptr; }
        // The array index is the slot number; juce::ReferenceCountedArray gives a null pointer for
        // an index outside its range.
        kobu::FilterDataObject* getFilterData (int i) override      { return filters[i].get(); }
        kobu::SimpleRingBuffer* getDisplayBuffer (int) override     { return nullptr; }
        bool isDataHolderActive() const override                    { return true; }

        juce::ReferenceCountedArray<kobu::FilterDataObject> filters;
    };

    using Shell = data_tests::SlotTestNode;
} // namespace slottest

TEST (FilterNode, SlotIndexChoosesTheObjectTheNodeIsASourceOf)
{
    NodePropertyRegistry::ScopedReference registry;
    slottest::NetworkData network;
    network.filters.add (new FilterDataObject());
    network.filters.add (new FilterDataObject());

    // A stored slot naming the module's second filter object.
    slottest::Shell shell;
    // The shell needs both its network and its complete tree before initialise(), which resolves
    // the stored slot from them.
    shell.network = &network;
    juce::ValueTree slot ("Filter", { { "Index", 1 }, { "EmbeddedData", -1 } });
    juce::ValueTree complexData ("ComplexData"), filterList ("Filters");
    filterList.appendChild (slot, nullptr);
    complexData.appendChild (filterList, nullptr);
    shell.tree.appendChild (complexData, nullptr);

    // Held by pointer so that the node can be destroyed in the middle of the test, while the
    // second node lives on.
    auto wrapper = std::make_unique<FilterNode<kobu::StateVariableFilterSubType, 1>> ();
    // A raw pointer into the wrapper's data holder, valid only until the wrapper is reset at the
    // end.
    auto* own = wrapper->getDataHolder().getInternalData();
    ASSERT_EQ (own->getNumFilters(), 1) << "a new node is a source of its own object";

    wrapper->initialise (static_cast<ObjectWithValueTree*> (&shell));
    // Moving to the slot's object is a transfer: the count goes up on the chosen object and back
    // to zero on the node's own.
    EXPECT_EQ (network.filters[1]->getNumFilters(), 1);
    EXPECT_EQ (own->getNumFilters(), 0);
    EXPECT_EQ (network.filters[0]->getNumFilters(), 0);

    // A second node on the same slot shares the object.
    slottest::Shell secondShell;
    secondShell.network = &network;
    // createCopy() is deep, so the later change to the first shell's slot does not reach the
    // second node.
    secondShell.tree = shell.tree.createCopy();
    FilterNode<kobu::LadderSubType, 1> second;
    second.initialise (static_cast<ObjectWithValueTree*> (&secondShell));
    EXPECT_EQ (network.filters[1]->getNumFilters(), 2);

    // Back to the own object.
    slot.setProperty ("Index", -1, nullptr);
    // The slot variable is a handle to the same tree the shell holds, so setting the property is
    // enough for the node to move at once, without a new initialise(). The count falls from 2 to
    // 1.
    EXPECT_EQ (network.filters[1]->getNumFilters(), 1);
    EXPECT_EQ (own->getNumFilters(), 1);

    // Without the module's data the own object serves whatever the index says.
    slottest::Shell alone;
    // This copy is taken after the index went to -1, so the next line sets it to 1 again to name a
    // slot that has no module data behind it.
    alone.tree = shell.tree.createCopy();
    alone.tree.getChildWithName ("ComplexData").getChildWithName ("Filters").getChild (0).setProperty ("Index", 1, nullptr);
    FilterNode<kobu::MoogFilterSubType, 256> third;
    third.initialise (static_cast<ObjectWithValueTree*> (&alone));
    EXPECT_EQ (third.getDataHolder().getCurrentData(), third.getDataHolder().getInternalData());
    // A node with 256 voices still registers as one source, not as one per voice.
    EXPECT_EQ (third.getDataHolder().getInternalData()->getNumFilters(), 1);

    // The wrapper is back on its own object by now, so destroying it must leave the second node's
    // registration on the shared object untouched.
    wrapper = nullptr;
    EXPECT_EQ (network.filters[1]->getNumFilters(), 1) << "the other node stays a source";
}

} // namespace vantra::filters
