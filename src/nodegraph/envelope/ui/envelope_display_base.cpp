#include "nodegraph/envelope/ui/envelope_display_base.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"

namespace vantra::envelope::dynamic
{

envelope_display_base::envelope_display_base (EnvelopeType* envelope, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<EnvelopeType> (envelope, updater),
      cvHandle (getList (envelope), EnvelopeType::cvOutput),
      gateHandle (getList (envelope), EnvelopeType::gateOutput)
{
    addAndMakeVisible (cvHandle);
    addAndMakeVisible (gateHandle);

    const auto name = [this] (int index) { return getOutputName (index); };
    cvHandle.setTextFunction (name);
    gateHandle.setTextFunction (name);
}

envelope_display_base::~envelope_display_base() = default;

juce::String envelope_display_base::getOutputName (int index) const
{
    auto* e = getObject();

    if (e == nullptr)
        return {};

    return NodePropertyRegistry::getOutputName (e->getNodeId(), index);
}

void envelope_display_base::layoutBesideHandles (juce::Component& graph)
{
    const int w = getWidth();
    const int h = getHeight();
    const int c = juce::jmin (w, 100);
    const int x0 = w - c;
    const int h1 = h - juce::jmin (h, 10);

    graph.setBounds (0, 0, x0 - juce::jmin (x0, 10), h1);
    cvHandle.setBounds (x0, 0, c, juce::jmin (h1, 32));

    const int g = juce::jmin (h1 - juce::jmin (h1, 32), 32);
    gateHandle.setBounds (x0, h1 - g, c, g);
}

envelope_display_base::EnvelopeType* envelope_display_base::findEnvelope (void* displayBufferHolder)
{
    auto* holder = static_cast<data::dynamic::displaybuffer*> (displayBufferHolder);

    if (holder == nullptr)
        return nullptr;

    return dynamic_cast<EnvelopeType*> (&holder->getDataReceiver());
}

} // namespace vantra::envelope::dynamic
