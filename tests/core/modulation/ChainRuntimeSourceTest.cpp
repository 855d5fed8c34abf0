// A modulator chain as the runtime source of a network's modulation nodes: the pitch chain of
// a sound generator reaches the pitch pickup, any other chain the extra-modulation pickup, with
// the chain's published values at the control rate; disconnecting silences the node. A voice
// gate on a chain learns from the chain's voice states when the voice it opened for has ended.

#include "ModulationTestHelpers.h"
#include "nodegraph/core/extra_mod.h"
#include "nodegraph/envelope/extra_mod_gate.h"
#include "nodegraph/core/pitch_mod.h"
#include "nodegraph/core/NodeTestBuffer.h"

namespace kobu::test
{

TEST_F (ModulationTest, ChainsHandTheirPublishedValuesToThePickupsOfTheirHash)
{
    vantra::NodePropertyRegistry::ScopedReference registry;

    TestSoundGeneratorOwner generator (&mc, "Synth");
    generator.createChains ({ { "Zero", ModulatorChainList::Kind::Normal, Modulation::Gain },
                              { "Gain", ModulatorChainList::Kind::Normal, Modulation::Gain },
                              { "Pitch", ModulatorChainList::Kind::Normal, Modulation::Pitch } });
    generator.prepareToPlay (48000.0, 512);

    auto& pitchSource = generator.chain (2).getRuntimeTargetSource();
    auto& gainSource = generator.chain (1).getRuntimeTargetSource();

    vantra::core::pitch_mod<1> pitch;
    pitch.handleConnectionMessage (true, gainSource.createConnection());
    EXPECT_FALSE (pitch.isConnected()) << "the gain chain's hash is 90002";

    pitch.handleConnectionMessage (true, pitchSource.createConnection());
    ASSERT_TRUE (pitch.isConnected());
    EXPECT_EQ (pitchSource.getNumConnections(), 1);
    EXPECT_EQ (pitch.getSignalSource().sampleRate, 6000.0);
    EXPECT_EQ (pitch.getSignalSource().count, 64);

    vantra::core::extra_mod<1> extra;
    extra.handleConnectionMessage (true, generator.chain (0).getRuntimeTargetSource().createConnection());
    EXPECT_TRUE (extra.isConnected()) << "any other chain reports 5000";

    // The network runs at the generator's rate: the chain's values come as 8-sample ramps.
    auto* published = pitchSource.getPublishedValues();
    ASSERT_NE (published, nullptr);

    for (int i = 0; i < 64; ++i)
        published[i] = 2.0f;

    pitch.setParameter<0> (1.0);
    pitch.prepare ({ 48000.0, 512, 1 });
    pitch.reset();
    EXPECT_EQ (pitch.getRateRelation(), 1);

    vantra::node_tests::NodeTestBuffer b (1, 512);
    b.processWith (pitch);
    EXPECT_FLOAT_EQ (b[0][511], 2.0f);

    pitch.handleConnectionMessage (false, pitchSource.createConnection());
    EXPECT_EQ (pitchSource.getNumConnections(), 0);
    EXPECT_FALSE (pitch.isValid()) << "an empty table after the disconnect";

    vantra::node_tests::NodeTestBuffer after (1, 512, 0.5f);
    after.processWith (pitch);
    EXPECT_EQ (after[0], std::vector<float> (512, 0.5f));
}

TEST_F (ModulationTest, AVoiceGateOnAChainClosesWhenTheChainEndsItsVoice)
{
    vantra::NodePropertyRegistry::ScopedReference registry;

    TestSoundGeneratorOwner generator (&mc, "Synth");
    generator.createChains ({ { "Extra", ModulatorChainList::Kind::Normal, Modulation::Gain } });
    generator.prepareToPlay (48000.0, 512);
    auto& chain = generator.chain (0);

    vantra::envelope::extra_mod_gate<1> gate;
    gate.getRuntimeTarget()->handleConnectionMessage (true, chain.getRuntimeTargetSource().createConnection());
    ASSERT_TRUE (gate.isConnected());
    gate.setIndex (0.0);
    gate.prepare ({ 48000.0, 512, 1 });

    KobuEvent on (KobuEvent::Type::NoteOn, 1, 60, 100);
    on.setEventId (256);        // the one-voice gate watches the state of event slot 0
    chain.handleKobuEvent (on);
    chain.startVoice (0);
    gate.handleKobuEvent (on);

    double value = -1.0;
    ASSERT_TRUE (gate.handleModulation (value));
    EXPECT_EQ (value, 1.0);

    vantra::ProcessData d;
    gate.process (d);
    EXPECT_FALSE (gate.handleModulation (value)) << "the voice still plays";

    chain.markVoiceEnded (0);
    gate.process (d);
    ASSERT_TRUE (gate.handleModulation (value));
    EXPECT_EQ (value, 0.0);
}

} // namespace kobu::test
