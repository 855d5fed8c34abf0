/*
 * Makes the logger's records and turns them into Markdown text. fillBase() stamps most kinds with
 * a running index, the block's callback index and a time. Failures, events and setting changes go
 * into record lists that the audio thread can append to, while text messages and parameter changes
 * sit in arrays behind locks. beginAudioBlock() advances the callback index, so it has to run
 * before the other records of a block are made, or they are filed under the block before.
 */
#include "frontend/controller/DebugLogger.h"

#include "core/modules/Processor.h"
#include "core/presets/FrontInterface.h"
#include "frontend/controller/MainController.h"
#include "update/ClassicNumberText.h"

#include <limits>

/*  The records of the logger: messages, failures, parameter and setting changes and events,
    how the audio thread makes them, and their texts in the log.
*/

namespace kobu
{

//==============================================================================
double DebugLogger::getTimeNow() const noexcept
{
    // In seconds since the logger's start time; both values come from the replaceable clock, so
    // they must be on the same time base.
    return (getMillisecondsNow() - startTimeMs.load (std::memory_order_relaxed)) * 0.001;
}

void DebugLogger::fillBase (Message& m, Processor* p, int location, const juce::String& id) noexcept
{
    // One counter serves all kinds of record, so the index gives an order across the separate
    // lists.
    m.messageIndex = messageCounter.fetch_add (1, std::memory_order_relaxed);
    m.callbackIndex = callbackIndex.load (std::memory_order_relaxed);
    m.timestamp = getTimeNow();
    m.id = id;
    m.processor = p;
    m.location = location;
}

void DebugLogger::logMessage (const juce::String& message)
{
    // Filled before the lock is taken, so two threads may append their messages in the opposite
    // order of their indices. There is no isLogging() test here: a message is kept even while
    // logging is off.
    StringMessage m;
    fillBase (m, nullptr, (int) Location::Empty, {});
    m.message = message;

    const juce::ScopedLock sl (messageLock);
    pendingMessages.add (std::move (m));
}

juce::Array<DebugLogger::StringMessage> DebugLogger::getPendingMessages() const
{
    const juce::ScopedLock sl (messageLock);
    return pendingMessages;
}

void DebugLogger::setWarningLevel (int newLevel)
{
    logMessage ("New Warning level selected: " + juce::String (newLevel));
    warningLevel.store (newLevel, std::memory_order_relaxed);
}

//==============================================================================
DebugLogger::Failure DebugLogger::makeFailure (Processor* p, int location, FailureType type, const juce::String& id,
                                               double additionalInfo) noexcept
{
    Failure f;
    fillBase (f, p, location, id);
    f.failureType = (int) type;
    f.additionalInfo = additionalInfo;
    return f;
}

// A logger without a controller has no thread to classify and counts as free to allocate. The
// answer holds for the calling thread only, so it is asked anew at each append.
bool DebugLogger::mayAllocateOnThisThread() const noexcept
{
    return mc == nullptr || mc->getEngineLocks().classifyCurrentThread() != TargetThread::AudioThread;
}

void DebugLogger::reserveRecordRoom()
{
    // Only the lists that the audio thread can append to need room in advance; the two arrays
    // behind locks grow when something is added.
    pendingFailures.reserve();
    pendingEvents.reserve();
    pendingWarnings.reserve();
    pendingSettingChanges.reserve();
}

void DebugLogger::logFailure (const Failure& f) noexcept
{
    // The result is not needed here: a record that finds no room is counted by the list itself.
    pendingFailures.add (f, mayAllocateOnThisThread());
}

juce::Array<DebugLogger::Failure> DebugLogger::getPendingFailures() const
{
    // Although const, this moves the queued records into the list's reader-side array, so it
    // belongs on the thread that flushes the log. The records stay pending.
    return pendingFailures.getCopy();
}

juce::Array<DebugLogger::ParameterChange> DebugLogger::getPendingParameterChanges() const
{
    const juce::ScopedLock sl (parameterLock);
    return pendingParameterChanges;
}

void DebugLogger::checkAssertion (Processor* p, int location, bool condition, double value) noexcept
{
    // A condition that holds is the normal case and costs no more than this test. The value of a
    // failed one becomes the additional info, which the text leaves out when it is 0.
    if (condition || ! isLogging())
        return;

    logFailure (makeFailure (p, location, FailureType::Assertion, {}, value));
}

void DebugLogger::checkSampleRange (Processor* p, int location, bool isLeftChannel, const float* data, int numSamples,
                                    const juce::String& id) noexcept
{
    if (data == nullptr || numSamples <= 0 || ! isLogging())
        return;

    // A NaN compares with nothing (and would make a vector minimum or maximum whatever it
    // happens to be): such samples stay out of the range and are counted apart, as outliers of
    // their own, the worst a buffer can hold.
    float lo = 0.0f, hi = 0.0f;
    // The range starts at 0 on both ends, which does no harm: an end is reported only when a
    // sample went beyond the limit on its side.
    int numNaN = 0, numAbove = 0, numBelow = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = data[i];

        // Only a NaN differs from itself. The test relies on strict floating-point rules and would
        // be lost if the compiler were allowed to assume that there are no NaNs.
        if (x != x)
        {
            ++numNaN;
            continue;
        }

        lo = juce::jmin (lo, x);
        hi = juce::jmax (hi, x);
        // The comparison is strict, so a sample exactly at the limit passes, and an infinity
        // counts like any other value beyond it.
        numAbove += x > maxSampleValue ? 1 : 0;
        numBelow += x < -maxSampleValue ? 1 : 0;
    }

    const int count = numNaN + numAbove + numBelow;

    if (count == 0)
        return;

    // One value has to stand for the buffer. The lowest sample wins when both limits were passed,
    // even if the highest lies further out, and NaN is given only when no ordinary sample was out
    // of range.
    const float extreme = numBelow > 0 ? lo : (numAbove > 0 ? hi : std::numeric_limits<float>::quiet_NaN());

    // A single outlier is a click, more are a burst. One NaN together with one sample above the
    // limit makes a count of 2: a burst whose value is that high sample.
    const auto type = isLeftChannel ? (count == 1 ? FailureType::ClickLeft : FailureType::BurstLeft)
                                    : (count == 1 ? FailureType::ClickRight : FailureType::BurstRight);

    logFailure (makeFailure (p, location, type, id, (double) extreme));
}

void DebugLogger::logAudioSettingChange (FailureType settingType, double oldValue, double newValue) noexcept
{
    if (! isLogging())
        return;

    AudioSettingChange c;
    fillBase (c, nullptr, (int) Location::MainRenderCallback, {});
    c.settingType = (int) settingType;
    c.oldValue = oldValue;
    c.newValue = newValue;
    pendingSettingChanges.add (c, mayAllocateOnThisThread());
}

void DebugLogger::logEvent (const KobuEvent& e) noexcept
{
    // Aftertouch is left out of the log altogether, so it uses up neither an index nor room in the
    // list.
    if (e.isAftertouch() || ! isLogging())
        return;

    Event r;
    // Events carry no time of their own (their block's callback index places them), so the
    // clock is not read for every one of them.
    r.messageIndex = messageCounter.fetch_add (1, std::memory_order_relaxed);
    r.callbackIndex = callbackIndex.load (std::memory_order_relaxed);
    r.location = (int) Location::MainRenderCallback;
    r.e = e;
    pendingEvents.add (r, mayAllocateOnThisThread());
}

void DebugLogger::beginAudioBlock (double sampleRate, int blockSize) noexcept
{
    if (! isLogging())
        return;

    // Advanced before the comparisons below, so that a setting change carries the index of the
    // first block that runs with the new value.
    callbackIndex.fetch_add (1, std::memory_order_relaxed);

    // Going from 44100 to 48000 logs one change, and the next block finds the values equal. Blocks
    // that pass while logging is off don't update the last values.
    if (const auto last = lastSampleRate.load (std::memory_order_relaxed); last != sampleRate)
    {
        logAudioSettingChange (FailureType::SampleRateChange, last, sampleRate);
        lastSampleRate.store (sampleRate, std::memory_order_relaxed);
    }

    if (const auto last = lastBlockSize.load (std::memory_order_relaxed); last != blockSize)
    {
        logAudioSettingChange (FailureType::BufferSizeChange, (double) last, (double) blockSize);
        lastBlockSize.store (blockSize, std::memory_order_relaxed);
    }
}

void DebugLogger::logPriorityInversion() noexcept
{
    if (! isLogging())
        return;

    auto f = makeFailure (nullptr, (int) Location::MainRenderCallback, FailureType::PriorityInversion, {}, 0.0);
    // Files the inversion under the block before the current one: with the callback index at 12
    // the record says 11.
    f.callbackIndex -= 1;
    logFailure (f);
}

void DebugLogger::recordAudioLockStackTrace()
{
    if (! isLogging() || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    juce::String trace;

    if (mc != nullptr)
    {
        // Only an ask that gets the lock at once leaves its stack: while another thread holds
        // the lock, the trace of the last message-thread holder stays.
        auto& audioLock = mc->getEngineLocks().getAudioLock();

        // A failed try must return without exit(), since this thread then took nothing.
        if (! audioLock.tryEnter())
            return;

        // The backtrace is taken while the lock is held. The exit below comes before the stack
        // trace lock is entered, so this method never holds both.
        trace = juce::SystemStats::getStackBacktrace();
        audioLock.exit();
    }
    else
    {
        trace = juce::SystemStats::getStackBacktrace();
    }

    const juce::ScopedLock sl (stackTraceLock);
    audioLockStackTrace = std::move (trace);
}

void DebugLogger::logParameterChange (Processor* p, const juce::String& componentName, const juce::var& value)
{
    if (p == nullptr || ! isLogging())
        return;

    const auto* front = FrontInterface::of (p);

    // Only changes of a front processor are logged; those of other processors are dropped here.
    if (front == nullptr || ! front->isFront())
        return;

    ParameterChange c;
    // The component's name serves as the id, and the processor is left null, so changes are told
    // apart by name alone.
    fillBase (c, nullptr, (int) Location::Empty, componentName);
    c.value = value;

    const juce::ScopedLock sl (parameterLock);

    for (auto& existing : pendingParameterChanges)
    {
        // A pending change of the same component is updated in place: values 0.1, 0.2 and 0.3 in a
        // row leave one record with 0.3. It keeps its position and its first message index; the
        // index just drawn for the new change goes unused, so gaps in the numbering are normal.
        if (existing.id == componentName)
        {
            existing.callbackIndex = c.callbackIndex;
            existing.timestamp = c.timestamp;
            existing.location = c.location;
            existing.value = c.value;
            existing.processor = nullptr;
            return;
        }
    }

    pendingParameterChanges.add (std::move (c));
}

void DebugLogger::fillWithGlitches (float* data, int numSamples)
{
    if (data == nullptr || numSamples <= 0)
        return;

    juce::Random r;
    r.setSeedRandomly();

    // Covers nearly the whole range of finite floats, of either sign, without reaching infinity.
    const auto huge = [&r] { return (r.nextFloat() * 2.0f - 1.0f) * 3.4028235e38f; };

    // Each test draws a new number, so each glitch has a chance of about 0.8 percent once the
    // earlier ones have failed. Together they alter about 3 percent of the calls; the others leave
    // the data as it was.
    if (r.nextFloat() > 0.992f)
    {
        for (int i = 0; i < numSamples; ++i)
            data[i] = huge();
    }
    else if (r.nextFloat() > 0.992f)
    {
        data[0] = huge();
    }
    else if (r.nextFloat() > 0.992f)
    {
        data[0] = std::numeric_limits<float>::infinity();
    }
    else if (r.nextFloat() > 0.992f)
    {
        data[0] = std::numeric_limits<float>::quiet_NaN();
    }
}

//==============================================================================
juce::String DebugLogger::getLocationName (int location)
{
    // Indexed by the enum's value, so the order has to follow the enum, the closing numLocations
    // included.
    static const char* const names[] =
    {
        "Empty", "MainRenderCallback", "SynthChainRendering", "SynthPreVoiceRendering",
        "SynthPostVoiceRenderingGainMod", "SynthPostVoiceRendering", "SynthRendering", "TimerCallback",
        "SynthVoiceRendering", "MultiMicSampleRendering", "SampleRendering",
        "SampleLoaderPreFillVoiceBufferRead", "SampleLoaderPreFillVoiceBufferWrite",
        "SampleLoaderPostFillVoiceBuffer", "SampleLoaderPostFillVoiceBufferWrapped", "SampleVoiceBufferFill",
        "SampleVoiceBufferFillPost", "SampleLoaderReadOperation", "MasterEffectRendering",
        "ConvolutionRendering", "VoiceEffectRendering", "ScriptFXRendering", "ScriptFXRenderingPost",
        "ModulatorChainVoiceRendering", "ModulatorChainTimeVariantRendering", "DspInstanceRendering",
        "DspInstanceRenderingPost", "NoteOnCallback", "NoteOffCallback", "ScriptMidiEventCallback",
        "SampleStart", "DeleteOneSample", "DeleteAllSamples", "AddOneSample", "AddMultipleSamples",
        "SampleMapLoading", "SampleMapLoadingFromFile", "SamplePreloadThread", "numLocations"
    };

    // Catches a missing or surplus name, but not two that are swapped: a new location needs its
    // name at the same position.
    static_assert (std::size (names) == (size_t) Location::numLocations + 1);

    if (location < 0 || location >= (int) std::size (names))
        return "Unknown Location";

    return names[location];
}

juce::String DebugLogger::getFailureName (int failureType)
{
    // In the order of FailureType, under the same rule as the location names.
    static const char* const names[] =
    {
        "Empty", "SampleRateChange", "Assertion", "BufferSizeChange", "PerformanceWarning", "BurstLeft",
        "BurstRight", "ClickLeft", "ClickRight", "AudioThreadWasLocked", "Discontinuity", "PriorityInversion",
        "SampleLoadingError", "StreamingFailure", "SoftBypassFailure", "numFailureTypes"
    };

    static_assert (std::size (names) == (size_t) FailureType::numFailureTypes + 1);

    if (failureType < 0 || failureType >= (int) std::size (names))
        return "Unknown failure";

    return names[failureType];
}

juce::String DebugLogger::Message::getTimeLine() const
{
    juce::String s;
    // The two spaces before a line end are Markdown's forced line break; without them the lines
    // would run together.
    s << "- Time: **" << juce::String (timestamp, 2) << "**  " << " / " << "CallbackIndex: **" << callbackIndex << "**  " << "\n";
    return s;
}

juce::String DebugLogger::Message::getLocationLine() const
{
    juce::String s;
    s << "- Location: `";

    // The processor is held weakly and may be gone by the time the text is made; the line then
    // starts with the id, or with the location's name.
    if (auto* p = processor.get())
        s << p->getId() << "::";

    if (id.isNotEmpty())
        s << id << "::";

    s << getLocationName (location) << "`  " << "\n";
    return s;
}

juce::String DebugLogger::Failure::toString (int) const
{
    if (failureType == (int) FailureType::Empty)
        return "All OK";

    juce::String s;
    s << "### " << getFailureName (failureType) << "\n" << getTimeLine() << getLocationLine();

    // A value of 0 means there is nothing to add. A NaN from the sample check differs from 0 and
    // so is printed.
    if (additionalInfo != 0.0)
        s << "- AdditionalInfo: **" << juce::String (additionalInfo, 3) << "**  " << "\n";

    s << "\n";
    return s;
}

juce::String DebugLogger::PerformanceWarning::toString (int) const
{
    juce::String s;
    s << "### PerformanceWarning" << "\n" << getTimeLine() << getLocationLine();
    s << "- Voice Amount: **" << numVoices << "**  " << "\n";
    // The limit is stored as a fraction and scaled here (0.7 reads as 70.0%), whereas average and
    // peak are percentages already.
    s << "- Limit: `" << juce::String (limit * 100.0, 1) << "%` Avg: `" << juce::String ((double) average, 2)
      << "%`, Peak: `" << juce::String ((double) peak, 1) << "%`  ";
    return s;
}

juce::String DebugLogger::Event::toString (int) const
{
    // Only notes get a note name, with middle C as octave 3 (number 60 reads C3). For other events
    // the same field is shown as a plain number.
    const auto isNote = e.isNoteOn() || e.isNoteOff();

    juce::String s;
    s << "**" << KobuEvent::getTypeName ((int) e.getType()) << "** CI: `" << callbackIndex << "` ID: `" << (int) e.getEventId()
      << "` TS: `" << e.getTimestamp() << "` " << "V1: `"
      << (isNote ? juce::MidiMessage::getMidiNoteName (e.getNoteNumber(), true, true, 3) : juce::String (e.getNoteNumber()))
      << "`, V2: `" << e.getVelocity() << "`, Ch: `" << e.getChannel() << "`  ";
    return s;
}

juce::String DebugLogger::StringMessage::toString (int) const
{
    juce::String s;
    s << message << "(CI: `" << callbackIndex << "`)  ";
    return s;
}

juce::String DebugLogger::ParameterChange::toString (int) const
{
    juce::String s;
    s << "**Parameter Change** " << "ID: `" << id << "` value: `" << value.toString() << "`  " << "CI: `" << callbackIndex << "`  ";
    return s;
}

juce::String DebugLogger::AudioSettingChange::toString (int) const
{
    juce::String s;
    s << "### " << getFailureName (settingType) << "\n" << getTimeLine();

    // Old and new values are written for these two types only; any other type gets just its
    // heading and time.
    if (settingType == (int) FailureType::SampleRateChange || settingType == (int) FailureType::BufferSizeChange)
    {
        s << "- Old: **" << ClassicNumberText::toGeneral (oldValue) << "**  " << "\n";
        s << "- New: **" << ClassicNumberText::toGeneral (newValue) << "**  " << "\n" << "\n";
    }

    return s;
}


} // namespace kobu
