// The look-up table: its values from the curve, point edits and their events, and the text
// form (round trips and refused texts).

#include "ComplexDataTestHelpers.h"

#include "complexdata/Table.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace kobu::complexdata_tests
{

namespace
{
    using Points = std::vector<Table::GraphPoint>;

    // The points are copied into a vector of their own, so a result taken before an edit can still
    // be compared with the table after it.
    Points pointsOf (const Table& t)
    {
        const auto points = t.getGraphPoints();
        return Points (points.begin(), points.end());
    }

    void setPoints (Table& t, const Points& points)
    {
        t.setGraphPoints (points, (int) points.size(), juce::dontSendNotification);
    }

    float valueAt (const Table& t, float x)
    {
        // Positions must lie in 0 to 1, as they are scaled to the indices 0 to 511 without a
        // check. The middle has no entry of its own: 0.5 gives 255.5, so the read lands on a
        // neighbour about 0.001 away, and tests that read there need a tolerance.
        return t.getReadPointer()[juce::roundToInt (x * 511.0f)];
    }
} // namespace

TEST (Table, FreshTableIsTheDiagonalAndStoresAsTheEmptyText)
{
    SampleLookupTable table;

    ASSERT_EQ (table.getTableSize(), 512);

    for (int i = 0; i < 512; ++i)
        EXPECT_NEAR (table.getReadPointer()[i], (float) i / 511.0f, 0.001f) << i;

    // The ends are compared exactly, unlike the values between them, which may be off by rounding.
    EXPECT_EQ (table.getReadPointer()[0], 0.0f);
    EXPECT_EQ (table.getReadPointer()[511], 1.0f);
    EXPECT_TRUE (table.toBase64String().isEmpty());

    // The first point's curve is never used, so it does not count as a change.
    table.setTablePoint (0, 0.0f, 0.0f, 0.9f);
    EXPECT_TRUE (table.toBase64String().isEmpty());
}

namespace
{
    /** A table that keeps its values where a fixed table does not: its look-ups go through the
        virtual functions.
    */
    struct OwnValuesTable : public Table
    {
        // The fill runs in this constructor's body because only here do the virtual calls reach
        // the overrides below, and because `values` already has its full size by then. A fill from
        // the base constructor could not use either.
        OwnValuesTable()                                    { fillLookupTable(); }

        int getTableSize() const override                   { return (int) values.size(); }
        const float* getReadPointer() const noexcept override { return values.data(); }
        float* getWritePointer() noexcept override          { return values.data(); }

        // The size equals that of the fixed table, so both hold the same entries and their
        // look-ups can be compared exactly.
        std::vector<float> values = std::vector<float> (SampleLookupTable::sampleLookupTableSize);
    };
}

TEST (Table, ATableWithItsOwnValuesLooksUpExactlyAsAFixedOne)
{
    SampleLookupTable fixed;
    OwnValuesTable own;

    // Both tables get the same three points with bent segments. The added point at 0.4 sorts
    // between the two ends, so the end point that had index 1 is edited as index 2.
    for (auto* t : { static_cast<Table*> (&fixed), static_cast<Table*> (&own) })
    {
        t->setTablePoint (0, 0.0f, 0.2f, 0.5f);
        t->addTablePoint (0.4f, 0.9f);
        t->setTablePoint (2, 1.0f, 0.1f, 0.7f);
    }

    // The steps run from -0.0078 to 1.0078, so both ends are passed by a little. A step of 1/1024
    // is about half the distance between two entries, which makes most look-ups fall between
    // entries and tests the interpolation too.
    for (int i = -8; i <= 1032; ++i)
    {
        const float x = (float) i / 1024.0f;
        ASSERT_EQ (own.getInterpolatedValue (x), fixed.getInterpolatedValue (x)) << x;
    }

    // NaN is checked apart from the loop: it has to read the first entry, and the fixed table's
    // entry is what it is compared with.
    EXPECT_EQ (own.getInterpolatedValue (std::numeric_limits<float>::quiet_NaN()), fixed.getReadPointer()[0]);
}

TEST (Table, LookUpsOutsideTheRangeAndNaNReadTheEndsOfTheTable)
{
    SampleLookupTable table;     // the diagonal, 0 at the start and 1 at the end

    struct Case { float position, expected; };

    // Outside positions take the value at the nearer end and do not continue the diagonal: -3
    // reads 0, not -3, and 7 reads 1. NaN has no nearer end and counts as the start.
    const Case cases[] = {
        { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 0.5f, 0.5f },
        { -3.0f, 0.0f }, { 7.0f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 1.0f }, { -std::numeric_limits<float>::infinity(), 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (table.getInterpolatedValue (c.position), c.expected, 0.002f) << c.position;
}

TEST (Table, CurveValueBendsTheSegment)
{
    SampleLookupTable table;
    // This lies below every value the table can hold, so the first curve passes the comparison
    // with its predecessor.
    float previousMiddle = -1.0f;

    for (float c : { 0.1f, 0.3f, 0.5f, 0.7f, 0.9f })
    {
        // The curve under test sits on the second point, since a segment is bent by the point it
        // ends at.
        const Table::GraphPoint points[] = { { 0.0f, 0.0f, 0.5f }, { 1.0f, 1.0f, c } };
        table.setGraphPoints (points, 2, juce::dontSendNotification);

        const float middle = valueAt (table, 0.5f);

        if (c < 0.5f)
            EXPECT_LT (middle, 0.5f - 0.01f) << c;
        else if (c > 0.5f)
            EXPECT_GT (middle, 0.5f + 0.01f) << c;
        else
            EXPECT_NEAR (middle, 0.5f, 0.002f);

        // A higher curve value must raise the middle strictly, so the five steps from 0.1 to 0.9
        // are told apart from one another and not just from the straight line.
        EXPECT_GT (middle, previousMiddle) << c;
        previousMiddle = middle;

        // However strongly it is bent, a segment that rises from 0 to 1 must never fall on the
        // way. The small allowance is for float rounding.
        for (int i = 1; i < 512; ++i)
            EXPECT_GE (table.getReadPointer()[i], table.getReadPointer()[i - 1] - 1.0e-6f) << c << " at " << i;
    }
}

TEST (Table, PointEditsClampAndAnnounceThemselves)
{
    SampleLookupTable table;
    RecordingListener listener;
    table.addEventListener (&listener);

    table.setTablePoint (0, 0.3f, 0.2f, 0.7f);
    // The first point stays at the left edge: the x of 0.3 is dropped for 0, while y and curve are
    // taken as given.
    EXPECT_EQ (pointsOf (table)[0], (Table::GraphPoint { 0.0f, 0.2f, 0.7f }));

    // Out of range: no point changes, yet the refill and the event happen.
    const auto before = pointsOf (table);
    table.setTablePoint (5, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ (pointsOf (table), before);

    // The events are taken before the reset and the edits below, so just the two calls above
    // count. Each event carries the index that was passed in, even the 5 that names no point.
    const auto events = listener.contentEvents();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ ((int) events[0].value, 0);
    EXPECT_EQ ((int) events[1].value, 5);

    table.reset();
    table.addTablePoint (0.25f, 0.8f);
    // An added point gets the neutral curve 0.5 and ends up in order of x, here between the two
    // ends.
    EXPECT_EQ (pointsOf (table), (Points { { 0.0f, 0.0f, 0.5f }, { 0.25f, 0.8f, 0.5f }, { 1.0f, 1.0f, 0.5f } }));

    // Below 0 (minus infinity too) and no number become 0, above 1 (plus infinity too) becomes 1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    const struct { Table::GraphPoint given, stored; } edits[] =
    {
        { { -0.5f, 1.5f, nan },  { 0.0f, 1.0f, 0.0f } },
        { { 1.5f, -0.5f, 1.5f }, { 1.0f, 0.0f, 1.0f } },
        { { inf, inf, inf },     { 1.0f, 1.0f, 1.0f } },
        { { -inf, nan, -inf },   { 0.0f, 0.0f, 0.0f } },
        { { 0.4f, 0.6f, 0.3f },  { 0.4f, 0.6f, 0.3f } },
    };

    for (const auto& e : edits)
    {
        // The inner point; the refill's sort may put it beside an end point of the same x.
        table.setGraphPoints (Points { { 0.0f, 0.0f, 0.5f }, { 0.25f, 0.8f, 0.5f }, { 1.0f, 1.0f, 0.5f } }, 3,
                              juce::dontSendNotification);
        // Unlike the first point, an inner point may move to any x in the range, even onto an end.
        table.setTablePoint (1, e.given.x, e.given.y, e.given.curve);

        const auto points = pointsOf (table);
        // The point is searched for by its values because its index is not certain. None of the
        // expected points has the curve 0.5, so an unedited end point is never the one looked for.
        EXPECT_NE (std::find (points.begin(), points.end(), e.stored), points.end())
            << e.given.x << " " << e.given.y << " " << e.given.curve;
    }

    table.removeEventListener (&listener);
}

TEST (Table, ReplacingThePointsCopiesTheCountGivenOrAllOfThemForANegativeCount)
{
    const Points given { { 0.0f, 0.1f, 0.5f }, { 0.4f, 0.9f, 0.3f }, { 1.0f, 0.2f, 0.5f } };

    struct Case { int count; size_t expected; };
    // A count above the size is cut to the size, so 10 copies three points. With a count of 2 the
    // last point copied lies at x = 0.4, and its y of 0.9 then holds up to the right edge.
    const Case cases[] = { { -1, 3 }, { -7, 3 }, { 2, 2 }, { 3, 3 }, { 10, 3 } };

    for (const auto& c : cases)
    {
        SampleLookupTable table;
        RecordingListener listener;
        table.addEventListener (&listener);

        // The synchronous notification lets the event be counted right after the call, with no
        // updater or timer.
        table.setGraphPoints (given, c.count, juce::sendNotificationSync);
        EXPECT_EQ (pointsOf (table), Points (given.begin(), given.begin() + (std::ptrdiff_t) c.expected)) << c.count;

        // The look-up values end at the last point copied, and the change is told once.
        EXPECT_NEAR (valueAt (table, 1.0f), given[c.expected - 1].y, 1.0e-4f) << c.count;
        EXPECT_EQ (listener.contentEvents().size(), 1u) << c.count;

        table.removeEventListener (&listener);
    }
}

TEST (Table, TextFormRoundTripsThePointsAndTheValues)
{
    SampleLookupTable source, target;
    const Points points { { 0.0f, 0.0f, 0.5f }, { 0.5f, 1.0f, 0.5f }, { 1.0f, 0.0f, 0.5f } };
    setPoints (source, points);

    const auto text = source.toBase64String();
    // The number before the dot is the size in bytes: three points of three 4-byte floats make 36.
    EXPECT_TRUE (text.startsWith ("36."));

    EXPECT_TRUE (target.fromBase64String (text));
    EXPECT_EQ (pointsOf (target), points);

    for (int i = 0; i < 512; ++i)
        EXPECT_EQ (target.getReadPointer()[i], source.getReadPointer()[i]) << i;

    // The entry read lies about 0.001 beside the peak, and the sides have a slope of 2, so the
    // value falls short of 1 by just under 0.002.
    EXPECT_NEAR (valueAt (target, 0.5f), 1.0f, 0.002f);

    // The empty text resets, and collects the change for the timer.
    PooledUIUpdater updater;
    RecordingListener listener;
    target.setGlobalUIUpdater (&updater);
    target.addEventListener (&listener);

    EXPECT_TRUE (target.fromBase64String ({}));
    EXPECT_EQ (pointsOf (target), (Points { { 0.0f, 0.0f, 0.5f }, { 1.0f, 1.0f, 0.5f } }));
    EXPECT_TRUE (listener.events.empty());

    // The timer is fired by hand, so the test needs no message loop. The collected change arrives
    // as one event with the value -1 in place of a point index.
    updater.timerCallback();
    ASSERT_EQ (listener.contentEvents().size(), 1u);
    EXPECT_EQ ((int) listener.contentEvents()[0].value, -1);

    target.removeEventListener (&listener);
}

TEST (TableFuzz, DamagedTextsAreRefusedAndKeepThePoints)
{
    SampleLookupTable table;
    const Points points { { 0.0f, 0.2f, 0.5f }, { 0.4f, 0.9f, 0.3f }, { 1.0f, 0.1f, 0.6f } };
    setPoints (table, points);

    // This is well-formed Base64, but 11 bytes are one short of a single point of 12.
    juce::MemoryBlock elevenBytes (11, true);

    // The other texts lack the dot, the data or a usable size. The size is negative, zero or
    // beyond the int range in some, and in others more than the characters can hold: "100.abc"
    // announces 100 bytes, yet three characters carry 18 bits.
    const juce::StringArray damaged
    {
        elevenBytes.toBase64Encoding(), "1.A", "not a table", ".", "-1.abc", "3000000000.abc",
        "99999999999999999999.a", "100.abc", "12", "12.", "0.",
    };

    for (const auto& text : damaged)
    {
        EXPECT_FALSE (table.fromBase64String (text)) << text;
        EXPECT_EQ (pointsOf (table), points) << text;
    }

    // Stored floats that are no numbers, or lie outside the square, arrive sanitised.
    juce::MemoryOutputStream out;

    // The six floats form two points of x, y and curve. The first, (0, NaN, 0.5), becomes (0, 0,
    // 0.5), and the second, (2, infinity, -3), becomes (1, 1, 0).
    for (float f : { 0.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f,
                     2.0f, std::numeric_limits<float>::infinity(), -3.0f })
        out.writeFloat (f);

    EXPECT_TRUE (table.fromBase64String (out.getMemoryBlock().toBase64Encoding()));
    EXPECT_EQ (pointsOf (table), (Points { { 0.0f, 0.0f, 0.5f }, { 1.0f, 1.0f, 0.0f } }));

    for (int i = 0; i < 512; ++i)
        EXPECT_TRUE (std::isfinite (table.getReadPointer()[i]));
}

} // namespace kobu::complexdata_tests
