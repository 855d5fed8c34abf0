// The filter and stereo effects over every block size from 1 to 8192 at every rate from
// 22,050 to 192,000 Hz, the polyphonic filter in every mode at cutoffs up to 20 kHz: once
// prepared, blocks and attribute changes give finite samples and never touch the heap (the
// heap-call counter in the ordinary build, RealtimeSanitizer in its build). The curve
// equaliser's setter never waits for another thread that holds its bands: the value reads back
// at once and the next block filters with it. Its reads (attributes, their count) never wait
// for such a thread either, and answer what the bands read as.

#include "EffectModuleTestHelpers.h"

#include "update/RealtimeContext.h"
#include "modules/effects/CurveEq.h"
#include "modules/effects/HarmonicFilter.h"
#include "modules/effects/HarmonicMonophonicFilter.h"
#include "modules/effects/PhaseFX.h"
#include "modules/effects/PolyFilterEffect.h"
#include "modules/effects/RouteEffect.h"
#include "modules/effects/StereoEffect.h"
#include "support/AllocationCounter.h"
#include "support/AudioThreadWhileHeld.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <optional>
#include <thread>

namespace kobu::test
{

namespace filterRealtime
{
    constexpr int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    constexpr double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    // At 22,050 Hz the Nyquist frequency is 11,025 Hz: 11,000 lies just under it and 20,000 far
    // above, where common filter formulas break down unless the cutoff is limited.
    constexpr float cutoffs[] = { 20.0f, 1000.0f, 11000.0f, 20000.0f };
    // Two blocks, so the second one runs on the filter state and the attributes that the first one
    // left behind.
    constexpr int numBlocks = 2;

    /** Two channels of a loud swept sine, numBlocks blocks long. */
    juce::AudioBuffer<float> makeSignal (int blockSize)
    {
        juce::AudioBuffer<float> s (2, blockSize * numBlocks);

        // The phase grows with i * i and starts over when that passes 100,000, first at i = 317
        // (100,489 becomes 489). Channel 1 runs at half the phase plus one radian, so the two
        // sides differ. The longest signal here has 16,384 samples, whose squares still fit an
        // int; an index above 46,340 would overflow.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < s.getNumSamples(); ++i)
                s.setSample (c, i, 0.9f * (float) std::sin (0.0007 * (double) (i * i % 100000) / (1 + c) + c));

        return s;
    }

    /** The block of a signal as the chain hands it over. */
    struct Block
    {
        // channels is declared before buffer because members are initialised in declaration order
        // and the buffer is built from that array. The buffer refers to the signal's own samples:
        // rendering changes the signal in place, and the signal must outlive the Block.
        Block (juce::AudioBuffer<float>& s, int index, int blockSize)
            : channels { s.getWritePointer (0, index * blockSize), s.getWritePointer (1, index * blockSize) },
              buffer (channels, 2, blockSize)
        {}

        float* channels[2];
        juce::AudioBuffer<float> buffer;
    };
} // namespace filterRealtime

class FilterEffectsRealtime : public BuiltInEffectTest
{
protected:
    // Writes back to each attribute the value it reads, so getter and setter both run inside the
    // real-time scope while the settings are meant to stay as they were.
    static void touchAttributes (Processor& p)
    {
        for (int i = 0; i < p.getNumAttributes(); ++i)
            p.setInternalAttribute (i, p.getAttribute (i));
    }

    template <typename EffectType>
    void addModulator (EffectType& fx, Modulator* m)
    {
        fx.getModulationChains()[0].getChain()->getHandler()->add (m, nullptr);
    }
};

TEST_F (FilterEffectsRealtime, ThePolyphonicFilterRendersEveryModeWithoutTheHeap)
{
    using namespace filterRealtime;

    for (const bool polyphonic : { false, true })
    {
        for (const double rate : rates)
        {
            for (const int blockSize : blockSizes)
            {
                auto filter = create<PolyFilterEffect> ("PolyphonicFilter", polyphonic ? "Poly" : "Mono");

                // The envelope is what sets the two variants apart; the assertion after
                // prepareToPlay checks that the filter is polyphonic with it and monophonic
                // without it.
                if (polyphonic)
                    addModulator (*filter, new TestEnvelope (&mc, "Env"));

                filter->setAttribute (PolyFilterEffect::Q, 9.999f, dispatch::dontDispatch);
                filter->setAttribute (PolyFilterEffect::Gain, 18.0f, dispatch::dontDispatch);
                filter->setAttribute (PolyFilterEffect::BipolarIntensity, 1.0f, dispatch::dontDispatch);
                filter->prepareToPlay (rate, blockSize);
                ASSERT_EQ (filter->isPolyphonic(), polyphonic);

                const int voices[] = { 0, 300 };   // one with a filter of its own, one on the spare

                for (int mode = 0; mode < FilterBank::numFilterModes; ++mode)
                {
                    SCOPED_TRACE (juce::String (polyphonic ? "polyphonic" : "monophonic") + " mode " + juce::String (mode) + " at "
                                  + juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));

                    // Set outside the counted scope, where building may allocate, and before the
                    // voices start, so both voices start in the new mode.
                    filter->setAttribute (PolyFilterEffect::Mode, (float) mode, dispatch::dontDispatch);   // builds filters

                    for (const int v : voices)
                        filter->startVoice (v, KobuEvent (KobuEvent::Type::NoteOn, 1, 64, 100));

                    for (const float cutoff : cutoffs)
                    {
                        // Fresh buffers for each cutoff, allocated before the counter starts. The
                        // voices write to one and the summed path to the other, so a non-finite
                        // sample shows which path made it.
                        auto voice = makeSignal (blockSize);
                        auto summed = makeSignal (blockSize);
                        ScopedAllocationCounter allocations;

                        {
                            // The real-time scope closes before the count is read and the
                            // expectations run, as a failing expectation builds its message on the
                            // heap.
                            ScopedRealtimeContext realtime;
                            filter->setInternalAttribute (PolyFilterEffect::Frequency, cutoff);

                            for (int b = 0; b < numBlocks; ++b)
                            {
                                Block voiceBlock (voice, b, blockSize), summedBlock (summed, b, blockSize);
                                // The modulation of the span is rendered before the voices. Both
                                // voices then work on the same block one after the other, so the
                                // second filters the output of the first.
                                filter->renderModulationSpan (0, blockSize);

                                for (const int v : voices)
                                    filter->renderVoice (v, voiceBlock.buffer, 0, blockSize);

                                filter->renderNextBlock (summedBlock.buffer, 0, blockSize);

                                // After the first block, so the second one renders with attributes
                                // that were just written back.
                                if (b == 0)
                                    touchAttributes (*filter);
                            }
                        }

                        EXPECT_EQ (allocations.getCount(), 0);
                        ASSERT_TRUE (allFinite (voice)) << cutoff;
                        ASSERT_TRUE (allFinite (summed)) << cutoff;
                    }
                }
            }
        }
    }
}

TEST_F (FilterEffectsRealtime, WholeBufferFilterEffectsRenderWithoutTheHeap)
{
    using namespace filterRealtime;

    for (const double rate : rates)
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));

            auto eq = create<CurveEq> ("CurveEq");
            auto stats = eq->getFilterStatistics();

            for (int type = 0; type < CurveEq::numFilterTypes; ++type)
            {
                // A band's attributes start at its index times five, which relies on the new band
                // going to the end of the list: type 2 is set through 10 + TypeParameter. The
                // cutoffs repeat after four types, so type 4 gets 20 Hz again.
                stats->addFilterBand (-1, cutoffs[type % 4], 18.0);
                eq->setAttribute (type * 5 + ProcessorFilterStatistics::TypeParameter, (float) type, dispatch::dontDispatch);
                eq->setAttribute (type * 5 + ProcessorFilterStatistics::QParameter, 9.999f, dispatch::dontDispatch);
            }

            auto phaser = create<PhaseFX> ("PhaseFX");
            phaser->setAttribute (PhaseFX::Frequency1, 20.0f, dispatch::dontDispatch);
            phaser->setAttribute (PhaseFX::Frequency2, 20000.0f, dispatch::dontDispatch);
            phaser->setAttribute (PhaseFX::Feedback, 1.0f, dispatch::dontDispatch);

            auto route = create<RouteEffect> ("RouteFX");
            // The routing is changed through its state: export, set one property, restore. This
            // stays outside the counted scope, since value trees use the heap.
            auto matrix = route->getMatrix().exportAsValueTree();
            matrix.setProperty ("Send0", 1, nullptr);
            route->getMatrix().restoreFromValueTree (matrix);

            MasterEffectProcessor* effects[] = { eq.get(), phaser.get(), route.get() };

            for (auto* fx : effects)
                fx->prepareToPlay (rate, blockSize);

            for (auto* fx : effects)
            {
                auto signal = makeSignal (blockSize);
                ScopedAllocationCounter allocations;

                {
                    ScopedRealtimeContext realtime;

                    for (int b = 0; b < numBlocks; ++b)
                    {
                        Block block (signal, b, blockSize);
                        // Both calls work on the same samples in place, so the second one gets
                        // what the first one left.
                        fx->renderNextBlock (block.buffer, 0, blockSize);
                        fx->renderWholeBuffer (block.buffer);

                        if (b == 0)
                            touchAttributes (*fx);
                    }
                }

                EXPECT_EQ (allocations.getCount(), 0) << fx->getType().toString();
                ASSERT_TRUE (allFinite (signal)) << fx->getType().toString();
            }
        }
    }
}

TEST_F (FilterEffectsRealtime, VoiceAndMonophonicEffectsRenderWithoutTheHeap)
{
    using namespace filterRealtime;

    for (const double rate : rates)
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));

            auto stereo = create<StereoEffect> ("StereoFX");
            auto* pan = new TestTimeVariant (&mc, "Pan", Modulation::Pan);
            pan->value = 0.7f;
            addModulator (*stereo, pan);
            stereo->setAttribute (StereoEffect::Width, 150.0f, dispatch::dontDispatch);

            auto harmonic = create<HarmonicFilter> ("HarmonicFilter");
            harmonic->setAttribute (BaseHarmonicFilter::NumFilterBands, 5.0f, dispatch::dontDispatch);
            harmonic->setAttribute (BaseHarmonicFilter::QFactor, 40.0f, dispatch::dontDispatch);

            auto mono = create<HarmonicMonophonicFilter> ("HarmonicFilterMono");
            mono->setAttribute (BaseHarmonicFilter::NumFilterBands, 5.0f, dispatch::dontDispatch);

            for (auto* p : std::initializer_list<EffectProcessor*> { stereo.get(), harmonic.get(), mono.get() })
                p->prepareToPlay (rate, blockSize);

            // The lowest, a middle and the highest MIDI note. With A at 440 Hz, note 127 is about
            // 12,544 Hz, already above the 11,025 Hz Nyquist frequency of the lowest rate.
            for (const int note : { 0, 64, 127 })
            {
                auto voice = makeSignal (blockSize);
                auto summed = makeSignal (blockSize);
                const KobuEvent e (KobuEvent::Type::NoteOn, 1, note, 100);
                ScopedAllocationCounter allocations;

                {
                    ScopedRealtimeContext realtime;
                    // Starting the notes is part of the measured work. The monophonic filter gets
                    // its note from the event, not through startVoice.
                    harmonic->startVoice (0, e);
                    harmonic->startVoice (400, e);
                    stereo->startVoice (0, e);
                    mono->handleKobuEvent (e);

                    for (int b = 0; b < numBlocks; ++b)
                    {
                        Block voiceBlock (voice, b, blockSize), summedBlock (summed, b, blockSize);

                        for (auto* fx : std::initializer_list<VoiceEffectProcessor*> { stereo.get(), harmonic.get() })
                        {
                            fx->renderModulationSpan (0, blockSize);
                            fx->renderVoice (0, voiceBlock.buffer, 0, blockSize);
                            fx->renderNextBlock (summedBlock.buffer, 0, blockSize);
                        }

                        // Voice 400 comes after the loop and relies on the modulation span that
                        // the loop has rendered for this block.
                        harmonic->renderVoice (400, voiceBlock.buffer, 0, blockSize);
                        mono->renderNextBlock (summedBlock.buffer, 0, blockSize);

                        if (b == 0)
                            for (auto* p : std::initializer_list<Processor*> { stereo.get(), harmonic.get(), mono.get() })
                                touchAttributes (*p);
                    }
                }

                EXPECT_EQ (allocations.getCount(), 0) << note;
                ASSERT_TRUE (allFinite (voice)) << note;
                ASSERT_TRUE (allFinite (summed)) << note;
            }
        }
    }
}

TEST_F (FilterEffectsRealtime, CurveEqSetterNeverWaitsWhileAnotherThreadHoldsTheBands)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    // Both get the same band and the same values. Direct is set with the bands free and is the
    // reference that Held, set while they are locked, must match.
    auto held = create<CurveEq> ("CurveEq", "Held");
    auto direct = create<CurveEq> ("CurveEq", "Direct");

    for (auto* e : { held.get(), direct.get() })
    {
        e->prepareToPlay (rate, blockSize);
        e->getFilterStatistics()->addFilterBand (-1, 1000.0, 1.0);
    }

    // The value read back can differ from the one set: a Q of 20 reads as 9.999.
    struct Value { int parameter; float value, readBack; };
    // Enabled is switched off and on again, so the last of two writes to one parameter has to win,
    // and the band ends up switched on for the comparison of the rendered blocks.
    const Value values[] = { { ProcessorFilterStatistics::TypeParameter, (float) CurveEq::LowShelf, (float) CurveEq::LowShelf },
                             { ProcessorFilterStatistics::FrequencyParameter, 300.0f, 300.0f },
                             { ProcessorFilterStatistics::GainParameter, -9.0f, -9.0f },
                             { ProcessorFilterStatistics::QParameter, 20.0f, 9.999f },
                             { ProcessorFilterStatistics::EnabledParameter, 0.0f, 0.0f },
                             { ProcessorFilterStatistics::EnabledParameter, 1.0f, 1.0f } };

    for (const auto& v : values)
        direct->setAttribute (v.parameter, v.value, dispatch::dontDispatch);

    // Another thread changes the band list (or applies its own values) meanwhile.
    std::atomic<bool> holding { false }, release { false };
    std::thread writer ([&]
    {
        // Held until the lambda ends. holding is set after the lock is taken, so once it reads
        // true the bands are locked, and they stay so until release is set.
        ReadWriteSpinLock::ScopedWriteLock sl (held->getBandLock());
        holding.store (true);

        while (! release.load())
            std::this_thread::yield();
    });

    const auto writerHolds = waitUntil ("the other thread to hold the bands", [&] { return holding.load(); });

    // The audio thread sets the band (a host's automation), as the host delivers it.
    std::atomic<bool> returned { false };
    // -1 marks a thread that never stored its count, so that it can't pass for zero heap calls.
    std::atomic<int> numHeapCalls { -1 };
    std::thread audio ([&]
    {
        ScopedAllocationCounter allocations;

        {
            ScopedRealtimeContext realtime;

            for (const auto& v : values)
                held->setAttribute (v.parameter, v.value, dispatch::dontDispatch);
        }

        numHeapCalls.store (allocations.getCount());
        returned.store (true);
    });

    // The && skips the second wait if the writer never got the lock. A setter that waited for the
    // bands would leave returned false here, as release is set only afterwards.
    const auto returnedWhileHeld = writerHolds && waitUntil ("the equaliser's setter to return while another thread holds the bands",
                                                             [&] { return returned.load(); });
    // Released and joined before the first fatal assertion: leaving the test with a joinable
    // std::thread would end the process, and joining the writer without release would never
    // return.
    release.store (true);
    writer.join();
    audio.join();

    ASSERT_TRUE (writerHolds);
    ASSERT_TRUE (returnedWhileHeld);
    EXPECT_EQ (numHeapCalls.load(), 0);

    // Before any block: each attribute reads as set last.
    for (const auto& v : values)
    {
        // Both entries of Enabled expect 1.0, since the inner loop runs on to the last entry of
        // the same parameter. The other four parameters have one entry each and expect their own
        // value.
        float last = v.readBack;

        for (const auto& later : values)
            if (later.parameter == v.parameter)
                last = later.readBack;

        EXPECT_NEAR (held->getAttribute (v.parameter), last, 1.0e-3f) << v.parameter;
    }

    auto fromHeld = filterRealtime::makeSignal (blockSize);
    auto fromDirect = fromHeld;

    {
        ScopedRealtimeContext realtime;
        renderInBlocks (*held, fromHeld, blockSize);
        renderInBlocks (*direct, fromDirect, blockSize);
    }

    // Exact equality over both blocks: a value that Held took over late would give different
    // samples.
    for (int i = 0; i < fromHeld.getNumSamples(); ++i)
        ASSERT_EQ (fromHeld.getSample (0, i), fromDirect.getSample (0, i)) << i;
}

TEST_F (FilterEffectsRealtime, CurveEqReadsNeverWaitWhileAnotherThreadHoldsTheBands)
{
    using Stats = ProcessorFilterStatistics;

    auto eq = create<CurveEq> ("CurveEq");
    eq->prepareToPlay (48000.0, 512);

    for (int b = 0; b < 3; ++b)
        eq->getFilterStatistics()->addFilterBand (-1, 1000.0, 1.0);

    struct Value { int index; float value; };
    // 5 + and 10 + address the second and the third band. Attributes not listed keep what they had
    // after addFilterBand and are compared as well.
    const Value values[] = { { Stats::TypeParameter, (float) CurveEq::LowShelf }, { Stats::FrequencyParameter, 300.0f },
                             { Stats::GainParameter, -9.0f }, { Stats::QParameter, 2.0f }, { Stats::EnabledParameter, 0.0f },
                             { 5 + Stats::TypeParameter, (float) CurveEq::HighPass }, { 5 + Stats::FrequencyParameter, 5000.0f },
                             { 10 + Stats::GainParameter, 4.5f } };

    for (const auto& v : values)
        eq->setAttribute (v.index, v.value, dispatch::dontDispatch);

    // Three bands with five attributes each. It is a constant because it sizes the arrays below;
    // the fatal assertion makes sure the indices match the real count.
    constexpr int numAttributes = 15;
    ASSERT_EQ (eq->getNumAttributes(), numAttributes);

    std::array<float, numAttributes> before {}, whileHeld {};

    for (int i = 0; i < numAttributes; ++i)
        before[(size_t) i] = eq->getAttribute (i);

    // A host's audio thread reads its automation, and sets one value, while another thread
    // changes the band list.
    constexpr int setIndex = 5 + Stats::QParameter;
    // These start values differ from the expected 15 and 3, so a callback that didn't run can't
    // pass.
    int numWhileHeld = -1;
    float setWhileHeld = 0.0f;

    ASSERT_TRUE (runOnAudioThreadWhileHeld (*eq->getMainController(), eq->getBandLock(), [&]
    {
        numWhileHeld = eq->getNumAttributes();

        // The reads come before the write, so whileHeld can be compared one to one with before,
        // which was read with the bands free.
        for (int i = 0; i < numAttributes; ++i)
            whileHeld[(size_t) i] = eq->getAttribute (i);

        eq->setAttribute (setIndex, 3.0f, dispatch::dontDispatch);
        // Read back with the bands still held: the new value must show without waiting for the
        // lock.
        setWhileHeld = eq->getAttribute (setIndex);
    }));

    EXPECT_EQ (numWhileHeld, numAttributes);

    for (int i = 0; i < numAttributes; ++i)
        EXPECT_EQ (whileHeld[(size_t) i], before[(size_t) i]) << i;

    // Known values, exact in float, tie before to what was set; otherwise two equally wrong reads
    // would agree.
    EXPECT_EQ (before[Stats::FrequencyParameter], 300.0f);
    EXPECT_EQ (before[Stats::EnabledParameter], 0.0f);
    EXPECT_EQ (before[10 + Stats::GainParameter], 4.5f);
    EXPECT_FLOAT_EQ (setWhileHeld, 3.0f);
    EXPECT_FLOAT_EQ (eq->getAttribute (setIndex), 3.0f);
}

} // namespace kobu::test
