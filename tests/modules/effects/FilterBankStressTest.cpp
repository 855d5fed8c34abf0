// A filter bank whose mode changes on one thread while its voices render on another and its
// parameters are set on a third: no setter reaches filters that a mode change has freed.

#include "modules/effects/FilterBank.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace kobu::test
{

TEST (FilterBankStress, ModeChangesWhileVoicesRenderAndParametersChange)
{
    constexpr int numVoices = 8;
    FilterBank bank (numVoices);
    bank.setType (FilterBank::StateVariableSubtype, 0);
    bank.setSampleRate (48000.0);

    std::atomic<bool> done { false };
    std::atomic<int> numBlocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> b (2, 64);

        while (! done.load())
        {
            for (int v = 0; v < numVoices + 2; ++v)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 64; ++i)
                        b.setSample (c, i, (float) std::sin (0.1 * (double) i));

                FilterRenderData r (b, 0, 64);
                r.voiceIndex = v;
                bank.process (r);

                if ((v & 3) == 0)
                    bank.reset (v);
            }

            numBlocks.fetch_add (1);
        }
    });

    std::thread parameters ([&]
    {
        for (int i = 0; ! done.load(); ++i)
        {
            bank.setFrequency (100.0 + (double) (i % 1000) * 10.0);
            bank.setQ (0.5 + (double) (i % 10));
            bank.setGain (0.5 + (double) (i % 4));
            bank.setDisplayValues ((float) i, 1.0f, 1.0f);
        }
    });

    // The message thread: every mode in turn, several times.
    for (int round = 0; round < 20; ++round)
        for (int mode = 0; mode < FilterBank::numFilterModes; ++mode)
            bank.setMode (mode);

    // Let the audio thread render at least once after the last change.
    const int blocksBefore = numBlocks.load();

    while (numBlocks.load() < blocksBefore + 2)
        std::this_thread::yield();

    done.store (true);
    audio.join();
    parameters.join();

    EXPECT_EQ (bank.getMode(), FilterBank::RingMod);
    EXPECT_EQ (bank.getSubtype(), FilterBank::RingModSubtype);
}

} // namespace kobu::test
