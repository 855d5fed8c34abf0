#include "EffectTestHelpers.h"

#include "core/effects/SendEffect.h"

namespace kobu::test
{

TEST_F (EffectTest, TypeListKeepsItsStoredPositions)
{
    auto* factory = owner->fx().getFactoryType();
    const auto& types = factory->getTypeNames();

    ASSERT_EQ (types.size(), 26);

    struct Case
    {
        int index;
        const char* type;
        const char* name;
    };

    const Case cases[] = {
        { 0, "PolyphonicFilter", "Filter" },
        { 3, "CurveEq", "Vodavozura EQ" },
        { 11, "RouteFX", "Routing Matrix" },
        { 12, "SendFX", "Send Effect" },
        { 17, "EmptyFX", "Empty" },
        { 22, "Hardcoded Master FX", "HardcodedMasterFX" },
        { 25, "NoiseGrainPlayer", "Noise Grain Player" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (types[c.index].type.toString(), c.type);
        EXPECT_EQ (types[c.index].name, c.name);
        EXPECT_EQ (types[c.index].index, -1);
    }

    // The type id has blanks; the display name is not a type.
    EXPECT_EQ (factory->getProcessorTypeIndex ("Hardcoded Master FX"), 22);
    EXPECT_EQ (factory->getProcessorTypeIndex ("HardcodedMasterFX"), -1);
}

TEST_F (EffectTest, FactoryCreatesWhatThisBuildHas)
{
    auto* factory = owner->fx().getFactoryType();

    std::unique_ptr<Processor> send (factory->createProcessor (factory->getProcessorTypeIndex ("SendFX"), "Send"));
    ASSERT_NE (dynamic_cast<SendEffect*> (send.get()), nullptr);
    EXPECT_EQ (send->getType().toString(), "SendFX");
    EXPECT_EQ (send->getName(), "Send Effect");

    EXPECT_EQ (factory->createProcessor (26, "Nothing"), nullptr);
    EXPECT_EQ (factory->createProcessor (-1, "Nothing"), nullptr);

    takeConsoleMessages (mc);
    EXPECT_EQ (factory->createProcessor (factory->getProcessorTypeIndex ("Delay"), "Delay"), nullptr);

    const auto messages = takeConsoleMessages (mc);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].first, 1);
}

TEST_F (EffectTest, ChainRestoresItsEffectsThroughTheFactory)
{
    auto* send = owner->add (new SendEffect (&mc, "Send1"));
    send->setAttribute (SendEffect::Gain, -6.0f, dispatch::dontDispatch);
    send->setAttribute (SendEffect::ChannelOffset, 2.0f, dispatch::dontDispatch);
    send->getMatrix().restoreFromValueTree (juce::ValueTree ("RoutingMatrix").setProperty ("Channel1", 0, nullptr));

    auto state = owner->fx().storeAsValueTree();

    // A type this build lacks is passed over.
    auto unknown = state.getChildWithName ("ChildProcessors").getChild (0).createCopy();
    unknown.setProperty ("Type", "Delay", nullptr).setProperty ("ID", "Delay1", nullptr);
    state.getChildWithName ("ChildProcessors").appendChild (unknown, nullptr);

    TestEffectOwner other (&mc, "Other");
    other.fx().restoreFromValueTree (state);

    ASSERT_EQ (childIds (other.fx()), (std::vector<std::string> { "Send1" }));
    auto* restored = dynamic_cast<SendEffect*> (other.fx().getChildProcessor (0));
    ASSERT_NE (restored, nullptr);
    EXPECT_NEAR (restored->getAttribute (SendEffect::Gain), -6.0f, 1.0e-4f);
    EXPECT_EQ (restored->getAttribute (SendEffect::ChannelOffset), 2.0f);
    EXPECT_EQ (restored->getLeftSourceChannel(), 1);
    EXPECT_EQ (restored->getRightSourceChannel(), -1);

    takeConsoleMessages (mc);
}

} // namespace kobu::test
