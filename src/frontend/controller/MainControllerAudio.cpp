#include "frontend/controller/MainController.h"
#include "update/threading/ScopedEngineLock.h"
#include "update/threading/ScopedBlockingByDesign.h"

#include "update/events/CappedMidiAppender.h"
#include "core/modules/Processor.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/JavascriptThreadPool.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kobu
{

namespace audioCallbackHelpers
{
    static constexpr int maxTimestamp = 0x3FFFFFFF;

    static int roundUpToRaster (int numSamples) noexcept
    {
        return (numSamples + BlockRasterAdapter::raster - 1) / BlockRasterAdapter::raster * BlockRasterAdapter::raster;
    }

    /** The position record of a block without a host: 120 bpm, 4/4, at the start, stopped. */
    static juce::AudioPlayHead::PositionInfo createDefaultPositionInfo()
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (120.0);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        info.setTimeInSamples (0);
        info.setTimeInSeconds (0.0);
        info.setPpqPosition (0.0);
        info.setPpqPositionOfLastBarStart (0.0);
        info.setIsPlaying (false);
        return info;
    }

    static bool isNoteOffMessage (const juce::MidiMessageMetadata& m) noexcept
    {
        if (m.numBytes < 3)
            return false;

        const auto status = m.data[0] & 0xF0;
        return status == 0x80 || (status == 0x90 && m.data[2] == 0);
    }

    /** The most bytes of a block's incoming MIDI that the engine takes in: 256 three-byte
        events with their headers (position and size), as many as the block's event list holds.
        Events beyond that are dropped.
    */
    static constexpr int maxIncomingMidiBytes = 256 * (4 + 2 + 3);

    /** The room of the engine's own MIDI list: the incoming MIDI and, with room to spare, the
        notes that the keyboard injects. Reserved at preparation.
    */
    static constexpr int blockMidiBytes = 4 * maxIncomingMidiBytes;

    static_assert (MidiControllerAutomationHandler::midiRoomBytes >= blockMidiBytes,
                   "the automation trades storage with the block's MIDI list");

    constexpr auto offlineWorkTimeoutMs = KillStateHandler::offlineWorkTimeoutMs;

    /** True while work that must not overlap rendering is pending: a task of the kill-state
        handler, or a call deferred to the sample-loading thread that waits or runs (a call
        deferred while no audio ran takes its task only when it starts).
    */
    static bool hasPendingWork (MainController& mc) noexcept
    {
        return mc.getKillStateHandler().getNumPendingTasks() > 0 || mc.getSampleManager().getNumPendingFunctions() > 0;
    }

    /** True while values that the host set wait for the script thread, or the control
        callbacks that they run there have not returned (a choice of network loads it there
        and hands it to the next block), while that thread runs.
    */
    static bool awaitsHostValues (MainController& mc) noexcept
    {
        if (mc.getNumHostValuesAwaitingScript() <= 0)
            return false;

        auto* pool = mc.getJavascriptThreadPoolIfExists();
        return pool != nullptr && pool->isActive() && ! pool->isSleeping() && pool->isThreadRunning();
    }

    /** Offline only (a host's bounce, which waits for every block anyway), two kinds of work:
        - Work that must not overlap rendering (loading a sample map on the sample-loading
          thread, for example): the block lets the kill-state step kill the voices for it and
          waits until it is done, so that it renders with it instead of in silence. Voices that
          still fade out are rendered first (the next block comes back here).
        - The host's values that came with this block or before and wait for the script thread:
          the block waits until that thread has applied every one of them and run what they
          start (a network that a value chose is handed over then, for the block's start to
          take; the loads never wait for the audio thread). So the block in which each of the
          host's changes is heard is the one the host gave it to, whatever the threads' speed
          and however many values the block brings: an offline render of the same automation
          is the same every time, through every format.
        Both bounded: a block that waited in vain renders all the same and says so in the
        console. In real time a block never waits: it stays silent while work is pending, and
        the host's values reach it when the script thread has applied them.
    */
    static void waitForPendingWorkOffline (MainController& mc) noexcept
    {
        auto& killState = mc.getKillStateHandler();
        const ScopedBlockingByDesign blocking ("offline block waits for loading work");
        const auto start = juce::Time::getMillisecondCounter();

        // The waiting block is the host's callback in progress, however long it waits: a
        // network that the script thread loads for it past the stall time-out (a busy machine)
        // is still handed to this block, which fades to it, rather than exchanged there as for
        // a host that stopped rendering.
        struct ScopedOfflineBlockWait
        {
            explicit ScopedOfflineBlockWait (KillStateHandler& k) noexcept : ksh (k)  { ksh.beginOfflineBlockWait(); }
            ~ScopedOfflineBlockWait()                                                  { ksh.endOfflineBlockWait(); }
            KillStateHandler& ksh;
        };

        const ScopedOfflineBlockWait offlineWait (killState);

        for (;;)
        {
            const auto loading = hasPendingWork (mc);

            if (! loading && ! awaitsHostValues (mc))
                return;

            // The block's kill-state step, which the work waits for (and which keeps the audio
            // counted as running); the audio lock only for the step: the work may need it.
            // While the work holds the lock the block waits on: rendered now, it would be
            // silent and lose its notes.
            if (loading)
            {
                if (const LockHelpers::ScopedTryLock audioLock (mc.getEngineLocks(), LockHelpers::Type::AudioLock); audioLock.isLocked())
                {
                    killState.initAudioThreadId();

                    const auto mayRender = killState.handleKillState();
                    const auto state = killState.getState();

                    if ((mayRender && state == KillStateHandler::KillingVoices)
                         || state == KillStateHandler::ShuttingDown || state == KillStateHandler::ShutDown)
                        return;
                }
            }

            if (juce::Time::getMillisecondCounter() - start >= offlineWorkTimeoutMs)
            {
                mc.getConsoleHandler().addConsoleMessage ("Late buffer: an offline block waited " + juce::String (offlineWorkTimeoutMs / 1000)
                                                            + " s for " + (loading ? "loading work" : "the host's values")
                                                            + " and renders without it",
                                                          CodeHandler::Error, mc.getMainSynthChain());
                return;
            }

            juce::Thread::sleep (1);
        }
    }

    /** Moves a timestamp onto the block's 8-sample raster. */
    static int rasterTimestamp (int t, int numSamples) noexcept
    {
        const auto remainder = t % BlockRasterAdapter::raster;
        auto result = t - remainder + (remainder >= 5 ? BlockRasterAdapter::raster : 0);

        if (result >= numSamples)
            result -= BlockRasterAdapter::raster;

        return juce::jmax (0, result);
    }
}

//==============================================================================
void MainController::setMasterBufferSize (int numChannels, int numSamples)
{
    processingBuffer.setSize (juce::jmax (1, numChannels), juce::jmax (0, numSamples), true, true, true);
    processingBlockSize.store (numSamples);
}

void MainController::prepareToPlay (double sampleRate, int blockSize)
{
    if (sampleRate <= 0.0 || blockSize < 1)
        return;

    hostBlockSize.store (blockSize);
    hostSampleRate.store (sampleRate);

    // The engine renders whole multiples of 8 samples: a block that is not one is rendered
    // rounded up, so the tree must be prepared for that length.
    const auto factor = oversamplingFactor.load();
    const auto engineBlockSize = audioCallbackHelpers::roundUpToRaster (juce::jmin (blockSize, maximumBlockSize.load()));

    processingBlockSize.store (engineBlockSize * factor);
    processingSampleRate.store (sampleRate * factor);

    auto* synth = getMainSynth();
    const auto numChannels = synth != nullptr ? synth->getMatrix().getNumSourceChannels() : 2;

    {
        const RecursivePriorityMutex::ScopedLockType sl (getAudioLock());
        setMasterBufferSize (numChannels, engineBlockSize * factor);
        blockRasterAdapter.prepare (engineBlockSize);

        // The room the audio thread's MIDI needs, reserved here and never grown there.
        blockMidi.ensureSize ((size_t) audioCallbackHelpers::blockMidiBytes);
    }

    // Outside the audio lock: a rebuild takes the iterator lock and the audio lock in their
    // order.
    refreshOversampling();

    if (synth != nullptr)
    {
        auto& matrix = synth->getMatrix();

        if (matrix.getNumDestinationChannels() != 2)
        {
            matrix.setNumDestinationChannels (2);
            matrix.refreshConnectedChannels();
        }
        else
        {
            synth->numDestinationChannelsChanged();
        }
    }

    const auto newRate = processingSampleRate.load();
    const auto newBlockSize = processingBlockSize.load();

    processingSpecsBroadcaster.sendMessage (juce::sendNotificationAsync, newRate, newBlockSize);

    if (synth != nullptr)
        synth->prepareToPlay (newRate, newBlockSize);

    {
        ScopedEngineLock il (engineLocks, LockHelpers::Type::IteratorLock);
        ScopedEngineLock al (engineLocks, LockHelpers::Type::AudioLock);

        if (il.isRefused())
        {
            console.addConsoleMessage (il.getRefusal().getErrorMessage(), CodeHandler::Error, getMainSynthChain());
            return;
        }

        if (auto* root = getMainSynthChain())
            root->setAttachedToTree (true);

        if (oversampler != nullptr)
            oversampler->initProcessing ((size_t) engineBlockSize);

        if (newRate != lastLoggedSampleRate || newBlockSize != lastLoggedBlockSize)
        {
            lastLoggedSampleRate = newRate;
            lastLoggedBlockSize = newBlockSize;

            console.addConsoleMessage ("New Buffer Specifications: Samplerate: " + juce::String (newRate)
                                         + ", Buffersize: " + juce::String (newBlockSize),
                                       CodeHandler::Message, getMainSynthChain());
        }

        masterClock.prepare (newRate, newBlockSize);
    }
}

bool MainController::refreshOversampling()
{
    const auto hostRate = hostSampleRate.load();
    int newFactor = 1;

    // Until the host has given a rate there is nothing to compare the minimum with.
    if (hostRate > 0.0)
    {
        const auto ratio = (int) (minimumSampleRate.load() / hostRate);

        if (ratio > 1)
            newFactor = ratio <= 2 ? 2 : (ratio <= 4 ? 4 : 8);
    }

    bool needsRebuild = newFactor != oversamplingFactor.load();

    if (oversampler != nullptr && oversampler->numChannels > 0
         && (int) oversampler->numChannels != processingBuffer.getNumChannels())
        needsRebuild = true;

    if (! needsRebuild)
        return false;

    requestAllNotesOff();

    killStateHandler.deferToThread (getMainSynthChain(), [this, newFactor] (Processor*)
    {
        return rebuildOversampler (newFactor);
    }, TargetThread::SampleLoadingThread);

    return true;
}

SafeFunctionCall::Status MainController::rebuildOversampler (int newFactor)
{
    std::unique_ptr<juce::dsp::Oversampling<float>> replacement;

    if (newFactor > 1)
    {
        const auto numStages = (size_t) (newFactor == 2 ? 1 : (newFactor == 4 ? 2 : 3));
        replacement = std::make_unique<juce::dsp::Oversampling<float>> ((size_t) juce::jmax (1, processingBuffer.getNumChannels()), numStages,
                                                                        juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true);
    }

    {
        ScopedEngineLock il (engineLocks, LockHelpers::Type::IteratorLock);
        ScopedEngineLock al (engineLocks, LockHelpers::Type::AudioLock);

        if (il.isRefused() || al.isRefused())
        {
            console.addConsoleMessage ((il.isRefused() ? il : al).getRefusal().getErrorMessage(), CodeHandler::Error, getMainSynthChain());
            return SafeFunctionCall::aborted;
        }

        std::swap (oversampler, replacement);
        oversamplingFactor.store (newFactor);
        prepareToPlay (hostSampleRate.load(), hostBlockSize.load());
    }

    // The old oversampler goes here, outside the locks.
    replacement.reset();
    return SafeFunctionCall::succeeded;
}

bool MainController::setMinimumSampleRate (double newMinimumRate)
{
    // A value that is no number says nothing: the minimum stays.
    if (! std::isnan (newMinimumRate))
        minimumSampleRate.store (juce::jlimit (1.0, 384000.0, newMinimumRate));

    return refreshOversampling();
}

void MainController::setMaximumBlockSize (int newBlockSize)
{
    const auto rounded = newBlockSize / BlockRasterAdapter::raster * BlockRasterAdapter::raster;

    if (rounded == maximumBlockSize.load())
        return;

    maximumBlockSize.store (juce::jlimit (16, 512, rounded));

    if (hostBlockSize.load() > 0)
        prepareToPlay (hostSampleRate.load(), hostBlockSize.load());
}

//==============================================================================
bool MainController::isInsideAudioRendering() const noexcept
{
    return renderingThread.load() == juce::Thread::getCurrentThreadId();
}

void MainController::processAudioBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const auto numSamples = buffer.getNumSamples();

    // The host calls: it does not bypass the plug-in.
    pluginBypassHandler.bumpWatchDog();

    if (killStateHandler.isRestoringState())
    {
        // The module tree is being rebuilt: nothing of it is touched, and the block goes back
        // to the host as it came (the plug-in formats hand an instrument cleared output
        // channels).
        return;
    }

    sampleManager->applyNonRealtimeMode();

    // An offline render (a host's bounce) is complete: pending loading work is waited for
    // instead of being rendered as silence, and the host's values that wait for the script
    // thread for what they start. The engine's own offline renderer is not waited
    // for: it holds its task while it renders, and the host's blocks stay silent meanwhile.
    if (sampleManager->isNonRealtimeRequested() && engineLocks.getExportThread() == nullptr
         && (audioCallbackHelpers::hasPendingWork (*this) || audioCallbackHelpers::awaitsHostValues (*this)))
        audioCallbackHelpers::waitForPendingWorkOffline (*this);

    DebugLogger::ScopedPerformanceWarning performanceScope (getMainSynthChain(), DebugLogger::Location::MainRenderCallback);
    const juce::ScopedNoDenormals noDenormals;

    // While logging: the callback's count, the host's rate and the engine's block length (that
    // of the block before this one, which the length of this block replaces further down).
    debugLogger.beginAudioBlock (hostSampleRate.load(), currentBlockLength.load());

    killStateHandler.initAudioThreadId();

    const auto hostRate = hostSampleRate.load();
    const auto factor = oversamplingFactor.load();
    const auto prepared = processingSampleRate.load() > 0.0;
    const auto fits = prepared && numSamples * factor <= processingBuffer.getNumSamples();

    // The audio lock comes first: everything below, the kill-state step included, walks the
    // module tree, which other threads change under this lock. The audio thread only tries it,
    // and is recorded as its holder, so that the scoped audio locks of what it calls (resetting
    // and killing voices, the master effects' tails) re-enter instead of waiting.
    const LockHelpers::ScopedTryLock audioLock (engineLocks, LockHelpers::Type::AudioLock);

    if (! audioLock.isLocked())
    {
        debugLogger.logPriorityInversion();

        // Another thread changes what the render reads. The block is silent, but its note-offs
        // are kept for the next rendered block, so that no note hangs.
        killStateHandler.noteAudioCallback();
        cpuUsage.store (0.0f);
        buffer.clear();
        keepNoteOffsForNextBlock (midiMessages);
        midiMessages.clear();

        // While the offline renderer renders, its own blocks move the clock.
        if (prepared && engineLocks.getExportThread() == nullptr)
            advanceUptime ((double) numSamples / hostRate);

        return;
    }

    if (! killStateHandler.handleKillState() || isProcessingSuspended() || ! fits)
    {
        handleSilentBlock (buffer, midiMessages, numSamples);
        return;
    }

    // Only the very first rendered block: audio that stops for a while (a host that stalls, a
    // suspension) may still have voices sounding, whose all-notes-off must be taken.
    if (! hasRenderedABlock.exchange (true, std::memory_order_relaxed))
    {
        // No voice has sounded before the first block, so an all-notes-off asked for until now
        // has nothing to end (the construction asks for several: the preset load, the MPE
        // state, the envelopes' bypass states). Taken below it would replace this block's
        // events, and the first notes of every render would be lost.
        takeAllNotesOffRequest();
    }

    if (numSamples != currentBlockLength.load())
    {
        currentBlockLength.store (numSamples);
        blockLengthBroadcaster.sendMessage (juce::sendNotificationSync, numSamples);
    }

    const auto previousRenderingThread = renderingThread.exchange (juce::Thread::getCurrentThreadId());
    const auto startTime = juce::Time::getMillisecondCounterHiRes() * 0.001;

    // The block's MIDI is worked on in the engine's own, pre-sized list: the keyboard's
    // injected notes and the automation's filtering never make the caller's list grow.
    CappedMidiAppender::copy (blockMidi, midiMessages, audioCallbackHelpers::maxIncomingMidiBytes);

    {
        // JUCE's keyboard state has no lock-free way in for the notes played on the screen: its
        // lock is held by the message thread only while a key is pressed or released there.
        const ScopedBlockingByDesign blocking ("on-screen keyboard");
        keyboardState.processNextMidiBuffer (blockMidi, 0, numSamples, true);
    }

    // MIDI learn and the MIDI controller automation (core/presets/): controllers that drove a
    // mapping leave the block.
    getMidiControllerAutomationHandler().processMidiBuffer (blockMidi);

    fillMasterEventBuffer (blockMidi, numSamples);

    if (takeAllNotesOffRequest())
    {
        notesHeldForKill.clear();
        masterEventBuffer.clear();
        masterEventBuffer.addEvent (KobuEvent::createEngineAllNotesOff());
        keyboardState.requestAllNotesOff();
    }

    // MIDI made outside the callback comes after a requested all-notes-off, which would
    // otherwise clear it: the MPE switch ends the notes and centres the controllers at once.
    midiInputQueue.takeMessages (juce::Time::getMillisecondCounter(), [this] (const juce::uint8* data, int numBytes)
    {
        const auto e = KobuEvent::fromRawMidi (data, numBytes, 0.0);

        if (! e.isEmpty())
            masterEventBuffer.addEvent (e);
    });

    holdOrReplayNotesOfOfflineKill();
    eventIdHandler.handleEventIds (masterEventBuffer);

    if (debugLogger.isLogging())
        for (const auto& e : masterEventBuffer)
            debugLogger.logEvent (e);

    auto info = updatePositionInfo (numSamples);
    juce::ignoreUnused (info);

    buffer.clear();

    if (factor > 1)
        for (auto& e : masterEventBuffer)
            e.setTimestamp ((int) juce::jmin ((juce::int64) audioCallbackHelpers::maxTimestamp, (juce::int64) e.getTimestamp() * factor));

    const auto numProcessingChannels = processingBuffer.getNumChannels();
    juce::AudioBuffer<float> view (processingBuffer.getArrayOfWritePointers(), numProcessingChannels, numSamples);
    view.clear();

    mixPreview (view, numSamples);

    auto* synth = getMainSynth();
    const auto numOutputChannels = juce::jmin (buffer.getNumChannels(), numProcessingChannels);

    if (factor > 1 && oversampler != nullptr)
    {
        juce::dsp::AudioBlock<const float> input (view.getArrayOfReadPointers(), (size_t) numProcessingChannels, (size_t) numSamples);
        auto up = oversampler->processSamplesUp (input);

        float* channels[BlockRasterAdapter::maxNumChannels] = {};
        const auto numUpChannels = juce::jmin ((int) up.getNumChannels(), (int) BlockRasterAdapter::maxNumChannels);

        for (int c = 0; c < numUpChannels; ++c)
            channels[c] = up.getChannelPointer ((size_t) c);

        juce::AudioBuffer<float> upView (channels, numUpChannels, (int) up.getNumSamples());

        if (synth != nullptr)
            synth->renderWithModulators (upView, masterEventBuffer);

        juce::dsp::AudioBlock<float> output (buffer.getArrayOfWritePointers(), (size_t) juce::jmin (numOutputChannels, numUpChannels), (size_t) numSamples);
        oversampler->processSamplesDown (output);
    }
    else
    {
        if (synth != nullptr)
            synth->renderWithModulators (view, masterEventBuffer);

        for (int c = 0; c < numOutputChannels; ++c)
            buffer.copyFrom (c, 0, view, c, 0, numSamples);
    }

    const auto hostBlock = hostBlockSize.load();
    const auto load = (float) ((juce::Time::getMillisecondCounterHiRes() * 0.001 - startTime) * hostRate / (double) juce::jmax (1, hostBlock) * 100.0);
    const auto meter = cpuUsage.load();
    cpuUsage.store (load > meter ? load : meter * 0.99f);

    advanceUptime ((double) numSamples / hostRate);

    flushMidiOutput (midiMessages, numSamples);

    renderingThread.store (previousRenderingThread);
}

void MainController::handleSilentBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, int numSamples) noexcept
{
    buffer.clear();
    keepNoteOffsForNextBlock (midiMessages);
    midiMessages.clear();

    if (processingSampleRate.load() > 0.0 && engineLocks.getExportThread() == nullptr)
        advanceUptime ((double) numSamples / hostSampleRate.load());
}

void MainController::keepNoteOffsForNextBlock (const juce::MidiBuffer& midiMessages) noexcept
{
    // Only the audio thread touches the kept note-offs, with or without the audio lock.
    for (const auto m : midiMessages)
    {
        if (! audioCallbackHelpers::isNoteOffMessage (m))
            continue;

        auto e = KobuEvent::fromRawMidi (m.data, m.numBytes, (double) m.samplePosition);
        bool duplicate = false;

        // One kept note-off per key and channel ends it: a run of silent blocks that each
        // release the same key would otherwise fill the list, and a note-off of another key
        // that finds it full would be lost.
        for (const auto& kept : suspendedNoteOffs)
            duplicate = duplicate || (kept.getChannel() == e.getChannel() && kept.getNoteNumber() == e.getNoteNumber());

        if (! duplicate && suspendedNoteOffs.getNumUsed() < 255)
            suspendedNoteOffs.appendEvent (e);
    }
}

void MainController::holdOrReplayNotesOfOfflineKill() noexcept
{
    // Only the audio thread touches the held notes, with the audio lock.
    if (killStateHandler.holdsNewNotes())
    {
        // The block's notes wait: a voice started now would only be faded out with the others
        // (and keep the fade going). A note-off waits with its note-on.
        eventScratch.clear();

        for (const auto& e : masterEventBuffer)
        {
            auto hold = e.isNoteOn();

            if (e.isNoteOff())
                for (const auto& held : notesHeldForKill)
                    hold = hold || (held.isNoteOn() && held.getChannel() == e.getChannel() && held.getNoteNumber() == e.getNoteNumber());

            // A note beyond the held list's room is dropped, as a full event list drops it.
            if (! hold)
                eventScratch.appendEvent (e);
            else
                notesHeldForKill.appendEvent (e);
        }

        masterEventBuffer.clear();

        for (const auto& e : eventScratch)
            masterEventBuffer.appendEvent (e);

        return;
    }

    if (notesHeldForKill.isEmpty())
        return;

    // The first block after the work starts the held notes, in their order, before its own.
    eventScratch.clear();

    for (auto e : notesHeldForKill)
    {
        e.setTimestamp (0);
        eventScratch.appendEvent (e);
    }

    for (const auto& e : masterEventBuffer)
        eventScratch.appendEvent (e);

    notesHeldForKill.clear();
    masterEventBuffer.clear();

    for (const auto& e : eventScratch)
        masterEventBuffer.appendEvent (e);
}

void MainController::fillMasterEventBuffer (const juce::MidiBuffer& midiMessages, int numSamples) noexcept
{
    masterEventBuffer.clear();

    for (const auto m : midiMessages)
    {
        if (masterEventBuffer.isFull())
            break;

        auto e = KobuEvent::fromRawMidi (m.data, m.numBytes, (double) m.samplePosition);

        if (e.isEmpty())
            continue;

        e.setTimestamp (juce::jlimit (0, audioCallbackHelpers::maxTimestamp, m.samplePosition));
        masterEventBuffer.appendEvent (e);
    }

    for (auto& e : masterEventBuffer)
        e.setTimestamp (audioCallbackHelpers::rasterTimestamp (e.getTimestamp(), numSamples));

    if (validLength != 0)
    {
        const auto limit = validLength - validLength % BlockRasterAdapter::raster;

        for (auto& e : masterEventBuffer)
            if (e.getTimestamp() > limit)
                e.setTimestamp (limit);
    }

    if (! suspendedNoteOffs.isEmpty())
    {
        // Kept note-offs replay at their positions, within this block.
        const auto lastPosition = juce::jmax (0, (numSamples - 1) / BlockRasterAdapter::raster * BlockRasterAdapter::raster);

        for (auto e : suspendedNoteOffs)
        {
            e.setTimestamp (juce::jmin (lastPosition, audioCallbackHelpers::rasterTimestamp (e.getTimestamp(), numSamples)));
            masterEventBuffer.addEvent (e);
        }

        suspendedNoteOffs.clear();
    }

    if (! masterEventBuffer.isEmpty())
        midiInputFlag.store (true);
}

//==============================================================================
juce::AudioPlayHead::PositionInfo MainController::updatePositionInfo (int numSamples) noexcept
{
    auto info = audioCallbackHelpers::createDefaultPositionInfo();

    const auto exporting = engineLocks.getExportThread() != nullptr;
    auto* host = getHostProcessor();
    auto* playHead = host != nullptr ? host->getPlayHead() : nullptr;
    const auto syncMode = masterClock.syncMode;

    bool answered = false;
    double hostTempo = -1.0;

    if (syncMode != 2 && playHead != nullptr)
    {
        juce::Optional<juce::AudioPlayHead::PositionInfo> position;

        if (! exporting)
            position = playHead->getPosition();

        if (position.hasValue())
        {
            info = *position;
            answered = true;
            hostTempo = info.getBpm().orFallback (-1.0);
        }
        else
        {
            info = masterClock.createPositionInfo();
        }

        if (chunkOffset != 0)
        {
            // Inside a split block the chunk starts later than the host's block.
            const auto rate = processingSampleRate.load();
            const auto bpm = info.getBpm().orFallback (120.0);

            info.setTimeInSamples (info.getTimeInSamples().orFallback (0) + chunkOffset);
            info.setTimeInSeconds (info.getTimeInSeconds().orFallback (0.0) + (double) chunkOffset / rate);
            info.setPpqPosition (info.getPpqPosition().orFallback (0.0)
                                  + (double) chunkOffset / (TempoSyncer::getSecondsPerQuarter (bpm) * rate));
        }
    }

    const auto hostPlaysNow = info.getIsPlaying();
    MasterClock::GridInfo gridInfo;
    bool transportStep = true;

    if (exporting)
    {
        info.setBpm (currentBpm.load());
        gridInfo = masterClock.updateClockGrid (numSamples, info);
        info = masterClock.createPositionInfo();
    }
    else if (syncMode == 0)
    {
        transportStep = answered;
    }
    else if (syncMode == 1 || (syncMode == 4 && (hostPlaysNow || masterClock.state != MasterClock::Stopped)))
    {
        gridInfo = masterClock.followHost (numSamples, info);
        transportStep = answered;
    }
    else
    {
        gridInfo = masterClock.updateClockGrid (numSamples, info);
        info = masterClock.createPositionInfo();

        if (masterClock.hostWasPlaying && ! hostPlaysNow)
        {
            masterClock.requestedState = MasterClock::Stopped;
            info.setIsPlaying (false);
        }
    }

    masterClock.hostWasPlaying = hostPlaysNow;

    if (transportStep)
    {
        notifyTransportListeners (info, lastPosition, gridInfo);
        lastPosition = info;
    }
    else
    {
        lastPosition = audioCallbackHelpers::createDefaultPositionInfo();
    }

    setHostTransport (lastPosition.getIsPlaying(), lastPosition.getPpqPosition().orFallback (0.0));

    // The tempo: the host's answer, or a second look for the tempo alone.
    bool hostTempoKnown = answered;

    if (! answered)
    {
        if (exporting)
        {
            hostTempo = info.getBpm().orFallback (-1.0);
            hostTempoKnown = true;
        }
        else if (playHead != nullptr)
        {
            const auto second = playHead->getPosition();
            hostTempo = second.hasValue() ? second->getBpm().orFallback (120.0) : 120.0;
            hostTempoKnown = true;
        }
    }

    updateTempo (info, hostTempo, hostTempoKnown);
    return info;
}

bool MainController::stepMasterClockInCallback() noexcept
{
    if (! isInsideAudioRendering())
        return false;

    auto info = masterClock.createPositionInfo();
    const auto gridInfo = masterClock.updateClockGrid (currentBlockLength.load(), info);
    info = masterClock.createPositionInfo();

    notifyTransportListeners (info, lastPosition, gridInfo);
    lastPosition = info;
    return true;
}

void MainController::updateTempo (const juce::AudioPlayHead::PositionInfo&, double hostTempo, bool hostTempoKnown) noexcept
{
    const auto mode = masterClock.syncMode;
    const auto clockKeepsOwnTempo = mode == 2 || mode == 3 || mode == 5;
    const auto override = bpmOverride.load();

    double newBpm;

    if (hostTempoKnown && hostTempo > 0.0)
        newBpm = (override > 0.0 && (! masterClock.linkBpmToSyncMode || clockKeepsOwnTempo)) ? override : hostTempo;
    else
        newBpm = override > 0.0 ? override : 120.0;

    setHostBpm (hostTempoKnown ? hostTempo : -1.0);

    if (newBpm == currentBpm.load())
        return;

    masterClock.setBpm (newBpm);
    currentBpm.store (newBpm);

    notifyTempoListeners (newBpm);
}

//==============================================================================
void MainController::flushMidiOutput (juce::MidiBuffer& midiMessages, int numSamples) noexcept
{
    midiMessages.clear();

    // Taking the due events out changes the list: that needs the write side, which readers
    // that only count the events (getNumOutgoingMidiEvents()) must not hold meanwhile. One
    // attempt: while another thread adds events or counts them, they leave with the next block.
    ReadWriteSpinLock::ScopedTryWriteLock sl (outgoingMidiLock);

    if (! sl.isLocked() || outgoingMidi.isEmpty())
        return;

    KobuEventBuffer due;
    outgoingMidi.moveEventsBeforeTimestamp (due, numSamples);

    CappedMidiAppender output (midiMessages, BlockRasterAdapter::midiRoomBytes);

    for (const auto& e : due)
        if (! e.isIgnored())
            output.add (e.toMidiMessage(), e.getTimestamp());

    for (auto& e : outgoingMidi)
        e.addToTimestamp (-numSamples);
}

} // namespace kobu
