// The debug logger: its log files with their header and system description, the text of its
// records and the order of a flush, the per-block records of the audio callback, the
// performance warnings on a clock the test moves, the buffer range check, the cap of 200
// written errors, records dropped when a list is full, the stack trace of a priority
// inversion, problems with the log folder, the "EnableDebugMode" setting and the audio dump.

#include "ControllerTestHelpers.h"

#include "core/presets/FrontInterface.h"
#include "core/settings/KobuSettingsData.h"
#include "frontend/controller/DebugLogger.h"

#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kobu::test
{

namespace debugLoggerTest
{
    /** A clock that only moves when the test moves it. */
    inline std::atomic<double>& fakeNow()
    {
        // Function-local, so it is set up on first use and then shared by all tests of the
        // process. A test that needs an elapsed time therefore reads the current value first
        // instead of assuming 1000. It is atomic because blocks rendered on other threads use it
        // too.
        static std::atomic<double> now { 1000.0 };
        return now;
    }

    // A free function, because the logger takes its clock as a function pointer.
    inline double readFakeClock() noexcept         { return fakeNow().load(); }

    // Counts the logger's notifications. The members are not synchronised, so they suit
    // notifications that arrive on the thread that runs the test.
    struct ListenerCounts : public DebugLogger::Listener
    {
        void loggingStarted() override              { ++started; }
        void loggingStopped() override              { ++stopped; }
        void errorsWritten() override               { ++errors; }
        // Keeps the states in order of arrival, so that a test can compare the whole sequence,
        // such as 2 followed by 3.
        void recordingStateChanged (int s) override { states.add (s); }

        int started = 0, stopped = 0, errors = 0;
        juce::Array<int> states;
    };

    /** A ramp generator whose rendering takes as long on the fake clock as the test says. */
    struct SlowSynth : public RampSynth
    {
        using RampSynth::RampSynth;

        // Moves the clock inside the render call, so that a time measurement around the block sees
        // the chosen duration. A load followed by a store is enough as long as one thread at a
        // time moves the clock.
        void renderWithModulators (juce::AudioBuffer<float>& output, KobuEventBuffer& events) override
        {
            fakeNow().store (fakeNow().load() + renderMilliseconds.load());
            RampSynth::renderWithModulators (output, events);
        }

        // At 0 a block takes no time on the fake clock, so tests that do not set this get no
        // performance warnings from rendering.
        std::atomic<double> renderMilliseconds { 0.0 };
    };

    /** A module that declares itself the interface, as the interface script processor does. */
    struct InterfaceSynth : public RampSynth,
                            public FrontInterface
    {
        using RampSynth::RampSynth;
    };

    // Counts matches that do not overlap, since the search goes on behind each match: "aa" is
    // found twice in "aaaa", at 0 and at 2.
    inline int countOccurrences (const juce::String& text, const juce::String& what)
    {
        int n = 0;

        for (int i = text.indexOf (what); i >= 0; i = text.indexOf (i + what.length(), what))
            ++n;

        return n;
    }
} // namespace debugLoggerTest

using namespace debugLoggerTest;

//==============================================================================
class DebugLoggerTest : public ::testing::Test
{
protected:
    // The clock and the pending warning location are static and outlive a fixture, so both are set
    // here before the first block. A location left over from another test would hold back warnings
    // in this one.
    void SetUp() override
    {
        DebugLogger::setClock (&readFakeClock);
        DebugLogger::getPendingWarningLocation().store (0);
        // Log files are numbered when earlier ones exist, so the folder has to be gone for the
        // first start to get the plain file name. This also removes a plain file of that name,
        // which one of the tests puts there.
        DebugLogger::getApplicationSupportFolder().getChildFile ("KOBU").deleteRecursively();

        synth = std::make_unique<SlowSynth> (&mc);
        mc.setMainSynthChain (synth.get());
        mc.prepareToPlay (44100.0, 512);
        logger.addListener (&counts);
    }

    // Undoes the set-up. The listener goes first, so the stop below is not counted.
    void TearDown() override
    {
        logger.removeListener (&counts);
        logger.stopLogging();
        // The controller was given a raw pointer, so the generator is detached before it is
        // destroyed.
        mc.setMainSynthChain (nullptr);
        synth.reset();
        DebugLogger::setClock (nullptr);
        DebugLogger::getPendingWarningLocation().store (0);
    }

    // Reads the file on disk: a record that is still pending does not show up here until a flush
    // has written it.
    juce::String readLog() const        { return logger.getLogFile().loadFileAsString(); }

    /** The text that the flush appended after the header and the system description. */
    juce::String readRecords() const
    {
        // Cuts at the last line of the system description, which has to match to the character.
        // Without that line the result is empty, and a check that some text is absent would then
        // pass without proving anything.
        const auto text = readLog();
        return text.fromFirstOccurrenceOf ("Sandboxed: ** No**  \n\n", false, false);
    }

    // Renders one block straight through the audio callback, with the given messages at sample 0.
    // The buffers are local, so a test can also call it from a thread of its own.
    void renderBlock (std::initializer_list<juce::MidiMessage> events = {}, int numSamples = 512)
    {
        juce::MidiBuffer midi;

        for (const auto& m : events)
            midi.addEvent (m, 0);

        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        // Reserved before the callback, so that the buffer need not grow during it while its
        // content stays within this size.
        midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);
        mc.processAudioBlock (buffer, midi);
    }

    // Declared first because the logger reference is taken from it and the generator points to it.
    // Members are destroyed in reverse order, so the controller outlives both the generator and
    // the listener.
    MainController mc;
    DebugLogger& logger = mc.getDebugLogger();
    std::unique_ptr<SlowSynth> synth;
    ListenerCounts counts;
};

//==============================================================================
TEST_F (DebugLoggerTest, EveryStartMakesANewFileWithTheHeaderAndTheSystemDescription)
{
    logger.startLogging();
    const auto first = logger.getLogFile();
    // Read without a flush: the start itself writes the header and the description.
    const auto firstText = first.loadFileAsString();

    EXPECT_EQ (first.getFileName(), "Debuglog.txt");
    EXPECT_EQ (first.getParentDirectory(), DebugLogger::getApplicationSupportFolder().getChildFile ("KOBU/Logs"));
    EXPECT_TRUE (firstText.startsWith ("# Debug Log file\n\n\nProduct: **Quillmere Audio - Quillmere**  \nVersion: **"));
    EXPECT_TRUE (firstText.contains ("**  \nTime created: **"));
    EXPECT_TRUE (firstText.contains ("\n\n## System specification\n\nDevice: **" + juce::SystemStats::getDeviceDescription() + "**  \n"));

    for (const auto* line : { "\nUser name: **", "\nCPU vendor: **", "\nCPU cores: **", "\nCPU speed: **", "\nMemory size: **",
                              "\nPage size: **", "\nHost: **", "\nHost Path: **" })
        EXPECT_TRUE (firstText.contains (line)) << line;

    EXPECT_TRUE (firstText.contains ("\nOS: **" + juce::SystemStats::getOperatingSystemName() + " 64bit**  \n"));
    // Nothing follows the description yet, which is also what readRecords() relies on to find the
    // first record.
    EXPECT_TRUE (firstText.endsWith ("Process bit architecture: **64 bit**  \nSandboxed: ** No**  \n\n"));
    EXPECT_FALSE (firstText.contains ("Plugin Format"));
    EXPECT_EQ (counts.started, 1);

    // A start and a stop before the first tick: the file holds the header and the
    // description only, and what is pending waits for the next start's file.
    logger.logMessage ("kept for the next file");
    // Stopping does not write what is pending. The message stays in its list and goes to the file
    // that is current at the next flush.
    logger.stopLogging();
    EXPECT_EQ (counts.stopped, 1);
    EXPECT_FALSE (readRecords().contains ("kept for the next file"));

    logger.startLogging();
    // The first file still exists, so the second start takes a numbered name and leaves the first
    // as it was.
    EXPECT_EQ (logger.getLogFile().getFileName(), "Debuglog(2).txt");
    logger.flush();

    EXPECT_EQ (first.loadFileAsString(), firstText);
    // The message made before the stop is the first record of the new file.
    EXPECT_TRUE (readRecords().startsWith ("kept for the next file(CI: `"));
}

TEST_F (DebugLoggerTest, RecordsHaveTheirTexts)
{
    // The clock is shared between tests, so the elapsed time is built from its present value: 1234
    // ms after the start is printed as 1.23 seconds.
    const auto start = fakeNow().load();
    logger.startLogging();
    fakeNow().store (start + 1234.0);

    // The location text joins the module's id, the given id and the name of the location: "Ramp",
    // "fx" and "ScriptFXRendering".
    auto click = logger.makeFailure (synth.get(), (int) DebugLogger::Location::ScriptFXRendering,
                                     DebugLogger::FailureType::ClickLeft, "fx", 40.0);
    // Set by hand, so that the expected text does not depend on how many blocks have been
    // rendered.
    click.callbackIndex = 7;
    EXPECT_EQ (click.toString (-1), "### ClickLeft\n- Time: **1.23**   / CallbackIndex: **7**  \n"
                                    "- Location: `Ramp::fx::ScriptFXRendering`  \n- AdditionalInfo: **40.000**  \n\n");

    // A failure that was never filled in has a text of its own instead of a heading with empty
    // fields.
    DebugLogger::Failure empty;
    EXPECT_EQ (empty.toString (-1), "All OK");

    // Numbers without a name fall back to the "Unknown" texts instead of failing. The additional
    // info is left at its default here, and its line is left out of the text.
    DebugLogger::Failure unknown;
    unknown.failureType = 99;
    unknown.location = 99;
    EXPECT_EQ (unknown.toString (-1), "### Unknown failure\n- Time: **0.00**   / CallbackIndex: **0**  \n- Location: `Unknown Location`  \n\n");

    // Both values are printed as whole numbers, 44100.0 as 44100. The old value -1 is what the
    // first block after a start logs.
    DebugLogger::AudioSettingChange rate;
    rate.settingType = (int) DebugLogger::FailureType::SampleRateChange;
    rate.oldValue = -1.0;
    rate.newValue = 44100.0;
    EXPECT_EQ (rate.toString (-1), "### SampleRateChange\n- Time: **0.00**   / CallbackIndex: **0**  \n- Old: **-1**  \n- New: **44100**  \n\n");

    // For a note the first value is printed as a note name, 60 as C3. The controller event below
    // prints its number as it is.
    DebugLogger::Event note;
    note.callbackIndex = 3;
    note.e = KobuEvent (KobuEvent::Type::NoteOn, 2, 60, 100);
    note.e.setEventId (17);
    note.e.setTimestamp (24);
    EXPECT_EQ (note.toString (-1), "**NoteOn** CI: `3` ID: `17` TS: `24` V1: `C3`, V2: `100`, Ch: `2`  ");

    DebugLogger::Event cc;
    cc.e = KobuEvent (KobuEvent::Type::Controller, 1, 64, 127);
    EXPECT_TRUE (cc.toString (-1).contains ("V1: `64`, V2: `127`"));

    // The limit is a fraction and is multiplied by 100 for the text, 0.7 to 70.0%, while average
    // and peak are percentages already. The average keeps two decimals (12.345 gives 12.35), the
    // peak one (88.86 gives 88.9).
    DebugLogger::PerformanceWarning w;
    w.location = (int) DebugLogger::Location::MainRenderCallback;
    w.numVoices = 4;
    w.limit = 0.7f;
    w.average = 12.345f;
    w.peak = 88.86f;
    EXPECT_EQ (w.toString (-1), "### PerformanceWarning\n- Time: **0.00**   / CallbackIndex: **0**  \n"
                                "- Location: `MainRenderCallback`  \n- Voice Amount: **4**  \n"
                                "- Limit: `70.0%` Avg: `12.35%`, Peak: `88.9%`  ");

    DebugLogger::ParameterChange pc;
    pc.id = "Knob1";
    pc.value = 0.5;
    pc.callbackIndex = 9;
    EXPECT_EQ (pc.toString (-1), "**Parameter Change** ID: `Knob1` value: `0.5`  CI: `9`  ");
}

// One sample out of range is a click, more than one in the same block a burst, and the side picks
// the left or right type.
TEST_F (DebugLoggerTest, SamplesBeyond32OrNaNAreClicksOrBursts)
{
    // A type of -1 means that no failure is expected.
    struct Case { std::vector<float> samples; bool left; int type; double info; };

    using T = DebugLogger::FailureType;
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // The limit itself is still in range, so 32 and -32 report nothing. The info is the sample
    // furthest from zero, with its sign; for 50 and -50 the later one is expected. NaNs count as
    // bad samples, but a number wins as the extreme: NaN, 40, NaN is a burst with the info 40.
    const Case cases[] =
    {
        { { 0.0f, 40.0f, 0.5f },        true,  (int) T::ClickLeft,  40.0 },
        { { 40.0f, 0.0f, 40.0f },       true,  (int) T::BurstLeft,  40.0 },
        { { 50.0f, -50.0f, 0.0f },      true,  (int) T::BurstLeft,  -50.0 },
        { { -33.0f, 0.0f },             false, (int) T::ClickRight, -33.0 },
        { { 32.0f, -32.0f, 1.0f },      true,  -1,                  0.0 },
        { { 0.0f, nan, 0.5f },          true,  (int) T::ClickLeft,  nan },
        { { nan, 40.0f, nan },          false, (int) T::BurstRight, 40.0 },
    };

    logger.startLogging();

    for (const auto& c : cases)
    {
        // Empties the list of the previous case, so that entry 0 below belongs to this one.
        logger.flush();
        logger.checkSampleRange (synth.get(), 10, c.left, c.samples.data(), (int) c.samples.size(), {});
        const auto pending = logger.getPendingFailures();

        if (c.type < 0)
        {
            EXPECT_TRUE (pending.isEmpty());
            continue;
        }

        ASSERT_EQ (pending.size(), 1);
        EXPECT_EQ (pending[0].failureType, c.type);

        // A NaN is not equal to itself, so comparing it with EXPECT_EQ would fail even for the
        // right result.
        if (std::isnan (c.info))
            EXPECT_TRUE (std::isnan (pending[0].additionalInfo)) << "a NaN alone is its own extreme";
        else
            EXPECT_EQ (pending[0].additionalInfo, c.info);
    }

    logger.flush();
    const float one[] = { 40.0f };
    logger.checkSampleRange (synth.get(), (int) DebugLogger::Location::SampleRendering, true, one, 1, {});
    logger.flush();

    const auto text = readRecords();
    EXPECT_TRUE (text.contains ("### ClickLeft\n"));
    EXPECT_TRUE (text.contains ("- AdditionalInfo: **40.000**  \n"));
}

// Calls the injector many times on a fresh block, sorts each result by the kind of damage, and
// compares that with what the sample check reports for the same block.
TEST_F (DebugLoggerTest, InjectedGlitchesAreTheFaultsThatTheSampleCheckFinds)
{
    // The glitch creator of the script modules damages its channels with this injector.
    enum Kind { unchanged, allHuge, firstHuge, firstInfinite, firstNaN, numKinds };
    // Hides the fixture's listener of the same name within this test.
    int counts[numKinds] = {};
    int numFound[numKinds] = {};

    // Infinities and NaNs are excluded, because they are kinds of their own below. The bound is
    // the limit of the sample check.
    const auto isHuge = [] (float v) { return std::isfinite (v) && std::abs (v) > 32.0f; };
    // All values are in range and differ from each other, so an untouched block reports nothing
    // and a changed sample is noticed.
    const float input[] = { 0.1f, 0.2f, 0.3f, 0.4f };
    int numPending = 0;

    logger.startLogging();

    for (int n = 0; n < 20000; ++n)
    {
        float block[4];
        std::copy (std::begin (input), std::end (input), block);
        DebugLogger::fillWithGlitches (block, 4);

        // True when samples 1 to 3 are exactly as before, which separates damage to the first
        // sample from damage to the whole block.
        const bool restKept = std::equal (block + 1, block + 4, input + 1);
        Kind kind = unchanged;

        // A NaN first sample is unequal to the input and falls through to the next branch. What
        // fits none of the kinds ends the test, since FAIL returns from it.
        if (restKept && block[0] == input[0])
            kind = unchanged;
        else if (restKept && std::isnan (block[0]))
            kind = firstNaN;
        else if (restKept && std::isinf (block[0]) && block[0] > 0.0f)
            kind = firstInfinite;
        else if (restKept && isHuge (block[0]))
            kind = firstHuge;
        else if (std::all_of (std::begin (block), std::end (block), isHuge))
            kind = allHuge;
        else
            FAIL() << "call " << n << " damaged the block in another way: " << block[0] << ", " << block[1];

        ++counts[kind];

        // Nothing is flushed, so that the cap of written errors does not end the checks.
        logger.checkSampleRange (synth.get(), (int) DebugLogger::Location::ScriptFXRendering, true, block, 4, {});

        if (kind != unchanged)
        {
            // The list grows over the whole loop, so the difference is what this call added. A
            // report for an undamaged block would be added to the next damaged one and make its
            // sum too large, or show up in the size check after the loop when no damaged one
            // follows.
            const auto nowPending = logger.getPendingFailures().size();
            numFound[kind] += nowPending - numPending;
            numPending = nowPending;
        }
    }

    EXPECT_EQ (logger.getPendingFailures().size(), numPending) << "an undamaged block was reported";

    // Each fault at about 0.8 % of the calls (160 of 20000): far outside these bounds only
    // when the chances differ.
    for (int k = allHuge; k < numKinds; ++k)
    {
        EXPECT_GT (counts[k], 60) << "kind " << k;
        EXPECT_LT (counts[k], 300) << "kind " << k;
    }

    // Exactly one failure per damaged block, however many samples are bad: four huge samples still
    // make one burst.
    EXPECT_EQ (numFound[allHuge], counts[allHuge]) << "a burst each";
    EXPECT_EQ (numFound[firstHuge], counts[firstHuge]) << "a click each";
    EXPECT_EQ (numFound[firstInfinite], counts[firstInfinite]);
    EXPECT_EQ (numFound[firstNaN], counts[firstNaN]) << "a NaN is found although it compares with nothing";
}

// Follows one logging session through the callback. Nothing is flushed until the inversion has
// been logged, so the pending lists grow from step to step and the counts below include the
// earlier entries.
TEST_F (DebugLoggerTest, TheAudioCallbackLogsSettingsEventsAndLockedBlocks)
{
    // The audio runs before logging starts: the first block after the start logs the host's
    // rate and the engine's block length, each after -1.
    renderBlock();
    logger.startLogging();
    renderBlock();

    const auto settings = logger.getPendingAudioSettingChanges();
    ASSERT_EQ (settings.size(), 2);
    EXPECT_EQ (settings[0].settingType, (int) DebugLogger::FailureType::SampleRateChange);
    EXPECT_EQ (settings[0].oldValue, -1.0);
    EXPECT_EQ (settings[0].newValue, 44100.0);
    EXPECT_EQ (settings[1].settingType, (int) DebugLogger::FailureType::BufferSizeChange);
    EXPECT_EQ (settings[1].oldValue, -1.0);
    EXPECT_EQ (settings[1].newValue, 512.0);

    // Unchanged settings log nothing more; an aftertouch is no event record.
    renderBlock ({ juce::MidiMessage::aftertouchChange (1, 60, 20), juce::MidiMessage::channelPressureChange (1, 30) });
    EXPECT_EQ (logger.getPendingAudioSettingChanges().size(), 2);

    // Events already pending are allowed for: the check asks for at least one more and then looks
    // at the last entry.
    const auto numEventsBefore = logger.getPendingEvents().size();
    renderBlock ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    const auto events = logger.getPendingEvents();
    ASSERT_GE (events.size(), numEventsBefore + 1);
    EXPECT_TRUE (events.getLast().toString (-1).startsWith ("**NoteOn** CI: `"));
    EXPECT_TRUE (events.getLast().toString (-1).contains ("V1: `C3`, V2: `100`"));

    // A block of another length is the engine's block length from then on: the block after it
    // logs the change.
    renderBlock ({}, 256);
    EXPECT_EQ (logger.getPendingAudioSettingChanges().size(), 2);
    renderBlock ({}, 256);
    const auto resized = logger.getPendingAudioSettingChanges();
    ASSERT_EQ (resized.size(), 3);
    EXPECT_EQ (resized[2].settingType, (int) DebugLogger::FailureType::BufferSizeChange);
    EXPECT_EQ (resized[2].oldValue, 512.0);
    EXPECT_EQ (resized[2].newValue, 256.0);

    // A block that finds the audio lock taken is a priority inversion of the previous
    // callback; the trace the message thread left when it took the lock follows it once.
    {
        const RecursivePriorityMutex::ScopedLockType sl (mc.getAudioLock());

        // The block needs a thread of its own. The lock is recursive, so this thread would simply
        // get it again and no inversion would occur.
        std::thread audio ([this] { renderBlock(); });
        audio.join();
    }

    const auto failures = logger.getPendingFailures();
    ASSERT_EQ (failures.size(), 1);
    EXPECT_EQ (failures[0].failureType, (int) DebugLogger::FailureType::PriorityInversion);
    EXPECT_EQ (failures[0].callbackIndex, logger.getCallbackIndex() - 1);

    // A second inversion, logged by hand after the first has used up the trace. The text then has
    // two headings but one trace, and the second heading follows directly behind the closing fence
    // of the trace.
    logger.logFailure (logger.makeFailure (nullptr, 1, DebugLogger::FailureType::PriorityInversion, {}, 0.0));
    logger.flush();

    const auto text = readRecords();
    EXPECT_EQ (countOccurrences (text, "### PriorityInversion\n"), 2);
    EXPECT_EQ (countOccurrences (text, "#### Stack back trace"), 1);
    EXPECT_TRUE (text.contains ("- Location: `MainRenderCallback`  \n\n\n#### Stack back trace\n\n```\n"));
    EXPECT_TRUE (text.contains ("```\n\n### PriorityInversion\n"));

    // Nothing of this while logging is off.
    logger.stopLogging();
    renderBlock ({ juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) });
    EXPECT_TRUE (logger.getPendingEvents().isEmpty());
}

// Shows that asking the controller for the audio lock leaves a trace if the asking thread can have
// the lock at that moment, and none if another thread holds it.
TEST_F (DebugLoggerTest, OnlyAMessageThreadThatGetsTheAudioLockAtOnceLeavesItsTrace)
{
    logger.startLogging();
    renderBlock();

    // Taken from the engine's locks and not through the controller's getAudioLock(), because that
    // call is the one that leaves a trace. Locking through this reference keeps the helper below
    // from adding one.
    auto& audioLock = mc.getEngineLocks().getAudioLock();

    // Holds the lock here while another thread renders a block, which makes that block an
    // inversion. The join comes before the lock is released at the end of the scope.
    auto renderWhileTheLockIsTaken = [&]
    {
        const RecursivePriorityMutex::ScopedLockType sl (audioLock);
        std::thread audio ([this] { renderBlock(); });
        audio.join();
    };

    // The message thread asks for the lock while another thread holds it: that ask leaves no
    // trace for the block that later finds the lock taken.
    {
        // A handshake between the threads: the holder reports that it has the lock and keeps it
        // until it is told to let go.
        std::atomic<bool> held { false }, release { false };

        std::thread holder ([&]
        {
            audioLock.enter();
            held = true;

            while (! release)
                juce::Thread::yield();

            audioLock.exit();
        });

        // Bounds the wait to ten seconds, so that a holder that never gets the lock fails the test
        // instead of hanging it.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (! held && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::yield();

        // Not an ASSERT, because the lines below have to run in either case: returning before the
        // holder is released and joined would destroy a joinable std::thread, which ends the
        // process.
        EXPECT_TRUE (held.load()) << "the other thread never took the lock";
        // Called for its side effect; the result is not used. It has to return while the other
        // thread still holds the lock, since the release comes after it.
        mc.getAudioLock();
        release = true;
        holder.join();
    }

    renderWhileTheLockIsTaken();
    logger.flush();
    // The counts here and below cover the whole file, so they add up over the two parts: one
    // inversion without a trace, then a second one with it.
    EXPECT_EQ (countOccurrences (readRecords(), "### PriorityInversion\n"), 1);
    EXPECT_EQ (countOccurrences (readRecords(), "#### Stack back trace"), 0);

    // An ask that gets the lock leaves its trace, which the next such block carries.
    mc.getAudioLock();
    // The trace was left by the ask just above, outside the helper, and the inversion that this
    // call causes picks it up.
    renderWhileTheLockIsTaken();
    logger.flush();
    EXPECT_EQ (countOccurrences (readRecords(), "### PriorityInversion\n"), 2);
    EXPECT_EQ (countOccurrences (readRecords(), "#### Stack back trace"), 1);
}

TEST_F (DebugLoggerTest, SlowBlocksWarnAtTheThresholdOfTheirLevel)
{
    // 512 samples at 44.1 kHz last 11.61 ms: High warns above 8.13 ms, Low above 24.4 ms.
    logger.startLogging();

    struct Case { int level; double milliseconds; bool warns; };

    // Each level is tried just above and just below its threshold. Level 1 lies between the other
    // two, with its threshold between 16 and 17 ms.
    const Case cases[] = { { 2, 9.0, true }, { 2, 8.0, false }, { 0, 9.0, false }, { 0, 25.0, true }, { 1, 16.0, false }, { 1, 17.0, true } };

    for (const auto& c : cases)
    {
        logger.setWarningLevel (c.level);
        // Clears the warnings of the previous case, so that the count below belongs to this one.
        logger.flush();
        synth->renderMilliseconds.store (c.milliseconds);

        // Two blocks, because the second has to warn as well: a warning does not hold back the
        // next one from the same location.
        renderBlock();
        renderBlock();

        const auto warnings = logger.getPendingPerformanceWarnings();
        ASSERT_EQ (warnings.size(), c.warns ? 2 : 0) << "level " << c.level << ", " << c.milliseconds << " ms";

        if (c.warns)
        {
            EXPECT_EQ (warnings[0].location, (int) DebugLogger::Location::MainRenderCallback);
            // The peak is the share of the block's duration in percent: 9 ms of 11.61 ms is about
            // 77.5. The limit below stays a fraction, 0.7 times the factor of the level.
            EXPECT_NEAR (warnings[0].peak, c.milliseconds / (512.0 * 1000.0 / 44100.0) * 100.0, 0.01);
            EXPECT_FLOAT_EQ (warnings[0].limit, (float) (0.7 * DebugLogger::getLevelFactor (c.level)));
        }
    }

    logger.flush();
    EXPECT_TRUE (readRecords().contains ("### PerformanceWarning\n"));
    // The last case ended with a warning, whose location would hold back those of the part below.
    DebugLogger::getPendingWarningLocation().store (0);

    // After a warning of one location, no location warns until a scope of that one opens.
    logger.setWarningLevel (2);
    logger.flush();

    // The clock moves while the scope is open, and the scope measures when it is destroyed at the
    // end of the lambda.
    const auto slowScope = [this] (DebugLogger::Location l, double ms)
    {
        const DebugLogger::ScopedPerformanceWarning scope (synth.get(), l);
        fakeNow().store (fakeNow().load() + ms);
    };

    // 6 ms would pass in the main callback, where High warns above 8.13 ms, but is too long for
    // these two locations. The first scope warns and thereby holds back the second, so one warning
    // is pending.
    slowScope (DebugLogger::Location::SynthChainRendering, 6.0);
    slowScope (DebugLogger::Location::MasterEffectRendering, 6.0);
    EXPECT_EQ (logger.getPendingPerformanceWarnings().size(), 1);

    // Too short to warn itself, but opening a scope of the location that warned last lifts the
    // hold, and the next slow scope of the other location is reported.
    slowScope (DebugLogger::Location::SynthChainRendering, 0.0);
    slowScope (DebugLogger::Location::MasterEffectRendering, 6.0);

    const auto warnings = logger.getPendingPerformanceWarnings();
    ASSERT_EQ (warnings.size(), 2);
    EXPECT_EQ (warnings[0].location, (int) DebugLogger::Location::SynthChainRendering);
    EXPECT_EQ (warnings[1].location, (int) DebugLogger::Location::MasterEffectRendering);
}

// Logs the kinds in another order than the one in which a flush writes them, so that the positions
// in the file show the order of the flush and not that of the calls.
TEST_F (DebugLoggerTest, AFlushWritesKindByKindAndCountsTheErrors)
{
    logger.startLogging();

    KobuEvent e (KobuEvent::Type::NoteOn, 1, 64, 90);
    logger.logEvent (e);
    logger.logMessage ("a message");

    // The condition passed is false, so each call makes a failure.
    for (int i = 0; i < 3; ++i)
        logger.checkAssertion (synth.get(), 1, false, 1.0 + i);

    logger.setWarningLevel (2);

    for (int i = 0; i < 2; ++i)
    {
        // Cleared in each round, so that no earlier warning holds back the one of this scope. The
        // scope ends with the round, after the clock has moved.
        DebugLogger::getPendingWarningLocation().store (0);
        const DebugLogger::ScopedPerformanceWarning scope (synth.get(), DebugLogger::Location::MainRenderCallback);
        fakeNow().store (fakeNow().load() + 100.0);
    }

    logger.logParameterChange (synth.get(), "ignored", 1.0);   // not the interface's module
    logger.flush();

    // Three assertions and two warnings make 5; the event and the message do not count as errors.
    // The listener is told once per flush, not once per error.
    EXPECT_EQ (logger.getNumWrittenErrors(), 5);
    EXPECT_EQ (counts.errors, 1);

    const auto text = readRecords();
    // indexOf gives -1 for a missing text. The first check below rules that out for the warning,
    // and as each later position has to be greater than the one before, the others cannot be
    // missing either.
    const auto warning = text.indexOf ("### PerformanceWarning");
    const auto event = text.indexOf ("**NoteOn**");
    const auto failure = text.indexOf ("### Assertion");
    const auto message = text.indexOf ("a message(CI:");

    EXPECT_GE (warning, 0);
    EXPECT_GT (event, warning);
    EXPECT_GT (failure, event);
    EXPECT_GT (message, failure);
    EXPECT_EQ (countOccurrences (text, "### Assertion"), 3);
    EXPECT_FALSE (text.contains ("ignored"));

    // A flush with nothing pending leaves the file alone.
    const auto size = logger.getLogFile().getSize();
    logger.flush();
    EXPECT_EQ (logger.getLogFile().getSize(), size);
    EXPECT_EQ (counts.errors, 1);
}

TEST_F (DebugLoggerTest, TwoHundredWrittenErrorsEndTheRecords)
{
    logger.startLogging();

    for (int i = 0; i < DebugLogger::maxNumWrittenErrors; ++i)
        logger.checkAssertion (synth.get(), 1, false, 1.0);

    // All of the failures are still pending here. The cap counts what is written, so it is this
    // flush that reaches it and ends logging.
    logger.flush();
    EXPECT_EQ (logger.getNumWrittenErrors(), 200);
    EXPECT_FALSE (logger.isLogging());

    logger.checkAssertion (synth.get(), 1, false, 1.0);
    logger.logEvent (KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));
    // After the cap a record is not even kept as pending, so a later start does not write it.
    EXPECT_TRUE (logger.getPendingFailures().isEmpty());
    EXPECT_TRUE (logger.getPendingEvents().isEmpty());

    // Messages are still kept, and a new start counts from 0.
    logger.logMessage ("still kept");
    EXPECT_EQ (logger.getPendingMessages().size(), 1);

    logger.startLogging();
    EXPECT_TRUE (logger.isLogging());
    EXPECT_EQ (logger.getNumWrittenErrors(), 0);
}

// Runs on the test's thread, which is not registered as an audio thread, in contrast to the next
// test.
TEST_F (DebugLoggerTest, EveryRecordBetweenTwoFlushesIsKept)
{
    // Three audio blocks of 100 note-ons each, through the audio callback; far more setting
    // changes and assertions than the lists start with; and messages made while logging is
    // off. The flush writes every one of them, and nothing is counted as dropped.
    constexpr int numBlocks = 3, notesPerBlock = 100, numExtra = 40;
    constexpr int numMessages = 1500, settingRoom = 16, failureRoom = 304;

    // Logged before the start, which is how these messages come to be made while logging is off.
    for (int i = 0; i < numMessages; ++i)
        logger.logMessage ("message " + juce::String (i));

    logger.startLogging();

    for (int b = 0; b < numBlocks; ++b)
    {
        juce::MidiBuffer midi;

        // The last note is at sample 396, inside the block of 512, and no note number occurs twice
        // in a block.
        for (int n = 0; n < notesPerBlock; ++n)
            midi.addEvent (juce::MidiMessage::noteOn (1 + n % 16, n % 128, (juce::uint8) 100), n * 4);

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);
        mc.processAudioBlock (buffer, midi);
    }

    for (int i = 0; i < settingRoom + numExtra; ++i)
        logger.logAudioSettingChange (DebugLogger::FailureType::SampleRateChange, 1.0, 2.0);

    // These 344 failures are more than the 200 errors that end logging, and still the single flush
    // below has to write all of them: the cap does not cut a flush short.
    for (int i = 0; i < failureRoom + numExtra; ++i)
        logger.checkAssertion (nullptr, 1, false, (double) i + 1.0);

    EXPECT_EQ (logger.getPendingEvents().size(), numBlocks * notesPerBlock);
    logger.flush();

    const auto text = readRecords();
    EXPECT_EQ (countOccurrences (text, "**NoteOn**"), numBlocks * notesPerBlock);

    // The first block of the start also logged the host's rate and block size.
    EXPECT_EQ (countOccurrences (text, "### SampleRateChange"), settingRoom + numExtra + 1);
    EXPECT_EQ (countOccurrences (text, "### Assertion"), failureRoom + numExtra);
    EXPECT_EQ (countOccurrences (text, "message "), numMessages);
    EXPECT_TRUE (text.contains ("message 0(CI: `"));
    EXPECT_TRUE (text.contains ("message 1499(CI: `"));
    EXPECT_FALSE (text.contains ("Dropped records"));
}

TEST_F (DebugLoggerTest, AnAudioThreadsSteadyLoadLosesNothingAfterItsFirstInterval)
{
    // 3,000 events in each interval between two flushes, sent by the audio callback on a
    // registered audio thread (which never allocates room): more than the room made ready when
    // logging starts. The first interval drops what found no room and says how many; the room
    // made ready after it holds them, and the same load then loses nothing.
    constexpr int numBlocks = 12, notesPerBlock = 250, numEvents = numBlocks * notesPerBlock;
    // The number of events that fit before the first flush. It has to stay below the 3,000 of an
    // interval, or the first interval would have nothing to drop.
    constexpr int startRoom = DebugLogger::recordRoom * (1 + DebugLogger::numReadySegments);

    logger.startLogging();
    HostAudioThread audioThread;

    const auto renderInterval = [&]
    {
        return audioThread.call ([&]
        {
            // Registered from inside the call, because the id has to be that of the thread that
            // renders, and removed again on the same thread at the end.
            mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());

            for (int b = 0; b < numBlocks; ++b)
            {
                juce::MidiBuffer midi;
                midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);

                // The last note is at sample 498, so all 250 fall inside the block of 512.
                for (int n = 0; n < notesPerBlock; ++n)
                    midi.addEvent (juce::MidiMessage::noteOn (1 + n % 16, n % 128, (juce::uint8) 100), n * 2);

                juce::AudioBuffer<float> buffer (2, 512);
                buffer.clear();
                mc.processAudioBlock (buffer, midi);
            }

            mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
        });
    };

    // The length of the text already looked at. Each interval then checks just what its own flush
    // has appended.
    int written = 0;

    for (int interval = 0; interval < 4; ++interval)
    {
        SCOPED_TRACE ("interval " + juce::String (interval + 1));
        ASSERT_TRUE (renderInterval());
        // Runs on the test's thread between two intervals, while the audio thread is idle. It
        // empties the list and makes the room for the next interval.
        logger.flush();

        const auto text = readRecords().substring (written);
        written += text.length();

        // What exceeds the first room is dropped in the first interval; from the second on the
        // expected loss is 0 under the same load.
        const auto numDropped = interval == 0 ? numEvents - startRoom : 0;
        EXPECT_EQ (countOccurrences (text, "**NoteOn**"), numEvents - numDropped);

        if (numDropped > 0)
            EXPECT_TRUE (text.contains ("**Dropped records** Event: `" + juce::String (numDropped) + "`")) << text.getLastCharacters (300);
        else
            EXPECT_FALSE (text.contains ("Dropped records"));
    }
}

TEST_F (DebugLoggerTest, ParameterChangesOfTheInterfaceKeepTheLatestValue)
{
    // Serves as the sender of the changes and is not part of the rendered tree. Being of this
    // class is not enough: it also has to be switched on as the interface.
    InterfaceSynth ui (&mc);
    ui.setFrontInterface (true);

    logger.startLogging();
    logger.logParameterChange (&ui, "Knob1", 0.25);
    logger.logParameterChange (&ui, "Button", true);
    // Replaces the pending value of the same id and keeps its place in the list: two entries
    // remain, with Knob1 first at 0.75.
    logger.logParameterChange (&ui, "Knob1", 0.75);

    const auto pending = logger.getPendingParameterChanges();
    ASSERT_EQ (pending.size(), 2);
    EXPECT_EQ (pending[0].id, "Knob1");
    EXPECT_EQ ((double) pending[0].value, 0.75);

    logger.flush();
    const auto text = readRecords();
    EXPECT_TRUE (text.contains ("**Parameter Change** ID: `Knob1` value: `0.75`  CI: `"));
    EXPECT_EQ (countOccurrences (text, "ID: `Knob1`"), 1);

    // The switch is looked at when a change is logged, so the same module is ignored from here on.
    ui.setFrontInterface (false);
    logger.logParameterChange (&ui, "Knob1", 0.5);
    EXPECT_TRUE (logger.getPendingParameterChanges().isEmpty());
}

TEST_F (DebugLoggerTest, ALogFolderThatCannotBeMadeIsReportedOnce)
{
    // A file where the folder should be.
    auto blocker = DebugLogger::getApplicationSupportFolder().getChildFile ("KOBU");
    // The parent may not exist yet, and without it the file that blocks the folder could not be
    // written.
    blocker.getParentDirectory().createDirectory();
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));

    logger.startLogging();
    logger.logMessage ("nowhere to go");
    logger.flush();
    logger.logMessage ("nowhere either");
    logger.flush();

    juce::StringArray errors;
    mc.getConsoleHandler().takeMessages ([&] (const CodeHandler::ConsoleMessage& m)
    {
        if (m.text.startsWith ("Debug log: "))
            errors.add (m.text);
    });

    // One message, although the start and two flushes all ran without a folder to write to.
    ASSERT_EQ (errors.size(), 1);
    EXPECT_TRUE (errors[0].contains ("could not be created"));
    EXPECT_EQ (blocker.loadFileAsString(), "in the way");
    // Removed so that the folder can be made again by whatever logs next.
    blocker.deleteFile();
}

TEST_F (DebugLoggerTest, TheDebugModeSettingStartsAndStopsLogging)
{
    KobuSettings::Data data (&mc);

    data.settingWasChanged ("EnableDebugMode", "Yes");
    EXPECT_TRUE (logger.isLogging());
    EXPECT_TRUE (logger.getLogFile().existsAsFile());

    data.settingWasChanged ("EnableDebugMode", "No");
    EXPECT_FALSE (logger.isLogging());
}

TEST_F (DebugLoggerTest, TheDumpWritesTheCaptureAsAStereoWavFile)
{
    auto& capture = logger.getCaptureBuffer();
    capture.setSize (2, 441);

    for (int s = 0; s < 441; ++s)
    {
        // A ramp on the left and a constant on the right, so that swapped channels or shifted
        // samples would show when the file is read back.
        capture.setSample (0, s, (float) s / 441.0f);
        capture.setSample (1, s, -0.5f);
    }

    auto& dumper = logger.getRecordDumper();
    dumper.dumpFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("dump.wav");
    // An existing file has to be replaced: the reader below would not open the file if the old
    // text were still at its start.
    ASSERT_TRUE (dumper.dumpFile.replaceWithText ("an old dump"));

    // The dump is written from the message loop, so the test has to run that loop. The listener's
    // state 3 tells that the file is complete.
    dumper.triggerAsyncUpdate();
    ASSERT_TRUE (runMessageLoopUntil ("the dump to be written", [this] { return counts.states.contains (3); }));

    // The dump uses up the capture: no samples are left, while the two channels stay.
    EXPECT_EQ (capture.getNumChannels(), 2);
    EXPECT_EQ (capture.getNumSamples(), 0);

    juce::WavAudioFormat wav;
    // The stream is handed over with release(): the reader owns it, and the flag makes the format
    // delete it if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (dumper.dumpFile.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 441);
    EXPECT_EQ (reader->sampleRate, 44100.0);

    juce::AudioBuffer<float> back (2, 441);
    reader->read (&back, 0, 441, 0, true, true);
    // The tolerance is far above one step of a 24-bit sample, about 1.2e-7, and far below the
    // ramp's step of 1/441.
    EXPECT_NEAR (back.getSample (0, 220), 220.0f / 441.0f, 1.0e-5f);
    EXPECT_NEAR (back.getSample (1, 100), -0.5f, 1.0e-5f);
    // State 2 belongs to rendering before the dump, which was not asked for here.
    EXPECT_FALSE (counts.states.contains (2));
}

TEST_F (DebugLoggerTest, AnOversamplingEngineDumpsAtTheHostsRate)
{
    // The tree runs at twice the host's rate; what is captured and rendered is at the host's.
    mc.setMinimumSampleRate (88200.0);
    // Prepared again after the minimum rate was raised, which gives the factor 88200 / 44100 = 2.
    mc.prepareToPlay (44100.0, 512);
    ASSERT_EQ (mc.getOversamplingFactor(), 2);

    logger.getCaptureBuffer().setSize (2, 441);
    // setSize() does not clear new samples, so the content is defined here.
    logger.getCaptureBuffer().clear();

    auto& dumper = logger.getRecordDumper();
    dumper.dumpFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("oversampled.wav");
    dumper.triggerAsyncUpdate();
    ASSERT_TRUE (runMessageLoopUntil ("the dump to be written", [this] { return counts.states.contains (3); }));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (dumper.dumpFile.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // At the engine's rate the header would say 88200. The 441 captured samples are written as
    // they are, neither doubled nor halved.
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 441);
}

TEST_F (DebugLoggerTest, TheDumpRendersTheCapturedEventsFirstWhenAsked)
{
    auto& dumper = logger.getRecordDumper();
    dumper.dumpFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("rendered.wav");

    auto on = KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100);
    auto off = KobuEvent (KobuEvent::Type::NoteOff, 1, 60, 0);
    // 4410 samples are 100 ms at 44.1 kHz, so the two events span more than one block of 512.
    off.setTimestamp (4410);
    logger.getCaptureEvents().addEvent (on);
    logger.getCaptureEvents().addEvent (off);

    // Set before the update is triggered, because the dump reads it when the message loop gets to
    // it.
    dumper.renderFirst.store (true);
    dumper.triggerAsyncUpdate();
    ASSERT_TRUE (runMessageLoopUntil ("the rendered dump to be written", [this] { return counts.states.contains (3); }));

    EXPECT_EQ (counts.states, juce::Array<int> ({ 2, 3 }));
    // The request holds for one dump: the flag is reset and the captured events are used up.
    EXPECT_FALSE (dumper.renderFirst.load());
    EXPECT_EQ (logger.getCaptureEvents().getNumUsed(), 0);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (dumper.dumpFile.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    // A lower bound, since the rendering has to reach the note-off but may go on beyond it.
    EXPECT_GE (reader->lengthInSamples, 4410);
}

} // namespace kobu::test
