/*
 * Draws the context and last values of a SpecNode as text on a panel over the node's component.
 * Each paint casts the node, places the panel with getPanelArea and has createText build the text
 * anew from the node's getters. Nothing is cached between paints, so the picture is as current as
 * the last repaint.
 */
#include "nodegraph/analyse/ui/SpecNodeComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/core/PolyHandler.h"

#include <cmath>

namespace vantra::analyse
{

SpecNodeComponent::SpecNodeComponent (SpecNode* node, kobu::PooledUIUpdater* updater)
    : NodeComponent (node, updater, false),
      kobu::PooledUIUpdater::SimpleTimer (updater, true)
{
    // The same box that SpecNode::getEditorAreaSize reports; change the two together.
    setSize (256, 150);
}

SpecNodeComponent::~SpecNodeComponent()
{
    // Ends the timer while the object is still whole, before its base classes are destroyed.
    stop();
}

std::unique_ptr<NodeComponent> SpecNodeComponent::createFor (NodeBase* node, kobu::PooledUIUpdater* updater)
{
    if (auto* contextNode = dynamic_cast<SpecNode*> (node))
        return std::make_unique<SpecNodeComponent> (contextNode, updater);

    return nullptr;
}

juce::String SpecNodeComponent::toFloatLiteral (float value)
{
    const auto v = (double) value;

    // Whole numbers take the short form, so -1 becomes "-1.f". Infinities pass the floor
    // comparison too, and isfinite keeps them from the integer cast.
    if (v == std::floor (v) && std::isfinite (v))
        return juce::String ((juce::int64) v) + ".f";

    auto text = juce::String (v);

    // Trimming is skipped for exponents, where a trailing zero carries meaning: "e-10" would turn
    // into "e-1".
    if (text.containsChar ('.') && ! text.containsAnyOf ("eE"))
        text = text.trimCharactersAtEnd ("0");

    return text + "f";
}

juce::AttributedString SpecNodeComponent::createText (const SpecNode& node)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.setWordWrap (juce::AttributedString::byWord);

    const auto labelFont = kobu::StaticTypefaces::getDefaultFont (14.0f);
    const auto valueFont = juce::Font (kobu::StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (14.0f);
    const auto labelColour = juce::Colours::white.withAlpha ((juce::uint8) 0x99);
    const auto valueColour = juce::Colours::white.withAlpha ((juce::uint8) 0xe6);

    auto label = [&] (const juce::String& t) { s.append (t, labelFont, labelColour); };
    auto value = [&] (const juce::String& t) { s.append (t, valueFont, valueColour); };

    const auto& specs = node.getSpecs();

    label ("Channel Amount: ");
    value (juce::String (specs.numChannels) + "\n");
    label ("Samplerate: ");
    value (juce::String (node.getDisplaySampleRate()) + " | ");
    label ("Block Size: ");
    value (juce::String (specs.blockSize) + "\n");
    label ("MIDI: ");
    value (node.isMidiAvailable() ? "true | " : "false |");
    label ("Polyphony: ");

    const auto* handler = specs.voiceIndex;
    const auto polyphonic = handler != nullptr && handler->isEnabled();
    value (polyphonic ? "true\n" : "false\n");

    // The handler is only dereferenced when polyphonic is true, which implies it is not null.
    // Without a resetter the row is left out.
    if (auto* resetter = polyphonic ? handler->getVoiceResetter() : nullptr)
    {
        label ("NumActiveVoices: ");
        value (juce::String (resetter->getNumActiveVoices()) + "\n");
    }

    juce::StringArray values;

    // A context of 20 channels lists 16 values, since no more are stored; with zero channels the
    // brackets stay empty.
    for (int c = 0; c < juce::jmin (specs.numChannels, SpecNode::maxChannels); ++c)
        values.add (toFloatLiteral (node.getLastValue (c)));

    label ("Values: ");
    value ("[ " + values.joinIntoString (", ") + " ]\n");
    return s;
}

juce::Rectangle<int> SpecNodeComponent::getPanelArea (int width, int height) noexcept
{
    // A 256 by 150 component gives a panel 236 wide and 130 minus headerHeight high. The limits
    // keep width and height from going negative in a very small component.
    const auto header = juce::jmin (juce::jmax (0, height), headerHeight);
    return { 10, header + 10, juce::jmax (0, width - 20), juce::jmax (0, height - header - 20) };
}

void SpecNodeComponent::paintOverChildren (juce::Graphics& g)
{
    auto* node = dynamic_cast<SpecNode*> (getNode());

    if (node == nullptr)
        return;

    const auto panel = getPanelArea (getWidth(), getHeight());
    g.setColour (juce::Colour (0xff262626));
    g.fillRect (panel);
    g.setColour (juce::Colour (0xff060609));
    g.drawRect (panel, 1);

    // The second inset of 10 starts the text 20 pixels from the component's left edge.
    createText (*node).draw (g, panel.reduced (10).toFloat());
}

} // namespace vantra::analyse
