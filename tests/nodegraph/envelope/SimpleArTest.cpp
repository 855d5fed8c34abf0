// The attack/release envelope: its ramp and one-pole shapes over the curve, what it does to
// the audio (one, two and four channels, blocks and frames), what it sends (CV, Gate) and
// when, one-voice key tracking against per-voice envelopes, and the display curve that its
// display buffer computes.

#include "EnvelopeTestHelpers.h"

#include "nodegraph/envelope/simple_ar.h"

#include <cmath>
#include <vector>

namespace vantra::envelope_tests
{

template <int NV>
using ArNode = envelope::simple_ar<NV, RecordingOutputs>;

namespace
{
    template <int NV>
    void prepare (ArNode<NV>& n, double rate = 48000.0, const brel::Types::PolyHandler* voice = nullptr)
    {
        applyDefaults (n);
        n.prepare ({ rate, 512, 2, voice });
    }

    template <int NV>
    std::vector<float> run (ArNode<NV>& node, int n)    { return runOnes (node, n); }
} // namespace

struct SimpleAr : public ::testing::Test
{
    NodePropertyRegistry::ScopedReference registry;
};

TEST_F (SimpleAr, StraightRampAtCurveOneHalf)
{
    ArNode<1> n;
    prepare (n);
    n.setAttack (10.0);
    n.setRelease (10.0);
    n.setAttackCurve (0.5);
    n.setGate (1.0);

    const auto attack = run (n, 600);

    for (int i : { 0, 1, 100, 300 })
        EXPECT_NEAR (attack[(size_t) i], (float) (i + 1) / 480.0f, 1.0e-5f) << i;

    EXPECT_NEAR (attack[478], 479.0f / 480.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (attack[480], 1.0f);
    EXPECT_TRUE (n.getState().isActive);

    n.setGate (0.0);
    const auto release = run (n, 600);
    EXPECT_NEAR (attack.back() - release[0], 0.9f / 480.0f, 1.0e-5f);

    int zeroAt = 0;

    while (zeroAt < 600 && release[(size_t) zeroAt] > 0.0f)
        ++zeroAt;

    EXPECT_NEAR (zeroAt, 533, 2);
    EXPECT_FALSE (n.getState().isActive);
}

TEST_F (SimpleAr, CurveShapes)
{
    struct Case { double curve; int sample; float expected; float tolerance; };
    const Case cases[] = {
        { 1.0, 239, 0.1133f, 5.0e-4f },         // the ramp at 0.5, raised to the power pi
        { 0.0, 0, 1.0f - (float) std::exp (-4.605170185988091 / 480.0), 1.0e-6f },   // the one-pole
        { 0.75, 239, 0.5f * 0.1133f + 0.25f, 5.0e-4f },
    };

    for (const auto& c : cases)
    {
        ArNode<1> n;
        prepare (n);
        n.setAttackCurve (c.curve);
        n.setGate (1.0);
        EXPECT_NEAR (run (n, 480)[(size_t) c.sample], c.expected, c.tolerance) << c.curve;
    }

    // Out-of-range curves are clamped, also in what the display reads.
    ArNode<1> n;
    n.setAttackCurve (1.5);
    EXPECT_EQ (n.getState().curve, 1.0f);
    EXPECT_EQ (n.getDisplayValue (2), 1.0);
    n.setAttackCurve (-1.0);
    EXPECT_EQ (n.getState().curve, 0.0f);
}

TEST_F (SimpleAr, ZeroTimesJump)
{
    for (const double curve : { 0.0, 0.5, 1.0 })
    {
        ArNode<1> n;
        prepare (n);
        n.setAttackCurve (curve);
        n.setAttack (0.0);
        n.setRelease (0.0);
        n.setGate (1.0);
        EXPECT_EQ (run (n, 1)[0], 1.0f) << curve;

        n.setGate (0.0);
        EXPECT_EQ (run (n, 1)[0], 0.0f) << curve;
        EXPECT_FALSE (n.getState().isActive);
    }
}

TEST_F (SimpleAr, ShapesTheFirstTwoChannelsOfBlocksAndEveryChannelOfFrames)
{
    ArNode<1> n;
    prepare (n);
    n.setAttackCurve (0.5);
    n.setGate (1.0);

    std::vector<std::vector<float>> s (4, std::vector<float> (8, 1.0f));
    float* channels[] = { s[0].data(), s[1].data(), s[2].data(), s[3].data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 4;
    d.numSamples = 8;
    n.process (d);

    EXPECT_NEAR (s[0][7], 8.0f / 480.0f, 1.0e-6f);
    EXPECT_EQ (s[0], s[1]);
    EXPECT_EQ (s[2], std::vector<float> (8, 1.0f));
    EXPECT_EQ (s[3], std::vector<float> (8, 1.0f));

    span<2> frame { 1.0f, -1.0f };
    n.processFrame (frame);
    EXPECT_NEAR (frame[0], 9.0f / 480.0f, 1.0e-6f);
    EXPECT_EQ (frame[1], -frame[0]);
}

TEST_F (SimpleAr, SendsCvAndGateAsTheEnvelopeRuns)
{
    ArNode<1> n;
    prepare (n);
    auto& sends = n.getParameter().sends;
    sends.clear();

    run (n, 64);
    run (n, 64);
    EXPECT_TRUE (sends.empty()) << "an inactive envelope sends nothing";

    auto on = noteOn (60);
    n.handleKobuEvent (on);
    run (n, 64);
    ASSERT_EQ (sends.size(), 3u);
    EXPECT_EQ (sends[0].first, 0);
    EXPECT_NEAR (sends[0].second, 1.0 - std::exp (-4.605170185988091 / 480.0 * 64.0), 1.0e-5);
    EXPECT_EQ (sends[1], Send (1, 1.0));
    EXPECT_EQ (sends[2], Send (0, 0.0));

    sends.clear();
    run (n, 64);
    ASSERT_EQ (sends.size(), 1u);
    EXPECT_EQ (sends[0].first, 0);
    EXPECT_GT (sends[0].second, 0.5);

    // Held: the CV is sent every block, 1.0 once settled, and the gate stays on.
    run (n, 4800);
    sends.clear();
    run (n, 64);
    EXPECT_EQ (sends, std::vector<Send> ({ { 0, 1.0 } }));

    // The release ends with Gate 0.0 and CV 0.0.
    auto off = noteOff (60);
    n.handleKobuEvent (off);
    sends.clear();
    run (n, 4800);
    ASSERT_EQ (sends.size(), 2u);
    EXPECT_EQ (sends[0], Send (1, 0.0));
    EXPECT_EQ (sends[1], Send (0, 0.0));

    // Frames: once per frame.
    n.setGate (1.0);
    sends.clear();
    span<1> frame { 1.0f };
    n.processFrame (frame);
    n.processFrame (frame);
    EXPECT_EQ (sends.size(), 4u);

    // Reset ends it at once: Gate 0.0, then CV 0.0.
    sends.clear();
    n.reset();
    EXPECT_EQ (sends, std::vector<Send> ({ { 1, 0.0 }, { 0, 0.0 } }));
    EXPECT_FALSE (n.getState().isActive);
}

TEST_F (SimpleAr, OneVoiceTracksKeysAndVoicesHaveTheirOwnEnvelopes)
{
    ArNode<1> mono;
    prepare (mono);

    for (auto e : { noteOn (60), noteOn (62), noteOff (60) })
        mono.handleKobuEvent (e);

    EXPECT_EQ (mono.getState().targetValue, 1.0f);
    auto off = noteOff (62);
    mono.handleKobuEvent (off);
    EXPECT_EQ (mono.getState().targetValue, 0.0f);

    brel::Types::PolyHandler voice { true };
    ArNode<256> poly;
    prepare (poly, 48000.0, &voice);

    voice.setVoiceIndex (3);
    auto on = noteOn (60, 3);
    poly.handleKobuEvent (on);
    run (poly, 64);
    EXPECT_TRUE (poly.getState (3).isActive);
    EXPECT_FALSE (poly.getState (4).isActive);

    // Pedal and all-notes-off do not reach per-voice envelopes.
    auto pedal = controller (64, 127);
    auto all = allNotesOff();
    poly.handleKobuEvent (pedal);
    poly.handleKobuEvent (all);
    EXPECT_EQ (poly.getState (3).targetValue, 1.0f);

    // A parameter change outside a voice reaches all of them.
    voice.setVoiceIndex (-1);
    poly.setAttack (250.0);
    EXPECT_EQ (poly.getState (0).attackMs, 250.0f);
    EXPECT_EQ (poly.getState (255).attackMs, 250.0f);
}

TEST_F (SimpleAr, DisplayBufferComputesTheCurve)
{
    ArNode<1> n;
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    brel::ExternalData block (ring.get());
    n.setExternalData (block, 0);

    auto* properties = dynamic_cast<envelope::pimpl::simple_ar_base::PropertyObject*> (ring->getPropertyObject());
    ASSERT_NE (properties, nullptr);
    EXPECT_EQ (properties->getClassIndex(), 2001);
    EXPECT_EQ (ring->getNumChannels(), 1);
    EXPECT_EQ (ring->getRingBufferSize(), 1024);

    int length = 4096, channels = 2, other = 7;
    EXPECT_TRUE (properties->validateInt ("BufferLength", length));
    EXPECT_TRUE (properties->validateInt ("NumChannels", channels));
    EXPECT_FALSE (properties->validateInt ("Other", other));
    EXPECT_EQ (length, 1024);
    EXPECT_EQ (channels, 1);
    EXPECT_EQ (other, 7);

    // Attack 0 and release 0 at curve 0: a jump, the turn sample, then 0.
    n.setAttack (0.0);
    n.setRelease (0.0);
    n.setAttackCurve (0.0);
    juce::AudioSampleBuffer copy;
    ring->read (copy);
    ASSERT_EQ (copy.getNumSamples(), 1024);
    EXPECT_EQ (copy.getSample (0, 0), 1.0f);
    EXPECT_EQ (copy.getSample (0, 1), 1.0f);
    EXPECT_EQ (copy.getSample (0, 2), 0.0f);
    EXPECT_EQ (copy.getSample (0, 1023), 0.0f);

    // A slower curve rises, turns at 1 and falls back.
    n.setAttack (100.0);
    n.setRelease (200.0);
    ring->read (copy);
    const float* c = copy.getReadPointer (0);
    const auto peak = std::max_element (c, c + 1024) - c;
    EXPECT_EQ (c[peak], 1.0f);
    EXPECT_GT (peak, 100);
    EXPECT_LT (c[1023], 0.01f);

    // The gate travels as the display index; changes post content events.
    n.setGate (1.0);
    EXPECT_FLOAT_EQ (ring->getLastDisplayIndex(), 1.0f);

    // Once the node is gone a read leaves the copy alone.
    auto node = std::make_unique<ArNode<1>>();
    node->setExternalData (block, 0);
    node->setAttack (0.0);
    node->setRelease (0.0);
    node = nullptr;
    copy.clear();
    copy.setSample (0, 5, 0.25f);
    ring->read (copy);
    EXPECT_EQ (copy.getSample (0, 5), 0.0f) << "the ring's own (empty) content is copied, no curve is drawn";
}

} // namespace vantra::envelope_tests
