// The debug logger under load: an audio thread logs events, a loading thread logs failures
// and messages, and the message thread logs messages while it flushes again and again. Every
// record ends up in the log exactly once, or in the count of dropped records.

#include "frontend/controller/DebugLogger.h"
#include "frontend/controller/MainController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace kobu::test
{

namespace debugLoggerStress
{
    /** How often each key appears in the log's lines that start with the prefix, the key
        being the text between the two markers; and the sum of the dropped counts of the kind.
    */
    struct Tally
    {
        std::map<juce::String, int> seen;
        int dropped = 0;
    };

    inline Tally tally (const juce::StringArray& lines, const juce::String& prefix, const juce::String& before,
                        const juce::String& after, const juce::String& droppedKind)
    {
        Tally t;

        for (const auto& line : lines)
        {
            if (line.startsWith (prefix))
                ++t.seen[line.fromFirstOccurrenceOf (before, false, false).upToFirstOccurrenceOf (after, false, false)];

            if (line.startsWith ("**Dropped records** " + droppedKind + ": `"))
                t.dropped += line.fromFirstOccurrenceOf ("`", false, false).getIntValue();
        }

        return t;
    }
} // namespace debugLoggerStress

TEST (DebugLoggerStress, EveryRecordIsWrittenOnceOrCountedAsDropped)
{
    using namespace debugLoggerStress;

    MainController mc;
    auto& logger = mc.getDebugLogger();
    logger.startLogging();

    constexpr int numEvents = 6000, numFailures = 150, numLoadingMessages = 1500, numMessages = 500;

    std::atomic<int> running { 2 };

    std::thread audio ([&]
    {
        for (int i = 1; i <= numEvents; ++i)
        {
            KobuEvent e (KobuEvent::Type::NoteOn, 1, 60, 100);
            e.setEventId ((uint16_t) i);
            logger.logEvent (e);
        }

        running.fetch_sub (1);
    });

    std::thread loading ([&]
    {
        for (int i = 0; i < numLoadingMessages; ++i)
        {
            if (i < numFailures)
                logger.checkAssertion (nullptr, (int) DebugLogger::Location::SampleMapLoading, false, 1000.0 + i);

            logger.logMessage ("loading " + juce::String (i));
        }

        running.fetch_sub (1);
    });

    int numSent = 0;

    while (running.load() > 0)
    {
        if (numSent < numMessages)
            logger.logMessage ("message " + juce::String (numSent++));

        logger.flush();
    }

    while (numSent < numMessages)
        logger.logMessage ("message " + juce::String (numSent++));

    audio.join();
    loading.join();
    logger.flush();

    juce::StringArray lines;
    lines.addLines (logger.getLogFile().loadFileAsString());

    const auto events = tally (lines, "**NoteOn**", "ID: `", "`", "Event");
    const auto failures = tally (lines, "- AdditionalInfo: **", "**", ".", "Failure");
    const auto loadingMessages = tally (lines, "loading ", "loading ", "(", "StringMessage");
    const auto messages = tally (lines, "message ", "message ", "(", "StringMessage");

    const auto checkOnce = [] (const Tally& t, const char* kind)
    {
        for (const auto& [key, count] : t.seen)
            EXPECT_EQ (count, 1) << kind << " " << key << " was written " << count << " times";
    };

    checkOnce (events, "event");
    checkOnce (failures, "failure");
    checkOnce (loadingMessages, "message");
    checkOnce (messages, "message");

    EXPECT_EQ ((int) events.seen.size() + events.dropped, numEvents);
    EXPECT_EQ ((int) failures.seen.size() + failures.dropped, numFailures);
    EXPECT_EQ ((int) (loadingMessages.seen.size() + messages.seen.size()) + messages.dropped,
               numLoadingMessages + numMessages);
}

} // namespace kobu::test
