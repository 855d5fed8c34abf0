/*
 * Tests the voice killer first on its own and then inside a generator. Alone, it holds its voices
 * at 1 through note-offs until a reset ends them. In a generator, it connects from the message
 * loop and becomes the voice handler's resetter, which it stops being once removed.
 */
#include "ModulatorTestHelpers.h"

#include "modules/generators/HardcodedSynthesiser.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

using VantraVoiceKillerTest = ModulatorUnitTest;

TEST_F (VantraVoiceKillerTest, VoicesSoundUntilTheNetworkResetsThem)
{
    VantraVoiceKiller killer (&mc, "Killer", 8, Modulation::Pitch);
    killer.prepareToPlay (48000.0, 512);
    // Pitch was passed to the constructor, yet the mode is Gain.
    EXPECT_EQ (killer.getMode(), Modulation::Gain);

    for (int v = 0; v < 8; ++v)
        EXPECT_EQ (killer.startVoice (v), 1.0f);

    // Note-offs change nothing; the output is exactly 1.
    killer.stopVoice (2);
    EXPECT_TRUE (killer.isPlaying (2));
    const auto values = steps (killer, 2, 64);
    EXPECT_EQ (values, std::vector<float> (64, 1.0f));

    // With false, only the given voice ends, so 7 of the 8 started voices remain.
    killer.onVoiceReset (false, 3);

    for (int v = 0; v < 8; ++v)
        EXPECT_EQ (killer.isPlaying (v), v != 3) << v;

    EXPECT_EQ (killer.getNumActiveVoices(), 7);

    // With true, all voices end whatever the index: 0 is passed, and the count drops from 7 to 0.
    killer.onVoiceReset (true, 0);
    EXPECT_EQ (killer.getNumActiveVoices(), 0);

    // No attributes.
    set (killer, EnvelopeModulator::Monophonic, 1.0f);
    EXPECT_EQ (killer.getAttribute (EnvelopeModulator::Monophonic), 0.0f);
}

TEST_F (VantraVoiceKillerTest, AttachesToTheGainChainOfAGeneratorWithNetworks)
{
    HardcodedSynthesiser synth (&mc, "Hardcoded", 8);
    auto* inGain = new VantraVoiceKiller (&mc, "InGain", 8, Modulation::Gain);
    auto* inPitch = new VantraVoiceKiller (&mc, "InPitch", 8, Modulation::Gain);
    synth.getGainChain()->getHandler()->add (inGain, nullptr);
    synth.getPitchChain()->getHandler()->add (inPitch, nullptr);

    // Connecting happens on the message loop, so the resetter can't be checked before it has run.
    // The killer in the pitch chain connects too but does not become the resetter.
    ASSERT_TRUE (runMessageLoopUntil ("both killers to look for their generator", [&] { return inGain->isConnected() && inPitch->isConnected(); }));

    EXPECT_EQ (synth.getPolyHandler().getVoiceResetter(), inGain);

    // A network's reset reaches the killer through the generator's voice handler.
    synth.getPolyHandler().setVoiceIndex (5);
    inGain->startVoice (5);
    // The message carries no voice number; the handler's current voice, set to 5 above, decides
    // which one ends.
    synth.getPolyHandler().sendVoiceResetMessage (false);
    synth.getPolyHandler().setVoiceIndex (-1);
    EXPECT_FALSE (inGain->isPlaying (5));
}

TEST_F (VantraVoiceKillerTest, ADeletedKillerIsNoLongerTheResetter)
{
    HardcodedSynthesiser synth (&mc, "Hardcoded", 8);
    auto* killer = new VantraVoiceKiller (&mc, "Killer", 8, Modulation::Gain);
    synth.getGainChain()->getHandler()->add (killer, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the killer to connect", [&] { return killer->isConnected(); }));

    // The pointer is not used after this call; the handler, which lives on with the synth, must
    // have let go of it.
    synth.getGainChain()->getHandler()->remove (killer);
    EXPECT_EQ (synth.getPolyHandler().getVoiceResetter(), nullptr);
}

} // namespace kobu::test
