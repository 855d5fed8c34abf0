// The wave display of a broadcasting module: the path it builds from a table, its empty
// cases, the coalesced delivery of the broadcaster's updater, and the display buffer that
// shows a broadcaster's table.

#include "complexdata/SliderPackData.h"
#include "complexdata/SimpleRingBuffer.h"
#include "core/modulation/ui/WaveformComponent.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace kobu::test
{

namespace waveformComponentTestHelpers
{
    /** A broadcaster whose tables the test fills. */
    struct TableBroadcaster : public WaveformBroadcaster
    {
        // A negative index becomes a huge size_t, so the single comparison refuses it too, and the
        // outputs then keep what the caller gave them. An empty table answers with nullptr and a
        // count of 0. Once gains holds anything it needs an entry for each table, because it is
        // read with the same index.
        void getWaveformTableValues (int index, const float** values, int& numValues, float& gain) override
        {
            ++numReads;

            if ((size_t) index >= tables.size())
                return;

            *values = tables[(size_t) index].empty() ? nullptr : tables[(size_t) index].data();
            numValues = (int) tables[(size_t) index].size();
            gain = gains.empty() ? 1.0f : gains[(size_t) index];
        }

        int getNumWaveformDisplays() const override     { return (int) tables.size(); }

        std::vector<std::vector<float>> tables;
        std::vector<float> gains;
        int numReads = 0;
    };

    // Notes the last delivery and how often one came. The pointer is kept to compare addresses,
    // and the destructor does not unregister the listener.
    struct CountingDisplay : public WaveformBroadcaster::DisplayListener
    {
        explicit CountingDisplay (int i) : index (i) {}
        int getWaveIndex() const override               { return index; }
        void setWaveData (const float* v, int n, float) override { ++deliveries; values = v; numValues = n; }

        const int index;
        int deliveries = 0;
        const float* values = nullptr;
        int numValues = 0;
    };

    // A move or a line has its point in x1 and y1, so each gives one entry, and an index in the
    // result is the element's place in the path.
    std::vector<juce::Point<float>> pathPoints (const juce::Path& p)
    {
        std::vector<juce::Point<float>> points;

        for (juce::Path::Iterator it (p); it.next();)
            points.push_back ({ it.x1, it.y1 });

        return points;
    }

    // Rises from 0 in steps of 1 / n and stops short of 1: ramp (4) is 0, 0.25, 0.5, 0.75. No two
    // values are equal, so a read at the wrong index shows in the result.
    std::vector<float> ramp (int n)
    {
        std::vector<float> v ((size_t) n);

        for (int i = 0; i < n; ++i)
            v[(size_t) i] = (float) i / (float) n;

        return v;
    }
} // namespace waveformComponentTestHelpers

using namespace waveformComponentTestHelpers;

TEST (WaveformComponent, BuildsOnePointPerPixelColumnAndClosesOnTheMiddleLine)
{
    TableBroadcaster b;
    b.tables = { ramp (2048) };

    // The broadcaster would refuse -1, yet the first table's path is expected, so the component
    // has to ask for a valid index itself.
    WaveformComponent c (&b, -1);
    c.setSize (512, 100);

    const auto points = pathPoints (c.getWaveformPath());
    ASSERT_EQ (points.size(), 514u) << "the start, 512 columns and the closing point";
    EXPECT_EQ (points.front(), juce::Point<float> (0.0f, 50.0f));
    EXPECT_EQ (points.back(), juce::Point<float> (512.0f, 50.0f));

    // Column 1 reads value[4]; +1 would lie at y 1, so y = 50 - 49 * value.
    EXPECT_FLOAT_EQ (points[2].x, 1.0f);
    EXPECT_NEAR (points[2].y, 50.0f - 49.0f * b.tables[0][4], 1.0e-4f);
    // The start point comes first, so points[512] is column 511. It reads value 511 * 2048 / 512 =
    // 2044, about 0.998, which puts y near 1.1.
    EXPECT_NEAR (points[512].y, 50.0f - 49.0f * b.tables[0][2044], 1.0e-4f);
}

TEST (WaveformComponent, MapsValuesOntoTheHeight)
{
    // Column x reads the table at x * size / width. In the three-value cases column 5 of 6 gives
    // 2.5: halfway between value 2 (1.0) and, wrapped round, value 0 (0.0), so 0.5 and y 25.5.
    // Without interpolation the position drops to index 2, so 1.0 and y 1.
    struct Case { std::vector<float> table; int interpolation; float gain; int width; int column; float expectedY; const char* what; };

    const Case cases[] = {
        { { 1.0f, 1.0f }, 1, 1.0f, 10, 3, 1.0f, "+1 one pixel below the top" },
        { { -1.0f, -1.0f }, 1, 1.0f, 10, 3, 99.0f, "-1 one pixel above the bottom" },
        { { 1.0f, 1.0f }, 1, 0.5f, 10, 3, 25.5f, "the gain scales the value" },
        { { 0.0f, 0.2f, 1.0f }, 1, 1.0f, 6, 5, 50.0f - 49.0f * 0.5f, "x 5 (pos 2.5) interpolates the last and the first value" },
        { { 0.0f, 0.2f, 1.0f }, 0, 1.0f, 6, 5, 1.0f, "without interpolation the lower point" },
    };

    for (const auto& tc : cases)
    {
        TableBroadcaster b;
        b.tables = { tc.table };
        b.gains = { tc.gain };
        b.interpolationMode = tc.interpolation;

        WaveformComponent c (&b, 0);
        c.setSize (tc.width, 100);

        const auto points = pathPoints (c.getWaveformPath());
        ASSERT_EQ ((int) points.size(), tc.width + 2) << tc.what;
        EXPECT_NEAR (points[(size_t) tc.column + 1].y, tc.expectedY, 1.0e-4f) << tc.what;
    }
}

TEST (WaveformComponent, AppliesTheValueMapper)
{
    TableBroadcaster b;
    b.tables = { { 0.5f, 0.5f } };
    // Mapped before scaling: 0.5 becomes -0.5 and lands at 50 + 24.5 = 74.5, below the middle.
    // Both table values are equal, so interpolation has no influence.
    b.valueMapper = [] (float v) { return -v; };

    WaveformComponent c (&b, 0);
    c.setSize (4, 100);
    EXPECT_NEAR (pathPoints (c.getWaveformPath())[1].y, 50.0f + 49.0f * 0.5f, 1.0e-4f);
}

TEST (WaveformComponent, EmptyWithoutAWaveAndAfterItsSourceWent)
{
    WaveformComponent noSource (static_cast<WaveformBroadcaster*> (nullptr), 0);
    noSource.setSize (100, 100);
    EXPECT_TRUE (noSource.getWaveformPath().isEmpty());

    TableBroadcaster emptyTable;
    // One table without values: here the broadcaster exists and answers with nullptr and 0, unlike
    // the case above.
    emptyTable.tables = { {} };
    WaveformComponent empty (&emptyTable, 0);
    empty.setSize (100, 100);
    EXPECT_TRUE (empty.getWaveformPath().isEmpty());

    auto b = std::make_unique<TableBroadcaster>();
    b->tables = { ramp (16) };
    WaveformComponent c (b.get(), 0);
    c.setSize (100, 100);
    EXPECT_FALSE (c.getWaveformPath().isEmpty());
    EXPECT_EQ (b->getNumWaveformListeners(), 1);

    // The table is the module's: once it is gone the component never reads it again.
    b.reset();
    // The size has to differ from the last one, because JUCE reports a resize only on a change. A
    // component that kept a bare pointer would go back to the destroyed tables here.
    c.setSize (50, 50);
    EXPECT_TRUE (c.getWaveformPath().isEmpty());
    EXPECT_EQ (c.getBroadcaster(), nullptr);
}

TEST (WaveformComponent, RegistersOnceAndUnregistersWhenDestroyed)
{
    TableBroadcaster b;
    b.tables = { ramp (8) };

    {
        WaveformComponent c (&b, 0);
        // The constructor has already registered the component, so this call must be dropped as a
        // duplicate. Otherwise the count would be 2, and one removal could leave an entry behind.
        b.addWaveformListener (&c);
        EXPECT_EQ (b.getNumWaveformListeners(), 1);
    }

    EXPECT_EQ (b.getNumWaveformListeners(), 0);
}

TEST (WaveformBroadcaster, DeliversOnceAfterManyChangesToTheDisplaysOfEachTable)
{
    TableBroadcaster b;
    b.tables = { ramp (8), ramp (16) };

    CountingDisplay first (0), second (1), other (1);
    auto gone = std::make_unique<CountingDisplay> (0);

    for (auto* d : { &first, &second, &other, gone.get() })
        b.addWaveformListener (d);

    // Destroyed while registered and before the update. It does not unregister itself, so the
    // broadcaster has to notice that this listener is gone and pass it over.
    gone.reset();

    // The message loop does not run between these calls, so no delivery can slip in and all 100
    // changes wait for the same one.
    for (int i = 0; i < 100; ++i)
        b.triggerWaveformUpdate();

    ASSERT_TRUE (runMessageLoopUntil ("the tables to be delivered", [&] { return first.deliveries > 0; }));
    // Gives a second delivery time to arrive. Without this wait a count of 1 would only show that
    // the first one came.
    runMessageLoopFor (100);

    EXPECT_EQ (first.deliveries, 1);
    EXPECT_EQ (second.deliveries, 1);
    EXPECT_EQ (other.deliveries, 1);
    EXPECT_EQ (first.numValues, 8);
    EXPECT_EQ (second.numValues, 16);
    EXPECT_EQ (second.values, b.tables[1].data());

    // Nothing changed: nothing is read again.
    const int reads = b.numReads;
    runMessageLoopFor (100);
    EXPECT_EQ (b.numReads, reads);
}

TEST (WaveformBroadcaster, ContentEventsButNotPositionMovesMarkTheTablesDirty)
{
    TableBroadcaster b;
    auto& updater = b.getWaveformUpdater();
    using E = ComplexDataUIUpdaterBase::EventType;

    // Called directly, so the flag can be checked at once. A moved position leaves the table
    // values alone, so they need no new read.
    updater.onComplexDataEvent (E::DisplayIndex, 0.5);
    EXPECT_FALSE (updater.needsUpdate.load());

    updater.onComplexDataEvent (E::ContentChange, -1);
    EXPECT_TRUE (updater.needsUpdate.load());
}

TEST (WaveformBroadcaster, SuspendingPausesTheUpdater)
{
    TableBroadcaster b;
    auto& updater = b.getWaveformUpdater();
    EXPECT_TRUE (updater.isTimerRunning());

    b.suspendStateChanged (true);
    // Suspending twice and resuming once must start the timer again, so the calls are not counted.
    // The second call finds the timer already stopped and must not take that for the state before
    // the suspension.
    b.suspendStateChanged (true);
    EXPECT_TRUE (b.isWaveformSuspended());
    EXPECT_FALSE (updater.isTimerRunning());

    b.suspendStateChanged (false);
    EXPECT_TRUE (updater.isTimerRunning());
    EXPECT_EQ (updater.getTimerInterval(), WaveformBroadcaster::Updater::intervalMilliseconds);

    // A stopped updater stays stopped when resumed.
    updater.stopTimer();
    // The timer was not running when this suspension began, so resuming has nothing to bring back:
    // it restores the earlier state and does not simply start the timer.
    b.suspendStateChanged (true);
    b.suspendStateChanged (false);
    EXPECT_FALSE (updater.isTimerRunning());
}

TEST (WaveformBroadcaster, AConnectedDataObjectMarksTheTablesDirtyAndADisplayBufferShowsTheBroadcaster)
{
    TableBroadcaster b;
    auto& updater = b.getWaveformUpdater();
    using E = ComplexDataUIUpdaterBase::EventType;

    b.connectToComplexData (nullptr, true);

    SimpleRingBuffer::Ptr display (new SimpleRingBuffer());
    b.connectToComplexData (display.get(), true);
    b.connectToComplexData (display.get(), true);
    EXPECT_EQ (display->getNumEventListeners(), 2) << "connected once, beside the ring's own listener";

    auto* props = dynamic_cast<WaveformBroadcaster::BroadcasterPropertyObject*> (display->getPropertyObject());
    ASSERT_NE (props, nullptr);
    EXPECT_EQ (props->getBroadcaster(), &b);

    // The new ring took the broadcaster's shape and keeps it whatever is asked.
    EXPECT_EQ (display->getNumChannels(), 1);
    EXPECT_EQ (display->getRingBufferSize(), 128);
    // The connected property object holds the ring to its shape, by the rule that validateInt
    // shows in the next test: 4096 becomes 128 and 2 channels become 1.
    display->setRingBufferSize (2, 4096);
    EXPECT_EQ (display->getNumChannels(), 1);
    EXPECT_EQ (display->getRingBufferSize(), 128);

    // Sent synchronously, so the event has been handled before the next line reads the flag.
    display->sendEvent (E::ContentChange, -1, juce::sendNotificationSync);
    EXPECT_TRUE (updater.needsUpdate.load());

    b.connectToComplexData (display.get(), false);
    EXPECT_EQ (display->getNumEventListeners(), 1) << "the ring's own listener stays";

    // Any other data object only forwards its events.
    updater.needsUpdate.store (false);
    SliderPackData pack;
    b.connectToComplexData (&pack, true);
    pack.sendEvent (E::ContentChange, -1, juce::sendNotificationSync);
    EXPECT_TRUE (updater.needsUpdate.load());
    b.connectToComplexData (&pack, false);
}

TEST (WaveformBroadcaster, DisplayBufferShowsTheFirstTableOf128Values)
{
    auto b = std::make_unique<TableBroadcaster>();
    b->tables = { ramp (128) };

    WaveformBroadcaster::BroadcasterPropertyObject props (nullptr, b.get());

    struct Case { const char* id; int requested; int expected; };
    for (const auto& tc : { Case { "BufferLength", 4096, 128 }, Case { "NumChannels", 2, 1 }, Case { "Other", 7, 7 } })
    {
        int v = tc.requested;
        // The value is corrected in place. Length and channel count are held to 128 and 1, while
        // an id such as Other passes unchanged.
        props.validateInt (juce::Identifier (tc.id), v);
        EXPECT_EQ (v, tc.expected) << tc.id;
    }

    juce::AudioSampleBuffer buffer (1, 128);
    buffer.clear();
    props.transformReadBuffer (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 64), 0.5f);

    // Another length, or no broadcaster, leaves the buffer as it is.
    b->tables = { ramp (64) };
    buffer.clear();
    props.transformReadBuffer (buffer);
    EXPECT_FLOAT_EQ (buffer.getMagnitude (0, 128), 0.0f);

    // A table of the right length goes back in first, so that only the missing broadcaster can
    // explain the untouched buffer.
    b->tables = { ramp (128) };
    b.reset();
    props.transformReadBuffer (buffer);
    EXPECT_FLOAT_EQ (buffer.getMagnitude (0, 128), 0.0f);
    EXPECT_TRUE (props.createPath ({}, {}, { 0.0f, 0.0f, 100.0f, 50.0f }, 0.0).isEmpty());
}

TEST (WaveformBroadcaster, DisplayPathFillsTheTargetWithOneAtTheTop)
{
    TableBroadcaster b;
    WaveformBroadcaster::BroadcasterPropertyObject props (nullptr, &b);
    const juce::Rectangle<float> target (10.0f, 20.0f, 100.0f, 50.0f);

    // The values span 0 to 1, so y = 70 - 50 * value. Three of the seven points come before the
    // table: points[3] is its entry 0 and points[4] its entry 1.
    b.tables = { { 0.0f, 1.0f, 0.5f, 0.0f } };
    auto p = props.createPath ({}, {}, target, 0.0);
    EXPECT_EQ (p.getBounds(), target);

    const auto points = pathPoints (p);
    ASSERT_EQ (points.size(), 7u);
    EXPECT_FLOAT_EQ (points[4].y, 20.0f) << "1 at the top edge";
    EXPECT_FLOAT_EQ (points[3].y, 70.0f) << "0 at the bottom edge";

    // Negative values extend the path downwards; the whole is scaled into the target.
    b.tables = { { 0.0f, -1.0f, 1.0f, 0.0f } };
    p = props.createPath ({}, {}, target, 0.0);
    // The values now span -1 to 1, two units over 50 pixels: -1 lies at 70 and 0 at 20 + 25 = 45.
    EXPECT_EQ (p.getBounds(), target);
    EXPECT_FLOAT_EQ (pathPoints (p)[4].y, 70.0f);
    EXPECT_FLOAT_EQ (pathPoints (p)[3].y, 45.0f) << "0 in the middle";
}

} // namespace kobu::test
