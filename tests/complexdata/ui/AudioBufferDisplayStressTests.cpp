// Loads on another thread, one after the other, while the audio-file display reloads its
// thumbnail and paints it and the thumbnail's worker computes: the thumbnail refers to the
// buffer's own samples, which every load replaces, so each computation must read samples that
// its material keeps alive. And loads beside voices that read the buffer all the time: a voice
// that counts itself in as a reader never makes the display skip a load. Run under
// ThreadSanitizer in the stress leg (and AddressSanitizer in the fuzz leg, which would stop at
// a read of freed samples).

#include "complexdata/ui/BufferDisplayFixture.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kobu
{

TEST (AudioBufferDisplayStress, LoadsOnAnotherThreadWhileTheThumbnailPaintsAndComputes)
{
    test::ConnectedBufferDisplay connected (242, 82);
    auto& [updater, audio, display] = connected;
    display.getThumbnail().spectrumAlpha = 0.5f;

    // Long enough for the worker; each one a click at another place.
    constexpr int numLoads = 30;
    const auto lengthOf = [] (int load) { return 44100 + 613 * load; };
    std::atomic<int> loadsDone { 0 };

    std::thread loader ([&]
    {
        for (int load = 0; load < numLoads; ++load)
        {
            juce::AudioSampleBuffer b (2, lengthOf (load));
            b.clear();
            b.setSample (load % 2, 100 * load, 1.0f);
            audio->setFromAudioBuffer (b, 44100.0, {});
            loadsDone = load + 1;
        }
    });

    juce::Image image (juce::Image::ARGB, 242, 82, true);

    const bool allLoaded = test::runMessageLoopUntil ("every load", [&]
    {
        updater.timerCallback();
        juce::Graphics g (image);
        display.paintEntireComponent (g, true);
        return loadsDone.load() == numLoads;
    });

    loader.join();
    ASSERT_TRUE (allLoaded);

    auto& thumbnail = display.getThumbnail();
    ASSERT_TRUE (test::runMessageLoopUntil ("the last load's waveform", [&]
    {
        updater.timerCallback();
        auto m = thumbnail.getMaterial();
        return thumbnail.isUpToDate() && m != nullptr && m->buffer.getNumSamples() == lengthOf (numLoads - 1);
    }));

    const auto m = thumbnail.getMaterial();
    EXPECT_EQ (m->buffer.getReadPointer (1), audio->getBuffer().getReadPointer (1)) << "the buffer's own samples";
    EXPECT_EQ (m->buffer.getSample (1, 100 * (numLoads - 1)), 1.0f);
    EXPECT_FALSE (thumbnail.getWaveform (1).isEmpty());

    display.setComplexDataUIBase (nullptr);
}

TEST (AudioBufferDisplayStress, VoicesReadingTheBufferNeverMakeTheDisplaySkipALoad)
{
    test::ConnectedBufferDisplay connected (242, 82);
    auto& [updater, audio, display] = connected;

    // Voices that start reading the buffer one after the other, as the audio thread's do.
    std::atomic<bool> stop { false };
    std::vector<std::thread> voices;

    for (int v = 0; v < 4; ++v)
        voices.emplace_back ([&]
        {
            while (! stop.load())
            {
                ReadWriteSpinLock::ScopedReadLock sl (audio->getDataLock());
            }
        });

    int skipped = 0;
    constexpr int numLoads = 3000;

    for (int load = 0; load < numLoads; ++load)
    {
        juce::AudioSampleBuffer b (1, 100 + load);
        b.clear();
        audio->setFromAudioBuffer (b, 44100.0, {});
        updater.timerCallback();

        auto shown = display.getThumbnail().getMaterial();

        if (shown == nullptr || shown->buffer.getNumSamples() != 100 + load)
            ++skipped;
    }

    stop.store (true);

    for (auto& v : voices)
        v.join();

    EXPECT_EQ (skipped, 0) << "loads not shown at the tick after them";
}

} // namespace kobu
