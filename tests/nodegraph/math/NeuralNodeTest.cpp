// The neural node: its networks in the main controller, one model instance per channel and
// voice, the "Model" and "HpfFreq" properties, and the copy that a prepare swaps in.

#include "NeuralTestModels.h"
#include "../core/NodeTestBuffer.h"

#include "neural/EmptyModel.h"
#include "nodegraph/math/NeuralNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantra::node_tests
{

namespace
{
    /** A network whose model is the counting one. */
    kobu::NeuralNetwork::Ptr countingNetwork (const juce::Identifier& id)
    {
        kobu::NeuralNetwork::Ptr n (new kobu::NeuralNetwork (id, nullptr));
        // The step stays at its default of 1, so for an input of 0 the output is the number of
        // samples that instance has seen. The tests below read instance sharing from that.
        n->setModel (std::make_unique<CountingModel>());
        return n;
    }

    // Connects a node to a network the way the tests need it: the wanted hash is set to the
    // network's own first, so both agree by the time connect runs.
    template <int NV>
    void follow (math::neural<NV>& obj, kobu::NeuralNetwork& n)
    {
        obj.wantedHash = n.getRuntimeHash();
        obj.connect (&n, nullptr);
    }
} // namespace

TEST (NeuralNetwork, TheHashIsThatOfTheIdAndCopiesHoldTheFirstModel)
{
    // Each character is added to 31 times the hash so far: 97 * 31 + 98 = 3105. The order counts,
    // as "ba" would give 3135.
    EXPECT_EQ (kobu::NeuralNetwork::getRuntimeHash ("ab"), 'a' * 31 + 'b');

    auto n = countingNetwork ("x");
    auto copy = n->clone (3);
    EXPECT_EQ (copy->getNumInstances(), 3);
    EXPECT_EQ (copy->getId(), juce::Identifier ("x"));

    float s = 0.0f;
    // Index 2 is the last of three instances, and input and output are the same address, as in a
    // block processed in place.
    copy->process (2, &s, &s);
    EXPECT_EQ (s, 1.0f);
    // Index 3 is one past the end. Had any instance run, s would have grown beyond 1.
    copy->process (3, &s, &s);
    EXPECT_EQ (s, 1.0f) << "no such instance: nothing happens";

    // A network nothing has loaded passes samples.
    kobu::NeuralNetwork empty ("y", nullptr);
    float t = 0.5f;
    empty.process (0, &t, &t);
    EXPECT_EQ (t, 0.5f);
}

TEST (NeuralNode, WithoutAModelTheSignalPasses)
{
    NodePropertyRegistry::ScopedReference registry;
    ControllerHolder holder;
    DspNetwork network (modeltest::parseNetwork (neuralNetworkXml), &holder);
    ASSERT_TRUE (network.getCreationErrors().isEmpty());
    // The channel count goes in before the prepare, since the node makes its instances for the
    // channels it is prepared with.
    network.setNumChannels (2);
    network.prepareToPlay (44100.0, 64);

    NodeTestBuffer b (2, 64, 0.25f);
    auto d = b.data();
    ASSERT_TRUE (network.process (d));
    EXPECT_EQ (b[1][63], 0.25f);

    // A name that no network has makes an empty one: still unchanged.
    auto* node = network.getNodeWithId ("neural");
    ASSERT_NE (node, nullptr);
    auto& neural = modeltest::nodeAs<math::NeuralNode<1>> (node);
    auto entry = neural.getValueTree().getChildWithName ("Properties");
    ASSERT_TRUE (entry.isValid());

    // Only the tree is changed; no prepare follows. The checks below therefore show that the
    // property alone makes the network, connects it and builds the copy.
    for (auto p : entry)
        if (p["ID"].toString() == "Model")
            p.setProperty ("Value", "unknown", nullptr);

    auto* networks = kobu::NeuralNetwork::Holder::getOrCreate (&holder.mc);
    EXPECT_TRUE (networks->getNeuralNetworkIds().contains ("unknown"));
    ASSERT_NE (neural.getProcessor().getNetworkCopy(), nullptr) << "connected and prepared at once";
    // Two channels times one voice.
    EXPECT_EQ (neural.getProcessor().getNetworkCopy()->getNumInstances(), 2);

    ASSERT_TRUE (network.process (d));
    EXPECT_EQ (b[0][0], 0.25f);
}

TEST (NeuralNode, EachChannelAndVoiceHasItsOwnInstance)
{
    NodePropertyRegistry::ScopedReference registry;
    auto shared = countingNetwork ("amp");

    math::neural<1> mono;
    // Prepared before it is connected, so that connect already knows how many instances the copy
    // needs.
    mono.prepare ({ 44100.0, 64, 2 });
    follow (mono, *shared);
    ASSERT_NE (mono.getNetworkCopy(), nullptr);
    EXPECT_EQ (mono.getNetworkCopy()->getNumInstances(), 2);

    NodeTestBuffer b (2, 4, 0.0f);
    b.processWith (mono);
    // Input 0 gives 1, 2, 3, 4 over the four samples. If both channels shared an instance, one of
    // them would end higher than 4.
    EXPECT_EQ (b[0][3], 4.0f);
    EXPECT_EQ (b[1][3], 4.0f) << "the right channel counts on its own";

    brel::Types::PolyHandler voice { true };
    math::neural<256> poly;
    poly.prepare ({ 44100.0, 64, 2, &voice });
    follow (poly, *shared);
    // 256 voices times 2 channels.
    EXPECT_EQ (poly.getNetworkCopy()->getNumInstances(), 512);
    // Instances lie voice by voice: voice 3 starts at 3 * 2 = 6, so its right channel is 7.
    EXPECT_EQ (poly.getInstanceOffset (3) + 1, 7);

    // The voice index is set before each block, as the node picks its instances from it while
    // processing.
    voice.setVoiceIndex (3);
    NodeTestBuffer v3 (2, 2, 0.0f);
    v3.processWith (poly);
    voice.setVoiceIndex (4);
    NodeTestBuffer v4 (2, 1, 0.0f);
    v4.processWith (poly);
    // Voice 3 has seen two samples per channel and voice 4 one; with shared instances voice 4
    // would have counted on to 3.
    EXPECT_EQ (v3[1][1], 2.0f);
    EXPECT_EQ (v4[1][0], 1.0f) << "voice 4 did not see voice 3's samples";

    // Another channel count than prepared leaves the block unchanged.
    NodeTestBuffer mono1 (1, 4, 0.5f);
    EXPECT_EQ (mono1.processWith (mono)[0][3], 0.5f);

    mono.bypassed = true;
    // The channel count matches the prepared one here, so nothing but the bypass can leave the
    // block as it is.
    NodeTestBuffer bypassed (2, 4, 0.5f);
    EXPECT_EQ (bypassed.processWith (mono)[0][3], 0.5f);
}

TEST (NeuralNode, AModelOfMoreThanOneInputOrOutputStaysIdle)
{
    // A model the node cannot feed: it would read two samples and write three.
    struct WideModel : public kobu::NeuralNetwork::ModelBase
    {
        void reset() noexcept override                                  {}
        // Writes three values for one call, so a node that ran it on single samples would
        // overwrite the samples after it; the 9 makes that visible.
        void process (const float*, float* out) noexcept override       { out[0] = out[1] = out[2] = 9.0f; }
        int getNumInputs() const noexcept override                      { return 2; }
        int getNumOutputs() const noexcept override                     { return 3; }
        ModelBase* clone() const override                               { return new WideModel(); }
    };

    kobu::NeuralNetwork::Ptr n (new kobu::NeuralNetwork ("wide", nullptr));
    n->setModel (std::make_unique<WideModel>());

    math::neural<1> obj;
    obj.prepare ({ 48000.0, 4, 1 });
    follow (obj, *n);
    // A copy exists, so the untouched block below comes from the model's input and output counts,
    // not from a missing network.
    ASSERT_NE (obj.getNetworkCopy(), nullptr);

    NodeTestBuffer b (1, 4, 0.5f);
    auto d = b.data();
    obj.process (d);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (b[0][i], 0.5f) << i;
}

TEST (NeuralNode, AnotherNetworkSwapsTheCopyAndFreesTheOldOneOnThePreparingThread)
{
    NodePropertyRegistry::ScopedReference registry;
    auto first = countingNetwork ("a"), second = countingNetwork ("b");

    math::neural<1> obj;
    obj.prepare ({ 48000.0, 64, 2 });
    follow (obj, *first);

    // Holding a reference keeps the old copy alive through the swap. Its count can then be read
    // afterwards, and a new copy cannot be placed at the same address, which would spoil the
    // comparison of pointers.
    kobu::NeuralNetwork::Ptr oldCopy (obj.getNetworkCopy());
    ASSERT_NE (oldCopy, nullptr);
    // One reference is the node's, the other is this test's.
    EXPECT_EQ (oldCopy->getReferenceCount(), 2);

    // The same network again does not prepare again.
    follow (obj, *first);
    EXPECT_EQ (obj.getNetworkCopy(), oldCopy.get());

    follow (obj, *second);
    EXPECT_NE (obj.getNetworkCopy(), oldCopy.get());
    EXPECT_EQ (oldCopy->getReferenceCount(), 1) << "the node let go of the old copy in the swap";

    // Clearing the model keeps the copy in use.
    auto* current = obj.getNetworkCopy();
    obj.disconnectKeepingTheCopy (nullptr);
    EXPECT_EQ (obj.getConnectedNetwork(), nullptr);
    EXPECT_EQ (obj.getNetworkCopy(), current);
}

TEST (NeuralNode, TheHighPassTextsAndCoefficients)
{
    // Case, outer spaces and the unit do not matter, but the number must match as a whole: "10 Hz"
    // begins with 1 and still means off. Unknown and empty texts give 0 rather than an error.
    const struct { const char* text; int mode; } texts[] = {
        { "1 Hz", 1 }, { " 1hz ", 1 }, { "1", 1 }, { "5 HZ", 5 }, { "5hz", 5 }, { "5", 5 },
        { "Off", 0 }, { "", 0 }, { "10 Hz", 0 },
    };

    for (const auto& t : texts)
        EXPECT_EQ (math::NeuralNode<1>::parseHpfMode (t.text), t.mode) << t.text;

    NodePropertyRegistry::ScopedReference registry;
    math::neural<1> obj;
    obj.setHpfMode (1);
    EXPECT_EQ (obj.getCoefficients()[0], 1.0f) << "without a rate the filter passes";

    // The mode was set before there was a sample rate, so the prepare has to work out the
    // coefficients again.
    obj.prepare ({ 44100.0, 64, 6 });
    // The expected values are those of a second-order Butterworth high-pass at 1 Hz, worked out in
    // double precision and rounded at the end. At 44100 Hz k is about 0.0000712 and a about
    // 0.9999, so the fourth coefficient is close to -2, where small errors matter.
    const double k = std::tan (3.141592653589793 / 44100.0);
    const double a = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);
    EXPECT_FLOAT_EQ (obj.getCoefficients()[0], (float) a);
    EXPECT_FLOAT_EQ (obj.getCoefficients()[3], (float) (2.0 * (k * k - 1.0) * a));
}

} // namespace vantra::node_tests
