// The envelope family's voice nodes: the voice manager and the silent killer end the voice
// being rendered through the owner's voice resetter, the modulator gates follow a modulator's
// voice through its source's voice states.

#include "EnvelopeTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"
#include "nodegraph/envelope/ui/voice_manager_editor.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/envelope/extra_mod_gate.h"
#include "nodegraph/envelope/global_mod_gate.h"
#include "nodegraph/envelope/silent_killer.h"
#include "nodegraph/envelope/voice_manager.h"

#include "nodegraph/envelope/RecordingResetter.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::envelope_tests
{

namespace
{
    /** A polyphonic voice handler with a resetter, the voice index the nodes' states follow,
        and the specs that carry both.
    */
    struct VoiceContext
    {
        VoiceContext()                          { handler.setVoiceResetter (&resetter); }

        // Moves both handlers together: the nodes keep their per-voice state by the one, and the
        // index of the other names the voice to reset. With only one moved, a node could check one
        // voice and end another.
        void renderVoice (int v)                { voice.setVoiceIndex (v); handler.setVoiceIndex (v); }

        PrepareSpecs specs (int blockSize = 64)
        {
            // The specs hold pointers into this context, so it has to outlive the nodes prepared
            // with them; the tests declare it before the node for that reason.
            PrepareSpecs s { 44100.0, blockSize, 2, &voice };
            s.voiceHandler = &handler;
            return s;
        }

        RecordingResetter resetter;
        brel::Types::PolyHandler handler { true };
        brel::Types::PolyHandler voice { true };
    };

    /** Processes one two-channel block of the given samples (both channels alike). */
    void processBlock (OpaqueNode& n, std::vector<float> samples)
    {
        // The second channel gets its own copy, so a node that writes in place does not process
        // the same memory twice. The samples come by value, which leaves the caller's vector
        // unchanged.
        auto second = samples;
        float* channels[] = { samples.data(), second.data() };
        ProcessData d;
        d.channels = channels;
        d.numChannels = 2;
        // An empty vector gives a block of 0 samples, a case the silence test relies on.
        d.numSamples = (int) samples.size();
        n.process (d);
    }
} // namespace

//==============================================================================
TEST (VoiceManager, KillVoiceBelowOneHalfResetsTheRenderedVoiceOnce)
{
    NodePropertyRegistry::ScopedReference registry;
    VoiceContext context;
    OpaqueNode node;
    node.create<envelope::voice_manager>();
    node.prepare (context.specs());

    ASSERT_EQ (node.getParameterList().size(), 1);
    EXPECT_EQ (node.getParameterList()[0].descriptor.getId(), juce::String ("Kill Voice"));
    EXPECT_EQ (node.getParameterList()[0].descriptor.defaultValue, 1.0f);
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("voice_manager", "OutsideSignalPath"));

    // The limit is strict: 0.49 resets voice 3, while 0.5 does not. At voice index -1 no voice is
    // being rendered, so even 0.0 and -1.0 send nothing.
    const struct { double value; int voice; size_t resets; } cases[] = {
        { 0.49, 3, 1 }, { 0.5, 3, 0 }, { 1.0, 3, 0 }, { 0.0, -1, 0 }, { -1.0, -1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " at voice " + juce::String (c.voice));
        context.resetter.clear();
        // The voice has to be chosen before the parameter is set, because the reset is sent from
        // within setParameter for the voice current at that time.
        context.renderVoice (c.voice);
        node.setParameter (0, c.value);

        // Has to stop on a mismatch: clear() only sets the count back, so the first entry could
        // still hold the reset of an earlier case.
        ASSERT_EQ ((size_t) context.resetter.numResets, c.resets);

        if (c.resets > 0)
        {
            EXPECT_FALSE (context.resetter.resets[0].allVoices);
            EXPECT_EQ (context.resetter.resets[0].voice, c.voice);
        }
    }

    // Each setting below 0.5 sends one more.
    context.resetter.clear();
    context.renderVoice (7);
    node.setParameter (0, 0.0);
    node.setParameter (0, 0.0);
    // Repeating the same value counts as well, so the node reacts to each call and not just to a
    // change from above 0.5 to below it.
    EXPECT_EQ ((size_t) context.resetter.numResets, 2u);
}

TEST (VoiceManager, SendsNothingWithoutHandlerOrResetter)
{
    VoiceContext context;
    OpaqueNode node;
    node.create<envelope::voice_manager>();

    context.renderVoice (3);
    node.setParameter (0, 0.0);        // not prepared: no handler
    EXPECT_EQ (context.resetter.numResets, 0);

    // From here the node has a handler, so the next silence can come only from the resetter that
    // is taken away.
    node.prepare (context.specs());
    context.handler.setVoiceResetter (nullptr);
    node.setParameter (0, 0.0);
    EXPECT_EQ (context.resetter.numResets, 0);

    // A resetter that is gone is skipped.
    {
        RecordingResetter shortLived;
        context.handler.setVoiceResetter (&shortLived);
    }

    node.setParameter (0, 0.0);
    // The handler's link to the destroyed resetter reads as null. A plain pointer would still hold
    // the old address, and the setParameter call above would then have called into a dead object.
    EXPECT_EQ (context.handler.getVoiceResetter(), nullptr);
}

//==============================================================================
TEST (SilentKiller, ResetsAVoiceWithoutNoteOnceEverySampleIsAtMostTheSilenceLevel)
{
    NodePropertyRegistry::ScopedReference registry;
    VoiceContext context;
    OpaqueNode node;
    node.create<envelope::silent_killer<256>>();
    ASSERT_EQ (node.getParameterList().size(), 2);
    EXPECT_EQ (node.getParameterList()[0].descriptor.getId(), juce::String ("Threshold"));
    EXPECT_EQ (node.getParameterList()[1].descriptor.getId(), juce::String ("Active"));

    for (const auto& p : node.getParameterList())
        node.setParameter (p.descriptor.index, p.descriptor.defaultValue);

    node.prepare (context.specs());
    node.reset();
    // Comes before the note-on, since the note flag is stored for the voice being rendered; the
    // resets expected below therefore name voice 2.
    context.renderVoice (2);

    auto on = noteOn (64);
    node.handleKobuEvent (on);
    processBlock (node, std::vector<float> (64, 0.0f));
    EXPECT_EQ (context.resetter.numResets, 0) << "a held note keeps its voice";

    auto off = noteOff (64);
    node.handleKobuEvent (off);

    std::vector<float> quiet (64, 0.0f);
    // A single sample above the level, in the middle of the block, is enough to keep the voice
    // alive.
    quiet[10] = 0.0001f;
    processBlock (node, quiet);
    EXPECT_EQ (context.resetter.numResets, 0);

    // The last sample alone is above the level: neither the node nor the module tree's test
    // calls this silent.
    std::vector<float> tail (7, 0.0f);
    // The sample is negative, so the comparison has to use its magnitude. With 7 samples, index 6
    // also falls in the remainder of a loop that takes 2 or 4 samples at a time, where a
    // vectorised test could miss it.
    tail[6] = -0.0001f;
    // The temporary vector supplies the array of channel pointers and lives until the end of this
    // full expression, so the pointer from data() stays valid during the call.
    EXPECT_FALSE (kobu::DspHelpers::isSilent (std::vector<const float*> { tail.data() }.data(), 7, 1));
    processBlock (node, tail);
    EXPECT_EQ (context.resetter.numResets, 0);

    // Every sample sits exactly on the limit, which shows that the comparison includes it; a
    // strict one would leave the count at 0.
    processBlock (node, std::vector<float> (64, envelope::silent_killer<256>::silenceLevel));
    ASSERT_EQ ((size_t) context.resetter.numResets, 1u) << "exactly the silence level is silent";
    EXPECT_FALSE (context.resetter.resets[0].allVoices);
    EXPECT_EQ (context.resetter.resets[0].voice, 2);

    processBlock (node, std::vector<float> (64, 0.0f));
    EXPECT_EQ ((size_t) context.resetter.numResets, 2u) << "every further silent block asks again";

    // An empty block is silent; reset keeps the note flags.
    node.reset();
    processBlock (node, {});
    // With no samples there is none above the level, so the block counts as silent and brings the
    // count from 2 to 3.
    EXPECT_EQ ((size_t) context.resetter.numResets, 3u);
}

TEST (SilentKiller, KeepsOneNoteFlagPerVoiceAndSendsNothingWhenOff)
{
    NodePropertyRegistry::ScopedReference registry;
    VoiceContext context;
    OpaqueNode node;
    node.create<envelope::silent_killer<256>>();
    node.setParameter (1, 1.0);
    node.prepare (context.specs());

    // Both voices get the same note number, so a node that told notes apart by number instead of
    // by the rendered voice would mix them up.
    for (const int v : { 5, 7 })
    {
        context.renderVoice (v);
        auto on = noteOn (64);
        node.handleKobuEvent (on);
    }

    context.renderVoice (5);
    auto off = noteOff (64);
    node.handleKobuEvent (off);

    // Voice 7 is processed before voice 5: its note is still held although the latest event was a
    // note-off, so a single shared flag would already send a reset here.
    context.renderVoice (7);
    processBlock (node, std::vector<float> (16, 0.0f));
    EXPECT_EQ (context.resetter.numResets, 0) << "the note-off of voice 5 leaves voice 7 held";

    context.renderVoice (5);
    processBlock (node, std::vector<float> (16, 0.0f));
    ASSERT_EQ ((size_t) context.resetter.numResets, 1u);
    EXPECT_EQ (context.resetter.resets[0].voice, 5);

    // Voice 5 is still without a note and the block is silent, so the switch is the only thing
    // that differs from the block that sent a reset.
    node.setParameter (1, 0.0);
    processBlock (node, std::vector<float> (16, 0.0f));
    EXPECT_EQ ((size_t) context.resetter.numResets, 1u) << "\"Active\" Off never sends";
}

TEST (SilentKiller, ThresholdIsKeptAsAGain)
{
    envelope::silent_killer<1> node;
    node.setThreshold (-100.0);
    // The lowest setting gives exactly 0 and not the 0.00001 of the plain formula. For -60 dB the
    // formula holds: 10 to the power -60 / 20 is 0.001.
    EXPECT_EQ (node.getThresholdGain(), 0.0);
    node.setThreshold (-60.0);
    EXPECT_NEAR (node.getThresholdGain(), 0.001, 1e-12);
}

//==============================================================================
namespace
{
    /** A runtime source of a kind and hash whose slot 2 reports the given voice states. */
    struct FakeModulatorSource : public kobu::runtime_target::source_base
    {
        FakeModulatorSource (int t, int h) : type (t), hash (h)
        {
            // A lambda without captures, so the object comes back through the data pointer. No
            // other slot gets a reader here, so the gates that use this source have to select slot
            // 2.
            signal.slots[2].reader = [] (modulation::SlotValue& v, void* data, const kobu::KobuEvent*, bool)
            {
                v.kind = 1;
                // Hands out the source's own array, so a test can change a state byte later
                // without connecting again.
                v.voiceStates = static_cast<FakeModulatorSource*> (data)->states;
            };
            // Stores the address of this object; a copy would still read the states of the
            // original, so the source has to stay where it was built.
            signal.slots[2].readerData = this;
        }

        int getRuntimeHash() const override     { return hash; }
        int getType() const override            { return type; }

        // Builds a connection that refers to this source without owning it. Its two functions get
        // base pointers and cast them without a check, so it fits only targets that are signal
        // targets.
        kobu::runtime_target::connection makeConnection()
        {
            kobu::runtime_target::connection c;
            c.source = this;
            c.connectFunction = [] (kobu::runtime_target::source_base* s, kobu::runtime_target::target_base* t)
            {
                static_cast<modulation::signal_target*> (t)->onValue (static_cast<FakeModulatorSource*> (s)->signal);
                return true;
            };
            c.disconnectFunction = [] (kobu::runtime_target::source_base*, kobu::runtime_target::target_base* t)
            {
                // An empty signal takes the place of the source's, which leaves the gate without
                // voice states to read.
                static_cast<modulation::signal_target*> (t)->onValue ({});
                return true;
            };
            return c;
        }

        // The gates accept or refuse a source by its type: in these tests 4 suits the global gate
        // and 5 the extra gate.
        const int type, hash;
        uint8_t states[256] {};
        modulation::SignalSource signal;
    };

    // The result tells whether the gate has something to send, which the tests check separately
    // from the value itself.
    template <typename Gate>
    bool poll (Gate& g, double& value)       { return g.handleModulation (value); }
} // namespace

TEST (ModulatorGate, IndexRoundsToEvenAndClampsToNone)
{
    envelope::global_mod_gate<1> gate;
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Clamping follows at the
    // top, where 70.0 ends at 64, the same slot that 63.6 reaches by rounding.
    const struct { double value; int slot; } cases[] = {
        { 2.5, 2 }, { 3.5, 4 }, { 1.0, 1 }, { -0.6, -1 }, { 63.6, 64 }, { 70.0, 64 },
    };

    for (const auto& c : cases)
    {
        gate.setIndex (c.value);
        EXPECT_EQ (gate.getSlotIndex(), c.slot) << c.value;
    }
}

TEST (ModulatorGate, SendsOneAtNoteOnAndZeroAfterEveryBlockOnceTheVoiceIsFinished)
{
    NodePropertyRegistry::ScopedReference registry;
    VoiceContext context;
    FakeModulatorSource source (4, 1);
    envelope::global_mod_gate<256> gate;
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("global_mod_gate", "IsFixRuntimeTarget"));
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("global_mod_gate", "IsPolyphonic"));

    gate.getRuntimeTarget()->handleConnectionMessage (true, source.makeConnection());
    ASSERT_TRUE (gate.isConnected());
    // Rounds to slot 2, the one for which the fake source has a reader.
    gate.setIndex (2.5);
    gate.prepare (context.specs());
    context.renderVoice (0);

    // A value the gate does not send, so a result of 1.0 or 0.0 below has to come from the gate.
    double value = -1.0;
    EXPECT_FALSE (poll (gate, value));

    auto on = noteOn (64, 259);
    gate.handleKobuEvent (on);
    ASSERT_TRUE (poll (gate, value));
    EXPECT_EQ (value, 1.0);
    // Reading the value uses it up, so a poll without a new event or block in between finds
    // nothing.
    EXPECT_FALSE (poll (gate, value)) << "1.0 is sent once";

    auto off = noteOff (64, 259);
    gate.handleKobuEvent (off);
    ProcessData d;
    gate.process (d);
    EXPECT_FALSE (poll (gate, value)) << "a note-off changes nothing";

    // The two threes are unrelated: the index is the event id wrapped at 256, 259 - 256 = 3, and
    // the stored 3 is the state the gate takes as finished. The byte was 0 during the process call
    // before, so that call sent nothing.
    source.states[3] = 3;       // event id 259 uses the state byte 3
    gate.process (d);
    ASSERT_TRUE (poll (gate, value));
    EXPECT_EQ (value, 0.0);

    span<1> frame { 0.0f };
    // A single frame counts as a block here, so the frame path repeats the 0 just as process does.
    gate.processFrame (frame);
    ASSERT_TRUE (poll (gate, value)) << "every block sends 0 again";
    EXPECT_EQ (value, 0.0);

    // Once the source goes, a note-on finds no voice states: the output stays at 1.
    gate.getRuntimeTarget()->handleConnectionMessage (false, source.makeConnection());
    EXPECT_FALSE (gate.isConnected());
    // The event still has id 259 and the source's byte 3 still says finished. A gate that kept
    // reading the old source would therefore send 0.0 after this process call instead of 1.0.
    gate.handleKobuEvent (on);
    gate.process (d);
    ASSERT_TRUE (poll (gate, value));
    EXPECT_EQ (value, 1.0);
    gate.process (d);
    EXPECT_FALSE (poll (gate, value));
}

TEST (ModulatorGate, FollowsOnlyItsOwnKindOfSource)
{
    FakeModulatorSource extraSource (5, 5000), globalSource (4, 1);
    envelope::global_mod_gate<1> globalGate;
    envelope::extra_mod_gate<1> extraGate;

    // The sources are crossed on purpose: each gate is first offered the other's kind and has to
    // stay unconnected, although the connect function itself would accept it.
    globalGate.getRuntimeTarget()->handleConnectionMessage (true, extraSource.makeConnection());
    extraGate.getRuntimeTarget()->handleConnectionMessage (true, globalSource.makeConnection());
    EXPECT_FALSE (globalGate.isConnected());
    EXPECT_FALSE (extraGate.isConnected());

    // The earlier refusal leaves nothing behind that blocks a matching source.
    extraGate.getRuntimeTarget()->handleConnectionMessage (true, extraSource.makeConnection());
    EXPECT_TRUE (extraGate.isConnected());

    // The one-voice gate watches state byte 0.
    extraGate.setIndex (2.0);
    // The id 77 makes the choice of byte visible: a gate that used the event id would watch byte
    // 77, which stays 0, and the final 0.0 would not arrive.
    auto on = noteOn (64, 77);
    extraGate.handleKobuEvent (on);
    double value = 0.0;
    ASSERT_TRUE (extraGate.handleModulation (value));
    extraSource.states[0] = 3;
    ProcessData d;
    extraGate.process (d);
    ASSERT_TRUE (extraGate.handleModulation (value));
    EXPECT_EQ (value, 0.0);
}

} // namespace vantra::envelope_tests

//==============================================================================
namespace vantra::envelope_tests
{

TEST (EnvelopeFamily, VoiceNodesAndFlexAhdsrComeInTheirVoiceForms)
{
    // The flag says whether the node becomes polyphonic inside a polyphonic network. The voice
    // manager does not: it keeps one form in both.
    const struct { const char* id; bool polyInPoly; } cases[] = {
        { "flex_ahdsr", true }, { "voice_manager", false }, { "global_mod_gate", true },
        { "extra_mod_gate", true }, { "silent_killer", true },
    };

    for (const auto& c : cases)
    {
        for (const bool poly : { false, true })
        {
            SCOPED_TRACE (juce::String (c.id) + (poly ? " poly" : " mono"));
            EnvelopeTestNetwork n (juce::String ("envelope.") + c.id, poly);
            ASSERT_NE (n.node, nullptr);
            // Both conditions have to hold: flex_ahdsr gives false in the mono network and true in
            // the poly one, while voice_manager gives false in both.
            EXPECT_EQ (n.node->isPolyphonic(), poly && c.polyInPoly);
        }
    }
}

TEST (EnvelopeFamily, VoiceNodesShowTheVoiceManagerEditor)
{
    // Comes before the networks are built, so that the nodes created below find their editors
    // registered.
    envelope::Factory::installEditors();

    for (const auto* id : { "voice_manager", "silent_killer" })
    {
        SCOPED_TRACE (id);
        EnvelopeTestNetwork n (juce::String ("envelope.") + id, true);
        auto* w = dynamic_cast<WrapperNode*> (n.node);
        ASSERT_NE (w, nullptr);
        // Checks the function before it is called through createExtraComponent, so a missing
        // registration shows up as a failed test and not as a call to an empty function.
        ASSERT_TRUE ((bool) w->extraComponentFunction);
        // The caller owns the returned component, so the unique_ptr deletes it before the network
        // and its node go out of scope.
        std::unique_ptr<juce::Component> editor (w->createExtraComponent (nullptr));
        EXPECT_NE (dynamic_cast<envelope::ui::voice_manager_editor*> (editor.get()), nullptr);
    }
}

} // namespace vantra::envelope_tests
