#pragma once

// Helpers of the complex-data tests: a listener that records its events.

#include "complexdata/ComplexDataUIBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace kobu::complexdata_tests
{

using EventType = ComplexDataUIUpdaterBase::EventType;

/** One delivered event. */
struct RecordedEvent
{
    EventType type;
    juce::var value;
};

/** Records every event it receives, in order. */
struct RecordingListener : public ComplexDataUIUpdaterBase::EventListener
{
    void onComplexDataEvent (EventType type, juce::var value) override
    {
        events.push_back ({ type, value });
    }

    /** The events without the display positions that follow every content event. */
    std::vector<RecordedEvent> contentEvents() const
    {
        std::vector<RecordedEvent> result;

        for (const auto& e : events)
            if (e.type != EventType::DisplayIndex)
                result.push_back (e);

        return result;
    }

    std::vector<RecordedEvent> events;
};

} // namespace kobu::complexdata_tests
