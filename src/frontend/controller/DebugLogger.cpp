#include "frontend/controller/DebugLogger.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "frontend/controller/MainController.h"
#include "frontend/diagnostics/AudioRenderer.h"
#include "resources/handlers/FrontendHandler.h"

#include <kobu_product_settings.h>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <unistd.h>
#endif

/*  The logger's files, its start and stop, its listeners, the timer that writes the pending
    records, and the one-second dump. The records themselves and their texts are in
    DebugLoggerRecords.cpp, the performance warnings and the clock in DebugLoggerPerformance.cpp.
*/

namespace kobu
{

namespace debugLoggerHelpers
{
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
    pendingMessages.ensureStorageAllocated (recordRoom);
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
    // The folder the settings live under too ("Application Support" on macOS).
    return FrontendHandler::getApplicationSupportDirectory();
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
    s << "## System specification\n\n";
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

    // Room for what the audio thread logs until the first flush.
    reserveRecordRoom();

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
        pendingMessages.ensureStorageAllocated (recordRoom);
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

    // Records of the audio thread that found no room: the log says how many went missing.
    const auto addDropped = [&] (int n, const char* kind)
    {
        if (n > 0)
            droppedText << "**Dropped records** " << kind << ": `" << n << "`  " << "\n";
    };

    addDropped (pendingWarnings.takeNumDropped(), "PerformanceWarning");
    addDropped (pendingEvents.takeNumDropped(), "Event");
    addDropped (pendingFailures.takeNumDropped(), "Failure");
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

    // The capture and the render are at the host's rate; the module tree runs at a multiple of
    // it while the engine oversamples.
    double sampleRate = 44100.0;

    if (logger.mc != nullptr && logger.mc->getOriginalSampleRate() > 0.0)
        sampleRate = logger.mc->getOriginalSampleRate();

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
