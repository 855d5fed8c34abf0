// Envelope tables edited while voices play them: the message thread adds, changes and removes a
// sound's gain, pitch and low-pass tables (each new low-pass table replaces the sampler's filter
// bank) while the audio thread of a running instance keeps striking the sound. Tables and banks
// change hands under the AudioLock, so no block reads one that is going. Also a voice's
// look-up while other threads read the table's values (its thumbnail): readers share the
// values' lock, so no look-up falls back to 1. Run under ThreadSanitizer in CI.

#include "SamplerModuleTestHelpers.h"

#include "frontend/controller/ControllerTestHelpers.h"
#include "modules/sampler/EnvelopeFilterBank.h"
#include "modules/sampler/EnvelopeTable.h"
#include "support/ReadersBeside.h"

#include <atomic>
#include <cmath>

namespace kobu::test
{

using namespace sampler;

namespace envelopeStress
{
    /** A sampler that restarts a note every third block and checks what it renders. */
    class StrikingSampler : public ModulatorSampler
    {
    public:
        using ModulatorSampler::ModulatorSampler;

        void renderWithModulators (juce::AudioBuffer<float>& output, KobuEventBuffer& events) override
        {
            if (block++ % 3 == 0)
            {
                KobuEvent off (KobuEvent::Type::NoteOff, 1, 60, 0);
                off.setEventId (eventId);
                events.addEvent (off);

                KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
                on.setEventId (++eventId);
                events.addEvent (on);
            }

            ModulatorSampler::renderWithModulators (output, events);

            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    if (! std::isfinite (output.getSample (ch, i)))
                        nonFiniteBlocks.fetch_add (1);

            if (getNumActiveVoices() > 0)
                blocksWithVoices.fetch_add (1);
        }

        std::atomic<int> blocksWithVoices { 0 }, nonFiniteBlocks { 0 };

    private:
        int block = 0;
        uint16_t eventId = 1;
    };

    juce::String flatCurve (float y)
    {
        SampleLookupTable t;
        const Table::GraphPoint points[] = { { 0.0f, y, 0.5f }, { 1.0f, 1.0f - y, 0.5f } };
        t.setGraphPoints (points, 2, juce::dontSendNotification);
        return t.exportData();
    }
} // namespace envelopeStress

class SoundEnvelopeStressTest : public SamplerSoundFixture
{
};

TEST_F (SoundEnvelopeStressTest, TablesAndFilterBanksChangeHandsWhileVoicesPlayThem)
{
    auto sample = makeSample (addSampleFile ("env.wav", 20000), 0, 127, 60);
    sample.setProperty ("RRGroup", 1, nullptr);
    sample.setProperty ("LowPassTable", envelopeStress::flatCurve (0.8f), nullptr);

    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "Env", nullptr);
    map.appendChild (sample, nullptr);

    auto sampler = std::make_unique<envelopeStress::StrikingSampler> (&mc, "Sampler", 4);
    sampler->addDefaultEnvelope();
    sampler->getSampleMap()->loadFromTree (map);
    ASSERT_EQ (sampler->getNumSamplerSounds(), 1);

    mc.setMainSynthChain (sampler.get());
    static_cast<MainController&> (mc).prepareToPlay (44100.0, 64);

    AudioThread audio (mc);
    ASSERT_TRUE (waitUntil ("the voices to play", [&] { return sampler->blocksWithVoices.load() > 0; }));

    auto* sound = sampler->getSamplerSound (0);
    ASSERT_NE (sound, nullptr);

    for (int i = 0; i < 30; ++i)
    {
        const bool clear = i % 4 == 3;
        const auto curve = envelopeStress::flatCurve (0.1f + 0.02f * (float) i);

        sound->setSampleProperty ("LowPassTable", clear ? juce::String() : curve, false);
        sound->setSampleProperty ("GainTable", i % 2 == 0 ? curve : juce::String(), false);
        sound->setSampleProperty ("PitchTable", i % 3 == 0 ? juce::String() : curve, false);

        if (auto* table = sound->getEnvelopeTable (ModulatorSamplerSound::EnvelopeTable::Gain))
            table->getTable().setTablePoint (0, 0.0f, 0.3f, 0.5f);

        ASSERT_TRUE (audio.waitForBlocks (1));
        dispatchPendingMessages();
    }

    const int played = sampler->blocksWithVoices.load();
    ASSERT_TRUE (waitUntil ("the voices to play on", [&] { return sampler->blocksWithVoices.load() > played; }));
    audio.stop();

    EXPECT_EQ (sampler->nonFiniteBlocks.load(), 0);
    EXPECT_NE (sampler->getEnvelopeFilters(), nullptr);

    mc.setMainSynthChain (nullptr);
    sampler.reset();
    runMessageLoopFor (50);
}

TEST_F (SoundEnvelopeStressTest, ALookUpBesideReadersOfTheValuesFindsItsValue)
{
    auto sample = makeSample (addSampleFile ("flat.wav", 20000), 0, 127, 60);
    sample.setProperty ("GainTable", envelopeStress::flatCurve (0.25f), nullptr);

    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "Flat", nullptr);
    map.appendChild (sample, nullptr);

    auto sampler = std::make_unique<ModulatorSampler> (&mc, "Sampler", 4);
    sampler->getSampleMap()->loadFromTree (map);
    ASSERT_EQ (sampler->getNumSamplerSounds(), 1);

    auto* table = sampler->getSamplerSound (0)->getEnvelopeTable (ModulatorSamplerSound::EnvelopeTable::Gain);
    ASSERT_NE (table, nullptr);

    const auto expected = table->getValueAt (1000.0);
    ASSERT_NE (expected, 1.0f) << "the curve gives a gain of its own";

    {
        // The readers end with this block, before the sampler and its table go.
        ReadersBeside thumbnails ([table] { juce::ignoreUnused (table->getValues()); });

        const auto losses = thumbnails.countLosses ([&] (int) { return table->getValueAt (1000.0) != expected; }, 200000, 200000);
        ASSERT_TRUE (losses.readersRan) << "the thumbnails did not read";
        EXPECT_EQ (losses.numLost, 0) << "look-ups that gave up: " << losses;
    }

    sampler.reset();
    runMessageLoopFor (50);
}

} // namespace kobu::test
