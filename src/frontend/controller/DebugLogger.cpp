#include "frontend/controller/DebugLogger.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "core/modules/Processor.h"
#include "core/presets/FrontInterface.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"
#include "frontend/diagnostics/AudioRenderer.h"

#include <kobu_product_settings.h>

#include <cstdio>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace kobu
{

namespace debugLoggerHelpers
{
    /** A number as printf's "%g" prints it: 44100, 512, -1. */
    static juce::String toGeneralNumber (double value)
    {
        char text[64] = {};
        std::snprintf (text, sizeof (text), "%g", value);
        return juce::String (text);
    }

    /** Claims a name that no other log file has: the file is created empty, and only when
        it did not exist, so that two instances that start at once never share a log.
    */
    static bool createExclusively (const juce::File& f)
    {
       #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        const auto fd = ::open (f.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        ::close (fd);
        return true;
       #else
        return ! f.exists() && f.create().wasOk();
       #endif
    }

    /** Replaces the file's content by the text, through a temporary file beside it, so that a
        reader sees either the old content or the whole new one.
    */
    static bool replaceWithText (const juce::File& target, const juce::String& text)
    {
        juce::TemporaryFile temp (target);

        {
            juce::FileOutputStream out (temp.getFile(), 16384);

            if (! out.openedOk())
                return false;

            if (! out.writeText (text, false, false, "\n"))
                return false;

            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        return temp.overwriteTargetFileWithTemporary();
    }
} // namespace debugLoggerHelpers

//==============================================================================
DebugLogger::DebugLogger (MainController* owner)
    : mc (owner),
      dumper (std::make_unique<RecordDumper> (*this))
{
    pendingMessages.ensureStorageAllocated (maxNumPendingRecords);
    captureBuffer.setSize (2, 0);
}

DebugLogger::~DebugLogger()
{
    stopTimer();

    // The dumper's renderer stops before anything it reports to goes.
    dumper.reset();
}

//==============================================================================
juce::File DebugLogger::getApplicationSupportFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File DebugLogger::getLogFolder()
{
    auto company = getApplicationSupportFolder().getChildFile ("KOBU");

    if (! company.isDirectory())
        company.createDirectory();

    auto logs = company.getChildFile ("Logs/");

    if (! logs.isDirectory())
        logs.createDirectory();

    return logs;
}

juce::String DebugLogger::getHeader()
{
    juce::String s;
    s << "# Debug Log file\n\n" << "\n";
    s << "Product: **" << KOBU_COMPANY_NAME << " - " << KOBU_PRODUCT_NAME << "**  " << "\n";
    s << "Version: **" << KOBU_PRODUCT_VERSION << "**  " << "\n";
    s << "Time created: **" << juce::Time::getCurrentTime().formatted ("%d.%B %Y - %H:%M:%S") << "**  " << "\n" << "\n";
    return s;
}

juce::String DebugLogger::getSystemSpecs (const juce::String& hostName, bool isAudioUnit)
{
    using juce::SystemStats;

    juce::String s;
    s << "## System description\n\n";
    s << "Device: **" << SystemStats::getDeviceDescription() << "**  " << "\n";
    s << "User name: **" << SystemStats::getFullUserName() << "**  " << "\n";
    s << "CPU vendor: **" << SystemStats::getCpuVendor() << "**  " << "\n";
    s << "CPU cores: **" << SystemStats::getNumCpus() << "**  " << "\n";
    s << "CPU speed: **" << juce::jmax (0, SystemStats::getCpuSpeedInMegahertz()) << "**  " << "\n";
    s << "Memory size: **" << SystemStats::getMemorySizeInMegabytes() << "**  " << "\n";
    s << "Page size: **" << SystemStats::getPageSize() << "**  " << "\n";
    s << "OS: **" << SystemStats::getOperatingSystemName() << " 64bit" << "**  " << "\n";

    if (isAudioUnit)
        s << "Plugin Format: **AU**  " << "\n";

    s << "Host: **" << (hostName.isNotEmpty() ? hostName : juce::String ("Unknown")) << "**  " << "\n";
    s << "Host Path: **" << juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName() << "**  " << "\n";
    s << "Process bit architecture: **64 bit**  " << "\n";
    s << "Sandboxed: **" << " No" << "**  " << "\n" << "\n";
    return s;
}

//==============================================================================
void DebugLogger::reportFileProblem (const juce::String& problem)
{
    // Once per start: a folder that cannot be written would otherwise fill the console
    // every 200 ms.
    if (fileProblemReported)
        return;

    fileProblemReported = true;

    if (mc != nullptr)
        mc->getConsoleHandler().addConsoleMessage ("Debug log: " + problem, CodeHandler::Error, nullptr);
}

void DebugLogger::startLogging()
{
    fileProblemReported = false;

    const auto folder = getLogFolder();
    auto file = folder.getChildFile ("Debuglog.txt");

    if (! folder.isDirectory())
    {
        reportFileProblem ("the log folder " + folder.getFullPathName() + " could not be created");
    }
    else
    {
        // The first free name; another instance may take it between the look and the
        // creation, so the name is claimed exclusively and looked for again when taken.
        bool claimed = false;

        for (int attempt = 0; attempt < 100 && ! claimed; ++attempt)
        {
            if (file.exists())
                file = file.getNonexistentSibling (true);

            claimed = debugLoggerHelpers::createExclusively (file);
        }

        if (! claimed)
            reportFileProblem ("the log file " + file.getFullPathName() + " could not be created");
    }

    logFile = file;

    enabled.store (true, std::memory_order_relaxed);
    numWrittenErrors.store (0, std::memory_order_relaxed);
    lastSampleRate.store (-1.0, std::memory_order_relaxed);
    lastBlockSize.store (-1, std::memory_order_relaxed);
    startTimeMs.store (getMillisecondsNow(), std::memory_order_relaxed);

    // The header and the system description arrive whole: a reader never sees a half header.
    if (! fileProblemReported && ! debugLoggerHelpers::replaceWithText (logFile, getHeader() + getSystemSpecs (hostDescription, loadedAsAudioUnit)))
        reportFileProblem ("the log file " + logFile.getFullPathName() + " could not be written");

    startTimer (flushIntervalMilliseconds);

    callListeners ([] (Listener& l) { l.loggingStarted(); });
}

void DebugLogger::stopLogging()
{
    enabled.store (false, std::memory_order_relaxed);
    stopTimer();

    callListeners ([] (Listener& l) { l.loggingStopped(); });
}

//==============================================================================
void DebugLogger::addListener (Listener* l)
{
    if (l == nullptr)
        return;

    for (const auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void DebugLogger::removeListener (Listener* l)
{
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l || listeners.getReference (i).get() == nullptr)
            listeners.remove (i);
}

template <typename Function>
void DebugLogger::callListeners (Function&& f)
{
    // A copy: a listener may remove itself (or others) while it is told.
    const auto copy = listeners;

    for (const auto& l : copy)
        if (auto* listener = l.get())
            f (*listener);
}

//==============================================================================
void DebugLogger::timerCallback()
{
    // One stream per kind: they grow by doubling, where appending to one string copies the
    // whole text again at every record.
    juce::MemoryOutputStream performanceText, eventText, failureText, messageText, settingText, parameterText;
    juce::String droppedText;
    int numFailures = 0, numWarnings = 0, numRecords = 0;

    juce::String stackTrace;

    {
        const juce::ScopedLock sl (stackTraceLock);
        stackTrace = audioLockStackTrace;
    }

    bool traceWritten = false;

    const auto appendRecord = [&] (juce::MemoryOutputStream& target, const Message& m)
    {
        target << m.toString (-1) << "\n";
        ++numRecords;

        if (m.hasStackTrace() && stackTrace.isNotEmpty() && ! traceWritten)
        {
            target << "#### Stack back trace" << "\n" << "\n" << "```" << "\n" << stackTrace << "```" << "\n" << "\n";
            traceWritten = true;
        }
    };

    pendingFailures.takeAll ([&] (const Failure& f) { appendRecord (failureText, f); ++numFailures; });

    juce::Array<StringMessage> messages;

    {
        const juce::ScopedLock sl (messageLock);
        messages.swapWith (pendingMessages);
        pendingMessages.ensureStorageAllocated (maxNumPendingRecords);
    }

    for (const auto& m : messages)
        appendRecord (messageText, m);

    pendingEvents.takeAll ([&] (const Event& e) { appendRecord (eventText, e); });
    pendingWarnings.takeAll ([&] (const PerformanceWarning& w) { appendRecord (performanceText, w); ++numWarnings; });
    pendingSettingChanges.takeAll ([&] (const AudioSettingChange& c) { appendRecord (settingText, c); });

    juce::Array<ParameterChange> parameters;

    {
        const juce::ScopedLock sl (parameterLock);
        parameters.swapWith (pendingParameterChanges);
    }

    for (const auto& p : parameters)
        appendRecord (parameterText, p);

    if (traceWritten)
    {
        // The trace is written once: it is dropped unless another was recorded meanwhile.
        const juce::ScopedLock sl (stackTraceLock);

        if (audioLockStackTrace == stackTrace)
            audioLockStackTrace = {};
    }

    messageCounter.store (0, std::memory_order_relaxed);

    // Records that found their list full or busy: the log says how many went missing.
    const auto addDropped = [&] (int n, const char* kind)
    {
        if (n > 0)
            droppedText << "**Dropped records** " << kind << ": `" << n << "`  " << "\n";
    };

    addDropped (pendingWarnings.takeNumDropped(), "PerformanceWarning");
    addDropped (pendingEvents.takeNumDropped(), "Event");
    addDropped (pendingFailures.takeNumDropped(), "Failure");
    addDropped (numDroppedMessages.exchange (0, std::memory_order_relaxed), "StringMessage");
    addDropped (pendingSettingChanges.takeNumDropped(), "AudioSettingChange");

    if (numRecords == 0 && droppedText.isEmpty())
        return;

    juce::MemoryOutputStream text (performanceText.getDataSize() + eventText.getDataSize() + failureText.getDataSize()
                                     + messageText.getDataSize() + settingText.getDataSize() + parameterText.getDataSize() + 256);

    for (auto* part : { &performanceText, &eventText, &failureText, &messageText, &settingText, &parameterText })
        text.write (part->getData(), part->getDataSize());

    text << droppedText;

    if (logFile == juce::File())
    {
        reportFileProblem ("records were pending before any log file was made");
    }
    else
    {
        juce::FileOutputStream out (logFile, 512);

        if (! out.openedOk())
        {
            reportFileProblem ("the log file " + logFile.getFullPathName() + " could not be opened: " + out.getStatus().getErrorMessage());
        }
        else
        {
            out.write (text.getData(), text.getDataSize());
            out.flush();

            if (out.getStatus().failed())
                reportFileProblem ("the log file " + logFile.getFullPathName() + " could not be written: " + out.getStatus().getErrorMessage());
        }
    }

    if (numFailures + numWarnings > 0)
    {
        callListeners ([] (Listener& l) { l.errorsWritten(); });
        numWrittenErrors.fetch_add (numFailures + numWarnings, std::memory_order_relaxed);
    }
}

//==============================================================================
double DebugLogger::getTimeNow() const noexcept
{
    return (getMillisecondsNow() - startTimeMs.load (std::memory_order_relaxed)) * 0.001;
}

void DebugLogger::fillBase (Message& m, Processor* p, int location, const juce::String& id) noexcept
{
    m.messageIndex = messageCounter.fetch_add (1, std::memory_order_relaxed);
    m.callbackIndex = callbackIndex.load (std::memory_order_relaxed);
    m.timestamp = getTimeNow();
    m.id = id;
    m.processor = p;
    m.location = location;
}

void DebugLogger::logMessage (const juce::String& message)
{
    StringMessage m;
    fillBase (m, nullptr, (int) Location::Empty, {});
    m.message = message;

    const juce::ScopedLock sl (messageLock);

    if (pendingMessages.size() >= maxNumPendingMessages)
    {
        pendingMessages.remove (0);
        numDroppedMessages.fetch_add (1, std::memory_order_relaxed);
    }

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

void DebugLogger::logFailure (const Failure& f) noexcept
{
    pendingFailures.tryAdd (f);
}

juce::Array<DebugLogger::Failure> DebugLogger::getPendingFailures() const
{
    return pendingFailures.getCopy();
}

juce::Array<DebugLogger::ParameterChange> DebugLogger::getPendingParameterChanges() const
{
    const juce::ScopedLock sl (parameterLock);
    return pendingParameterChanges;
}

void DebugLogger::checkAssertion (Processor* p, int location, bool condition, double value) noexcept
{
    if (condition || ! isLogging())
        return;

    logFailure (makeFailure (p, location, FailureType::Assertion, {}, value));
}

void DebugLogger::checkSampleRange (Processor* p, int location, bool isLeftChannel, const float* data, int numSamples,
                                    const juce::String& id) noexcept
{
    if (data == nullptr || numSamples <= 0 || ! isLogging())
        return;

    const auto range = juce::FloatVectorOperations::findMinAndMax (data, numSamples);
    const auto lo = range.getStart(), hi = range.getEnd();

    int count = 0;
    float extreme = 0.0f;

    const auto countBeyond = [data, numSamples] (bool above)
    {
        int n = 0;

        for (int i = 0; i < numSamples; ++i)
            n += (above ? data[i] > maxSampleValue : data[i] < -maxSampleValue) ? 1 : 0;

        return n;
    };

    if (hi > maxSampleValue)
    {
        count = countBeyond (true);
        extreme = hi;

        if (lo < -maxSampleValue)
        {
            count += countBeyond (false);
            extreme = lo;
        }
    }
    else if (lo < -maxSampleValue)
    {
        count = countBeyond (false);
        extreme = lo;
    }
    else
    {
        return;
    }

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
    pendingSettingChanges.tryAdd (c);
}

void DebugLogger::logEvent (const KobuEvent& e) noexcept
{
    if (e.isAftertouch() || ! isLogging())
        return;

    Event r;
    // Events carry no time of their own (their block's callback index places them), so the
    // clock is not read for every one of them.
    r.messageIndex = messageCounter.fetch_add (1, std::memory_order_relaxed);
    r.callbackIndex = callbackIndex.load (std::memory_order_relaxed);
    r.location = (int) Location::MainRenderCallback;
    r.e = e;
    pendingEvents.tryAdd (r);
}

void DebugLogger::beginAudioBlock (double sampleRate, int blockSize) noexcept
{
    if (! isLogging())
        return;

    callbackIndex.fetch_add (1, std::memory_order_relaxed);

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
    f.callbackIndex -= 1;
    logFailure (f);
}

void DebugLogger::recordAudioLockStackTrace()
{
    if (! isLogging() || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    auto trace = juce::SystemStats::getStackBacktrace();

    const juce::ScopedLock sl (stackTraceLock);
    audioLockStackTrace = std::move (trace);
}

void DebugLogger::logParameterChange (Processor* p, const juce::String& componentName, const juce::var& value)
{
    if (p == nullptr || ! isLogging())
        return;

    const auto* front = FrontInterface::of (p);

    if (front == nullptr || ! front->isFront())
        return;

    ParameterChange c;
    fillBase (c, nullptr, (int) Location::Empty, componentName);
    c.value = value;

    const juce::ScopedLock sl (parameterLock);

    for (auto& existing : pendingParameterChanges)
    {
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

    const auto huge = [&r] { return (r.nextFloat() * 2.0f - 1.0f) * 3.4028235e38f; };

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

    static_assert (std::size (names) == (size_t) Location::numLocations + 1);

    if (location < 0 || location >= (int) std::size (names))
        return "Unknown Location";

    return names[location];
}

juce::String DebugLogger::getFailureName (int failureType)
{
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
    s << "- Time: **" << juce::String (timestamp, 2) << "**  " << " / " << "CallbackIndex: **" << callbackIndex << "**  " << "\n";
    return s;
}

juce::String DebugLogger::Message::getLocationLine() const
{
    juce::String s;
    s << "- Location: `";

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
    s << "- Limit: `" << juce::String (limit * 100.0, 1) << "%` Avg: `" << juce::String ((double) average, 2)
      << "%`, Peak: `" << juce::String ((double) peak, 1) << "%`  ";
    return s;
}

juce::String DebugLogger::Event::toString (int) const
{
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

    if (settingType == (int) FailureType::SampleRateChange || settingType == (int) FailureType::BufferSizeChange)
    {
        s << "- Old: **" << debugLoggerHelpers::toGeneralNumber (oldValue) << "**  " << "\n";
        s << "- New: **" << debugLoggerHelpers::toGeneralNumber (newValue) << "**  " << "\n" << "\n";
    }

    return s;
}

//==============================================================================
double DebugLogger::getLocationFactor (int location) noexcept
{
    static constexpr double factors[] =
    {
        0.7, 0.5, 0.0, 0.0, 0.0, 0.15, 0.04, 0.2, 0.1, 0.1,
        0.0, 0.0, 0.0, 0.0, 0.0, 0.0,  0.0,  0.3, 0.1, 0.1,
        0.15, 0.0, 0.05, 0.04, 0.0, 0.0, 0.05, 0.0, 0.04, 0.02
    };

    if (location >= 1 && location <= (int) std::size (factors))
        return factors[location - 1];

    return 0.0;
}

double DebugLogger::getLevelFactor (int level) noexcept
{
    switch (level)
    {
        case 0:  return 3.0;
        case 1:  return 2.0;
        default: return 1.0;
    }
}

DebugLogger::LocationStatistics& DebugLogger::getStatistics (int location) noexcept
{
    static LocationStatistics statistics[(int) Location::numLocations + 1];
    return statistics[juce::jlimit (0, (int) Location::numLocations, location)];
}

static double getHighResolutionMilliseconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes();
}

static std::atomic<DebugLogger::Clock>& getDebugLoggerClock() noexcept
{
    static std::atomic<DebugLogger::Clock> clock { &getHighResolutionMilliseconds };
    return clock;
}

void DebugLogger::setClock (Clock newClock) noexcept
{
    getDebugLoggerClock().store (newClock != nullptr ? newClock : &getHighResolutionMilliseconds);
}

double DebugLogger::getMillisecondsNow() noexcept
{
    return getDebugLoggerClock().load()();
}

std::atomic<int>& DebugLogger::getPendingWarningLocation() noexcept
{
    static std::atomic<int> pendingWarningLocation { 0 };
    return pendingWarningLocation;
}

//==============================================================================
static DebugLogger* getActiveLoggerOf (Processor* p) noexcept
{
    if (p == nullptr)
        return nullptr;

    auto* mc = p->getMainController();

    if (mc == nullptr || ! mc->getDebugLogger().isLogging())
        return nullptr;

    return &mc->getDebugLogger();
}

DebugLogger::ScopedPerformanceWarning::ScopedPerformanceWarning (Processor* p, Location l) noexcept
    : location ((int) l)
{
    if (getActiveLoggerOf (p) != nullptr)
        startTime = getMillisecondsNow();

    // Modules create their weak-reference master when they are built, so this copy does not
    // allocate.
    processorReference = p;

    auto& pending = getPendingWarningLocation();
    int expected = location;
    pending.compare_exchange_strong (expected, 0);
}

DebugLogger::ScopedPerformanceWarning::~ScopedPerformanceWarning() noexcept
{
    auto* p = processorReference.get();

    if (p == nullptr || startTime == 0.0)
        return;

    auto* logger = getActiveLoggerOf (p);

    if (logger == nullptr)
        return;

    const double elapsed = getMillisecondsNow() - startTime;

    auto& statistics = getStatistics (location);
    statistics.totalMilliseconds.store (statistics.totalMilliseconds.load() + elapsed);
    const auto numCalls = statistics.numCalls.fetch_add (1) + 1;

    if (p->getSampleRate() <= 0.0 || p->getLargestBlockSize() <= 0)
        return;

    const double blockDuration = p->getLargestBlockSize() * 1000.0 / p->getSampleRate();
    const double limit = getLocationFactor (location) * getLevelFactor (logger->getWarningLevel());

    if (elapsed <= blockDuration * limit)
        return;

    auto& pending = getPendingWarningLocation();
    int expected = 0;

    if (! pending.compare_exchange_strong (expected, location))
        return;

    if (! logger->isLogging())
        return;

    PerformanceWarning w;
    logger->fillBase (w, p, location, {});

    if (auto* synth = p->getMainController()->getMainSynth())
        w.numVoices = synth->getNumActiveVoices();

    w.peak = (float) (elapsed * 100.0 / blockDuration);
    w.average = (float) (statistics.totalMilliseconds.load() / juce::jmax (1, numCalls) / blockDuration * 100.0);
    w.limit = (float) limit;
    logger->pendingWarnings.tryAdd (w);
}

//==============================================================================
DebugLogger::RecordDumper::RecordDumper (DebugLogger& owner)
    : logger (owner)
{
}

DebugLogger::RecordDumper::~RecordDumper()
{
    // Stops a render that still runs before the callback's target goes.
    stopRender();
}

void DebugLogger::RecordDumper::stopRender()
{
    cancelPendingUpdate();
    renderer.reset();
}

juce::File DebugLogger::RecordDumper::getDefaultDumpFile()
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("KOBU_One_Second_Dump.wav");
}

void DebugLogger::RecordDumper::renderFinished (juce::AudioBuffer<float>& rendered)
{
    logger.captureBuffer.makeCopyOf (rendered);
    renderFirst.store (false);
    triggerAsyncUpdate();
}

void DebugLogger::RecordDumper::handleAsyncUpdate()
{
    if (renderFirst.load() && logger.mc != nullptr)
    {
        logger.callListeners ([] (Listener& l) { l.recordingStateChanged (2); });

        auto next = std::make_unique<DebugRenderer> (logger.mc);
        next->setPaced (true);
        next->setUseTransport (false);
        next->finishCallback = [this] (juce::AudioBuffer<float>& b) { renderFinished (b); };

        auto events = std::make_unique<KobuEventBuffer>();

        for (const auto& e : logger.captureEvents)
            events->addEvent (e);

        next->getEventBuffers().add (events.release());

        // The previous render goes first: its thread is stopped and waited for.
        renderer = std::move (next);

        // Once the thread runs, its end (renderFinished()) writes the dump.
        if (renderer->initAfterFillingEventBuffer())
            return;

        // Nothing could be rendered (no events, an engine that is not prepared): the dump
        // writes what was captured rather than waiting for a render that never ends.
        renderFirst.store (false);
    }

    renderFirst.store (false);

    auto target = dumpFile != juce::File() ? dumpFile : getDefaultDumpFile();

    if (target.isDirectory())
    {
        logger.reportFileProblem ("the dump file " + target.getFullPathName() + " is a folder");
        return;
    }

    double sampleRate = 44100.0;

    if (logger.mc != nullptr)
        if (auto* root = logger.mc->getMainSynthChain(); root != nullptr && root->getSampleRate() > 0.0)
            sampleRate = root->getSampleRate();

    auto& capture = logger.captureBuffer;
    bool written = false;

    {
        // Written beside the target and moved over it: a reader never sees half a file.
        juce::TemporaryFile temp (target);
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile(), 16384);

        if (stream->openedOk())
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                                  juce::AudioChannelSet::stereo(),
                                                                                  24, {}, 0));

            if (writer != nullptr)
            {
                stream.release();

                const auto numChannels = capture.getNumChannels();
                const float* channels[2] = {};

                if (numChannels > 0)
                {
                    channels[0] = capture.getReadPointer (0);
                    channels[1] = capture.getReadPointer (juce::jmin (1, numChannels - 1));
                }

                written = capture.getNumSamples() == 0 || numChannels == 0
                            || writer->writeFromFloatArrays (channels, 2, capture.getNumSamples());

                writer.reset();
                written = written && temp.overwriteTargetFileWithTemporary();
            }
        }
    }

    if (! written)
        logger.reportFileProblem ("the dump file " + target.getFullPathName() + " could not be written");

    capture.setSize (2, 0);
    logger.captureEvents.clear();

    logger.callListeners ([] (Listener& l) { l.recordingStateChanged (3); });
}

} // namespace kobu
