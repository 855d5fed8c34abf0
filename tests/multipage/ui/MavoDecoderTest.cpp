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

} // namespace kobu::multipage::test
