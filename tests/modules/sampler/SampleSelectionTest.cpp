// Selecting a sampler's sounds by pattern: replace, "add:", "sub:", "&", invalid expressions
// and expressions whose search passes the bound, on a sampler with a map of named files.

#include "SamplerModuleTestHelpers.h"

#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/SampleSelection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu::test::sampler
{

// Runs pattern strings through selectSoundsByPattern on a sampler of five named sounds and
// compares the selection that results. SetUp loads the map before each test; apply() feeds
// patterns one after another into the shared selection member, so a later pattern works on what
// the earlier ones left, and names() turns the result into short names for comparison. The other
// tests read the returned Result when a search is stopped, count the callbacks of a derived
// selection, and call the function while another thread holds the sampler's sound lock.
class SampleSelectionTest : public SamplerModuleFixture
{
protected:
    void SetUp() override
    {
        SamplerModuleFixture::SetUp();

        // The order of these samples is part of the tests: a single pattern lists its matches in
        // this order, so "soft" gives Piano_C3_soft, Piano_C4_soft, Harp_C3_soft. Moving or adding
        // a sample changes the expected lists below.
        getMap().loadFromTree (makeMap ("Selection", { makeGroupSample ("Piano_C3_soft.wav", 1),
                                                       makeGroupSample ("Piano_C3_loud.wav", 1),
                                                       makeGroupSample ("Piano_C4_soft.wav", 1),
                                                       makeGroupSample ("Harp_C3_soft.wav", 1),
                                                       makeGroupSample ("Harp_G4_loud.wav", 1) }));
        // A fatal failure in SetUp keeps the test body from running, so no test compares names
        // against a half-loaded map.
        ASSERT_EQ (sampler->getNumSamplerSounds(), 5);
    }

    /** The selected sounds as short names ("Piano_C3_soft"), in selection order. */
    static juce::StringArray names (const SoundSelection& selection)
    {
        juce::StringArray result;

        // Strips a reference such as "{PROJECT_FOLDER}Piano_C3_soft.wav" down to "Piano_C3_soft".
        // Each step returns the whole string when its separator is not found, so a name without a
        // wildcard or a folder passes through unchanged.
        for (const auto& sound : selection)
            result.add (sound->getPropertyAsText (SamplePropertyIds::FileName)
                            .fromLastOccurrenceOf ("}", false, false)
                            .fromLastOccurrenceOf ("/", false, false)
                            .upToLastOccurrenceOf (".wav", false, false));

        return result;
    }

    // Does not clear the selection first and ignores the returned Result, so a pattern that fails
    // does not keep the next one from running.
    void apply (std::initializer_list<const char*> patterns)
    {
        for (auto* p : patterns)
            selectSoundsByPattern (p, *sampler, selection);
    }

    SoundSelection selection;
};

TEST_F (SampleSelectionTest, PatternsChangeTheSelectionByMode)
{
    struct Case
    {
        const char* name;
        // The strings' backing array lives as long as the array of cases it is initialized in. A
        // Case copied out of that array would point to storage that ends with it.
        std::initializer_list<const char*> patterns;
        juce::StringArray expected;
    };

    // Patterns of a row run left to right, and expected is in selection order. Example: "loud"
    // selects Piano_C3_loud and Harp_G4_loud; "add:Harp" then appends only Harp_C3_soft, which
    // therefore comes after Harp_G4_loud although the map has it before. "ADD:Piano" is read as a
    // plain pattern: it clears the two Harp sounds and then finds no name that contains that text.
    const Case cases[] =
    {
        { "a plain pattern selects the matches", { "Piano" }, { "Piano_C3_soft", "Piano_C3_loud", "Piano_C4_soft" } },
        { "a plain pattern replaces the selection", { "Piano", "Harp" }, { "Harp_C3_soft", "Harp_G4_loud" } },
        { "add: extends the selection", { "Harp", "add:C4" }, { "Harp_C3_soft", "Harp_G4_loud", "Piano_C4_soft" } },
        { "add: skips sounds already selected", { "loud", "add:Harp" }, { "Piano_C3_loud", "Harp_G4_loud", "Harp_C3_soft" } },
        { "sub: removes the matches", { "C3", "sub:soft" }, { "Piano_C3_loud" } },
        { "sub: of nothing selected changes nothing", { "Harp", "sub:Piano" }, { "Harp_C3_soft", "Harp_G4_loud" } },
        { "an ECMAScript expression", { "^.*_C[34]_(soft|loud)\\.wav$" }, { "Piano_C3_soft", "Piano_C3_loud", "Piano_C4_soft", "Harp_C3_soft" } },
        { "the expression matches anywhere", { "4_" }, { "Piano_C4_soft", "Harp_G4_loud" } },
        { "& selects what matches every part", { "Piano&soft" }, { "Piano_C3_soft", "Piano_C4_soft" } },
        { "& with three parts", { "C3&soft&Harp" }, { "Harp_C3_soft" } },
        { "& with a part that matches nothing", { "Piano&Flute" }, {} },
        { "a plain & pattern clears the selection first", { "Harp", "Piano&loud" }, { "Piano_C3_loud" } },
        { "add: with & keeps the selection", { "Harp", "add:Piano&loud" }, { "Harp_C3_soft", "Harp_G4_loud", "Piano_C3_loud" } },
        { "sub: with & removes what matches every part", { "Piano", "sub:C3&soft" }, { "Piano_C3_loud", "Piano_C4_soft" } },
        { "sub: with & keeps what matches only one part", { "soft", "sub:Harp&loud" }, { "Piano_C3_soft", "Piano_C4_soft", "Harp_C3_soft" } },
        { "an invalid pattern leaves an empty selection", { "Piano", "([unclosed" }, {} },
        { "an invalid add: pattern keeps the selection", { "Harp", "add:(" }, { "Harp_C3_soft", "Harp_G4_loud" } },
        { "an invalid sub: pattern keeps the selection", { "Harp", "sub:*" }, { "Harp_C3_soft", "Harp_G4_loud" } },
        { "the prefix is case-sensitive", { "Harp", "ADD:Piano" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The rows share one selection; clearing it here keeps a row independent of the row
        // before, even one that opens with "add:" or "sub:".
        selection.deselectAll();
        apply (c.patterns);
        EXPECT_EQ (names (selection), c.expected);
    }
}

TEST_F (SampleSelectionTest, AnExpressionWhoseSearchPassesTheBoundFailsWithTheErrorThatNamesIt)
{
    // "(a+)+$" backtracks exponentially in a run of "a" that is not at the end of the name.
    getMap().loadFromTree (makeMap ("Runaway", { makeGroupSample ("aaaaaaaaaaaaaaaaaaaaaaaaab.wav", 1),
                                                 makeGroupSample ("Piano_C3_soft.wav", 1) }));
    // The new map replaces the five sounds of SetUp instead of joining them, which the counts
    // below rely on.
    ASSERT_EQ (sampler->getNumSamplerSounds(), 2);

    struct Case { const char* pattern; int selectedAfter; };

    // The selection holds Piano_C3_soft before each case; the expression named is the one
    // that was searched (without its prefix), in a conjunction the part that stopped.
    const Case cases[] =
    {
        { "(a+)+$", 0 },             // the replace mode emptied the selection first
        { "add:(a+)+$", 1 },
        { "sub:(a+)+$", 1 },
        { "Piano&(a+)+$", 0 },       // nothing of the conjunction is added
        { "add:Piano&(a+)+$", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pattern);
        // A plain pattern replaces whatever the previous case left, so each case starts from
        // exactly one selected sound.
        ASSERT_TRUE (selectSoundsByPattern ("Piano", *sampler, selection).wasOk());
        ASSERT_EQ (selection.getNumSelected(), 1);

        const auto r = selectSoundsByPattern (c.pattern, *sampler, selection);
        ASSERT_TRUE (r.failed());
        // Only the start of the message is compared, so the size of the bound can change without
        // touching this test. For "add:Piano&(a+)+$" the message must still name just (a+)+$.
        EXPECT_TRUE (r.getErrorMessage().startsWith ("The regular expression (a+)+$ was stopped: it needs more than ")) << r.getErrorMessage();
        EXPECT_EQ (selection.getNumSelected(), c.selectedAfter);
    }

    // An expression that is not valid is no error; an ordinary one finds as before.
    EXPECT_TRUE (selectSoundsByPattern ("([unclosed", *sampler, selection).wasOk());
    // The invalid pattern before has emptied the selection, so the one sound counted next is the
    // long "a" name, found by this search alone.
    EXPECT_TRUE (selectSoundsByPattern ("a+b", *sampler, selection).wasOk());
    EXPECT_EQ (selection.getNumSelected(), 1);
}

TEST_F (SampleSelectionTest, ChangesAreReportedPerItemAndOnlyForRealChanges)
{
    struct CountingSelection : public SoundSelection
    {
        // The counters are never reset, so every expectation below is a running total over all
        // calls so far.
        void itemSelected (const ItemType&) override      { ++selected; }
        void itemDeselected (const ItemType&) override    { ++deselected; }
        int selected = 0, deselected = 0;
    };

    CountingSelection counting;

    selectSoundsByPattern ("Piano", *sampler, counting);
    EXPECT_EQ (counting.selected, 3);

    // C3 matches three sounds, but two of them are Piano sounds that are selected already, so the
    // total goes from 3 to 4.
    selectSoundsByPattern ("add:C3", *sampler, counting);
    EXPECT_EQ (counting.selected, 4);       // only Harp_C3_soft is new
    EXPECT_EQ (counting.deselected, 0);

    // Removes Piano_C3_soft, Piano_C4_soft and Harp_C3_soft; Piano_C3_loud is left.
    selectSoundsByPattern ("sub:soft", *sampler, counting);
    EXPECT_EQ (counting.deselected, 3);
    EXPECT_EQ (counting.getNumSelected(), 1);

    // Replacing reports the one sound left as deselected, which makes 4, and then selects the two
    // Harp sounds.
    selectSoundsByPattern ("Harp", *sampler, counting);
    EXPECT_EQ (counting.deselected, 4);
    EXPECT_EQ (counting.getNumSelected(), 2);
}

TEST_F (SampleSelectionTest, NoSoundMatchesWhileAnotherThreadWritesTheSoundList)
{
    // Starts with a filled selection, so that the 0 expected further down shows that the replace
    // mode still clears it while no sound can be matched.
    selectSoundsByPattern ("Piano", *sampler, selection);
    ASSERT_EQ (selection.getNumSelected(), 3);

    // Declared before the writer, whose thread uses both by reference: locals are destroyed in
    // reverse order, so the thread is joined before these flags go.
    std::atomic<bool> holding { false }, release { false };

    // The writer holds the sound lock until released; the guard releases and joins it on
    // every way out of the test.
    struct Writer
    {
        std::atomic<bool>& release;
        std::thread thread;
        // The flag must be set before the join; the thread spins until it sees it, and the join
        // would otherwise never return.
        ~Writer()   { release = true; thread.join(); }
    };

    Writer writer { release, std::thread ([&]
    {
        ReadWriteSpinLock::ScopedWriteLock sl (sampler->getSoundLock());
        // Set only once the lock is held, so the test cannot go on before the sound list is really
        // blocked.
        holding = true;

        while (! release)
            std::this_thread::yield();
    }) };

    ASSERT_TRUE (runMessageLoopUntil ("the writer to hold the sound lock", [&] { return holding.load(); }));

    // Must return without waiting for the lock: the writer lets go only after this thread sets
    // release, so a call that waited here would hang the test.
    selectSoundsByPattern ("Harp", *sampler, selection);
    EXPECT_EQ (selection.getNumSelected(), 0);

    release = true;
    writer.thread.join();
    // The destructor joins again, and joining a thread that is already joined throws. An empty
    // thread gives it something to join.
    writer.thread = std::thread ([] {});

    selectSoundsByPattern ("Harp", *sampler, selection);
    EXPECT_EQ (selection.getNumSelected(), 2);
}

} // namespace kobu::test::sampler
