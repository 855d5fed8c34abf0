// The sampler's audio path: starting, streaming, releasing and ending voices of one and of
// several microphone positions allocates nothing (and, in the sanitizer build, neither locks nor
// reads a file: the loading thread does that).

#include "SamplerVoiceTestHelpers.h"

#include "frontend/controller/threading/RealtimeContext.h"
#include "support/AllocationCounter.h"

namespace kobu::test
{

using namespace sampler;

class SamplerVoiceRealtimeTest : public SamplerVoiceFixture
{
};

TEST_F (SamplerVoiceRealtimeTest, RenderingStreamingVoicesTouchesNoHeap)
{
    struct Case { const char* what; int numMics; };
    const Case cases[] = { { "one microphone", 1 }, { "two microphones", 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Two groups, each far longer than the preload: the voices stream from disk.
        juce::Array<juce::ValueTree> samples;

        for (int group = 1; group <= 2; ++group)
        {
            auto s = makeSample ({}, 0, 127, 60);
            s.setProperty ("RRGroup", group, nullptr);

            if (c.numMics == 1)
            {
                s.setProperty ("FileName", addRampFile (juce::String (c.numMics) + "g" + juce::String (group) + ".wav", 200000), nullptr);
            }
            else
            {
                s.removeProperty ("FileName", nullptr);

                for (int m = 0; m < c.numMics; ++m)
                {
                    juce::ValueTree mic ("file");
                    mic.setProperty ("FileName", addRampFile ("m" + juce::String (m) + "g" + juce::String (group) + ".wav", 200000), nullptr);
                    s.appendChild (mic, nullptr);
                }
            }

            samples.add (s);
        }

        getMap().loadFromTree (makeMap (c.what, { samples[0], samples[1] }));
        ASSERT_EQ (sampler->getNumMicPositions(), c.numMics);

        juce::AudioBuffer<float> out (2, voiceTestBlockSize);
        KobuEventBuffer events;
        int heapCalls = 0;
        float loudest = 0.0f;
        uint16_t nextId = 1;

        for (int block = 0; block < 120; ++block)
        {
            ASSERT_TRUE (waitUntil ("the loading thread to fill the voices' buffers", [this]
            {
                for (int i = 0; i < sampler->getNumVoices(); ++i)
                    if (sampler->getSamplerVoice (i)->getStreamingVoice().getLoader().isQueued())
                        return false;

                return true;
            }));

            events.clear();

            // A chord every 20 blocks, released 15 blocks later.
            if (block % 20 == 0)
                for (int note : { 55, 60, 64 })
                    events.addEvent (noteOn (note, (uint16_t) (nextId + note)));

            if (block % 20 == 15)
                for (int note : { 55, 60, 64 })
                    events.addEvent (noteOff (note, (uint16_t) (nextId + note)));

            if (block % 20 == 19)
                nextId = (uint16_t) (nextId + 100);

            out.clear();

            {
                ScopedAllocationCounter allocations;

                {
                    ScopedRealtimeContext realtime;
                    sampler->renderWithModulators (out, events);
                }

                heapCalls += allocations.getCount();
            }

            mc.advanceUptime ((double) voiceTestBlockSize / voiceTestRate);
            loudest = juce::jmax (loudest, out.getMagnitude (0, voiceTestBlockSize));
        }

        // Voices that ended on their own give their files back on the loading thread.
        {
            ScopedAllocationCounter allocations;
            ScopedRealtimeContext realtime;

            for (int i = 0; i < sampler->getNumVoices(); ++i)
                sampler->getVoiceAt (i)->resetVoice();

            heapCalls += allocations.getCount();
        }

        EXPECT_GT (loudest, 0.1f) << "the voices played";

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (heapCalls, 0);
        }
    }
}

} // namespace kobu::test
