// The dialog action that installs a sample archive: what it extracts, and what its cleanup
// deletes afterwards.

#include "../../streaming/codec/ArchiveTestHelpers.h"

#include "multipage/factory/ui/MavoDecoder.h"
#include "multipage/ui/Dialog.h"
#include "TaskJobRunner.h"

#include <gtest/gtest.h>

namespace kobu::multipage::test
{

namespace mavo_decoder_test
{
    juce::var makeInfo (const juce::File& source, const juce::File& target, bool cleanup)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("Source", source.getFullPathName());
        o->setProperty ("Target", target.getFullPathName());
        o->setProperty ("Cleanup", cleanup);
        return juce::var (o);
    }

    /** Every MavoArchive line of the state's log, on the message thread. */
    struct ArchiveLog
    {
        explicit ArchiveLog (State& s)
        {
            s.eventBroadcaster.addListener (*this, [] (ArchiveLog& l, MessageType t, const juce::String& text)
            {
                if (t == MessageType::MavoArchive)
                    l.lines.add (text);
            });
        }

        juce::StringArray lines;
        JUCE_DECLARE_WEAK_REFERENCEABLE (ArchiveLog)
    };
} // namespace mavo_decoder_test

// A library ships as Lib.kr1 and Lib.kr2 beside other files of the same name (its manual,
// a copy of the first part the user kept): the cleanup after a complete extraction deletes the
// archive's parts and only those.
TEST (MultipageMavoDecoder, TheCleanupDeletesTheArchivesPartsAndNothingElse)
{
    kobu::test::TemporaryFolder folder;
    const auto downloads = folder.getFolder().getChildFile ("Downloads");
    const auto target = folder.getFolder().getChildFile ("Samples");
    ASSERT_TRUE (downloads.createDirectory());

    const auto signal = mavo::test::PcmSignal::make (2, 20000, 3);
    const auto firstPart = mavo::test::ArchiveBuilder (downloads.getChildFile ("Lib.kr1"))
                               .metadata().monolith ("Lib.ch1", signal.toFlac(), 2).end().write();

    const auto manual = downloads.getChildFile ("Lib.pdf");
    const auto keptCopy = downloads.getChildFile ("Lib.kr1.bak");
    ASSERT_TRUE (manual.replaceWithText ("the manual"));
    ASSERT_TRUE (keptCopy.replaceWithText ("a copy"));

    State::Ptr state (new State (juce::JSON::parse (R"({"Children": [{"Type": "List"}]})")));
    const juce::ScopeGuard shutDown { [&state] { state->shutDown(); } };

    const auto r = runTaskJob (*state, factory::MavoDecoder::performTaskStatic,
                               mavo_decoder_test::makeInfo (firstPart, target, true));

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_TRUE (target.getChildFile ("Lib.ch1").existsAsFile());

    EXPECT_FALSE (firstPart.exists());
    EXPECT_FALSE (downloads.getChildFile ("Lib.kr2").exists());
    EXPECT_TRUE (manual.existsAsFile()) << "a file that only shares the archive's name is no part of it";
    EXPECT_TRUE (keptCopy.existsAsFile());
}

// The state is the archiver's listener: an extraction that a dialog's task runs reports its
// steps into the dialog's log as archive lines, a failure included, and the task's bar follows
// the progress that "UseTotalProgress" chooses: a complete extraction ends it at 1, and one that
// stops where the second of two parts turns out damaged leaves the whole at one half and the
// part just begun at nothing.
TEST (MultipageMavoDecoder, TheStateLogsTheArchiversReportsAndTheTaskShowsTheChosenProgress)
{
    kobu::test::TemporaryFolder folder;
    const auto signal = mavo::test::PcmSignal::make (2, 20000, 3);

    const auto complete = folder.getFolder().getChildFile ("Complete");
    const auto damaged = folder.getFolder().getChildFile ("DamagedPart");
    ASSERT_TRUE (complete.createDirectory());
    ASSERT_TRUE (damaged.createDirectory());

    for (const auto& f : { complete, damaged })
        mavo::test::ArchiveBuilder (f.getChildFile ("Lib.kr1")).metadata().monolith ("Lib.ch1", signal.toFlac(), 2).end().write();

    ASSERT_TRUE (damaged.getChildFile ("Lib.kr2").replaceWithText ("not the rest of the monolith"));

    const struct { const juce::File archive; bool useTotal; bool succeeds; double shown; } cases[] = {
        { complete, true, true, 1.0 },
        { complete, false, true, 1.0 },
        { damaged, true, false, 0.5 },
        { damaged, false, false, 0.0 },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.archive.getFileName() + (c.useTotal ? ", total progress" : ", part progress"));

        State::Ptr state (new State (juce::JSON::parse (R"({"Children": [{"Type": "List"}]})")));
        const juce::ScopeGuard shutDown { [&state] { state->shutDown(); } };
        mavo_decoder_test::ArchiveLog log (*state);

        auto info = mavo_decoder_test::makeInfo (c.archive.getChildFile ("Lib.kr1"),
                                                 folder.getFolder().getChildFile ("Target" + juce::String (++n)), false);
        info.getDynamicObject()->setProperty ("UseTotalProgress", c.useTotal);

        using WaitJob = factory::BackgroundTask::WaitJob;
        std::atomic<double> shownProgress { -1.0 };

        const auto r = runTaskJob (*state, [&shownProgress] (WaitJob& job)
        {
            auto result = factory::MavoDecoder::performTaskStatic (job);
            shownProgress = job.progress.load();
            return result;
        }, info);

        EXPECT_EQ (r.wasOk(), c.succeeds) << r.getErrorMessage();
        EXPECT_TRUE (log.lines.contains ("Extracting Lib.ch1")) << log.lines.joinIntoString (" | ");
        EXPECT_TRUE (log.lines.contains ("New Part Lib.kr2")) << log.lines.joinIntoString (" | ");
        EXPECT_EQ (shownProgress.load(), c.shown);
    }

    // A damaged archive: the archiver's error reaches the log before the task fails.
    const auto notAnArchive = folder.getFolder().getChildFile ("Damaged.kr1");
    ASSERT_TRUE (notAnArchive.replaceWithText ("not an archive"));

    State::Ptr state (new State (juce::JSON::parse (R"({"Children": [{"Type": "List"}]})")));
    const juce::ScopeGuard shutDown { [&state] { state->shutDown(); } };
    mavo_decoder_test::ArchiveLog log (*state);

    const auto r = runTaskJob (*state, factory::MavoDecoder::performTaskStatic,
                               mavo_decoder_test::makeInfo (notAnArchive, folder.getFolder().getChildFile ("C"), false));

    EXPECT_EQ (r.getErrorMessage(), "MAVO extraction failed");
    EXPECT_FALSE (log.lines.isEmpty());
}

} // namespace kobu::multipage::test
