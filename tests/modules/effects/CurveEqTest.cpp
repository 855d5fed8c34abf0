// The curve equaliser: bands added and removed through its statistics with their events, the
// attributes of a band and their limits, processing and its state, and the curve the filter
// display draws while a value waits for the band.

#include "EffectModuleTestHelpers.h"

#include "modules/effects/CurveEq.h"

#include "../../support/AllocationCounter.h"
#include "../../support/MessageLoop.h"

namespace kobu::test
{

class CurveEqTest : public BuiltInEffectTest
{
protected:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        eq = create<CurveEq> ("CurveEq");
        eq->prepareToPlay (sampleRate, blockSize);
        stats = eq->getFilterStatistics();

        stats->eventBroadcaster.addListener (events, [] (Events& e, const juce::String& name, const juce::var& value)
        {
            e.received.add (name + " " + value.toString());
        }, false);
    }

    void set (int index, float value)               { eq->setAttribute (index, value, dispatch::dontDispatch); }

    struct Events
    {
        juce::StringArray received;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Events)
    };

    std::unique_ptr<CurveEq> eq;
    ProcessorFilterStatistics::Ptr stats;
    Events events;
};

TEST_F (CurveEqTest, BandAttributesKeepTheirLimits)
{
    stats->addFilterBand (-1, 1000.0, 1.0);
    ASSERT_EQ (eq->getNumAttributes(), 5);

    struct Case { int parameter; float value; float expected; float tolerance; };

    const Case cases[] = {
        { ProcessorFilterStatistics::GainParameter, 6.0f, 6.0f, 1.0e-4f },
        { ProcessorFilterStatistics::GainParameter, -120.0f, -100.0f, 0.0f },
        { ProcessorFilterStatistics::GainParameter, 30.0f, (float) toDecibels (18.0), 1.0e-4f },   // the factor 18
        { ProcessorFilterStatistics::FrequencyParameter, 5.0f, 20.0f, 0.0f },
        { ProcessorFilterStatistics::QParameter, 20.0f, 9.999f, 1.0e-6f },
        { ProcessorFilterStatistics::EnabledParameter, 0.49f, 0.0f, 0.0f },
        { ProcessorFilterStatistics::EnabledParameter, 0.5f, 1.0f, 0.0f },
        { ProcessorFilterStatistics::TypeParameter, 2.0f, 2.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        set (c.parameter, c.value);
        EXPECT_NEAR (eq->getAttribute (c.parameter), c.expected, c.tolerance) << c.parameter << " " << c.value;
    }

    EXPECT_EQ (stats->getFilterTypeName (0), "Low Shelf");
    EXPECT_EQ (stats->getFilterTypeName (1), "");
    EXPECT_EQ (eq->getAttribute (5), 0.0f);   // no second band
    EXPECT_EQ (eq->getAttribute (-1), 0.0f);
}

TEST_F (CurveEqTest, BandsComeAndGoWithTheirEventsAndAttributeIndexes)
{
    stats->addFilterBand (-1, 100.0, 1.0);
    stats->addFilterBand (-1, 200.0, 1.0);
    stats->addFilterBand (-1, 300.0, 1.0);

    EXPECT_EQ (eq->getAttribute (6), 200.0f);   // the second band's frequency
    EXPECT_EQ (eq->getAttribute (14), (float) CurveEq::Peak);

    // A band in front moves every later band's attributes up by five.
    stats->addFilterBand (0, 50.0, 1.0);
    EXPECT_EQ (eq->getAttribute (1), 50.0f);
    EXPECT_EQ (eq->getAttribute (11), 200.0f);

    stats->removeFilterBand (-1);        // no band: nothing happens and nothing is sent
    stats->removeFilterBand (4);
    EXPECT_EQ (stats->getNumFilterBands(), 4);

    stats->removeFilterBand (1);
    EXPECT_EQ (stats->getNumFilterBands(), 3);
    EXPECT_EQ (eq->getAttribute (6), 200.0f);

    const juce::StringArray expected { "BandAdded 0", "BandAdded 1", "BandAdded 2", "BandAdded 0", "BandRemoved 1" };
    ASSERT_TRUE (runMessageLoopUntil ("the band events", [&] { return events.received.size() >= expected.size(); }))
        << events.received.joinIntoString (", ").toStdString();
    EXPECT_EQ (events.received, expected) << events.received.joinIntoString (", ").toStdString();
}

TEST_F (CurveEqTest, EnabledBandsShapeTheSignalAndDisabledOnesPassIt)
{
    stats->addFilterBand (-1, 1000.0, juce::Decibels::decibelsToGain (12.0));

    auto sine = makeSine (8192, 0.25f, 1000.0, sampleRate);
    auto processed = sine;

    ScopedAllocationCounter allocations;
    renderInBlocks (*eq, processed, blockSize);
    EXPECT_EQ (allocations.getCount(), 0);
    EXPECT_NEAR (toDecibels (processed.getMagnitude (0, 4096, 4096) / 0.25), 12.0, 0.2);

    set (ProcessorFilterStatistics::EnabledParameter, 0.0f);
    auto passed = sine;
    renderInBlocks (*eq, passed, blockSize);

    for (int i = 0; i < sine.getNumSamples(); ++i)
        ASSERT_EQ (passed.getSample (0, i), sine.getSample (0, i)) << i;
}

TEST_F (CurveEqTest, ANewBandTypeClearsTheBandsStateAndTheSameTypeKeepsIt)
{
    // A band that has filtered a signal goes on with its state after "Type" is set to the type
    // it has; a new type starts from a cleared state, as a band that never filtered anything.
    struct Case { float type; bool sameAsFreshBand; };

    for (const auto c : { Case { 4.0f, false }, Case { 2.0f, true } })
    {
        SCOPED_TRACE (c.type);

        auto played = create<CurveEq> ("CurveEq", "Played");
        auto fresh = create<CurveEq> ("CurveEq", "Fresh");

        for (auto* e : { played.get(), fresh.get() })
        {
            e->prepareToPlay (sampleRate, blockSize);
            e->getFilterStatistics()->addFilterBand (-1, 1000.0, juce::Decibels::decibelsToGain (12.0));
        }

        auto before = makeSine (4096, 0.25f, 1000.0, sampleRate);
        renderInBlocks (*played, before, blockSize);

        for (auto* e : { played.get(), fresh.get() })
            e->setAttribute (ProcessorFilterStatistics::TypeParameter, c.type, dispatch::dontDispatch);

        auto afterPlayed = makeSine (blockSize, 0.25f, 300.0, sampleRate);
        auto afterFresh = afterPlayed;
        renderInBlocks (*played, afterPlayed, blockSize);
        renderInBlocks (*fresh, afterFresh, blockSize);

        bool same = true;

        for (int i = 0; i < blockSize; ++i)
            same = same && afterPlayed.getSample (0, i) == afterFresh.getSample (0, i);

        EXPECT_EQ (same, c.sameAsFreshBand);
    }
}

TEST_F (CurveEqTest, AValueSetWhileTheBandsAreBeingFilteredReadsAtOnceAndArrivesAtTheNextBlock)
{
    // The read side held here stands for the audio thread filtering a block: a setter cannot get
    // the write side then. Its values read back at once, as the band will have them, and the
    // next block filters with them, as a band that got them directly does.
    auto waited = create<CurveEq> ("CurveEq", "Waited");
    auto direct = create<CurveEq> ("CurveEq", "Direct");

    for (auto* e : { waited.get(), direct.get() })
    {
        e->prepareToPlay (sampleRate, blockSize);
        e->getFilterStatistics()->addFilterBand (-1, 1000.0, 1.0);
    }

    struct Value { int parameter; float value, readBack; };
    const Value values[] = { { ProcessorFilterStatistics::TypeParameter, 2.0f, 2.0f },
                             { ProcessorFilterStatistics::FrequencyParameter, 30000.0f, 20000.0f },
                             { ProcessorFilterStatistics::FrequencyParameter, 3000.0f, 3000.0f },
                             { ProcessorFilterStatistics::GainParameter, 9.0f, 9.0f },
                             { ProcessorFilterStatistics::QParameter, 20.0f, 9.999f } };

    {
        ReadWriteSpinLock::ScopedReadLock filtering (waited->getBandLock());

        for (const auto& v : values)
        {
            waited->setAttribute (v.parameter, v.value, dispatch::dontDispatch);
            EXPECT_NEAR (waited->getAttribute (v.parameter), v.readBack, 1.0e-3f) << v.parameter;
        }
    }

    for (const auto& v : values)
        direct->setAttribute (v.parameter, v.value, dispatch::dontDispatch);

    auto fromWaited = makeSine (blockSize * 4, 0.25f, 1000.0, sampleRate);
    auto fromDirect = fromWaited;
    renderInBlocks (*waited, fromWaited, blockSize);
    renderInBlocks (*direct, fromDirect, blockSize);

    for (int i = 0; i < fromWaited.getNumSamples(); ++i)
        ASSERT_EQ (fromWaited.getSample (0, i), fromDirect.getSample (0, i)) << i;

    for (const auto& v : values)
        EXPECT_EQ (waited->getAttribute (v.parameter), direct->getAttribute (v.parameter)) << v.parameter;
}

TEST_F (CurveEqTest, TheDisplayCurveShowsAValueThatWaitsBeforeAnyBlockIsRendered)
{
    // No audio runs. Another reader inside the band lock (an editor's query on another thread)
    // keeps a setter from the write side: the value waits in the band, and the curve that the
    // filter display draws is already the one the band will have, as is the type it names.
    auto waited = create<CurveEq> ("CurveEq", "Waited");
    auto direct = create<CurveEq> ("CurveEq", "Direct");

    for (auto* e : { waited.get(), direct.get() })
    {
        e->prepareToPlay (sampleRate, blockSize);
        e->getFilterStatistics()->addFilterBand (-1, 1000.0, 1.0);
    }

    struct Value { int parameter; float value; };
    const Value values[] = { { ProcessorFilterStatistics::TypeParameter, (float) CurveEq::HighShelf },
                             { ProcessorFilterStatistics::FrequencyParameter, 4000.0f },
                             { ProcessorFilterStatistics::GainParameter, 12.0f },
                             { ProcessorFilterStatistics::QParameter, 2.0f } };

    for (const auto& v : values)
        direct->setAttribute (v.parameter, v.value, dispatch::dontDispatch);

    auto waitedStats = waited->getFilterStatistics();
    auto directStats = direct->getFilterStatistics();
    const auto before = waitedStats->getCoefficients (0);

    {
        ReadWriteSpinLock::ScopedReadLock otherReader (waited->getBandLock());

        for (const auto& v : values)
            waited->setAttribute (v.parameter, v.value, dispatch::dontDispatch);

        const auto shown = waitedStats->getCoefficients (0);
        const auto expected = directStats->getCoefficients (0);

        for (double f : { 0.001, 0.01, 0.05, 0.1, 0.3 })
            EXPECT_NEAR (shown.getMagnitude (f), expected.getMagnitude (f), 1.0e-9) << f;

        // Above the shelf the new curve lifts by about 12 dB, where the old one was flat.
        EXPECT_GT (shown.getMagnitude (0.3), 3.5);
        EXPECT_NEAR (before.getMagnitude (0.3), 1.0, 1.0e-6);

        EXPECT_EQ (waitedStats->getFilterTypeName (0), "High Shelf");
    }

    // Once the reader has left, the next query puts the values in place: the band's own curve.
    const auto settled = waitedStats->getCoefficients (0);
    const auto directCurve = directStats->getCoefficients (0);

    for (double f : { 0.001, 0.01, 0.05, 0.1, 0.3 })
        EXPECT_NEAR (settled.getMagnitude (f), directCurve.getMagnitude (f), 1.0e-9) << f;
}

TEST_F (CurveEqTest, StateKeepsTheBandsAndTheAnalyserFlag)
{
    const auto fresh = eq->storeAsValueTree();
    EXPECT_EQ ((int) fresh["NumFilters"], 0);
    EXPECT_FALSE ((bool) fresh["FFTEnabled"]);

    stats->addFilterBand (-1, 400.0, 2.0);
    stats->addFilterBand (-1, 4000.0, 0.5);
    set (8, 3.0f);   // the second band's enabled flag stays on; Q via index 7
    set (7, 2.5f);

    auto v = eq->storeAsValueTree();
    v.setProperty ("FFTEnabled", true, nullptr);
    ASSERT_TRUE (v.hasProperty ("Band9"));

    auto other = create<CurveEq> ("CurveEq", "Other");
    other->prepareToPlay (sampleRate, blockSize);
    other->restoreFromValueTree (v);

    ASSERT_EQ (other->getNumAttributes(), 10);

    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR (other->getAttribute (i), eq->getAttribute (i), 1.0e-4f) << i;

    ASSERT_NE (other->getFFTBuffer(), nullptr);
    EXPECT_TRUE (other->getFFTBuffer()->isActive());
}

} // namespace kobu::test
