// The component of the "specs" node: the text of the processing context it shows, its value
// literals, and its panel.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/analyse/ui/SpecNodeComponent.h"
#include "nodegraph/network/DspNetwork.h"
#include "support/ComponentImage.h"

#include <gtest/gtest.h>

namespace vantra::analyse_tests
{

using namespace vantra::analyse;

// Follows one node from prepare and process to the text made from it, then checks the literals and
// the component's geometry.
TEST (SpecNodeComponent, ShowsTheContextTheNodeWasPreparedWith)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);
    NodeBase::Ptr node (SpecNode::createNode (&network, juce::ValueTree ("Node", { { "ID", "s" }, { "FactoryPath", "analyse.specs" } })));
    // The cast is unchecked and relies on createNode having made a SpecNode; node keeps the object
    // alive while spec is used.
    auto& spec = *static_cast<SpecNode*> (node.get());

    // The rate has a fraction on purpose: 44100.4 must appear as 44100 in the text.
    spec.prepare ({ 44100.4, 512, 2, nullptr });

    // The largest magnitude is negative on the left and positive on the right. The text must
    // therefore show -0.8f and 0.5f, where a plain maximum would give 0.5f on the left and an
    // absolute peak would lose the sign.
    float left[] = { 0.1f, -0.8f, 0.5f }, right[] = { 0.25f, 0.5f, -0.125f };
    float* channels[] = { left, right };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 2;
    d.numSamples = 3;
    spec.process (d);

    const auto text = SpecNodeComponent::createText (spec).getText();
    EXPECT_TRUE (text.startsWith ("Channel Amount: 2\nSamplerate: 44100 | Block Size: 512\n")) << text;
    EXPECT_TRUE (text.contains ("MIDI: false |Polyphony: false\n")) << text;
    EXPECT_TRUE (text.endsWith ("Values: [ -0.8f, 0.5f ]\n")) << text;

    // A fraction of zero is dropped but the point stays, so 0.0 becomes "0.f" and -1.0 becomes
    // "-1.f", while 0.5 keeps its digit.
    EXPECT_EQ (SpecNodeComponent::toFloatLiteral (0.5f), "0.5f");
    EXPECT_EQ (SpecNodeComponent::toFloatLiteral (0.0f), "0.f");
    EXPECT_EQ (SpecNodeComponent::toFloatLiteral (-1.0f), "-1.f");

    kobu::PooledUIUpdater updater;
    auto component = SpecNodeComponent::createFor (node.get(), &updater);
    ASSERT_NE (component, nullptr);
    EXPECT_EQ (component->getBounds(), juce::Rectangle<int> (0, 0, 256, 150));
    EXPECT_TRUE (component->getHeader().isVisible()) << "the node's header, above the panel";
    // The panel keeps 10 pixels free at the left, right and bottom: 256 - 20 = 236 wide, and 34 +
    // 106 = 140 of 150 high.
    EXPECT_EQ (SpecNodeComponent::getPanelArea (256, 150), juce::Rectangle<int> (10, 34, 236, 106));
    // A component too small for the margins gives an empty area, not one of negative size.
    EXPECT_EQ (SpecNodeComponent::getPanelArea (10, 10), juce::Rectangle<int> (10, 20, 0, 0));
    EXPECT_TRUE (kobu::test::paintsSomething (*component));

    // Without a node there is nothing to show, and the factory returns null.
    EXPECT_EQ (SpecNodeComponent::createFor (nullptr, &updater), nullptr);
}

TEST (SpecNodeComponent, PolyphonyNeedsAnEnabledHandlerAndShowsTheActiveVoicesOfItsResetter)
{
    // Reports a fixed count of 3, so the number in the text can come from nowhere but the
    // resetter.
    struct Voices : public brel::Types::VoiceResetter
    {
        void onVoiceReset (bool, int) override      {}
        int getNumActiveVoices() const override     { return 3; }
    };

    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);
    NodeBase::Ptr node (SpecNode::createNode (&network, juce::ValueTree ("Node", { { "ID", "s" }, { "FactoryPath", "analyse.specs" } })));
    auto& spec = *static_cast<SpecNode*> (node.get());

    Voices voices;
    brel::Types::PolyHandler enabled (true), disabled (false), enabledWithVoices (true);
    enabledWithVoices.setVoiceResetter (&voices);
    // The disabled handler gets the resetter too, which proves that the enabled state decides and
    // not the presence of voices.
    disabled.setVoiceResetter (&voices);

    // Each expected text runs on to "Values: ", so an unwanted voice line between the two would
    // break the match.
    const struct { const char* name; const brel::Types::PolyHandler* handler; const char* shown; } cases[] = {
        { "no handler", nullptr, "Polyphony: false\nValues: " },
        { "a disabled handler", &disabled, "Polyphony: false\nValues: " },
        { "an enabled handler", &enabled, "Polyphony: true\nValues: " },
        { "an enabled handler with a resetter", &enabledWithVoices, "Polyphony: true\nNumActiveVoices: 3\nValues: " },
    };

    for (const auto& c : cases)
    {
        // One node goes through the cases in turn, so each prepare has to replace the handler of
        // the case before.
        spec.prepare ({ 44100.0, 64, 1, c.handler });
        EXPECT_TRUE (SpecNodeComponent::createText (spec).getText().contains (c.shown)) << c.name << ": " << SpecNodeComponent::createText (spec).getText();
    }
}

} // namespace vantra::analyse_tests
