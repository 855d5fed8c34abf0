// The AHDSR envelope's display values while the audio thread writes the display ring (the
// voices' positions): the ring's writes only read its data lock, so every value set on
// another thread must reach the display. Run under ThreadSanitizer in the stress leg.

#include "ModulatorTestHelpers.h"

#include "support/ReadersBeside.h"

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

} // namespace kobu::test
