#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "update/events/KobuEventBuffer.h"
#include "frontend/controller/DebugRecordList.h"
#include "update/RealtimeContext.h"

#include <atomic>
#include <functional>
#include <memory>

namespace kobu
{

class Processor;
class MainController;
class DebugRenderer;

/** The main controller's diagnostic recorder, which writes the debug log.

    While logging is on, the audio thread, the loading threads and the message thread hand it
    small records: performance warnings of timed work, failures found in rendered buffers,
    changes of the host's sample rate and block size, the MIDI events of every audio block,
    changes of the interface's controls and free-text messages. The records wait in pending
    lists, one per kind; every 200 ms a timer on the message thread moves them out and appends
    their markdown text to the log file that startLogging() made ("Debuglog.txt" in the log
    folder, or the first free "Debuglog(N).txt" beside it), which starts with a header and a
    description of the system.

    Every record is kept until a flush writes it. The lists that the audio thread appends to are
    DebugRecordLists, which grow without allocating on the audio thread: an append there never
    allocates and never waits, and uses the room that the message thread made ready when
    logging started and after every flush (room for the records of the busiest interval
    between two flushes, those that found no room counted in, at least that of the constants
    below); other threads make more room themselves. Only an audio thread that finds no room at
    all before the next flush drops a record: the flush writes how many were dropped, and the
    room made ready then holds them, so that the same load loses nothing in the intervals
    after. String messages (never from the audio
    thread) are all kept, also while logging is off, until the first flush after a start.

    Logging counts as active while the logger is enabled and has written fewer than
    maxNumWrittenErrors failures and performance warnings; every hook except logMessage()
    does nothing otherwise.

    The RecordDumper writes a captured buffer to a WAV file, optionally after rendering
    captured MIDI offline first.
*/
class DebugLogger : private juce::Timer
{
public:
    /** The pieces of work that timing scopes measure. */
    enum class Location : int
    {
        Empty = 0,
        MainRenderCallback,
        SynthChainRendering,
        SynthPreVoiceRendering,
        SynthPostVoiceRenderingGainMod,
        SynthPostVoiceRendering,
        SynthRendering,
        TimerCallback,
        SynthVoiceRendering,
        MultiMicSampleRendering,
        SampleRendering,
        SampleLoaderPreFillVoiceBufferRead,
        SampleLoaderPreFillVoiceBufferWrite,
        SampleLoaderPostFillVoiceBuffer,
        SampleLoaderPostFillVoiceBufferWrapped,
        SampleVoiceBufferFill,
        SampleVoiceBufferFillPost,
        SampleLoaderReadOperation,
        MasterEffectRendering,
        ConvolutionRendering,
        VoiceEffectRendering,
        ScriptFXRendering,
        ScriptFXRenderingPost,
        ModulatorChainVoiceRendering,
        ModulatorChainTimeVariantRendering,
        DspInstanceRendering,
        DspInstanceRenderingPost,
        NoteOnCallback,
        NoteOffCallback,
        ScriptMidiEventCallback,
        SampleStart,
        DeleteOneSample,
        DeleteAllSamples,
        AddOneSample,
        AddMultipleSamples,
        SampleMapLoading,
        SampleMapLoadingFromFile,
        SamplePreloadThread,
        numLocations
    };

    /** The kinds of failure records; the values are part of the log's format. */
    enum class FailureType : int
    {
        Empty = 0,
        SampleRateChange,
        Assertion,
        BufferSizeChange,
        PerformanceWarning,
        BurstLeft,
        BurstRight,
        ClickLeft,
        ClickRight,
        AudioThreadWasLocked,
        Discontinuity,
        PriorityInversion,
        SampleLoadingError,
        StreamingFailure,
        SoftBypassFailure,
        numFailureTypes
    };

    /** Logging stops being active once this many errors have been written. */
    static constexpr int maxNumWrittenErrors = 200;

    /** The room that the pending lists start with and grow by: failures, events and
        performance warnings, sample-rate and block-size changes.
    */
    static constexpr int failureRoom = 304;
    static constexpr int recordRoom = 256;
    static constexpr int audioSettingChangeRoom = 16;

    /** The segments of that room that wait ready for the audio thread between two flushes, at
        least: room for 256 + 8 x 256 events, for instance.
    */
    static constexpr int numReadySegments = 8;

    /** Samples beyond plus or minus this count as clicks or bursts. */
    static constexpr float maxSampleValue = 32.0f;

    /** The period of the flush. */
    static constexpr int flushIntervalMilliseconds = 200;

    explicit DebugLogger (MainController* owner = nullptr);
    ~DebugLogger() override;

    //==============================================================================
    /** Makes a new log file with the header and the system description and starts the flush
        timer (message thread). Starting again while logging opens yet another file.
    */
    void startLogging();

    /** Ends logging (message thread): the timer stops and the listeners hear of it. Pending
        records stay and go into the next start's file.
    */
    void stopLogging();

    /** True while the logger is enabled and has written fewer than 200 errors. */
    bool isLogging() const noexcept
    {
        return enabled.load (std::memory_order_relaxed)
                && numWrittenErrors.load (std::memory_order_relaxed) < maxNumWrittenErrors;
    }

    bool isEnabled() const noexcept             { return enabled.load (std::memory_order_relaxed); }

    /** The failures and performance warnings written since the last start. */
    int getNumWrittenErrors() const noexcept    { return numWrittenErrors.load (std::memory_order_relaxed); }

    /** The log file of the last start (none before the first). */
    juce::File getLogFile() const               { return logFile; }

    /** The main controller that owns the logger (null for a logger of its own). */
    MainController* getMainController() const noexcept  { return mc; }

    /** Moves the pending records into the log file now (what the timer does). */
    void flush()                                { timerCallback(); }

    /** The text of the last error type; nothing sets it, so it stays empty. */
    juce::String getLastErrorTypeText() const   { return {}; }

    //==============================================================================
    /** The folder of the log files, created when missing: the application-support folder's
        "KOBU/Logs/".
    */
    static juce::File getLogFolder();

    /** The user's application-support folder (nothing is created). */
    static juce::File getApplicationSupportFolder();

    /** The header of a log file (the product, its version and the time it was made). */
    static juce::String getHeader();

    /** The description of the machine and the host written after the header. */
    static juce::String getSystemSpecs (const juce::String& hostName, bool isAudioUnit);

    /** What the system description says of the host ("Unknown" until the plug-in, which
        knows its host, tells).
    */
    void setHostDescription (const juce::String& hostName, bool isAudioUnit)
    {
        hostDescription = hostName;
        loadedAsAudioUnit = isAudioUnit;
    }

    //==============================================================================
    /** The warning level: 0 "Low", 1 "Mid", 2 "High" (the default). */
    int getWarningLevel() const noexcept        { return warningLevel.load (std::memory_order_relaxed); }

    /** Logs "New Warning level selected: " and the level, then takes it. */
    void setWarningLevel (int newLevel);

    /** The share of a block's duration that a location may take before it is warned about
        (0 for locations that are not watched).
    */
    static double getLocationFactor (int location) noexcept;

    /** The factor of a warning level: 3 for Low, 2 for Mid, 1 for High and anything else. */
    static double getLevelFactor (int level) noexcept;

    static juce::String getLocationName (int location);
    static juce::String getFailureName (int failureType);

    //==============================================================================
    /** The process-wide timing statistics of one location. */
    struct LocationStatistics
    {
        std::atomic<double> totalMilliseconds { 0.0 };
        std::atomic<int> numCalls { 0 };
    };

    static LocationStatistics& getStatistics (int location) noexcept;

    /** The clock of the records and of the timing scopes, in milliseconds: the
        high-resolution counter unless a test gives another (null goes back to it).
    */
    using Clock = double (*)() noexcept;
    static void setClock (Clock newClock) noexcept;
    static double getMillisecondsNow() noexcept;

    /** The location of the last performance warning, 0 when none is pending. While one is
        pending, no further warning is raised for any location.
    */
    static std::atomic<int>& getPendingWarningLocation() noexcept;

    //==============================================================================
    /** What every record holds: where and when it was made. */
    struct Message
    {
        virtual ~Message() = default;

        int messageIndex = 0;                       ///< the logger's message counter when made
        int callbackIndex = 0;                      ///< the audio callback during which it was made
        double timestamp = 0.0;                     ///< seconds since logging started
        juce::String id;                            ///< names the origin, may be empty
        juce::WeakReference<Processor> processor;   ///< the module it is about, may be null
        int location = 0;                           ///< a Location value

        /** True for the records after which the flush writes the captured stack trace. */
        virtual bool hasStackTrace() const          { return false; }

        /** The markdown text written to the log. */
        virtual juce::String toString (int index) const = 0;

    protected:
        juce::String getTimeLine() const;
        juce::String getLocationLine() const;
    };

    /** Something that went wrong while rendering or loading. */
    struct Failure : public Message
    {
        int failureType = 0;                        ///< a FailureType value
        double additionalInfo = 0.0;                ///< the value the failure is about (0: none)

        bool hasStackTrace() const override         { return failureType == (int) FailureType::PriorityInversion; }
        juce::String toString (int index) const override;
    };

    /** A timed piece of work that took longer than its share of the block. */
    struct PerformanceWarning : public Message
    {
        int numVoices = 0;
        float peak = 0.0f;                          ///< percent of a block
        float average = 0.0f;                       ///< percent of a block
        float limit = 0.0f;                         ///< fraction of a block

        juce::String toString (int index) const override;
    };

    /** One MIDI event of an audio block. */
    struct Event : public Message
    {
        KobuEvent e;

        juce::String toString (int index) const override;
    };

    /** A text message. */
    struct StringMessage : public Message
    {
        juce::String message;

        juce::String toString (int index) const override;
    };

    /** The latest value of an interface control; the id is the control's name. */
    struct ParameterChange : public Message
    {
        juce::var value;

        juce::String toString (int index) const override;
    };

    /** A change of the host's sample rate or block size. */
    struct AudioSettingChange : public Message
    {
        int settingType = 0;                        ///< SampleRateChange or BufferSizeChange
        double oldValue = 0.0;
        double newValue = 0.0;

        juce::String toString (int index) const override;
    };

    //==============================================================================
    /** Hears about logging on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void loggingStarted() {}
        virtual void loggingStopped() {}

        /** The flush wrote failures or performance warnings. */
        virtual void errorsWritten() {}

        /** The dump: 2 when a re-render starts, 3 when the file is written. */
        virtual void recordingStateChanged (int /*state*/) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    void addListener (Listener* l);
    void removeListener (Listener* l);

    //==============================================================================
    /** Times a module's work on the audio thread; a call that takes longer than its
        location's share of the block logs a PerformanceWarning. It takes no blocking lock and
        allocates nothing.
    */
    class ScopedPerformanceWarning
    {
    public:
        ScopedPerformanceWarning (Processor* processor, Location location) noexcept;
        ~ScopedPerformanceWarning() noexcept;

        /** The start time in milliseconds, 0 when logging was not active. */
        double getStartTime() const noexcept    { return startTime; }

    private:
        const int location;
        double startTime = 0.0;
        juce::WeakReference<Processor> processorReference;

        JUCE_DECLARE_NON_COPYABLE (ScopedPerformanceWarning)
    };

    //==============================================================================
    /** Records a text message. It does not check whether logging is on; any thread except
        the audio thread.
    */
    void logMessage (const juce::String& message);

    /** A copy of the messages that wait to be written. */
    juce::Array<StringMessage> getPendingMessages() const;

    /** The index of the current audio callback, which stamps the records. */
    int getCallbackIndex() const noexcept           { return callbackIndex.load (std::memory_order_relaxed); }
    void setCallbackIndex (int newIndex) noexcept   { callbackIndex.store (newIndex, std::memory_order_relaxed); }

    //==============================================================================
    /** A failure made with the next message index, the current callback index and the time
        now. Allocates nothing (the id text is shared).
    */
    Failure makeFailure (Processor* p, int location, FailureType type, const juce::String& id, double additionalInfo) noexcept;

    /** Appends the failure. Any thread, the audio thread included: it never waits and never
        allocates there (see the class's description). Callers check isLogging() first.
    */
    void logFailure (const Failure& f) noexcept;

    /** While logging: an Assertion failure with the value, when the condition is false. */
    void checkAssertion (Processor* p, int location, bool condition, double value) noexcept;

    /** While logging: a click (one sample) or a burst (more) of the side when samples lie
        beyond plus or minus maxSampleValue, with the most extreme value as additional info.
    */
    void checkSampleRange (Processor* p, int location, bool isLeftChannel, const float* data, int numSamples,
                           const juce::String& id) noexcept;

    /** While logging: a change of the host's sample rate or block size. Any thread. */
    void logAudioSettingChange (FailureType settingType, double oldValue, double newValue) noexcept;

    /** While logging: the value of a control of the interface script processor, kept as the
        only pending record of that control until the next flush. Not for the audio thread.
    */
    void logParameterChange (Processor* p, const juce::String& componentName, const juce::var& value);

    /** While logging: the event, unless it is an aftertouch. Any thread. */
    void logEvent (const KobuEvent& e) noexcept;

    /** The audio callback's start of a block while logging: counts the callback and logs a
        changed sample rate or block size.
    */
    void beginAudioBlock (double sampleRate, int blockSize) noexcept KOBU_NONBLOCKING;

    /** The audio callback found the audio lock taken: logs a PriorityInversion failure. The
        flush writes the stack trace recorded when the message thread last took the lock.
    */
    void logPriorityInversion() noexcept KOBU_NONBLOCKING;

    /** Records the calling thread's stack as the message thread takes the audio lock, while
        logging (message thread; anything else is ignored).
    */
    void recordAudioLockStackTrace();

    /** A test aid that makes the faults that checkSampleRange() finds (now and then). */
    static void fillWithGlitches (float* data, int numSamples);

    /** Copies of the pending records (tests, diagnostics). */
    juce::Array<Failure> getPendingFailures() const;
    juce::Array<Event> getPendingEvents() const                         { return pendingEvents.getCopy(); }
    juce::Array<PerformanceWarning> getPendingPerformanceWarnings() const { return pendingWarnings.getCopy(); }
    juce::Array<AudioSettingChange> getPendingAudioSettingChanges() const { return pendingSettingChanges.getCopy(); }
    juce::Array<ParameterChange> getPendingParameterChanges() const;

    //==============================================================================
    /** Writes a captured buffer to a WAV file (24 bits, stereo, at the root chain's rate),
        after rendering the captured events offline first when asked to. Triggered with
        triggerAsyncUpdate(); runs on the message thread.
    */
    class RecordDumper : public juce::AsyncUpdater
    {
    public:
        explicit RecordDumper (DebugLogger& owner);
        ~RecordDumper() override;

        void handleAsyncUpdate() override;

        /** Stops and deletes a render that runs (before the main controller goes). */
        void stopRender();

        /** The rendered audio of the first pass (render thread): kept as the capture. */
        void renderFinished (juce::AudioBuffer<float>& rendered);

        /** The file to write; none means "KOBU_One_Second_Dump.wav" on the desktop. */
        juce::File dumpFile;

        /** Render the captured events before writing (cleared by the render). */
        std::atomic<bool> renderFirst { false };

        static juce::File getDefaultDumpFile();

    private:
        DebugLogger& logger;
        std::unique_ptr<DebugRenderer> renderer;

        JUCE_DECLARE_NON_COPYABLE (RecordDumper)
    };

    RecordDumper& getRecordDumper() noexcept                { return *dumper; }

    /** The audio that the dump writes, and the events that its first pass renders. */
    juce::AudioBuffer<float>& getCaptureBuffer() noexcept   { return captureBuffer; }
    KobuEventBuffer& getCaptureEvents() noexcept            { return captureEvents; }

private:
    friend class RecordDumper;

    /** The flush. */
    void timerCallback() override;

    template <typename Function>
    void callListeners (Function&& f);

    double getTimeNow() const noexcept;
    void fillBase (Message& m, Processor* p, int location, const juce::String& id) noexcept;
    void reportFileProblem (const juce::String& problem);

    MainController* mc;

    std::atomic<bool> enabled { false };
    std::atomic<int> numWrittenErrors { 0 };
    std::atomic<int> warningLevel { 2 };
    std::atomic<int> callbackIndex { 0 };
    std::atomic<int> messageCounter { 0 };
    std::atomic<double> startTimeMs { 0.0 };
    std::atomic<double> lastSampleRate { -1.0 };
    std::atomic<int> lastBlockSize { -1 };

    juce::File logFile;
    bool fileProblemReported = false;
    juce::String hostDescription { "Unknown" };
    bool loadedAsAudioUnit = false;

    mutable juce::CriticalSection messageLock;
    juce::Array<StringMessage> pendingMessages;

    mutable juce::CriticalSection parameterLock;
    juce::Array<ParameterChange> pendingParameterChanges;

    /** Whether the calling thread may allocate room for a record (any but an audio thread). */
    bool mayAllocateOnThisThread() const noexcept;

    /** Makes room ready in every list that the audio thread appends to (message thread). */
    void reserveRecordRoom();

    DebugRecordList<Failure> pendingFailures { failureRoom, numReadySegments };
    DebugRecordList<Event> pendingEvents { recordRoom, numReadySegments };
    DebugRecordList<PerformanceWarning> pendingWarnings { recordRoom, numReadySegments };
    DebugRecordList<AudioSettingChange> pendingSettingChanges { audioSettingChangeRoom, numReadySegments };

    juce::CriticalSection stackTraceLock;
    juce::String audioLockStackTrace;

    juce::Array<juce::WeakReference<Listener>> listeners;

    juce::AudioBuffer<float> captureBuffer;
    KobuEventBuffer captureEvents;
    std::unique_ptr<RecordDumper> dumper;

    JUCE_DECLARE_NON_COPYABLE (DebugLogger)
};

} // namespace kobu
