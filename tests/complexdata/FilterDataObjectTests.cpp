// The filter data object: the source list (attach, detach, the full list), the refresh of the
// records when the display event is delivered, the sample rate, and the magnitude of a record.

#include "complexdata/FilterDataObject.h"
#include "complexdata/SliderPackData.h"

#include <juce_dsp/juce_dsp.h>

#include "ComplexDataTestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace kobu
{

namespace filterdatatest
{
    using FilterEventType = ComplexDataUIUpdaterBase::EventType;
    using FilterRecord = FilterDataObject::CoefficientData;

    /** A source whose record is a gain of its own (b0 = gain). */
    struct GainSource : public FilterDataObject::Broadcaster
    {
        explicit GainSource (float g = 1.0f) : gain (g) {}

        bool fillCoefficientData (FilterRecord& d) const override
        {
            d.coefficients = juce::IIRCoefficients (gain, 0.0, 0.0, 1.0, 0.0, 0.0);
            d.numStages = 1;
            return true;
        }

        float gain;
    };

    /** A gain source that runs a call once, right after the refresh has read its record. */
    struct SourceWithHook : public GainSource
    {
        using GainSource::GainSource;

        bool fillCoefficientData (FilterRecord& d) const override
        {
            GainSource::fillCoefficientData (d);

            if (auto call = std::exchange (afterRead, nullptr))
                call();

            return true;
        }

        mutable std::function<void()> afterRead;
    };

    /** A display that runs a call once, while it redraws for an event. */
    struct DisplayWithHook : public complexdata_tests::RecordingListener
    {
        void onComplexDataEvent (FilterEventType type, juce::var value) override
        {
            RecordingListener::onComplexDataEvent (type, value);

            if (auto call = std::exchange (whileRedrawing, nullptr))
                call();
        }

        std::function<void()> whileRedrawing;
    };

    /** Runs a call on a thread of its own, as the audio thread makes it, and waits for it. */
    void runOnAnotherThread (const std::function<void()>& call)
    {
        auto done = std::async (std::launch::async, call);

        if (done.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
            ADD_FAILURE() << "the other thread did not finish its call";
    }

    /** Counted, but its record is never refreshed. */
    struct SilentSource : public FilterDataObject::Broadcaster {};

    float b0Of (const FilterDataObject& d, int index)
    {
        return d.getCoefficients (index).coefficients.coefficients[0];
    }

    /** Delivers what is pending, as the pooled tick would. */
    void deliverDisplayEvent (FilterDataObject& d)
    {
        d.sendEvent (FilterEventType::DisplayIndex, d.getLastDisplayIndex(), juce::sendNotificationSync, true);
    }
} // namespace filterdatatest

using namespace filterdatatest;

TEST (FilterDataObject, SourcesAttachOnceAndDetachByMovingTheLastOne)
{
    FilterDataObject::Ptr data (new FilterDataObject());
    GainSource s1 (1.0f), s2 (2.0f), s3 (3.0f);

    s1.attachToData (data.get());
    EXPECT_EQ (data->getNumFilters(), 1);
    EXPECT_EQ (data->getPendingEvent(), FilterEventType::DisplayIndex);
    EXPECT_EQ (data->getLastDisplayIndex(), 0.0f);
    EXPECT_TRUE (data->getCoefficients (0).isOff());   // empty until the event is delivered

    s1.attachToData (data.get());
    s2.attachToData (data.get());
    s3.attachToData (data.get());
    EXPECT_EQ (data->getNumFilters(), 3);
    EXPECT_EQ (data->getLastDisplayIndex(), 2.0f);

    deliverDisplayEvent (*data);
    EXPECT_EQ (b0Of (*data, 0), 1.0f);
    EXPECT_EQ (b0Of (*data, 1), 2.0f);
    EXPECT_EQ (b0Of (*data, 2), 3.0f);

    s2.detachFromData (data.get());
    EXPECT_EQ (data->getNumFilters(), 2);
    EXPECT_EQ (b0Of (*data, 0), 1.0f);
    EXPECT_EQ (b0Of (*data, 1), 3.0f);

    // Its new position is what s3 announces now.
    s3.sendCoefficientUpdateMessage (data.get());
    EXPECT_EQ (data->getLastDisplayIndex(), 1.0f);

    s2.detachFromData (data.get());
    s3.detachFromData (data.get());
    s1.detachFromData (data.get());
    EXPECT_EQ (data->getNumFilters(), 0);
    s1.detachFromData (data.get());
    EXPECT_EQ (data->getNumFilters(), 0);

    // Out-of-range indexes give the empty record.
    for (int index : { -1, 0, 1, 300 })
        EXPECT_TRUE (data->getCoefficients (index).isOff()) << index;

    // Anything that is not a filter data object is ignored.
    SliderPackData::Ptr pack (new SliderPackData());
    s1.attachToData (pack.get());
    s1.attachToData (nullptr);
    s1.detachFromData (pack.get());
}

TEST (FilterDataObject, AFullListCountsTheMostAndOverwritesItsSpareEntry)
{
    FilterDataObject::Ptr data (new FilterDataObject());
    std::vector<std::unique_ptr<GainSource>> sources;

    for (int i = 0; i < 257; ++i)
    {
        sources.push_back (std::make_unique<GainSource> ((float) i));
        sources.back()->attachToData (data.get());
    }

    EXPECT_EQ (data->getNumFilters(), FilterDataObject::maxNumFilters);
    EXPECT_EQ (data->getLastDisplayIndex(), 254.0f);

    deliverDisplayEvent (*data);
    EXPECT_EQ (b0Of (*data, 254), 254.0f);
    EXPECT_TRUE (data->getCoefficients (255).isOff());

    // A source in the spare entry is not counted: it announces nothing and detaching it
    // changes nothing.
    sources.back()->detachFromData (data.get());
    EXPECT_EQ (data->getNumFilters(), FilterDataObject::maxNumFilters);
}

TEST (FilterDataObject, RefreshSkipsDeadAndSilentSources)
{
    FilterDataObject::Ptr data (new FilterDataObject());
    complexdata_tests::RecordingListener display;

    auto dying = std::make_unique<GainSource> (5.0f);
    SilentSource silent;
    GainSource live (7.0f);

    dying->attachToData (data.get());
    silent.attachToData (data.get());
    live.attachToData (data.get());
    data->addEventListener (&display);

    deliverDisplayEvent (*data);
    EXPECT_EQ (b0Of (*data, 0), 5.0f);

    // A destroyed source stays counted with its last record.
    dying.reset();
    live.gain = 8.0f;
    deliverDisplayEvent (*data);
    EXPECT_EQ (data->getNumFilters(), 3);
    EXPECT_EQ (b0Of (*data, 0), 5.0f);
    EXPECT_TRUE (data->getCoefficients (1).isOff());
    EXPECT_EQ (b0Of (*data, 2), 8.0f);

    // The display heard of it after the refresh: the records it reads are fresh.
    ASSERT_FALSE (display.events.empty());
    EXPECT_EQ (display.events.back().type, FilterEventType::DisplayIndex);

    data->removeEventListener (&display);
}

// A filter turned on the audio thread while the graph is being refreshed for another change
// must still reach the graph: the curve may not stay as it was until the next change.
TEST (FilterDataObject, ChangesAnnouncedDuringADeliveryReachTheDisplayInTheSameTick)
{
    const struct
    {
        const char* what;
        bool duringRefresh;   // else while the display redraws
        bool newSampleRate;   // else new coefficients of the second source
    } cases[] = {
        { "coefficients announced while the object refreshes its records", true, false },
        { "coefficients announced while the display redraws", false, false },
        { "a sample rate announced while the object refreshes its records", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        PooledUIUpdater updater;
        FilterDataObject::Ptr data (new FilterDataObject());
        data->setGlobalUIUpdater (&updater);

        DisplayWithHook display;
        data->addEventListener (&display);

        GainSource first (1.0f);
        SourceWithHook second (2.0f);
        first.attachToData (data.get());
        second.attachToData (data.get());
        data->setSampleRate (44100.0);
        updater.timerCallback();
        ASSERT_EQ (b0Of (*data, 1), 2.0f);

        auto change = [&]
        {
            runOnAnotherThread ([&]
            {
                if (c.newSampleRate)
                {
                    data->setSampleRate (96000.0);
                }
                else
                {
                    second.gain = 3.0f;
                    second.sendCoefficientUpdateMessage (data.get());
                }
            });
        };

        if (c.duringRefresh)
            second.afterRead = change;
        else
            display.whileRedrawing = change;

        display.events.clear();
        first.sendCoefficientUpdateMessage (data.get());
        updater.timerCallback();

        // The tick that delivered the first change also delivers the one made meanwhile.
        ASSERT_GE (display.events.size(), 2u);
        EXPECT_EQ (display.events.back().type, FilterEventType::DisplayIndex);

        if (c.newSampleRate)
        {
            EXPECT_EQ ((double) display.events.back().value, 96000.0);
        }
        else
        {
            EXPECT_EQ ((double) display.events.back().value, 1.0);
            EXPECT_EQ (b0Of (*data, 1), 3.0f);
        }

        EXPECT_EQ (data->getPendingEvent(), FilterEventType::Idle);

        data->removeEventListener (&display);
        second.detachFromData (data.get());
        first.detachFromData (data.get());
    }
}

TEST (FilterDataObject, SampleRateIsAnnouncedOnlyWhenItChanges)
{
    FilterDataObject::Ptr data (new FilterDataObject());
    EXPECT_EQ (data->getSampleRate(), -1.0);
    EXPECT_EQ (data->getPendingEvent(), FilterEventType::Idle);

    data->setSampleRate (48000.0);
    EXPECT_EQ (data->getSampleRate(), 48000.0);
    EXPECT_EQ (data->getPendingEvent(), FilterEventType::DisplayIndex);

    deliverDisplayEvent (*data);
    EXPECT_EQ (data->getPendingEvent(), FilterEventType::Idle);

    data->setSampleRate (48000.0);
    EXPECT_EQ (data->getPendingEvent(), FilterEventType::Idle);

    // No text form: any text is accepted and changes nothing.
    EXPECT_TRUE (data->fromBase64String ("garbage"));
    EXPECT_EQ (data->toBase64String(), "");
}

TEST (FilterDataObject, RecordsGiveTheMagnitudeOfTheirStages)
{
    const double sampleRate = 44100.0;
    const auto lowPass = juce::IIRCoefficients::makeLowPass (sampleRate, 1000.0, 0.70710678);

    FilterRecord oneStage;
    oneStage.coefficients = lowPass;
    oneStage.numStages = 1;

    FilterRecord twoStages = oneStage;
    twoStages.numStages = 2;

    // JUCE's own response of the same filter is the reference.
    const auto reference = juce::dsp::IIR::Coefficients<double>::makeLowPass (sampleRate, 1000.0, 0.70710678);

    for (double frequency : { 10.0, 1000.0, 5000.0, 10000.0, 20000.0 })
    {
        const double expected = reference->getMagnitudeForFrequency (frequency, sampleRate);
        EXPECT_NEAR (oneStage.getMagnitude (frequency / sampleRate), expected, expected * 1.0e-4) << frequency;
        EXPECT_NEAR (twoStages.getMagnitude (frequency / sampleRate), expected * expected, expected * expected * 1.0e-4) << frequency;
    }

    // The empty record is off and flat; a custom function replaces the biquad.
    FilterRecord empty;
    EXPECT_TRUE (empty.isOff());
    EXPECT_EQ (empty.getMagnitude (0.1), 1.0);

    FilterRecord custom;
    custom.customFunction = [] (void* context, bool, double f)
    {
        return static_cast<FilterRecord*> (context)->numStages * f;
    };
    custom.numStages = 4;
    EXPECT_FALSE (custom.isOff());
    EXPECT_DOUBLE_EQ (custom.getMagnitude (0.25), 1.0);
}

} // namespace kobu
