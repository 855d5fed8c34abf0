#include "frontend/diagnostics/AudioRenderer.h"

#include "frontend/controller/MainController.h"
#include "update/threading/ScopedEngineLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace kobu
{

namespace audioRendererHelpers
{
    static constexpr int raster = 8;

    /** Moves a timestamp onto the 8-sample raster, inside the rendered length. */
    static int alignToRaster (int t, int numSamplesToRender) noexcept
    {
        const auto remainder = t % raster;
        t = t - remainder + (remainder >= 5 ? raster : 0);

        if (t >= numSamplesToRender)
            t -= raster;

        return juce::jmax (0, t);
    }

    /** Switches the engine (and the host processor, when there is one) to offline rendering
        or back.
    */
    static void setNonRealtime (MainController& mc, bool shouldBeNonRealtime)
    {
        if (auto* host = dynamic_cast<juce::AudioProcessor*> (&mc))
            host->setNonRealtime (shouldBeNonRealtime);
        else
            mc.getSampleManager().setNonRealtimeRequest (shouldBeNonRealtime);

        mc.getSampleManager().applyNonRealtimeMode();
    }

    /** Undoes, whatever way the render ends, what it changed once it had started rendering:
        the transport start, offline rendering and the export-thread registration.
    */
    struct RenderScope
    {
        RenderScope (MainController& controller, std::function<void (bool)> transport)
            : mc (controller), setTransport (std::move (transport))
        {
        }

        ~RenderScope()
        {
            if (transportStarted)
                setTransport (false);

            if (exportThreadRegistered)
                mc.getKillStateHandler().setExportThread (nullptr);

            // A thread that may not take the locks leaves the request: the next audio block
            // applies it.
            if (nonRealtime)
                setNonRealtime (mc, false);
        }

        MainController& mc;
        std::function<void (bool)> setTransport;
        bool exportThreadRegistered = false;
        bool nonRealtime = false;
        bool transportStarted = false;

        JUCE_DECLARE_NON_COPYABLE (RenderScope)
    };
}

//==============================================================================
AudioRendererBase::AudioRendererBase (MainController* mc)
    : juce::Thread ("AudioExportThread"),
      ControlledObject (mc, false)
{
}

AudioRendererBase::~AudioRendererBase()
{
    // Never killed: the loop watches its exit flag after every block and while it waits.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);

    cleanup();
}

bool AudioRendererBase::initAfterFillingEventBuffer()
{
    auto* lastBuffer = eventBuffers.getLast();

    if (lastBuffer == nullptr || lastBuffer->isEmpty())
        return false;

    auto* mc = getMainController();
    const auto factor = juce::jmax (1, mc->getOversamplingFactor());

    // The callback takes blocks at the host's rate; the tree runs them at the factor's rate.
    blockSize = mc->getProcessingBlockSize() / factor;
    const auto sampleRate = mc->getProcessingSampleRate() / (double) factor;

    if (blockSize <= 0 || sampleRate <= 0.0)
        return false;

    // About 80 ms of silent blocks (to the nearest block, halves to even).
    numPreRollBlocks = juce::jlimit (12, 128, (int) std::nearbyint (sampleRate * 0.08 / (double) blockSize));

    exactLength = lastBuffer->getEvent (lastBuffer->getNumUsed() - 1).getTimestamp();
    numSamplesToRender = (exactLength + blockSize - 1) / blockSize * blockSize;

    // Events that all lie at the start leave nothing to keep; the render still runs (its tail
    // plays them out) and reports its end, with channels of no samples, so that its owner
    // hears of it.
    numChannels = juce::jlimit (1, maxNumChannels, mc->getMasterBuffer().getNumChannels());

    for (auto* events : eventBuffers)
        for (auto& e : *events)
            e.setTimestamp (audioRendererHelpers::alignToRaster (e.getTimestamp(), numSamplesToRender));

    channelBuffers.clear();

    for (int c = 0; c < numChannels; ++c)
        channelBuffers.add (new juce::VariantBuffer (numSamplesToRender));

    return startThread (juce::Thread::Priority::high);
}

//==============================================================================
void AudioRendererBase::run()
{
    auto& mc = *getMainController();
    auto& killState = mc.getKillStateHandler();

    stopMasterClock();

    // From the host's next block on its voices fade out and its output stays silent.
    SuspendHelpers::ScopedTicket ticket (&mc);
    callUpdateCallback (false, 0.0);

    for (;;)
    {
        const auto state = killState.getState();

        if (! killState.isAudioRunning() || state == KillStateHandler::VoicesKilled || state == KillStateHandler::ShuttingDown)
            break;

        if (threadShouldExit())
        {
            cleanup();
            return;
        }

        wait (400);
    }

    bool completed = false;

    {
        audioRendererHelpers::RenderScope scope (mc, [this] (bool isPlaying) { setTransport (isPlaying); });

        killState.setExportThread (getThreadId());
        scope.exportThreadRegistered = true;

        try
        {
            audioRendererHelpers::setNonRealtime (mc, true);
            scope.nonRealtime = true;

            if (useTransport)
            {
                setTransport (true);
                scope.transportStarted = true;
            }

            completed = renderBlocks();
        }
        catch (const std::bad_alloc&)
        {
            mc.getConsoleHandler().addConsoleMessage ("The offline render ran out of memory", MainController::CodeHandler::Error, nullptr);
        }

        if (completed)
        {
            // The channels end at the last event.
            for (int c = 0; c < channelBuffers.size(); ++c)
            {
                const auto full = channelBuffers.getUnchecked (c);
                juce::VariantBuffer::Ptr cut (new juce::VariantBuffer (exactLength));
                juce::FloatVectorOperations::copy (cut->getWritePointer(), full->getReadPointer(), exactLength);
                channelBuffers.set (c, cut.get());
            }
        }
    }

    ticket.release();

    if (completed)
        callUpdateCallback (true, 1.0);

    cleanup();
}

bool AudioRendererBase::renderBlocks()
{
    auto& mc = *getMainController();

    ScopedEngineLock audioLock (mc.getEngineLocks(), LockHelpers::Type::AudioLock);

    juce::AudioBuffer<float> scratch (numChannels, blockSize);
    // The room that the engine writes its MIDI output into.
    juce::MidiBuffer midi;
    midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);
    KobuEventBuffer blockEvents;

    int offset = 0;
    int remaining = numSamplesToRender;
    int preRollLeft = numPreRollBlocks;
    auto lastReport = juce::Time::getMillisecondCounter();

    while (remaining > 0)
    {
        if (threadShouldExit())
            return false;

        const auto n = juce::jmin (blockSize, remaining);

        for (int c = 0; c < numChannels; ++c)
            channelPointers[c] = channelBuffers.getUnchecked (c)->getWritePointer() + offset;

        juce::AudioBuffer<float> output (channelPointers, numChannels, n);
        midi.clear();

        if (preRollLeft > 0)
        {
            scratch.clear();
            mc.processAudioBlock (scratch, midi);
            --preRollLeft;
        }
        else
        {
            blockEvents.clear();

            for (auto* events : eventBuffers)
                events->moveEventsBeforeTimestamp (blockEvents, offset + n);

            for (auto& e : blockEvents)
            {
                e.setTimestamp (juce::jmax (0, e.getTimestamp() - offset));
                midi.addEvent (e.toMidiMessage(), e.getTimestamp());
            }

            mc.processAudioBlock (output, midi);
            offset += n;
            remaining -= n;
        }

        const auto now = juce::Time::getMillisecondCounter();

        if (! paced || now - lastReport > 90)
        {
            lastReport = now;
            callUpdateCallback (false, 1.0 - (double) remaining / (double) numSamplesToRender);
            wait (paced ? 60 : 5);
        }
    }

    // The tail: effects ring out and ramps end; nobody hears it. (Through the controller's own
    // callback: the host's adapter belongs to the host's thread.)
    for (int i = 0; i < numTailBlocks; ++i)
    {
        midi.clear();
        mc.processAudioBlock (scratch, midi);
    }

    return true;
}

void AudioRendererBase::cleanup()
{
    if (auto* mc = getMainController())
        if (getThreadId() != nullptr && mc->getEngineLocks().getExportThread() == getThreadId())
            mc->getKillStateHandler().setExportThread (nullptr);

    channelBuffers.clear();

    for (auto*& p : channelPointers)
        p = nullptr;

    eventBuffers.clear();
}

void AudioRendererBase::setTransport (bool isPlaying)
{
    getMainController()->sendTransportChangeToTempoListeners (isPlaying, 0.0);
}

void AudioRendererBase::stopMasterClock()
{
    auto& clock = getMainController()->getMasterClock();

    if (clock.syncMode == 0)
        return;

    clock.internalClockStarted = false;

    if (clock.state != MasterClock::Stopped)
    {
        clock.requestedState = MasterClock::Stopped;
        clock.startOffset = 0;
    }
}

//==============================================================================
DebugRenderer::~DebugRenderer()
{
    // Stopped here, while the callback below still exists.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

void DebugRenderer::callUpdateCallback (bool isFinished, double)
{
    if (! isFinished || ! finishCallback)
        return;

    const auto& channels = getChannelBuffers();
    const auto first = channels.getFirst();

    if (first == nullptr)
        return;

    float* pointers[maxNumChannels] = {};

    for (int c = 0; c < channels.size(); ++c)
        pointers[c] = channels.getUnchecked (c)->getWritePointer();

    juce::AudioBuffer<float> result (pointers, channels.size(), first->size());
    finishCallback (result);
}

} // namespace kobu
