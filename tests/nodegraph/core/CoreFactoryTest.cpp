// The core family: which form a network gets for each id, the modulation sources' output
// scaling, and the error of an id the family does not have.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/Factory.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/network/DspNetwork.h"

#include <gtest/gtest.h>

namespace vantra::node_tests
{

// The counter is shared by all tests of the program and never starts again, so no two trees from
// here have the same id, even across networks. The tree holds no properties, parameters or data
// slots; whatever a test finds there later was added by the creation.
juce::ValueTree coreNodeTree (const juce::String& path)
{
    // Every tree its own id: a network hands out the node it has for an id that is taken.
    static int counter = 0;
    return juce::ValueTree ("Node", { { "ID", "node" + juce::String (++counter) }, { "FactoryPath", path } });
}

// The creation is asked for a polyphonic node in every case, so the differences come from the
// network's voice count and from the node itself. "core.gain" follows the network,
// "core.fix_delay" stays monophonic in a polyphonic one, and "core.fm" says it is polyphonic in
// both.
TEST (CoreFactory, NetworksGetTheFormOfTheirVoiceCount)
{
    // Declared ahead of the networks in each test, so that it is released after they and their
    // nodes are gone.
    NodePropertyRegistry::ScopedReference registry;

    const struct { const char* path; bool polyNetwork, polyphonicNode; const char* description; } cases[] = {
        { "core.gain", false, false, "A gain module with decibel range and parameter smoothing" },
        { "core.gain", true, true, "A gain module with decibel range and parameter smoothing" },
        { "core.fix_delay", true, false, "a non-interpolating delay line" },
        { "core.smoother", true, true, "Smoothes the input signal using a low pass filter" },
        { "core.oscillator", false, false, "A tone generator with multiple waveforms" },
        { "core.oscillator", true, true, "A tone generator with multiple waveforms" },
        { "core.peak", true, false, "create a modulation signal from the (absolute) input magnitude" },
        { "core.peak_unscaled", false, false, "create a raw modulation signal from the input" },
        { "core.fm", false, true, "A FM oscillator that uses the signal input as FM source" },
        { "core.fm", true, true, "A FM oscillator that uses the signal input as FM source" },
        { "core.mono2stereo", true, false, "converts a mono signal to a stereo signal (`L->L+R`)" },
        { "core.ramp", true, true, "Creates a ramp signal that can be used as modulation source" },
        { "core.ramp", false, false, "Creates a ramp signal that can be used as modulation source" },
        { "core.clock_ramp", true, true, "Creates a ramp signal that is synced to the KOBU clock" },
        { "core.phasor", true, true, "A oscillator that creates a naive ramp from 0...1" },
        { "core.phasor_fm", false, false, "A ramp oscillator with FM modulation from the input signal" },
        { "core.global_mod", true, true, "" },
        { "core.pitch_mod", false, false, "Picks up the pitch modulation signal from the parent sound generator" },
        { "core.extra_mod", true, true, "" },
        { "core.matrix_mod", true, true, "A modulator that connects to global modulators with the feature set of the modulation matrix" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.path << (c.polyNetwork ? " in a polyphonic network" : ""));

        // The voice count is given at construction, so each case builds its own network. The
        // network has to outlive the node pointer taken from it.
        DspNetwork network (juce::ValueTree ("Network"), nullptr, c.polyNetwork);

        auto* node = network.createFromValueTree (true, coreNodeTree (c.path));
        // A fatal check, because the next lines use the pointer. It ends the whole test, so the
        // cases after a failed one do not run.
        ASSERT_NE (node, nullptr) << network.getLastCreationError();
        EXPECT_EQ (node->isPolyphonic(), c.polyphonicNode);
        EXPECT_EQ (node->getNodeDescription(), c.description);
    }
}

// The two peak nodes differ in what they tell their targets: the first says its output is
// normalised, the second sends raw values, which may be negative.
TEST (CoreFactory, PeakFollowersScaleTheirOutputOrSendItAsItIs)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr);

    // A dynamic_cast of null gives null, so the checks below catch a node that was not created as
    // well as one of the wrong kind.
    auto* peak = dynamic_cast<InterpretedModNode*> (network.createFromValueTree (false, coreNodeTree ("core.peak")));
    auto* unscaled = dynamic_cast<InterpretedModNode*> (network.createFromValueTree (false, coreNodeTree ("core.peak_unscaled")));

    ASSERT_NE (peak, nullptr);
    ASSERT_NE (unscaled, nullptr);
    EXPECT_TRUE (peak->isNormalisedModulation());
    EXPECT_FALSE (unscaled->isNormalisedModulation());

    // Whether a node says that it takes events (its box shows it): the oscillator and the
    // phasor do; the smoother and the file player react to note-ons without saying so, and
    // the stretch player, listed for events with the other players, ignores them.
    const struct { const char* path; bool events; } cases[] = {
        { "core.oscillator", true }, { "core.phasor", true }, { "core.smoother", false },
        { "core.file_player", false }, { "core.stretch_player", false }, { "core.recorder", false },
    };

    // This asks the created node, whereas the registry checks below ask for the entry of its id.
    // The two may disagree: "file_player" is listed for events, yet its node answers no.
    for (const auto& c : cases)
        EXPECT_EQ (network.createFromValueTree (false, coreNodeTree (c.path))->isProcessingKobuEvent(), c.events) << c.path;

    // The registry is asked by the bare id, without the "core." in front that the factory path
    // has.
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("stretch_player", "IsProcessingKobuEvent"));
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("file_player", "IsProcessingKobuEvent"));
}

// "pitch_mod" is the one source in this table that is not normalised, and the registry has to say
// the same through "UseUnnormalisedModulation". A change to one of them needs the other changed
// too.
TEST (CoreFactory, ModulationSourcesScaleTheirOutputAsTheirKindSays)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr);

    const struct { const char* path; bool normalised; } cases[] = {
        { "core.global_mod", true }, { "core.pitch_mod", false }, { "core.extra_mod", true },
        { "core.matrix_mod", true }, { "core.ramp", true }, { "core.clock_ramp", true },
    };

    for (const auto& c : cases)
    {
        // The cast also proves that each source is created as a modulation node, which is where
        // the scaling flag comes from.
        auto* node = dynamic_cast<InterpretedModNode*> (network.createFromValueTree (false, coreNodeTree (c.path)));
        ASSERT_NE (node, nullptr) << c.path;
        EXPECT_EQ (node->isNormalisedModulation(), c.normalised) << c.path;
        // The tree came without a "ComplexData" child, so the single display buffer counted here
        // was added while the node was created.
        EXPECT_EQ (node->getValueTree().getChildWithName ("ComplexData").getChildWithName ("DisplayBuffers").getNumChildren(), 1)
            << c.path << " has its display buffer";
    }

    // All four pickups are fixed runtime targets, but "pitch_mod" is left out of the
    // "NeedsModConfig" list below.
    for (auto* id : { "global_mod", "pitch_mod", "extra_mod", "matrix_mod" })
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (id, "IsFixRuntimeTarget")) << id;

    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("pitch_mod", "UseUnnormalisedModulation"));

    // The pickups whose slot a parameter chooses need the modulation configuration.
    for (auto* id : { "global_mod", "extra_mod", "matrix_mod" })
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (id, "NeedsModConfig")) << id;

    // The ramp is drawn through a ring buffer but is not listed for events, unlike the players in
    // the test above.
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("ramp", "UseRingBuffer"));
    EXPECT_FALSE (NodePropertyRegistry::hasProperty ("ramp", "IsProcessingKobuEvent"));
}

// The test registers no factory itself: a network has both families as soon as it is constructed.
TEST (CoreFactory, ANewNetworkKnowsTheCoreAndMathFamilies)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr);

    for (auto* path : { "core.gain", "math.mul" })
    {
        auto* node = network.createFromValueTree (false, coreNodeTree (path));
        EXPECT_NE (node, nullptr) << path << ": " << network.getLastCreationError();
    }

    // The count also shows that the two creations gave separate nodes. With equal ids the second
    // call would have returned the first node and the count would be 2.
    EXPECT_EQ (network.getNumNodes(), 3) << "the root chain and the two nodes";
}

// The id can be created in both kinds of network, so a stored network that holds the node still
// loads. It reports itself as monophonic in each, even though a polyphonic node is asked for.
TEST (CoreFactory, FaustIsAPlaceholderWhosePreparationTellsWhyItDoesNothing)
{
    NodePropertyRegistry::ScopedReference registry;

    for (const bool polyNetwork : { false, true })
    {
        SCOPED_TRACE (polyNetwork ? "polyphonic network" : "monophonic network");

        DspNetwork network (juce::ValueTree ("Network"), nullptr, polyNetwork);
        auto* node = network.createFromValueTree (true, coreNodeTree ("core.faust"));
        ASSERT_NE (node, nullptr) << network.getLastCreationError();
        EXPECT_FALSE (node->isPolyphonic());
        EXPECT_EQ (node->getNodeDescription(), "");
        EXPECT_EQ (node->getNumParameters(), 0);

        // The channel count is set before the preparation, and the error list is read after it,
        // since preparing the network is what reports the error.
        network.setNumChannels (2);
        network.prepareToPlay (44100.0, 64);

        // Only the errors of this node are asked for, and exactly one is expected. The text is
        // compared as a whole, so a change of wording has to be made here too.
        const auto errors = network.getErrors (node);
        ASSERT_EQ (errors.size(), 1);
        EXPECT_EQ (errors[0].code, 20);
        EXPECT_EQ (errors[0].toString(), "Faust is disabled. Enable faust and recompile KOBU.");

        // Driven by hand all the same, it leaves the audio as it is and sends nothing.
        std::vector<float> left (64, 0.25f), right (64, -0.5f);
        // The block is processed in place: ProcessData holds just the pointers, so the vectors
        // have to stay alive and keep their size until the checks. Left and right differ, which
        // would reveal swapped or mixed channels.
        float* channels[] = { left.data(), right.data() };
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        d.numSamples = 64;
        node->process (d);

        // A frame takes another way through the node than a block, so it gets its own check, again
        // with a different value for each channel.
        float frame[2] = { 0.75f, 0.125f };
        node->processFrame (frame, 2);

        EXPECT_EQ (left, std::vector<float> (64, 0.25f));
        EXPECT_EQ (right, std::vector<float> (64, -0.5f));
        EXPECT_EQ (frame[0], 0.75f);
        EXPECT_EQ (frame[1], 0.125f);
    }
}

// A failed creation returns null and leaves its reason in the network, with the full path in the
// message. The other tests print that text when a node is missing.
TEST (CoreFactory, UnknownIdsCreateNothing)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network"), nullptr);

    EXPECT_EQ (network.createFromValueTree (false, coreNodeTree ("core.nothing")), nullptr);
    EXPECT_EQ (network.getLastCreationError(), "Can't create node with factory path `core.nothing`");

    // A factory can be made without a network as long as it is asked only for what it knows
    // itself, such as its id and its lists.
    core::Factory f (nullptr);
    EXPECT_EQ (f.getId(), juce::Identifier ("core"));
    EXPECT_EQ (f.getNetwork(), nullptr);
}

} // namespace vantra::node_tests

// This test stands outside the namespace, hence the full names, but gtest still counts it in the
// same suite because the suite goes by its name.
TEST (CoreFactory, ListsItsNodesInTheOrderOfTheFamilysTable)
{
    vantra::core::Factory f (nullptr);

    // The ids are taken over in list order and without sorting, so the comparisons below fail for
    // a moved entry as well as for a missing or additional one.
    auto idsOf = [] (const juce::Array<vantra::NodeFactory::Item>& list)
    {
        juce::StringArray ids;

        for (const auto& item : list)
            ids.add (item.id.toString());

        return ids;
    };

    // All 22 ids of the family are here, including those that have a polyphonic form too. A new
    // node has to be entered at the same place as in the table.
    EXPECT_EQ (idsOf (f.getMonoNodes()),
               juce::StringArray ({ "fix_delay", "fm", "table", "file_player", "stretch_player", "recorder", "gain",
                                    "smoother", "faust", "global_mod", "pitch_mod", "extra_mod", "matrix_mod", "peak",
                                    "peak_unscaled", "ramp", "clock_ramp", "mono2stereo", "oscillator", "phasor",
                                    "phasor_fm", "granulator" }));

    // These 13 ids are the ones with a separate polyphonic form, in the same relative order as
    // above. "fm" is not among them although its node says it is polyphonic: it has one form for
    // both kinds of network.
    EXPECT_EQ (idsOf (f.getPolyNodes()),
               juce::StringArray ({ "file_player", "stretch_player", "gain", "smoother", "global_mod", "pitch_mod",
                                    "extra_mod", "matrix_mod", "ramp", "clock_ramp", "oscillator", "phasor",
                                    "phasor_fm" }));
}
