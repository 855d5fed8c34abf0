// The convolution effect in an effect chain: its impulse from its audio file, the dry and wet
// paths, input processing switched off, its attributes and stored state, and rebuilds that are
// posted rather than run where an attribute is set.

#include "ConvolutionInModuleTree.h"
#include "EffectModuleTestHelpers.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "frontend/controller/DebugLogger.h"
#include "frontend/controller/MainController.h"
#include "update/RealtimeContext.h"
#include "modules/effects/ConvolutionEffect.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

class ConvolutionEffectTest : public BuiltInEffectTest
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        convolution = owner->add (new ConvolutionEffect (&mc, "Convolution"));
        owner->prepareToPlay (sampleRate, blockSize);
    }

    void set (int index, float value)               { convolution->setAttribute (index, value, dispatch::dontDispatch); }

    /** Gives the effect an impulse and waits until its event has rebuilt the convolvers. */
    void load (const juce::AudioBuffer<float>& impulse, double fileRate = sampleRate)
    {
        auto* file = convolution->getAudioFile (0);
        ASSERT_NE (file, nullptr);

        auto* before = convolution->getConvolver (0);
        file->setFromAudioBuffer (impulse, fileRate, {});

        ASSERT_TRUE (runMessageLoopUntil ("the new impulse to be built", [&] { return convolution->getConvolver (0) != before; }));
    }

    /** Renders through the owner's effect chain, in blocks of at most blockSize (the last one
        may be shorter).
    */
    void renderChain (juce::AudioBuffer<float>& signal)
    {
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            const int numSamples = juce::jmin (blockSize, signal.getNumSamples() - start);
            float* channels[2] = { signal.getWritePointer (0, start), signal.getWritePointer (1, start) };
            juce::AudioBuffer<float> block (channels, 2, numSamples);
            owner->fx().renderNextBlock (block, 0, numSamples);
            owner->fx().renderMasterEffects (block);
        }
    }

    /** Silence until the crossfade to the new convolvers is over. */
    void settle()
    {
        juce::AudioBuffer<float> silence (2, 8 * blockSize);
        silence.clear();
        renderChain (silence);
    }

    ConvolutionEffect* convolution = nullptr;
};

TEST_F (ConvolutionEffectTest, EveryBlockIsTimedWhileTheDebugLoggerLogs)
{
    // The convolution's own place among the timed locations, besides the effect chain's.
    const auto location = (int) DebugLogger::Location::ConvolutionRendering;
    ASSERT_EQ (location, 19);

    auto& logger = mc.getDebugLogger();
    logger.startLogging();

    const auto before = DebugLogger::getStatistics (location).numCalls.load();
    settle();
    EXPECT_EQ (DebugLogger::getStatistics (location).numCalls.load(), before + 8);

    logger.stopLogging();
}

TEST_F (ConvolutionEffectTest, AMonoImpulseFeedsBothSides)
{
    // A mono impulse that delays by 100 samples.
    load (makeImpulse (1, 200, 100));
    settle();

    auto b = makeImpulse (2, 4 * blockSize, 0);
    b.setSample (1, 0, 0.0f);
    b.setSample (1, 10, -1.0f);
    renderChain (b);

    // Half the convolution, no dry signal (DryGain -100 dB).
    EXPECT_NEAR (b.getSample (0, 100), 0.5f, 1.0e-4f);
    EXPECT_NEAR (b.getSample (1, 110), -0.5f, 1.0e-4f);
    EXPECT_NEAR (b.getSample (0, 0), 0.0f, 1.0e-4f);
    EXPECT_EQ (firstSampleAbove (b, 0, 1.0e-3f), 100);
    EXPECT_EQ (firstSampleAbove (b, 1, 1.0e-3f), 110);

    // A stereo impulse convolves each side with its own channel.
    auto stereo = makeImpulse (2, 200, 20);
    stereo.setSample (1, 20, 0.0f);
    stereo.setSample (1, 60, 1.0f);
    load (stereo);
    settle();

    auto both = makeImpulse (2, 2 * blockSize, 0);
    renderChain (both);
    EXPECT_EQ (firstSampleAbove (both, 0, 1.0e-3f), 20);
    EXPECT_EQ (firstSampleAbove (both, 1, 1.0e-3f), 60);
}

TEST_F (ConvolutionEffectTest, WithoutInputProcessingTheOutputIsTheInputTimesTheDryFactor)
{
    load (makeImpulse (2, 500, 3));
    set (ConvolutionEffect::DryGain, -6.0f);
    set (ConvolutionEffect::ProcessInput, 0.0f);

    // Past the 60 ms fade and the dry gain's smoothing.
    auto warmUp = makeSine ((int) sampleRate / 2, 0.3f, 200.0, sampleRate);
    renderChain (warmUp);

    auto b = makeSine (4 * blockSize, 0.5f, 300.0, sampleRate, -1.0f);
    const auto input = b;
    renderChain (b);

    const float dry = std::pow (10.0f, -0.3f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4 * blockSize; i += 11)
            ASSERT_NEAR (b.getSample (c, i), dry * input.getSample (c, i), 1.0e-5f) << c << " " << i;

    EXPECT_EQ (convolution->getAttribute (ConvolutionEffect::ProcessInput), 0.0f);
}

TEST_F (ConvolutionEffectTest, OneChannelIsConvolvedWithTheLeftImpulse)
{
    auto impulse = makeImpulse (2, 200, 30);
    impulse.setSample (1, 30, 0.0f);
    impulse.setSample (1, 90, 1.0f);
    load (impulse);
    settle();

    juce::AudioBuffer<float> mono (1, 2 * blockSize);

    for (int start = 0; start < 2 * blockSize; start += blockSize)
    {
        mono.clear (0, start, blockSize);

        if (start == 0)
            mono.setSample (0, 0, 1.0f);

        float* channel[1] = { mono.getWritePointer (0, start) };
        juce::AudioBuffer<float> block (channel, 1, blockSize);
        convolution->applyEffect (block, 0, blockSize);
    }

    EXPECT_EQ (firstSampleAbove (mono, 0, 1.0e-3f), 30);
    EXPECT_NEAR (mono.getSample (0, 30), 0.5f, 1.0e-4f);
    EXPECT_NEAR (mono.getSample (0, 90), 0.0f, 1.0e-4f);
}

TEST_F (ConvolutionEffectTest, AttributesReadInTheirUnitsAndRestoreWithTheirDefaults)
{
    auto fresh = create<ConvolutionEffect> ("Convolution", "Fresh");

    const float initial[] = { -100.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 20000.0f, 0.0f, 5.0f };
    const float defaults[] = { -100.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 20000.0f, 0.0f, 0.0f };

    for (int i = 0; i < ConvolutionEffect::numParameters; ++i)
    {
        EXPECT_EQ (fresh->getAttribute (i), initial[i]) << fresh->getAttributeId (i).toString();
        EXPECT_EQ (fresh->getDefaultValue (i), defaults[i]) << fresh->getAttributeId (i).toString();
    }

    EXPECT_EQ (fresh->getDefaultValue (10), 1.0f);
    EXPECT_EQ (fresh->getAttribute (10), 1.0f);

    fresh->setAttribute (ConvolutionEffect::DryGain, -120.0f, dispatch::dontDispatch);
    EXPECT_EQ (fresh->getAttribute (ConvolutionEffect::DryGain), -100.0f);
    fresh->setAttribute (ConvolutionEffect::ImpulseLength, 0.3f, dispatch::dontDispatch);
    EXPECT_EQ (fresh->getAttribute (ConvolutionEffect::ImpulseLength), 1.0f);
    fresh->setAttribute (ConvolutionEffect::ProcessInput, 0.5f, dispatch::dontDispatch);
    EXPECT_EQ (fresh->getAttribute (ConvolutionEffect::ProcessInput), 1.0f);
    fresh->setAttribute (ConvolutionEffect::UseBackgroundThread, 0.5f, dispatch::dontDispatch);
    EXPECT_EQ (fresh->getAttribute (ConvolutionEffect::UseBackgroundThread), 0.0f);
    fresh->setAttribute (ConvolutionEffect::FFTType, 2.0f, dispatch::dontDispatch);
    fresh->setAttribute (ConvolutionEffect::FFTType, 5.0f, dispatch::dontDispatch);
    EXPECT_EQ (fresh->getAttribute (ConvolutionEffect::FFTType), 2.0f);

    // A tree without DryGain restores 0 dB (a factor of 1), without ProcessInput switches
    // input processing off, without HiCut 20000 Hz, without FFTType its default 0.
    juce::ValueTree bare ("Processor");
    bare.setProperty ("Type", "Convolution", nullptr);
    bare.setProperty ("HiCut", 8000.0, nullptr);
    fresh->restoreFromValueTree (bare);
    EXPECT_EQ (fresh->getAttribute (ConvolutionEffect::DryGain), 0.0f);
    EXPECT_EQ (fresh->getAttribute (ConvolutionEffect::ProcessInput), 0.0f);
    EXPECT_EQ (fresh->getAttribute (ConvolutionEffect::HiCut), 8000.0f);
    EXPECT_EQ (fresh->getAttribute (ConvolutionEffect::FFTType), 0.0f);

    fresh->restoreFromValueTree (juce::ValueTree ("Processor"));
    EXPECT_EQ (fresh->getAttribute (ConvolutionEffect::HiCut), 20000.0f);

    // The stored state holds the ten attributes in index order after the base's properties,
    // then the impulse file's five.
    const auto state = convolution->storeAsValueTree();
    const juce::StringArray fileIds { "FileName", "min", "max", "loopStart", "loopEnd" };
    const int first = state.getNumProperties() - ConvolutionEffect::numParameters - fileIds.size();

    for (int i = 0; i < ConvolutionEffect::numParameters; ++i)
        EXPECT_EQ (state.getPropertyName (first + i), convolution->getAttributeId (i));

    for (int i = 0; i < fileIds.size(); ++i)
        EXPECT_EQ (state.getPropertyName (first + ConvolutionEffect::numParameters + i).toString(), fileIds[i]);
}

TEST_F (ConvolutionEffectTest, TheStateKeepsTheImpulseFileAndTheRangeThatIsUsed)
{
    load (makeImpulse (2, 1000, 0));
    auto* file = convolution->getAudioFile (0);
    file->setRange ({ 100, 600 });

    const auto state = convolution->storeAsValueTree();
    EXPECT_EQ (state["FileName"].toString(), file->toBase64String());
    EXPECT_EQ ((int) state["min"], 100);
    EXPECT_EQ ((int) state["max"], 600);

    struct Case { const char* name; bool withFile; juce::Range<int> expected; };

    // Restored over another range: a state with the file brings its range back, one written
    // before the file was stored leaves the file and its range as they are.
    const Case cases[] = { { "state with the file", true, { 100, 600 } }, { "state without the file", false, { 200, 300 } } };

    for (const auto& c : cases)
    {
        file->setRange ({ 200, 300 });
        auto v = state.createCopy();

        if (! c.withFile)
            for (auto id : { "FileName", "min", "max", "loopStart", "loopEnd" })
                v.removeProperty (id, nullptr);

        convolution->restoreFromValueTree (v);
        EXPECT_EQ (file->getCurrentRange(), c.expected) << c.name;
        EXPECT_EQ (file->toBase64String(), state["FileName"].toString()) << c.name;
        EXPECT_EQ (file->getBuffer().getNumSamples(), 1000) << c.name;
    }
}

TEST_F (ConvolutionEffectTest, OfflineTheTailsAreComputedInTheCallAndTheStateKeepsTheSetting)
{
    // The effect in the product's module tree, where the host's switch to offline rendering
    // reaches it: the convolvers it has then leave the background thread; those that an
    // impulse loaded during the offline render makes follow the setting and take the thread;
    // the attribute and a state stored meanwhile keep the setting.
    ConvolutionInModuleTree tree (mc, sampleRate, blockSize);
    auto* reverb = tree.reverb;

    const auto loadInto = [] (ConvolutionEffect& fx, int length)
    {
        auto* before = fx.getConvolver (0);
        fx.getAudioFile (0)->setFromAudioBuffer (makeImpulse (2, length, 0), sampleRate, {});
        return runMessageLoopUntil ("the new impulse to be built", [&] { return fx.getConvolver (0) != before; });
    };

    const auto onWorker = [reverb] { return reverb->getConvolver (0)->getBackgroundThread() != nullptr && reverb->getConvolver (1)->getBackgroundThread() != nullptr; };

    ASSERT_TRUE (loadInto (*reverb, 20000));
    EXPECT_TRUE (onWorker());

    mc.setNonRealtime (true);
    EXPECT_EQ (reverb->getConvolver (0)->getBackgroundThread(), nullptr);

    // The attribute reads the setting; a host that writes back what it read offline keeps it.
    const auto readOffline = reverb->getAttribute (ConvolutionEffect::UseBackgroundThread);
    EXPECT_EQ (readOffline, 1.0f);
    reverb->setAttribute (ConvolutionEffect::UseBackgroundThread, readOffline, dispatch::dontDispatch);
    EXPECT_TRUE (reverb->isUsingBackgroundThread());
    EXPECT_EQ (reverb->getConvolver (0)->getBackgroundThread(), nullptr) << "still offline";

    ASSERT_TRUE (loadInto (*reverb, 30000));
    EXPECT_TRUE (onWorker()) << "rebuilt offline: the new pair follows the setting";

    const auto state = reverb->storeAsValueTree();
    EXPECT_EQ ((double) state["UseBackgroundThread"], 1.0) << "the setting, not the offline state";

    mc.setNonRealtime (false);
    EXPECT_TRUE (onWorker());
    EXPECT_EQ (reverb->getAttribute (ConvolutionEffect::UseBackgroundThread), 1.0f);

    convolution->restoreFromValueTree (state);
    EXPECT_TRUE (convolution->isUsingBackgroundThread());

}

TEST_F (ConvolutionEffectTest, RebuildsThatAttributesAskForArePostedAndAllocateNothingWhereAsked)
{
    load (makeImpulse (2, 1000, 0));

    struct Case
    {
        int index;
        float value;
    };

    // FFTType rebuilds too (every type uses the same convolver), but later, never at once on
    // the thread that set it, which may be the audio thread.
    const Case cases[] = { { ConvolutionEffect::FFTType, 2.0f }, { ConvolutionEffect::HiCut, 5000.0f },
                           { ConvolutionEffect::Damping, -20.0f }, { ConvolutionEffect::Latency, 64.0f },
                           { ConvolutionEffect::ImpulseLength, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (convolution->getAttributeId (c.index).toString());
        auto* before = convolution->getConvolver (0);

        ScopedAllocationCounter allocations;

        {
            ScopedRealtimeContext realtime;
            convolution->setInternalAttribute (c.index, c.value);
        }

        EXPECT_EQ (allocations.getCount(), 0);
        EXPECT_EQ (convolution->getConvolver (0), before);

        ASSERT_TRUE (runMessageLoopUntil ("the posted rebuild", [&] { return convolution->getConvolver (0) != before; }));
    }

    EXPECT_EQ (convolution->getAttribute (ConvolutionEffect::FFTType), 2.0f);
    EXPECT_EQ (convolution->getAttribute (ConvolutionEffect::Latency), 64.0f);
}

} // namespace kobu::test
