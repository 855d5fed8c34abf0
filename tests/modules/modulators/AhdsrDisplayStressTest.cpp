// The AHDSR envelope's display values while the audio thread writes the display ring (the
// voices' positions): the ring's writes only read its data lock, so every value set on
// another thread must reach the display. And its voices rendering beside setters: the audio
// thread takes a copy of the settings whenever no setter writes. Run under ThreadSanitizer in
// the stress leg.

#include "ModulatorTestHelpers.h"

#include "support/ReadersBeside.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

class AhdsrDisplayStress : public ModulatorUnitTest {};

TEST_F (AhdsrDisplayStress, EveryValueSetReachesTheDisplayBesideTheRingsWrites)
{
    AhdsrEnvelope envelope (&mc, "AHDSR", 4, Modulation::Gain);
    envelope.prepareToPlay (44100.0, 512);

    auto* ring = envelope.getDisplayBuffer();
    ASSERT_NE (ring, nullptr);

    ReadersBeside writesOfTheRing ([ring] { ring->writeConstant (0.5, 1); }, 1);

    const auto losses = writesOfTheRing.countLosses ([&] (int round)
    {
        const float value = round % 2 == 0 ? 10.0f : 20.0f;
        set (envelope, AhdsrEnvelope::Attack, value);
        return envelope.getDisplayValues()[0] != value;
    }, 200000, 200000);

    ASSERT_TRUE (losses.readersRan) << "the ring was not written";
    EXPECT_EQ (losses.numLost, 0) << "values not shown: " << losses;
}

TEST_F (AhdsrDisplayStress, VoicesRenderBesideSettersWithValuesTheSettersGave)
{
    AhdsrEnvelope envelope (&mc, "AHDSR", 4, Modulation::Gain);
    envelope.prepareToPlay (44100.0, 512);
    set (envelope, AhdsrEnvelope::Attack, 0.0f);
    set (envelope, AhdsrEnvelope::Hold, 0.0f);

    std::atomic<bool> stop { false };
    std::atomic<int> outOfRange { 0 }, blocks { 0 };

    std::thread audio ([&]
    {
        for (int round = 0; ! stop.load() || round < 50; ++round)
        {
            const int voice = round % 4;

            if (round % 16 == voice)
                envelope.startVoice (voice);

            for (const auto v : steps (envelope, voice, 32))
                if (! (v >= 0.0f && v <= 1.0f))
                    outOfRange.fetch_add (1);

            blocks.fetch_add (1);
        }
    });

    for (int round = 0; round < 2000; ++round)
    {
        set (envelope, AhdsrEnvelope::Sustain, round % 2 == 0 ? -6.0f : -20.0f);
        set (envelope, AhdsrEnvelope::Decay, round % 3 == 0 ? 5.0f : 50.0f);
        set (envelope, AhdsrEnvelope::AttackLevel, round % 5 == 0 ? 0.0f : -3.0f);
    }

    stop.store (true);
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (outOfRange.load(), 0) << "levels outside 0 ... 1";
}

} // namespace kobu::test
