// The transposer: what it adds to a note-on's transpose amount, its attribute and its state.

#include "core/modules/ModuleTestHelpers.h"
#include "modules/modulators/midi/Transposer.h"

namespace kobu::test
{

using TransposerTest = ModuleTreeTest;

// The fraction is cut towards zero, so 2.9 adds 2 and -2.9 adds -2. The limit applies to the sum
// with the amount the event already carries: 100 on 100 would be 200 and becomes 127. The note
// number itself stays 60.
TEST_F (TransposerTest, AddsItsAmountToNoteOnsAndClampsTheSumToASignedByte)
{
    struct Case { float amount; int carried; int expected; };
    const Case cases[] = { { 12.0f, 0, 12 }, { -5.0f, 5, 0 }, { 2.9f, 0, 2 }, { -2.9f, 0, -2 },
                           { 130.0f, 0, 127 }, { 100.0f, 100, 127 }, { -200.0f, 0, -128 }, { -100.0f, -100, -128 } };

    for (const auto& c : cases)
    {
        Transposer t (&mc, "T");
        t.setAttribute (0, c.amount, dispatch::dontDispatch);

        KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
        on.setTransposeAmount (c.carried);
        t.processKobuEvent (on);

        EXPECT_EQ (on.getNoteNumber(), 60) << c.amount;
        EXPECT_EQ (on.getTransposeAmount(), c.expected) << c.amount << " on " << c.carried;
    }
}

TEST_F (TransposerTest, OtherEventsPassUnchanged)
{
    Transposer t (&mc, "T");
    // A non-zero amount is needed here, or an event that was wrongly transposed would look the
    // same as an untouched one.
    t.setAttribute (0, 12.0f, dispatch::dontDispatch);

    for (auto type : { KobuEvent::Type::NoteOff, KobuEvent::Type::Controller, KobuEvent::Type::PitchBend, KobuEvent::Type::AllNotesOff })
    {
        KobuEvent e (type, 1, 60, 0);
        t.processKobuEvent (e);
        EXPECT_EQ (e.getTransposeAmount(), 0) << (int) type;
        EXPECT_EQ (e.getNoteNumber(), 60);
    }
}

TEST_F (TransposerTest, TwoTransposersAddUpAndTheAmountIsRestored)
{
    Transposer a (&mc, "A"), b (&mc, "B");
    a.setAttribute (0, 7.0f, dispatch::dontDispatch);
    b.setAttribute (0, -3.0f, dispatch::dontDispatch);

    KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
    // The sum is kept in the event itself, so the second transposer adds to what the first one
    // left: 7 - 3 = 4.
    a.processKobuEvent (on);
    b.processKobuEvent (on);
    EXPECT_EQ (on.getTransposeAmount(), 4);

    Transposer restored (&mc, "R");
    restored.restoreFromValueTree (a.storeAsValueTree());
    EXPECT_EQ (restored.getAttribute (0), 7.0f);

    auto withoutAmount = a.storeAsValueTree();
    withoutAmount.removeProperty ("TransposeAmount", nullptr);
    // Restores into the processor that already holds 7, which shows that a missing property resets
    // the amount to 0.
    restored.restoreFromValueTree (withoutAmount);
    EXPECT_EQ (restored.getAttribute (0), 0.0f);
}

} // namespace kobu::test
