// Offline renders of the module tree through the main controller: a sine generator plays a
// short note sequence on the render's own thread while the host's callbacks stay silent; the
// pre-roll, the length, the 8-sample raster, oversampling, and a render that is stopped half
// way.

#include "../controller/ControllerTestHelpers.h"

#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"
#include "frontend/diagnostics/AudioRenderer.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

namespace audioRendererTest
{
    /** Keeps a copy of the finished render and the thread it arrived on. */
    struct Result
    {
        juce::AudioBuffer<float> audio;
        juce::String threadName;
        std::atomic<bool> finished { false };
    };

    struct TransportRecorder : public TempoListener
    {
        void tempoChanged (double) override {}

        void onTransportChange (bool isPlaying, double) override
        {
            const std::lock_guard<std::mutex> sl (lock);
            states.push_back (isPlaying);
        }

        std::vector<bool> getStates()
        {
            const std::lock_guard<std::mutex> sl (lock);
            return states;
        }

        void clear()
        {
            const std::lock_guard<std::mutex> sl (lock);
            states.clear();
        }

        std::mutex lock;
        std::vector<bool> states;
    };

    inline KobuEvent note (bool on, int timestamp)
    {
        KobuEvent e (on ? KobuEvent::Type::NoteOn : KobuEvent::Type::NoteOff, 1, 69, on ? 127 : 0);
        e.setTimestamp (timestamp);
        return e;
    }

    /** A renderer that halts at its first progress report inside the render and stays there
        until it is told to stop, so that a test can stop it half way whatever the machine's
        speed.
    */
    struct HaltingRenderer : public DebugRenderer
    {
        using DebugRenderer::DebugRenderer;

        ~HaltingRenderer() override
        {
            // Stopped before this object goes, so the thread never calls into a half-destroyed one.
            signalThreadShouldExit();
            notify();
            waitForThreadToExit (-1);
        }

        void callUpdateCallback (bool isFinished, double progress) override
        {
            if (! isFinished && ++numReports > 1)
            {
                halted = true;

                while (! threadShouldExit())
                    wait (5);
            }

            DebugRenderer::callUpdateCallback (isFinished, progress);
        }

        int numReports = 0;
        std::atomic<bool> halted { false };
    };

    /** The index of the first sample whose magnitude exceeds a trace, -1 for silence. */
    inline int firstSound (const juce::AudioBuffer<float>& b, int start = 0)
    {
        for (int i = start; i < b.getNumSamples(); ++i)
            if (std::abs (b.getSample (0, i)) > 1.0e-4f)
                return i;

        return -1;
    }
}

/** The product's front end with a sine generator (gain 1, an envelope that opens and closes at
    once) below its root chain, prepared at 44.1 kHz with 512 samples. Made without a module
    tree, the root chain is restored from an empty one: the fixture gives it its gain of 1.
*/
class AudioRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fp = std::make_unique<FrontendProcessor> (juce::ValueTree(), nullptr, nullptr, nullptr, nullptr, nullptr);
        fp->getRootChain()->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);

        auto* sine = new SineSynth (fp.get(), "Sine", 8);
        fp->getRootChain()->getHandler()->add (sine, nullptr);
        sine->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);

        auto* gainChain = sine->getGainChain();

        for (int i = 0; i < gainChain->getNumChildProcessors(); ++i)
        {
            if (auto* envelope = dynamic_cast<SimpleEnvelope*> (gainChain->getChildProcessor (i)))
            {
                envelope->setAttribute (SimpleEnvelope::Attack, 0.0f, dispatch::dontDispatch);
                envelope->setAttribute (SimpleEnvelope::Release, 0.0f, dispatch::dontDispatch);
            }
        }

        fp->prepareToPlay (44100.0, 512);
    }

    void TearDown() override
    {
        renderer.reset();
        fp.reset();
    }

    /** Starts an unpaced render of the events; the result arrives in result. */
    void startRender (std::initializer_list<KobuEvent> events)
    {
        renderer = std::make_unique<DebugRenderer> (fp.get());
        renderer->setPaced (false);

        auto* buffer = renderer->getEventBuffers().add (new KobuEventBuffer());

        for (const auto& e : events)
            buffer->addEvent (e);

        renderer->finishCallback = [this] (juce::AudioBuffer<float>& b)
        {
            result.audio.makeCopyOf (b);
            result.threadName = juce::Thread::getCurrentThread()->getThreadName();
            result.finished = true;
        };

        renderer->initAfterFillingEventBuffer();
    }

    std::unique_ptr<FrontendProcessor> fp;
    std::unique_ptr<DebugRenderer> renderer;
    audioRendererTest::Result result;
};

TEST_F (AudioRendererTest, NotesStartOnTheRasterAndTheResultEndsAtTheLastEvent)
{
    using namespace audioRendererTest;

    // 13 moves up to 16; 1021 moves up to 1024, which is not below the rendered 1024 samples,
    // and back to 1016.
    startRender ({ note (true, 13), note (false, 1021) });

    EXPECT_EQ (renderer->getNumSamplesToRender(), 1024);
    EXPECT_EQ (renderer->getExactLength(), 1021);
    EXPECT_EQ (renderer->getNumPreRollBlocks(), 12);

    ASSERT_TRUE (waitUntil ("the render to finish", [&] { return result.finished.load(); }));

    EXPECT_EQ (result.threadName, "AudioExportThread");
    EXPECT_EQ (result.audio.getNumChannels(), 2);
    EXPECT_EQ (result.audio.getNumSamples(), 1021);

    const auto start = firstSound (result.audio);
    EXPECT_GE (start, 16);
    EXPECT_LE (start, 18);
    EXPECT_GT (result.audio.getMagnitude (0, 100, 900), 0.5f);

    // Back in real time, with nothing registered.
    EXPECT_FALSE (fp->isNonRealtime());
    EXPECT_FALSE (fp->getSampleManager().isNonRealtime());
    EXPECT_EQ (fp->getEngineLocks().getExportThread(), nullptr);
}

TEST_F (AudioRendererTest, HostCallbacksStaySilentWhileTheRenderRuns)
{
    using namespace audioRendererTest;
    auto& ks = fp->getKillStateHandler();

    AudioThread host (*fp);
    ASSERT_TRUE (host.waitForBlocks (2));

    startRender ({ note (true, 4096), note (false, 30000), note (false, 44100) });
    ASSERT_TRUE (waitUntil ("the render to finish", [&] { return result.finished.load(); }));

    EXPECT_EQ (result.audio.getNumSamples(), 44100);
    const auto start = firstSound (result.audio);
    EXPECT_GE (start, 4096);
    EXPECT_LE (start, 4098);
    EXPECT_EQ (firstSound (result.audio, 30000 + 2048), -1);

    // The host's audio comes back afterwards.
    ASSERT_TRUE (waitUntil ("the host's audio to run again", [&] { return ks.getState() == KillStateHandler::Running && ks.getNumPendingTasks() == 0; }));
    host.stop();
    EXPECT_GT (host.silentBlocks.load(), 0);
}

TEST_F (AudioRendererTest, OversampledTreeRendersAtTheHostsRate)
{
    using namespace audioRendererTest;

    fp->setMinimumSampleRate (88200.0);
    ASSERT_EQ (fp->getOversamplingFactor(), 2);

    startRender ({ note (true, 1003), note (false, 8000) });
    EXPECT_EQ (renderer->getBlockSize(), 512);
    EXPECT_EQ (renderer->getNumSamplesToRender(), 8192);
    ASSERT_TRUE (waitUntil ("the render to finish", [&] { return result.finished.load(); }));

    EXPECT_EQ (result.audio.getNumSamples(), 8000);
    const auto start = firstSound (result.audio);
    EXPECT_GE (start, 1000);
    EXPECT_LE (start, 1040);
    EXPECT_GT (result.audio.getMagnitude (0, 2000, 4000), 0.5f);
}

TEST_F (AudioRendererTest, PreRollIsAbout80MillisecondsWithinItsLimits)
{
    using namespace audioRendererTest;

    struct Case { int maxBlockSize; int expectedBlockSize; int expectedPreRoll; };

    // 44100 * 0.08 / 512 is about 6.9: raised to 12. At 16 samples it is 220.5: lowered to 128.
    const Case cases[] = { { 512, 512, 12 }, { 16, 16, 128 }, { 64, 64, 55 } };

    for (const auto& c : cases)
    {
        fp->setMaximumBlockSize (c.maxBlockSize);
        startRender ({ note (true, 0), note (false, 200) });

        EXPECT_EQ (renderer->getBlockSize(), c.expectedBlockSize);
        EXPECT_EQ (renderer->getNumPreRollBlocks(), c.expectedPreRoll);
        ASSERT_TRUE (waitUntil ("the render to finish", [&] { return result.finished.load(); })) << c.maxBlockSize;
        result.finished = false;
    }
}

TEST_F (AudioRendererTest, StoppedRenderReturnsToRealTimeAndStopsTheTransport)
{
    using namespace audioRendererTest;
    TransportRecorder transport;
    fp->addTempoListener (&transport);
    transport.clear();

    auto halting = std::make_unique<HaltingRenderer> (fp.get());
    auto& halted = halting->halted;
    renderer = std::move (halting);
    renderer->setUseTransport (true);
    renderer->setPaced (false); // a report after every block: it halts after the first one

    auto* events = renderer->getEventBuffers().add (new KobuEventBuffer());
    events->addEvent (note (true, 0));
    events->addEvent (note (false, 44100 * 20));
    renderer->finishCallback = [this] (juce::AudioBuffer<float>&) { result.finished = true; };
    renderer->initAfterFillingEventBuffer();

    ASSERT_TRUE (waitUntil ("the render to halt after its first block", [&] { return halted.load(); }));
    ASSERT_NE (fp->getEngineLocks().getExportThread(), nullptr);
    EXPECT_TRUE (fp->isNonRealtime());
    EXPECT_TRUE (fp->getSampleManager().isNonRealtime());

    renderer.reset();

    EXPECT_FALSE (result.finished.load());
    EXPECT_FALSE (fp->isNonRealtime());
    EXPECT_FALSE (fp->getSampleManager().isNonRealtime());
    EXPECT_EQ (fp->getEngineLocks().getExportThread(), nullptr);
    EXPECT_EQ (transport.getStates(), (std::vector<bool> { true, false }));
    EXPECT_EQ (fp->getKillStateHandler().getNumPendingTasks(), 0);

    fp->removeTempoListener (&transport);
}

TEST_F (AudioRendererTest, RenderWithoutEventsNeverStarts)
{
    renderer = std::make_unique<DebugRenderer> (fp.get());
    renderer->getEventBuffers().add (new KobuEventBuffer());
    renderer->initAfterFillingEventBuffer();

    EXPECT_FALSE (renderer->isThreadRunning());
    EXPECT_EQ (renderer->getNumSamplesToRender(), 0);
}

} // namespace kobu::test
