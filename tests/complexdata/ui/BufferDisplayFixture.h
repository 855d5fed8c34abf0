#pragma once

// An audio-file display connected to an audio buffer of its own, as an editor shows one, and a
// look-and-feel that counts the outlines its thumbnail draws.

#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "update/PooledUIUpdater.h"

namespace kobu::test
{

struct ConnectedBufferDisplay
{
    /** multithreadThreshold above 0 replaces the thumbnail's own. */
    ConnectedBufferDisplay (int width, int height, int multithreadThreshold = 0)
    {
        audio->setGlobalUIUpdater (&updater);

        if (multithreadThreshold > 0)
            display.getThumbnail().setMultithreadThreshold (multithreadThreshold);

        display.setSize (width, height);
        display.setComplexDataUIBase (audio.get());
    }

    ~ConnectedBufferDisplay()
    {
        display.setComplexDataUIBase (nullptr);
    }

    PooledUIUpdater updater;
    MultiChannelAudioBuffer::Ptr audio { new MultiChannelAudioBuffer() };
    MultiChannelAudioBufferDisplay display;
};

/** The thumbnail's default drawing, counting the lanes and the outlines it draws. */
struct CountingThumbnailLaf : public KobuAudioThumbnail::DefaultLookAndFeel
{
    void drawThumbnailBackground (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled, juce::Rectangle<int> lane) override
    {
        lanes.add (lane);
        DefaultLookAndFeel::drawThumbnailBackground (g, th, areaIsEnabled, lane);
    }

    void drawThumbnailPath (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled, const juce::Path& p) override
    {
        ++paths;
        DefaultLookAndFeel::drawThumbnailPath (g, th, areaIsEnabled, p);
    }

    juce::Array<juce::Rectangle<int>> lanes;
    int paths = 0;
};

} // namespace kobu::test
