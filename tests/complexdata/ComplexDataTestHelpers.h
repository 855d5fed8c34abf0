#pragma once

// Helpers of the complex-data tests: a listener that records its events, and an audio-file
// data object that may play multi-sample sets.

#include "complexdata/ComplexDataUIBase.h"
#include "complexdata/MultiChannelAudioBuffer.h"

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

/** An audio-file data object: for single files only, or one that may also play the sets of a
    "SampleMap" provider (which makes no set), as its registry offers it.
*/
struct AudioFileWithModes
{
    explicit AudioFileWithModes (bool withSetProvider)
    {
        if (withSetProvider)
        {
            registry->registerXYZProvider ("SampleMap", [] { return static_cast<MultiChannelAudioBuffer::XYZProviderBase*> (nullptr); });
            buffer->setMultiSampleRegistry (registry.get());
        }
    }

    MultiChannelAudioBuffer::Ptr buffer { new MultiChannelAudioBuffer() };
    MultiChannelAudioBuffer::MultiSampleRegistry::Ptr registry { new MultiChannelAudioBuffer::MultiSampleRegistry() };
};

} // namespace kobu::complexdata_tests
