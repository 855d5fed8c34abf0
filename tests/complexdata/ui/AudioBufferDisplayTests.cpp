// The audio-file display hands its thumbnail a copy of the shown range at every load, so the
// thumbnail's computation never reads the buffer that the next load replaces.

#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"

#include "support/MessageLoop.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

namespace kobu
{

TEST (AudioBufferDisplay, EachLoadGivesTheThumbnailACopyOfItsRange)
{
    PooledUIUpdater updater;
    MultiChannelAudioBuffer::Ptr audio (new MultiChannelAudioBuffer());
    audio->setGlobalUIUpdater (&updater);
    MultiChannelAudioBufferDisplay display;
    display.setSize (402, 102);
    display.setComplexDataUIBase (audio.get());

    juce::AudioSampleBuffer first (2, 60000);
    first.clear();
    first.setSample (1, 100, 1.0f);
    audio->setFromAudioBuffer (first, 44100.0, {});
    updater.timerCallback();
    ASSERT_EQ (display.getThumbnail().getMaterial()->buffer.getNumSamples(), 60000);

    // The next load at once: the first computation keeps reading its own copy.
    juce::AudioSampleBuffer second (1, 1000);
    second.clear();
    second.setSample (0, 500, 0.5f);
    audio->setFromAudioBuffer (second, 44100.0, {});
    first.setSize (0, 0);
    updater.timerCallback();

    auto& thumbnail = display.getThumbnail();
    ASSERT_TRUE (test::runMessageLoopUntil ("the second load shown", [&]
    {
        auto m = thumbnail.getMaterial();
        return thumbnail.isUpToDate() && m != nullptr && m->buffer.getNumChannels() == 1;
    }));

    EXPECT_EQ (thumbnail.getMaterial()->buffer.getNumSamples(), 1000);
    EXPECT_EQ (thumbnail.getMaterial()->buffer.getSample (0, 500), 0.5f);
    EXPECT_EQ (thumbnail.getBounds(), juce::Rectangle<int> (1, 1, 400, 100));

    // A display position moves no waveform: the material stays the same object.
    auto* before = thumbnail.getMaterial().get();
    audio->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.5, juce::sendNotificationSync, true);
    EXPECT_EQ (thumbnail.getMaterial().get(), before);

    display.setComplexDataUIBase (nullptr);
    EXPECT_EQ (thumbnail.getMaterial(), nullptr);
}

} // namespace kobu
