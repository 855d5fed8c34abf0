// The analyser effect: a tap that leaves the audio alone and copies each block into its ring,
// the ring's length and the display kind that its preview type installs (made by the ring
// buffers' registry, and fitting the length the ring has).

#include "EffectModuleTestHelpers.h"

#include "complexdata/RingBufferPropertyObjectRegistry.h"
#include "complexdata/SimpleRingBuffer.h"
#include "modules/effects/AnalyserEffect.h"
#include "complexdata/FFT.h"
#include "complexdata/Oscilloscope.h"

namespace kobu::test
{

TEST_F (BuiltInEffectTest, AnalyserCopiesEveryBlockUnchangedIntoItsRing)
{
    auto analyser = create<AnalyserEffect> ("Analyser");
    analyser->prepareToPlay (48000.0, 512);

    auto* ring = analyser->getAnalyserBuffer();
    ASSERT_NE (ring, nullptr);
    EXPECT_EQ (ring->getSamplerate(), 48000.0);

    auto signal = makeSine (3 * 512, 0.7f, 1000.0, 48000.0, -0.5f);
    const auto input = signal;
    renderInBlocks (*analyser, signal, 512);

    juce::AudioSampleBuffer shown;
    EXPECT_EQ (ring->read (shown), 3 * 512);
    ASSERT_EQ (shown.getNumChannels(), 2);
    ASSERT_EQ (shown.getNumSamples(), 8192);

    // The newest samples at the end, the blocks as they came; the audio itself untouched.
    const int offset = 8192 - 3 * 512;

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 3 * 512; ++i)
        {
            ASSERT_EQ (shown.getSample (c, offset + i), input.getSample (c, i)) << c << " " << i;
            ASSERT_EQ (signal.getSample (c, i), input.getSample (c, i)) << c << " " << i;
        }
    }

    // An inactive ring is not written.
    ring->setActive (false);
    auto more = makeSine (512, 0.2f, 100.0, 48000.0);
    renderInBlocks (*analyser, more, 512);
    EXPECT_EQ (ring->read (shown), 0);
}

TEST_F (BuiltInEffectTest, AnalyserBufferSizeIsTheRingsLength)
{
    auto analyser = create<AnalyserEffect> ("Analyser");

    struct Case
    {
        float requested;
        int length;
    };

    for (const auto& c : { Case { 100.0f, 512 }, Case { 4096.0f, 4096 }, Case { 200000.0f, 131072 }, Case { 0.0f, 512 },
                           Case { -5.0f, 512 }, Case { 1.0e20f, 131072 } })
    {
        analyser->setAttribute (AnalyserEffect::BufferSize, c.requested, dispatch::dontDispatch);
        EXPECT_EQ (analyser->getAnalyserBuffer()->getRingBufferSize(), c.length) << c.requested;
        EXPECT_EQ (analyser->getAttribute (AnalyserEffect::BufferSize), (float) c.length) << c.requested;
        EXPECT_EQ (analyser->getAnalyserBuffer()->getNumChannels(), 2);
    }

    EXPECT_EQ (analyser->getAttribute (2), -1.0f);
    EXPECT_EQ (analyser->getDefaultValue (0), 1.0f);
}

TEST_F (BuiltInEffectTest, AnalyserPreviewTypesInstallTheirDisplayKinds)
{
    auto analyser = create<AnalyserEffect> ("Analyser");
    auto* ring = analyser->getAnalyserBuffer();

    EXPECT_EQ (analyser->getAttribute (AnalyserEffect::PreviewType), 1.0f);
    EXPECT_EQ (ring->getPropertyObject()->getClassIndex(), 1000);

    struct Case
    {
        float previewType;
        int kind;
    };

    for (const auto& c : { Case { 2.0f, 3003 }, Case { 3.0f, 3002 }, Case { 4.0f, 3001 } })
    {
        analyser->setAttribute (AnalyserEffect::PreviewType, c.previewType, dispatch::dontDispatch);
        EXPECT_EQ (ring->getPropertyObject()->getClassIndex(), c.kind) << c.previewType;
    }

    // The same type again keeps the object; another type outside 2 ... 4 keeps the kind.
    auto* spectrum = ring->getPropertyObject();
    analyser->setAttribute (AnalyserEffect::PreviewType, 4.0f, dispatch::dontDispatch);
    EXPECT_EQ (ring->getPropertyObject(), spectrum);

    analyser->setAttribute (AnalyserEffect::PreviewType, 1.0f, dispatch::dontDispatch);
    EXPECT_EQ (analyser->getAttribute (AnalyserEffect::PreviewType), 1.0f);
    EXPECT_EQ (ring->getPropertyObject()->getClassIndex(), 3001);

    // BufferSize is stored before PreviewType.
    const auto state = analyser->storeAsValueTree();
    const int n = state.getNumProperties();
    EXPECT_EQ (state.getPropertyName (n - 2).toString(), "BufferSize");
    EXPECT_EQ (state.getPropertyName (n - 1).toString(), "PreviewType");

    auto restored = create<AnalyserEffect> ("Analyser", "Restored");
    analyser->setAttribute (AnalyserEffect::PreviewType, 3.0f, dispatch::dontDispatch);
    analyser->setAttribute (AnalyserEffect::BufferSize, 2048.0f, dispatch::dontDispatch);
    restored->restoreFromValueTree (analyser->storeAsValueTree());
    EXPECT_EQ (restored->getAttribute (AnalyserEffect::PreviewType), 3.0f);
    EXPECT_EQ (restored->getAnalyserBuffer()->getPropertyObject()->getClassIndex(), 3002);
    EXPECT_EQ (restored->getAttribute (AnalyserEffect::BufferSize), 2048.0f);
}

TEST_F (BuiltInEffectTest, AnalyserPreviewKindsComeFromTheRegistryAndKeepTheRingsLength)
{
    namespace helpers = vantra::analyse::Helpers;

    // A stand-in in the registry's place of the oscilloscope is what the preview type gets.
    struct StandIn : public helpers::Oscilloscope
    {
        using Oscilloscope::Oscilloscope;
    };

    RingBufferPropertyObjectRegistry::add (helpers::Oscilloscope::propertyType,
        [] (SimpleRingBuffer* ring, SimpleRingBuffer::WriterBase* writer) { return new StandIn (ring, writer); });

    const juce::ScopeGuard restore { []
    {
        RingBufferPropertyObjectRegistry::add (helpers::Oscilloscope::propertyType,
            [] (SimpleRingBuffer* ring, SimpleRingBuffer::WriterBase* writer) { return new helpers::Oscilloscope (ring, writer); });
    } };

    auto analyser = create<AnalyserEffect> ("Analyser");
    auto* ring = analyser->getAnalyserBuffer();

    // A length chosen with BufferSize stays when the spectrum is installed (one channel of a
    // frame of 16384), and the oscilloscope after it keeps that shape.
    analyser->setAttribute (AnalyserEffect::BufferSize, 16384.0f, dispatch::dontDispatch);
    analyser->setAttribute (AnalyserEffect::PreviewType, 4.0f, dispatch::dontDispatch);
    ASSERT_NE (dynamic_cast<helpers::FFT*> (ring->getPropertyObject()), nullptr);
    EXPECT_EQ (ring->getNumChannels(), 1);
    EXPECT_EQ (ring->getRingBufferSize(), 16384);
    EXPECT_EQ ((int) ring->getPropertyObject()->getProperty ("BufferLength"), 16384);

    analyser->setAttribute (AnalyserEffect::PreviewType, 3.0f, dispatch::dontDispatch);
    auto* scope = ring->getPropertyObject();
    ASSERT_NE (dynamic_cast<StandIn*> (scope), nullptr) << "made by the registry";
    EXPECT_EQ (scope->getPropertyList(), (juce::Array<juce::Identifier> { "BufferLength", "NumChannels" }));
    EXPECT_EQ (ring->getRingBufferSize(), 16384);

    // Two channels of a chosen length again, and the default length for a new analyser.
    analyser->setAttribute (AnalyserEffect::BufferSize, 4096.0f, dispatch::dontDispatch);
    ring->setRingBufferSize (2, 4096);
    EXPECT_EQ (ring->getNumChannels(), 2);
    EXPECT_EQ (ring->getRingBufferSize(), 4096);

    auto fresh = create<AnalyserEffect> ("Analyser", "Fresh");
    fresh->setAttribute (AnalyserEffect::PreviewType, 4.0f, dispatch::dontDispatch);
    EXPECT_EQ (fresh->getAnalyserBuffer()->getRingBufferSize(), 8192);
    EXPECT_EQ (fresh->getAnalyserBuffer()->getNumChannels(), 1);
}

} // namespace kobu::test
