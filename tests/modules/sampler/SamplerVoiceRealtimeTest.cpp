// The sampler's audio path: starting, streaming, releasing and ending voices of one and of
// several microphone positions, and under the gains of a cross-fade layer, allocates nothing (and, in the sanitizer build, neither locks nor
// reads a file: the loading thread does that).

#include "RealtimeRenderHelpers.h"
#include "SamplerVoiceTestHelpers.h"

#include "update/RealtimeContext.h"
#include "modules/sampler/groups/ComplexGroupManager.h"
#include "support/AllocationCounter.h"

namespace kobu::test
{

using namespace sampler;

class SamplerVoiceRealtimeTest : public SamplerVoiceFixture
{
};

TEST_F (SamplerVoiceRealtimeTest, RenderingStreamingVoicesTouchesNoHeap)
{
    struct Case { const char* what; int numMics; bool crossfadeLayer; };
    const Case cases[] = { { "one microphone", 1, false }, { "two microphones", 2, false }, { "a cross-fade layer", 1, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Two groups, each far longer than the preload: the voices stream from disk.
        juce::Array<juce::ValueTree> samples;

        for (int group = 1; group <= 2; ++group)
        {
            juce::ValueTree s;

            if (c.numMics == 1)
            {
                s = makeSample (addRampFile (juce::String (c.what) + juce::String (group) + ".wav", 200000), 0, 127, 60);
            }
            else
            {
                juce::StringArray files;

                for (int m = 0; m < c.numMics; ++m)
                    files.add (addRampFile ("m" + juce::String (m) + "g" + juce::String (group) + ".wav", 200000));

                s = makeMultiMicSample (files);
            }

            s.setProperty ("RRGroup", group, nullptr);
            samples.add (s);
        }

        auto map = makeMap (c.what, { samples[0], samples[1] });

        if (c.crossfadeLayer)
        {
            // Groups 1 and 2 are the layer's two groups; controller 1 moves between them.
            juce::ValueTree layer ("Layer");
            layer.setProperty ("type", "XFade", nullptr);
            layer.setProperty ("tokens", "a,b", nullptr);
            layer.setProperty ("fadeTime", 20.0, nullptr);

            juce::ValueTree layers ("Layers");
            layers.appendChild (layer, nullptr);
            map.appendChild (layers, nullptr);
        }

        getMap().loadFromTree (map);
        ASSERT_EQ (sampler->getNumMicPositions(), c.numMics);
        ASSERT_EQ (sampler->getComplexGroupManager() != nullptr, c.crossfadeLayer);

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

            if (c.crossfadeLayer && block % 5 == 2)
                events.addEvent (KobuEvent (KobuEvent::Type::Controller, 1, 1, (uint8_t) ((block * 37) % 128)));

            heapCalls += renderCountingHeapCalls (*sampler, out, events);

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
