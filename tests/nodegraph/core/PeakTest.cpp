// The peak followers: the value each reports for a block or frame, that the audio passes
// unchanged, and what they write into their display buffer.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/container/chain.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/core/peak.h"
#include "nodegraph/parameter/empty.h"
#include "NodeTestBuffer.h"

#include <gtest/gtest.h>

namespace vantra::node_tests
{

using core::peak;
using core::peak_unscaled;

// One input block with the result expected from each follower. The outer vector holds channels and
// the inner ones samples; processBlock takes the block length from channel 0, so the rows of a
// case must be equally long and there must be at least one.
struct PeakCase
{
    const char* name;
    std::vector<std::vector<float>> channels;
    double magnitude, signedExtreme;
};

// The magnitude is the largest absolute sample over all channels, the signed extreme is the same
// sample with its sign kept. In the fourth row the samples run from -0.9 to 0.3, so the results
// are 0.9 and -0.9; in the last row 0.6 beats -0.59 and both followers agree.
const PeakCase peakCases[] = {
    { "silence", { { 0.0f, 0.0f, 0.0f } }, 0.0, 0.0 },
    { "negative extreme", { { 0.2f, -0.7f } }, 0.7, -0.7 },
    { "a tie goes to the positive side", { { 0.5f, -0.5f } }, 0.5, 0.5 },
    { "extremes on two channels", { { 0.3f, 0.3f }, { -0.9f, -0.1f } }, 0.9, -0.9 },
    { "only negative samples", { { -0.2f, -0.4f } }, 0.4, -0.4 },
    { "three channels", { { 0.1f }, { 0.6f }, { -0.59f } }, 0.6, 0.6 },
};

// Runs a fresh node over one block and returns what handleModulation reports, so nothing carries
// over from one case to the next. The input must have a first channel, because its size is read
// without a check.
template <typename Node>
double processBlock (const std::vector<std::vector<float>>& channels)
{
    Node node;
    node.prepare ({ 44100.0, 64, (int) channels.size() });

    // The node works on raw pointers into this copy, which leaves the original untouched for the
    // comparison after processing. The copy must not be resized once the pointers are taken.
    auto copy = channels;
    std::vector<float*> pointers;

    for (auto& c : copy)
        pointers.push_back (c.data());

    ProcessData d;
    d.channels = pointers.data();
    d.numChannels = (int) copy.size();
    d.numSamples = (int) copy[0].size();
    node.process (d);

    EXPECT_EQ (copy, channels) << "the audio passes unchanged";

    // No case expects -1, so a node that returned true without writing a value would be noticed.
    double value = -1.0;
    EXPECT_TRUE (node.handleModulation (value));
    return value;
}

TEST (PeakNode, BlocksGiveTheMagnitudeOrTheSignedExtreme)
{
    for (const auto& c : peakCases)
    {
        SCOPED_TRACE (c.name);
        // The table holds doubles while the samples are floats: 0.7 and 0.7f differ as doubles, so
        // both sides are narrowed to float before they are compared.
        EXPECT_FLOAT_EQ ((float) processBlock<peak> (c.channels), (float) c.magnitude);
        EXPECT_FLOAT_EQ ((float) processBlock<peak_unscaled> (c.channels), (float) c.signedExtreme);
    }
}

TEST (PeakNode, FramesGiveTheSameRules)
{
    // Frames hold one or two samples, since the loop below has a branch for just these two widths.
    // The -0.0f row is there for the sign check at the end of the loop.
    const struct { std::vector<float> frame; double magnitude, signedExtreme; } cases[] = {
        { { -0.25f }, 0.25, -0.25 },
        { { -0.0f }, 0.0, 0.0 },
        { { 0.3f, -0.9f }, 0.9, -0.9 },
        { { 0.5f, -0.5f }, 0.5, 0.5 },
    };

    for (const auto& c : cases)
    {
        peak p;
        peak_unscaled u;
        double a = -1.0, b = -1.0;

        // The width of a span is part of its type, so the size known at run time has to choose
        // between two instantiations.
        if (c.frame.size() == 1)
        {
            // Each follower gets its own span, so a node that changed its frame could not spoil
            // the input of the other.
            span<1> f1 { c.frame[0] }, f2 { c.frame[0] };
            p.processFrame (f1);
            u.processFrame (f2);
            EXPECT_EQ (f1[0], c.frame[0]);
        }
        else
        {
            span<2> f1 { c.frame[0], c.frame[1] }, f2 { c.frame[0], c.frame[1] };
            p.processFrame (f1);
            u.processFrame (f2);
            EXPECT_EQ (f2[1], c.frame[1]);
        }

        p.handleModulation (a);
        u.handleModulation (b);
        EXPECT_FLOAT_EQ ((float) a, (float) c.magnitude) << c.frame[0];
        EXPECT_FLOAT_EQ ((float) b, (float) c.signedExtreme) << c.frame[0];
        // A floating-point comparison takes -0 and 0 as equal, so the frame of -0.0f would pass
        // the checks above even with the sign kept. The sign bit needs a check of its own.
        EXPECT_FALSE (std::signbit (a)) << "the magnitude is never -0";
    }
}

// Follows one node through a loud block, a reset and two kinds of empty block. The same variable
// receives each report, so a stale 0.8 in it would show wherever 0 is expected.
TEST (PeakNode, ReportsAfterEveryBlockAndZeroAfterReset)
{
    peak p;
    p.prepare ({ 44100.0, 4, 1 });

    NodeTestBuffer loud (1, 4, -0.8f);
    loud.processWith (p);

    double v = 0.0;
    EXPECT_TRUE (p.handleModulation (v));
    EXPECT_TRUE (p.handleModulation (v)) << "unchanged values are reported too";
    EXPECT_FLOAT_EQ ((float) v, 0.8f);

    p.reset();
    EXPECT_TRUE (p.handleModulation (v));
    EXPECT_EQ (v, 0.0);

    // No channels, or no samples, give 0.
    loud.processWith (p);
    // The loud block just before has brought the value back to 0.8, so the 0 expected below has to
    // come from this block and not from the earlier reset.
    NodeTestBuffer none (0, 0);
    none.processWith (p);
    EXPECT_TRUE (p.handleModulation (v));
    EXPECT_EQ (v, 0.0);

    // Loud again for the same reason, now ahead of a block that has two channels but no samples in
    // them.
    loud.processWith (p);
    NodeTestBuffer empty (2, 0);
    empty.processWith (p);
    p.handleModulation (v);
    EXPECT_EQ (v, 0.0);
}

// The decision depends on the voice that is current at the time of the call. A node that was never
// prepared with a voice handler counts as displayed.
TEST (PeakNode, OnlyTheFirstVoiceWritesTheDisplay)
{
    peak p;
    EXPECT_TRUE (p.isDisplayedVoice());

    brel::Types::PolyHandler voice { true };
    voice.setVoiceIndex (3);
    p.prepare ({ 44100.0, 4, 1, &voice });
    EXPECT_FALSE (p.isDisplayedVoice());

    // There is no second prepare here: the node asks the handler again at each call, so the
    // handler has to live as long as the node is used with it.
    voice.setVoiceIndex (0);
    EXPECT_TRUE (p.isDisplayedVoice());
}

/** A peak follower connected to a fresh display ring. */
template <typename Node>
struct DisplayedPeak
{
    // The ring already exists when this body runs, because members are built before it. The second
    // argument is the index of the data slot.
    DisplayedPeak()     { node.setExternalData (brel::ExternalData (ring.get()), 0); }

    /** How far the ring's write index moved since `before`. */
    int advanceSince (int before) const
    {
        // The ring size is added before the modulo so that a wrapped index does not give a
        // negative distance: with a size of 100, going from 98 to 3 gives (3 - 98 + 100) % 100 =
        // 5. An advance by exactly one full ring reads as 0.
        return (ring->getWriteIndex() - before + ring->getRingBufferSize()) % ring->getRingBufferSize();
    }

    /** The sample just before the write index. */
    float lastWritten() const
    {
        // With the write index at 0 the last sample sits at the end of the ring, which is where
        // adding the size before the modulo leads.
        const auto size = ring->getRingBufferSize();
        return ring->getInternalBuffer().getSample (0, (ring->getWriteIndex() - 1 + size) % size);
    }

    // Declared before the node and therefore destroyed after it, so the ring is still there while
    // the node that writes to it goes away.
    kobu::SimpleRingBuffer::Ptr ring { new kobu::SimpleRingBuffer() };
    Node node;
};

TEST (PeakNode, BlocksAndFramesAppendTheirValueToTheDisplay)
{
    DisplayedPeak<peak> p;
    DisplayedPeak<peak_unscaled> u;

    ASSERT_NE (p.ring->getPropertyObject(), nullptr) << "connecting installs the display's properties";
    EXPECT_EQ (p.ring->getPropertyObject()->getClassIndex(), 1000);
    EXPECT_EQ (p.ring->getCurrentWriter(), static_cast<kobu::SimpleRingBuffer::WriterBase*> (&p.node));

    // Preparing keeps the ring's own shape.
    const auto ringChannels = p.ring->getNumChannels();
    const auto ringSize = p.ring->getRingBufferSize();
    p.node.prepare ({ 48000.0, 512, 2 });
    u.node.prepare ({ 48000.0, 512, 2 });
    EXPECT_EQ (p.ring->getNumChannels(), ringChannels);
    EXPECT_EQ (p.ring->getRingBufferSize(), ringSize);

    const struct { const char* name; int numChannels, numSamples; float level; float magnitude, signedExtreme; } cases[] = {
        { "a block writes its length", 2, 512, -0.6f, 0.6f, -0.6f },
        { "a short block", 1, 3, 0.25f, 0.25f, 0.25f },
        { "no channels still write zeros", 0, 64, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NodeTestBuffer pb (c.numChannels, c.numSamples, c.level), ub (c.numChannels, c.numSamples, c.level);

        // Both indices are taken before the mark is written, so the mark counts as one more sample
        // in the advances checked below.
        const auto pBefore = p.ring->getWriteIndex(), uBefore = u.ring->getWriteIndex();

        // Leave a mark so that writing zeros shows.
        p.node.updateBuffer (9.0, 1);
        u.node.updateBuffer (9.0, 1);
        auto pd = pb.data(), ud = ub.data();
        // The length is set by hand so that the case without channels still asks for 64 samples,
        // whatever length a buffer with no channels gives.
        pd.numSamples = ud.numSamples = c.numSamples;
        p.node.process (pd);
        u.node.process (ud);

        // A block of 512 moves the index by 513, the mark included. The check needs a ring longer
        // than that, as the distance is taken modulo its size.
        EXPECT_EQ (p.advanceSince (pBefore), c.numSamples + 1);
        EXPECT_EQ (u.advanceSince (uBefore), c.numSamples + 1);
        EXPECT_EQ (p.lastWritten(), c.magnitude);
        EXPECT_EQ (u.lastWritten(), c.signedExtreme);
        // The mark lies at the old index, so the block begins one sample later. Its first and its
        // last sample holding the same value stand for the whole run.
        EXPECT_EQ (p.ring->getInternalBuffer().getSample (0, (pBefore + 1) % ringSize), c.magnitude) << "one constant run";
    }

    // A frame stands for one sample.
    const auto before = u.ring->getWriteIndex();
    // The sample with the larger magnitude is the negative second one, so the raw follower has to
    // append -0.4 and not 0.1.
    span<2> frame { 0.1f, -0.4f };
    u.node.processFrame (frame);
    EXPECT_EQ (u.advanceSince (before), 1);
    EXPECT_EQ (u.lastWritten(), -0.4f);
}

// Separates the two outputs of a follower: the modulation value is kept for whichever voice runs,
// while the display depends on the voice index.
TEST (PeakNode, OnlyTheFirstVoiceOfAPolyphonicNetworkWrites)
{
    DisplayedPeak<peak> p;
    brel::Types::PolyHandler voice { true };
    voice.setVoiceIndex (3);
    p.node.prepare ({ 44100.0, 16, 1, &voice });

    NodeTestBuffer b (1, 16, 0.5f);
    const auto before = p.ring->getWriteIndex();
    b.processWith (p.node);

    double v = 0.0;
    p.node.handleModulation (v);
    EXPECT_EQ (v, 0.5) << "every voice keeps its value";
    EXPECT_EQ (p.advanceSince (before), 0) << "voice 3 writes nothing";

    voice.setVoiceIndex (0);
    b.processWith (p.node);
    // The start index still dates from before the block of voice 3, so 16 means that this block of
    // voice 0 is the sole one that was written.
    EXPECT_EQ (p.advanceSince (before), 16);
    EXPECT_EQ (p.lastWritten(), 0.5f);

    // Outside any voice nothing is written either.
    voice.setVoiceIndex (-1);
    b.processWith (p.node);
    // Still 16 from the same start index: the third block added nothing.
    EXPECT_EQ (p.advanceSince (before), 16);
}

TEST (PeakNode, OpaqueNodeReportsModulation)
{
    OpaqueNode node;
    node.create<peak_unscaled>();
    EXPECT_EQ (node.description, "create a raw modulation signal from the input");
    EXPECT_EQ (node.getNumParameters(), 0);

    // The wrapped node is prepared and processed through the wrapper alone, so a correct value
    // shows that these calls and handleModulation are passed on.
    node.prepare ({ 44100.0, 2, 1 });
    NodeTestBuffer b (1, 2);
    b[0] = { 0.1f, -0.3f };
    auto d = b.data();
    node.process (d);

    double v = 0.0;
    EXPECT_TRUE (node.handleModulation (v));
    EXPECT_FLOAT_EQ ((float) v, -0.3f);
}

// A compiled node gets its data through the opaque node, as an untyped pointer to the holder's
// block: a peak follower (alone, or inside a compiled chain) must end up writing its display.
TEST (PeakNode, TheHoldersBlockReachesTheDisplayThroughTheOpaqueNode)
{
    NodePropertyRegistry::ScopedReference registry;

    OpaqueNode alone, inChain;
    alone.create<peak>();
    inChain.create<container::chain<parameter::empty, peak>>();

    for (auto* node : { &alone, &inChain })
    {
        kobu::SimpleRingBuffer::Ptr ring { new kobu::SimpleRingBuffer() };
        const brel::ExternalData block (ring.get());

        // Null is passed first, while the ring is new, so the writer found after the next call can
        // only come from that call.
        node->setExternalData (nullptr, 0);
        EXPECT_EQ (ring->getCurrentWriter(), nullptr) << "a null block connects nothing";

        node->setExternalData (&block, 0);
        EXPECT_NE (ring->getCurrentWriter(), nullptr) << "the node became the ring's writer";

        node->prepare ({ 48000.0, 64, 1 });
        NodeTestBuffer buffer (1, 64, -0.5f);
        const auto before = ring->getWriteIndex();
        auto data = buffer.data();
        node->process (data);

        const auto size = ring->getRingBufferSize();
        // One display sample for each of the 64 audio samples, with the size added before the
        // modulo in case the index wrapped.
        EXPECT_EQ ((ring->getWriteIndex() - before + size) % size, 64);
        // The plain follower shows the magnitude, so an input of -0.5 appears as 0.5.
        EXPECT_EQ (ring->getInternalBuffer().getSample (0, (ring->getWriteIndex() - 1 + size) % size), 0.5f);
    }
}

} // namespace vantra::node_tests

