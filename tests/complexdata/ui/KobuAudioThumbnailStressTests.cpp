// The thumbnail reloaded again and again while it paints and its worker computes: every
// computation reads material it holds itself. Run under ThreadSanitizer in the stress leg.

#include "complexdata/ui/KobuAudioThumbnail.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace kobu
{

TEST (KobuAudioThumbnailStress, ReloadsWhilePainting)
{
    KobuAudioThumbnail thumbnail;
    thumbnail.spectrumAlpha = 0.5f;
    thumbnail.setSize (240, 80);

    juce::Image image (juce::Image::ARGB, 240, 80, true);

    for (int round = 0; round < 40; ++round)
    {
        // Each round's material is freed by the test at once.
        {
            KobuAudioThumbnail::Material::Ptr m (new KobuAudioThumbnail::Material());
            m->buffer.setSize (2, 44100 + 997 * round);
            m->buffer.clear();
            m->buffer.setSample (0, round * 100, 1.0f);
            thumbnail.setMaterial (m);
        }

        juce::Graphics g (image);
        thumbnail.paintEntireComponent (g, true);
        test::dispatchPendingMessages();
    }

    ASSERT_TRUE (test::runMessageLoopUntil ("the last material's result", [&] { return thumbnail.isUpToDate(); }));
    EXPECT_EQ (thumbnail.getMaterial()->buffer.getNumSamples(), 44100 + 997 * 39);
    EXPECT_FALSE (thumbnail.getWaveform (1).isEmpty());
}

} // namespace kobu
