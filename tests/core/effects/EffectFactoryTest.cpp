/*
 * Compares the effect chain's factory with a table written out by hand: position, type text,
 * display name and kind. The position matters because createProcessor takes an index; code that
 * has only the text looks the index up first and gets -1 for an unknown one, for which nothing is
 * created. Around that table the tests check voice counts, a factory that outlives its owner, the
 * types a slot may load, and a chain that is stored to a tree and rebuilt through the factory.
 */
#include "EffectTestHelpers.h"

#include "core/effects/SendEffect.h"
#include "modules/effects/DynamicsEffect.h"
#include "modules/effects/GainEffect.h"
#include "modules/effects/SlotFX.h"
#include "networks/hosts/HardcodedNetworkEffects.h"

namespace kobu::test
{

namespace factoryTable
{
    enum class Kind
    {
        Master,
        Voice,
        Monophonic
    };

    // Whatever is neither a master nor a per-voice effect counts as monophonic, without a test of
    // its own. A null pointer would end there too, so callers check for it first.
    Kind kindOf (Processor* p)
    {
        if (dynamic_cast<MasterEffectProcessor*> (p) != nullptr)
            return Kind::Master;

        if (dynamic_cast<VoiceEffectProcessor*> (p) != nullptr)
            return Kind::Voice;

        return Kind::Monophonic;
    }

    // Lookups and stored trees go by type, while name is the display text. They can differ by
    // blanks alone: "Hardcoded Master FX" is a type and "HardcodedMasterFX" its display name.
    struct TypeRow
    {
        const char* type;
        const char* name;
        Kind kind;
    };

    // The full list in its stored order.
    const TypeRow typeRows[] = {
        { "PolyphonicFilter", "Filter", Kind::Voice },
        { "HarmonicFilter", "Harmonic Filter", Kind::Voice },
        { "HarmonicFilterMono", "Harmonic Filter Monophonic", Kind::Monophonic },
        { "CurveEq", "Vodavozura EQ", Kind::Master },
        { "StereoFX", "Stereo FX", Kind::Voice },
        { "SimpleReverb", "Simple Reverb", Kind::Master },
        { "SimpleGain", "Simple Gain", Kind::Master },
        { "Convolution", "Convolution Reverb", Kind::Master },
        { "Delay", "Delay", Kind::Master },
        { "Chorus", "Chorus", Kind::Master },
        { "PhaseFX", "Phase FX", Kind::Master },
        { "RouteFX", "Routing Matrix", Kind::Master },
        { "SendFX", "Send Effect", Kind::Master },
        { "Saturator", "Saturator", Kind::Master },
        { "ScriptFX", "Script FX", Kind::Master },
        { "PolyScriptFX", "Polyphonic Script FX", Kind::Voice },
        { "SlotFX", "Effect Slot", Kind::Master },
        { "EmptyFX", "Empty", Kind::Master },
        { "Dynamics", "Dynamics", Kind::Master },
        { "Analyser", "Analyser", Kind::Master },
        { "ShapeFX", "Shape FX", Kind::Master },
        { "PolyshapeFX", "Polyshape FX", Kind::Voice },
        { "Hardcoded Master FX", "HardcodedMasterFX", Kind::Master },
        { "HardcodedPolyphonicFX", "Hardcoded Polyphonic FX", Kind::Voice },
        { "MidiMetronome", "MidiMetronome", Kind::Master },
        { "NoiseGrainPlayer", "Noise Grain Player", Kind::Voice },
    };
} // namespace factoryTable

using namespace factoryTable;

TEST_F (EffectTest, TypeListKeepsItsStoredPositions)
{
    auto* factory = owner->fx().getFactoryType();
    const auto& types = factory->getTypeNames();

    ASSERT_EQ (types.size(), (int) std::size (typeRows));

    for (int i = 0; i < types.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (types[i].type.toString(), typeRows[i].type);
        EXPECT_EQ (types[i].name, typeRows[i].name);
        EXPECT_EQ (types[i].index, -1);
    }

    // The type id has blanks; the display name is not a type.
    EXPECT_EQ (factory->getProcessorTypeIndex ("Hardcoded Master FX"), 22);
    EXPECT_EQ (factory->getProcessorTypeIndex ("HardcodedMasterFX"), -1);
}

TEST_F (EffectTest, EveryTypeCreatesItsClassWithItsVoiceCount)
{
    // A per-voice effect must take over the 64 voices of this owner, while the other kinds report
    // 1 whatever the owner has.
    TestEffectOwner polyOwner (&mc, "Poly", 64);
    auto* factory = polyOwner.fx().getFactoryType();

    for (int i = 0; i < (int) std::size (typeRows); ++i)
    {
        SCOPED_TRACE (typeRows[i].type);

        std::unique_ptr<Processor> p (factory->createProcessor (i, "FX" + juce::String (i)));
        ASSERT_NE (p, nullptr);

        // The created class reports the list's texts, so a stored tree finds it again.
        EXPECT_EQ (p->getType().toString(), typeRows[i].type);
        EXPECT_EQ (p->getName(), typeRows[i].name);
        EXPECT_EQ (p->getId(), "FX" + juce::String (i));
        EXPECT_EQ (kindOf (p.get()), typeRows[i].kind);
        EXPECT_EQ (p->getMainController(), &mc);

        const int expectedVoices = typeRows[i].kind == Kind::Voice ? 64 : 1;
        EXPECT_EQ (p->getVoiceAmount(), expectedVoices);
    }

    // The 26 rows have the indices 0 to 25, so 26 is the first one past the end. The third call
    // passes on the -1 of a failed lookup.
    EXPECT_EQ (factory->createProcessor (26, "Nothing"), nullptr);
    EXPECT_EQ (factory->createProcessor (-1, "Nothing"), nullptr);
    EXPECT_EQ (factory->createProcessor (factory->getProcessorTypeIndex ("HardcodedMasterFX"), "Nothing"), nullptr);
}

TEST_F (EffectTest, VoiceCountsAboveThePerVoiceCapacityAreLimited)
{
    // Every per-voice table has 256 entries: a larger count would write past them.
    TestEffectOwner bigOwner (&mc, "Big", 4);
    // The factory gets a count of its own, 1000, beside the owner's 4. The effect reports 256, so
    // the limit works on the number given to the factory.
    EffectProcessorChainFactoryType factory (1000, &bigOwner);

    std::unique_ptr<Processor> shaper (factory.createProcessor (factory.getProcessorTypeIndex ("PolyshapeFX"), "Shape"));
    ASSERT_NE (shaper, nullptr);
    EXPECT_EQ (shaper->getVoiceAmount(), 256);
}

TEST_F (EffectTest, FactoryWithoutOwnerCreatesNothing)
{
    std::unique_ptr<EffectProcessorChainFactoryType> factory;

    {
        TestEffectOwner shortLived (&mc, "Gone");
        factory = std::make_unique<EffectProcessorChainFactoryType> (8, &shortLived);
    }

    // Index 6 is SimpleGain and valid, so the null result comes from the owner being gone. The
    // factory has outlived it and must not reach for it.
    EXPECT_EQ (factory->createProcessor (6, "Gain"), nullptr);
}

TEST_F (EffectTest, SlotListsTheTypesItMayLoad)
{
    SlotFX slot (&mc, "Slot");
    const auto& list = slot.getModuleList();

    // The whole-buffer types only: every per-voice effect is refused.
    ASSERT_EQ (list.size(), 16);
    EXPECT_EQ (list[0], "CurveEq");
    EXPECT_EQ (list[1], "SimpleReverb");
    EXPECT_EQ (list[2], "SimpleGain");
    EXPECT_EQ (list[15], "MidiMetronome");

    for (auto* allowed : { "Hardcoded Master FX", "ScriptFX", "EmptyFX" })
        EXPECT_TRUE (list.contains (allowed)) << allowed;

    // RouteFX and SlotFX are master effects and still refused: of the 18 master rows in the table
    // that leaves the 16 counted above.
    for (auto* refused : { "PolyphonicFilter", "PolyshapeFX", "HarmonicFilter", "HarmonicFilterMono", "StereoFX", "RouteFX", "SlotFX",
                           "PolyScriptFX", "HardcodedPolyphonicFX", "NoiseGrainPlayer" })
        EXPECT_FALSE (list.contains (refused)) << refused;

    SlotFX::Constrainer c;
    EXPECT_EQ (c.getDescription(), "No poly FX");

    // A new slot already holds an effect, EmptyFX, so the pointer is not null. The index is -1 all
    // the same, although EmptyFX is in the list.
    ASSERT_NE (slot.getCurrentEffect(), nullptr);
    EXPECT_EQ (slot.getCurrentEffect()->getType().toString(), "EmptyFX");
    EXPECT_EQ (slot.getCurrentEffectIndex(), -1);
}

TEST_F (EffectTest, ChainRestoresItsEffectsThroughTheFactory)
{
    auto* factory = owner->fx().getFactoryType();
    // Goes by text and not by position, so this test does not hang on the order of the list. A
    // misspelt type would give -1 and then nullptr.
    auto create = [&] (const char* type, const char* id)
    {
        return factory->createProcessor (factory->getProcessorTypeIndex (type), id);
    };

    auto* dynamics = dynamic_cast<DynamicsEffect*> (owner->add (create ("Dynamics", "Dynamics1")));
    auto* gain = dynamic_cast<GainEffect*> (owner->add (create ("SimpleGain", "Master Gain")));
    auto* send = dynamic_cast<SendEffect*> (owner->add (create ("SendFX", "Send1")));
    auto* network = owner->add (create ("Hardcoded Master FX", "Slot1"));
    ASSERT_TRUE (dynamics != nullptr && gain != nullptr && send != nullptr && network != nullptr);

    dynamics->setAttribute (DynamicsEffect::CompressorEnabled, 1.0f, dispatch::dontDispatch);
    dynamics->setAttribute (DynamicsEffect::CompressorRatio, 4.0f, dispatch::dontDispatch);
    dynamics->setAttribute (DynamicsEffect::LimiterThreshold, -3.0f, dispatch::dontDispatch);
    gain->setAttribute (GainEffect::Gain, -6.0f, dispatch::dontDispatch);
    gain->setAttribute (GainEffect::Balance, 30.0f, dispatch::dontDispatch);
    send->setAttribute (SendEffect::ChannelOffset, 2.0f, dispatch::dontDispatch);
    // Connects source channel 1 to destination 0 and nothing else. Destination 0 is the left side,
    // so the left source is 1, and the right, with nothing going to it, is -1. Routing is no
    // attribute, so it is checked apart from the attribute loop.
    send->getMatrix().restoreFromValueTree (juce::ValueTree ("RoutingMatrix").setProperty ("Channel1", 0, nullptr));

    auto state = owner->fx().storeAsValueTree();

    // A node of an unknown type is passed over.
    auto unknown = state.getChildWithName ("ChildProcessors").getChild (0).createCopy();
    // A copy of the first stored effect with a display name as its type. The lookup finds no such
    // type, and restoring must still leave the four real effects in place.
    unknown.setProperty ("Type", "HardcodedMasterFX", nullptr).setProperty ("ID", "Unknown", nullptr);
    state.getChildWithName ("ChildProcessors").appendChild (unknown, nullptr);

    TestEffectOwner other (&mc, "Other");
    other.fx().restoreFromValueTree (state);

    // The loop below asks for children 0 to 3, so the test stops here if one is absent. All four
    // are master effects and therefore listed in the order of addition.
    ASSERT_EQ (childIds (other.fx()), (std::vector<std::string> { "Dynamics1", "Master Gain", "Send1", "Slot1" }));

    for (int i = 0; i < 4; ++i)
    {
        auto* original = owner->fx().getChildProcessor (i);
        auto* restored = other.fx().getChildProcessor (i);
        SCOPED_TRACE (original->getId());

        EXPECT_EQ (restored->getType(), original->getType());

        for (int a = 0; a < original->getNumAttributeIds(); ++a)
            EXPECT_NEAR (restored->getAttribute (a), original->getAttribute (a), 1.0e-4f) << original->getAttributeId (a).toString();
    }

    auto* restoredSend = dynamic_cast<SendEffect*> (other.fx().getChildProcessor (2));
    ASSERT_NE (restoredSend, nullptr);
    EXPECT_EQ (restoredSend->getLeftSourceChannel(), 1);
    EXPECT_EQ (restoredSend->getRightSourceChannel(), -1);
}

} // namespace kobu::test
