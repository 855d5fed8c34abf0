// Offline renders and buffer previews started by scripts: the render's reports and result,
// events given out of order, the same output as the framework's renderer over block sizes and
// rates; the preview's state reports, its channels, and the buffers it refuses.

#include "ScriptApiTestHelpers.h"

#include "../../frontend/controller/ControllerTestHelpers.h"

#include "frontend/controller/BufferPreviewListener.h"
#include "frontend/diagnostics/AudioRenderer.h"

#include <algorithm>
#include <optional>

namespace kobu::test
{

class EngineRenderTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        mc.prepareToPlay (44100.0, 512);

        // Every report is noted; the final one keeps the channels.
        setCallback (Callback::onInit, "var reports = [];\n"
                                       "var channels = [];\n"
                                       "var finished = false;\n"
                                       "function onRender(obj) {\n"
                                       "    reports.push(obj.progress);\n"
                                       "    if (obj.finished) { channels = obj.channels; finished = true; }\n"
                                       "}\n"
                                       "function note(on, number, time) {\n"
                                       "    var h = Engine.createMessageHolder();\n"
                                       "    h.setType(on ? h.NoteOn : h.NoteOff); h.setChannel(1);\n"
                                       "    h.setNoteNumber(number); h.setVelocity(on ? 127 : 0); h.setTimestamp(time);\n"
                                       "    return h;\n"
                                       "}\n");
        ASSERT_TRUE (compile().r.wasOk());
    }

    /** Waits for the final report; the channels it gave. */
    std::vector<juce::AudioBuffer<float>> waitForRender()
    {
        EXPECT_TRUE (runMessageLoopUntil ("the render to finish", [this]
        {
            waitForScriptThread();
            return (bool) eval ("finished");
        }));

        std::vector<juce::AudioBuffer<float>> result;

        if (auto* list = eval ("channels").getArray())
        {
            for (const auto& v : *list)
            {
                auto* b = dynamic_cast<juce::VariantBuffer*> (v.getObject());
                EXPECT_NE (b, nullptr);

                if (b != nullptr)
                {
                    result.emplace_back (1, b->size());
                    result.back().copyFrom (0, 0, b->getReadPointer(), b->size());
                }
            }
        }

        return result;
    }

    /** The same events through the framework's own renderer, sorted as it needs them. */
    std::vector<juce::AudioBuffer<float>> renderDirectly (std::vector<KobuEvent> events)
    {
        std::stable_sort (events.begin(), events.end(), [] (const KobuEvent& a, const KobuEvent& b)
        {
            return a.getTimestamp() < b.getTimestamp();
        });

        // Paced (the default): it pauses only after a report, every 90 ms, where an unpaced
        // render would pause 5 ms after every block.
        DebugRenderer renderer (&mc);

        for (const auto& e : events)
        {
            auto* last = renderer.getEventBuffers().getLast();

            if (last == nullptr || last->getNumUsed() >= KobuEventBuffer::bufferSize)
                last = renderer.getEventBuffers().add (new KobuEventBuffer());

            last->addEvent (e);
        }

        std::vector<juce::AudioBuffer<float>> result;
        std::atomic<bool> done { false };

        renderer.finishCallback = [&] (juce::AudioBuffer<float>& b)
        {
            for (int c = 0; c < b.getNumChannels(); ++c)
            {
                result.emplace_back (1, b.getNumSamples());
                result.back().copyFrom (0, 0, b, c, 0, b.getNumSamples());
            }

            done = true;
        };

        renderer.initAfterFillingEventBuffer();
        EXPECT_TRUE (waitUntil ("the direct render to finish", [&] { return done.load(); }));
        return result;
    }

    static KobuEvent noteEvent (bool on, int number, int timestamp)
    {
        KobuEvent e (on ? KobuEvent::Type::NoteOn : KobuEvent::Type::NoteOff, 1, number, on ? 127 : 0);
        e.setTimestamp (timestamp);
        return e;
    }

    std::vector<double> reports()
    {
        std::vector<double> values;

        if (auto* a = eval ("reports").getArray())
            for (const auto& v : *a)
                values.push_back ((double) v);

        return values;
    }
};

TEST_F (EngineRenderTest, ANoteRendersOnItsOwnThreadWithRisingProgressAndAFinalReport)
{
    run ("Engine.renderAudio([note(true, 69, 0), note(false, 69, 44100)], onRender);");
    const auto channels = waitForRender();

    ASSERT_EQ (channels.size(), 2u);

    for (const auto& c : channels)
    {
        EXPECT_EQ (c.getNumSamples(), 44100);
        EXPECT_GT (c.getMagnitude (0, 1000, 40000), 0.01f);
    }

    const auto values = reports();
    ASSERT_GE (values.size(), 2u);
    EXPECT_EQ (values.front(), 0.0);
    EXPECT_EQ (values.back(), 1.0);
    EXPECT_TRUE (std::is_sorted (values.begin(), values.end()));
}

TEST_F (EngineRenderTest, NothingToRenderCallsNothing)
{
    struct Case { const char* events; const char* what; };

    const Case cases[] = {
        { "[]", "an empty list" },
        { "[1, \"a\", {}]", "no message holders" },
        { "5", "no list" },
    };

    for (const auto& c : cases)
        run ("Engine.renderAudio(" + juce::String (c.events) + ", onRender);");

    // A render queued after them reports first.
    run ("Engine.renderAudio([note(true, 60, 0), note(false, 60, 512)], onRender);");
    ASSERT_EQ (waitForRender().size(), 2u);
    EXPECT_EQ (reports().front(), 0.0);
    EXPECT_EQ (reports().back(), 1.0);
}

TEST_F (EngineRenderTest, EventsThatAllLieAtTheStartStillReportTheEnd)
{
    // Nothing lies after the first sample, so there is nothing to keep: the script still hears
    // the start and the end, with channels of no samples, instead of waiting for ever.
    run ("Engine.renderAudio([note(true, 60, 0), note(false, 60, 0)], onRender);");
    const auto channels = waitForRender();

    ASSERT_EQ (channels.size(), 2u);

    for (const auto& c : channels)
        EXPECT_EQ (c.getNumSamples(), 0);

    const auto values = reports();
    ASSERT_EQ (values.size(), 2u);
    EXPECT_EQ (values.front(), 0.0);
    EXPECT_EQ (values.back(), 1.0);
}

TEST_F (EngineRenderTest, ThreeHundredEventsOutOfOrderAllSound)
{
    // 150 short notes 256 samples apart, given latest first: the chunks of 256 events the
    // render takes them from must hold them in time order, or the early ones are cut off.
    juce::String list ("[");
    std::vector<KobuEvent> events;

    for (int i = 149; i >= 0; --i)
    {
        const auto start = 64 + i * 256;
        list << "note(true, 60, " << start << "), note(false, 60, " << (start + 128) << "), ";
        events.push_back (noteEvent (true, 60, start));
        events.push_back (noteEvent (false, 60, start + 128));
    }

    list = list.dropLastCharacters (2) + "]";
    run ("Engine.renderAudio(" + list + ", onRender);");
    const auto channels = waitForRender();

    ASSERT_EQ (channels.size(), 2u);
    EXPECT_EQ (channels[0].getNumSamples(), 64 + 149 * 256 + 128);

    for (int i = 0; i < 150; ++i)
        EXPECT_GT (channels[0].getMagnitude (0, 64 + i * 256, 128), 0.0f) << "note " << i;

    const auto direct = renderDirectly (events);
    ASSERT_EQ (direct.size(), 2u);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < direct[(size_t) c].getNumSamples(); ++i)
            ASSERT_FLOAT_EQ (channels[(size_t) c].getSample (0, i), direct[(size_t) c].getSample (0, i)) << c << " " << i;
}

TEST_F (EngineRenderTest, OutputEqualsTheFrameworkRenderersOverBlockSizesAndRates)
{
    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

    const std::vector<KobuEvent> events { noteEvent (true, 64, 3), noteEvent (false, 64, 1500), noteEvent (true, 71, 900),
                                          noteEvent (false, 71, 2000) };

    for (auto rate : rates)
    {
        for (auto blockSize : blockSizes)
        {
            // Each render starts with no voice left over from the one before.
            mc.prepareToPlay (rate, blockSize);
            root->resetAllVoices();
            run ("finished = false; reports = [];"
                 "Engine.renderAudio([note(false, 71, 2000), note(true, 71, 900), note(true, 64, 3), note(false, 64, 1500)], onRender);");

            const auto viaScript = waitForRender();
            root->resetAllVoices();
            const auto direct = renderDirectly (events);

            ASSERT_EQ (viaScript.size(), direct.size()) << rate << " " << blockSize;

            for (size_t c = 0; c < direct.size(); ++c)
            {
                ASSERT_EQ (viaScript[c].getNumSamples(), 2000) << rate << " " << blockSize;
                ASSERT_EQ (direct[c].getNumSamples(), 2000) << rate << " " << blockSize;
                EXPECT_GT (viaScript[c].getMagnitude (0, 0, 2000), 0.01f) << rate << " " << blockSize;

                float largestDifference = 0.0f;

                for (int i = 0; i < 2000; ++i)
                    largestDifference = std::max (largestDifference, std::abs (viaScript[c].getSample (0, i) - direct[c].getSample (0, i)));

                EXPECT_LT (largestDifference, 1.0e-6f) << rate << " " << blockSize << " channel " << c;
            }
        }
    }
}

TEST_F (EngineRenderTest, ANewRenderStopsTheRunningOneWithoutItsFinalReport)
{
    // The first render is 100 s long, so that it is still running when the second call comes
    // even where the script thread waits a while between the two calls on a loaded machine (a
    // render of 10 s could end in that time).
    run ("var firstFinished = 0;\n"
         "function onFirst(obj) { if (obj.finished) firstFinished++; }\n"
         "Engine.renderAudio([note(true, 60, 0), note(false, 60, 4410000)], onFirst);\n"
         "Engine.renderAudio([note(true, 60, 0), note(false, 60, 1024)], onRender);");

    ASSERT_EQ (waitForRender().size(), 2u);
    waitForScriptThread();

    // The first render was stopped: it never reports its end (a loaded machine may let it
    // report some progress before the second one starts).
    EXPECT_EQ ((int) eval ("firstFinished"), 0);
}

//==============================================================================
class EnginePreviewTest : public ScriptApiObjectTest
{
protected:
    struct Recorder : public BufferPreviewListener
    {
        void previewStateChanged (bool isPlaying, const juce::AudioBuffer<float>& b) override
        {
            if (isPlaying)
                numChannels = b.getNumChannels();
        }

        std::atomic<int> numChannels { 0 };
    };

    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        mc.prepareToPlay (44100.0, 512);
        mc.addPreviewListener (&recorder);

        setCallback (Callback::onInit, "var states = [];\n"
                                       "var first = [];\n"
                                       "function onState(isPlaying, position) { states.push([isPlaying, position]); }\n"
                                       "function onFirst(isPlaying, position) { first.push(position); }\n"
                                       "const var mono = Buffer.create(22050);\n"
                                       "for (i = 0; i < 22050; i++) mono[i] = 0.25;\n");
        ASSERT_TRUE (compile().r.wasOk());
    }

    void TearDown() override
    {
        mc.removePreviewListener (&recorder);
        ScriptApiObjectTest::TearDown();
    }

    /** The (isPlaying, position) pairs so far. */
    std::vector<std::pair<bool, double>> states()
    {
        waitForScriptThread();
        std::vector<std::pair<bool, double>> result;

        if (auto* a = eval ("states").getArray())
            for (const auto& v : *a)
                result.emplace_back ((bool) v[0], (double) v[1]);

        return result;
    }

    Recorder recorder;
};

TEST_F (EnginePreviewTest, AMonoBufferPlaysOnTwoChannelsWithRisingPositionsUntilItEnds)
{
    run ("Engine.playBuffer(mono, onState, 0);");
    EXPECT_TRUE (mc.isPreviewPlaying());
    EXPECT_EQ (recorder.numChannels.load(), 2);

    {
        AudioThread audio (mc);
        ASSERT_TRUE (runMessageLoopUntil ("the preview to end", [this]
        {
            const auto s = states();
            return ! s.empty() && ! s.back().first;
        }));
    }

    const auto s = states();
    ASSERT_GE (s.size(), 2u) << "no position was reported while it played";

    // Only playing reports before the one end, their positions rising.
    for (size_t i = 0; i + 1 < s.size(); ++i)
    {
        EXPECT_TRUE (s[i].first) << i;
        EXPECT_GE (s[i].second, 0.0);
        EXPECT_LE (s[i].second, 1.0);

        if (i > 0)
        {
            EXPECT_GE (s[i].second, s[i - 1].second) << i;
        }
    }

    EXPECT_EQ (s.back(), std::make_pair (false, 1.0));
}

TEST_F (EnginePreviewTest, TheFirstPlayReportsNoEndWhileItPlays)
{
    run ("Engine.playBuffer(mono, onState, 0);");

    // The handler's first look at the state comes on the message thread while it plays.
    dispatchPendingMessages();

    for (const auto& [isPlaying, position] : states())
        EXPECT_TRUE (isPlaying) << position;

    EXPECT_TRUE (mc.isPreviewPlaying());
}

TEST_F (EnginePreviewTest, AnotherBufferReplacesTheJobAndStereoPlaysAsIs)
{
    run ("Engine.playBuffer(mono, onFirst, 44100);"
         "const var left = Buffer.create(1000); const var right = Buffer.create(1000);"
         "Engine.playBuffer([left, right], onState, 44100);");

    EXPECT_EQ (recorder.numChannels.load(), 2);

    {
        AudioThread audio (mc);
        ASSERT_TRUE (runMessageLoopUntil ("the second preview to end", [this]
        {
            const auto s = states();
            return ! s.empty() && ! s.back().first;
        }));
    }

    dispatchPendingMessages();
    waitForScriptThread();
    EXPECT_EQ (juce::JSON::toString (eval ("first"), true), "[]") << "the replaced job was told something";
}

TEST_F (EnginePreviewTest, ArgumentsWithoutOneOrTwoMatchingBuffersPlayNothing)
{
    run ("const var shortOne = Buffer.create(10); const var empty = Buffer.create(0);");

    const char* arguments[] = { "[]", "5", "\"mono\"", "[mono, shortOne]", "[mono, mono, mono]", "[mono, 3]", "empty" };

    for (auto* a : arguments)
    {
        run ("Engine.playBuffer(" + juce::String (a) + ", onState, 0);");
        EXPECT_FALSE (mc.isPreviewPlaying()) << a;
    }

    dispatchPendingMessages();
    EXPECT_TRUE (states().empty());
}

} // namespace kobu::test
