// The audio path of envelope tables and tempo-synced stretching: voices that read gain, pitch
// and low-pass tables and follow the host tempo allocate nothing (and, in the sanitizer build,
// neither lock nor wait).

#include "RealtimeRenderHelpers.h"
#include "SamplerVoiceTestHelpers.h"

#include "update/RealtimeContext.h"
#include "modules/sampler/EnvelopeTable.h"
#include "support/AllocationCounter.h"

namespace kobu::test
{

using namespace sampler;

// Renders 60 blocks through a sampler whose one sound has gain, pitch and low-pass tables while
// stretching follows the tempo, and adds up the heap calls of the rendering. Each round waits for
// the voices, collects note events, may change the tempo, renders and then advances the clock.
// Only the render call is counted, so the preparation around it may allocate.
class SoundEnvelopeRealtimeTest : public SamplerVoiceFixture
{
};

TEST_F (SoundEnvelopeRealtimeTest, VoicesWithTablesAndTempoSyncTouchNoHeap)
{
    auto s = makeSample (addRampFile ("ramp.wav", 100000), 0, 127, 60);
    s.setProperty ("RRGroup", 1, nullptr);

    SampleLookupTable curve;
    const Table::GraphPoint points[] = { { 0.0f, 0.3f, 0.5f }, { 1.0f, 0.9f, 0.5f } };
    curve.setGraphPoints (points, 2, juce::dontSendNotification);

    for (const auto* id : { "GainTable", "PitchTable", "LowPassTable" })
        s.setProperty (id, curve.exportData(), nullptr);

    getMap().loadFromTree (makeMap ("Env", { s }));
    ASSERT_NE (sampler->getEnvelopeFilters(), nullptr);

    ModulatorSampler::TimestretchOptions o;
    o.mode = ModulatorSampler::TimestretchOptions::TempoSynced;
    sampler->setTimestretchOptions (o);

    juce::AudioBuffer<float> out (2, voiceTestBlockSize);
    KobuEventBuffer events;
    int heapCalls = 0;
    float loudest = 0.0f;

    for (int block = 0; block < 60; ++block)
    {
        // Blocks are rendered faster than real time here, so without this wait the loading thread
        // could fall behind the voices.
        ASSERT_TRUE (waitUntil ("the loading thread to fill and prepare the voices", [this]
        {
            for (int i = 0; i < sampler->getNumVoices(); ++i)
                if (auto& v = sampler->getSamplerVoice (i)->getStreamingVoice();
                    v.getLoader().isQueued() || v.isWaitingForStretchPreparation())
                    return false;

            return true;
        }));

        events.clear();

        if (block % 20 == 0)
            for (int note : { 55, 60, 64 })
                events.addEvent (noteOn (note, (uint16_t) (block + note)));

        // Subtracting 15 restores the ID of the matching note-on: note 55 starts in block 20 with
        // ID 75 and stops in block 35 with 35 - 15 + 55 = 75.
        if (block % 20 == 15)
            for (int note : { 55, 60, 64 })
                events.addEvent (noteOff (note, (uint16_t) (block - 15 + note)));

        // The host changes its tempo now and then.
        if (block % 7 == 3)
            sampler->getTempoSyncer().tempoChanged (block % 2 == 0 ? 100.0 : 140.0);

        heapCalls += renderCountingHeapCalls (*sampler, out, events);

        mc.advanceUptime ((double) voiceTestBlockSize / voiceTestRate);
        loudest = juce::jmax (loudest, out.getMagnitude (0, voiceTestBlockSize));
    }

    // Silent voices would pass the heap check without having read a table.
    EXPECT_GT (loudest, 0.0f) << "the voices played";

    if (ScopedAllocationCounter::canCount())
    {
        EXPECT_EQ (heapCalls, 0);
    }
}

} // namespace kobu::test
