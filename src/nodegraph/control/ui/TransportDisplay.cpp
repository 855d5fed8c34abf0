#include "nodegraph/control/ui/TransportDisplay.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/NodeComponent.h"

namespace vantra::control
{

TransportDisplay::TransportDisplay (kobu::PooledUIUpdater* updater)
    : kobu::PooledUIUpdater::SimpleTimer (updater, true),
      dragSource (updater)
{
    addAndMakeVisible (dragSource);
    setSize (128, 32);
}

TransportDisplay::~TransportDisplay()
{
    stop();
}

juce::Component* TransportDisplay::createExtraComponent (void*, kobu::PooledUIUpdater* updater)
{
    return new TransportDisplay (updater);
}

juce::Path TransportDisplay::createTransportPath (const juce::String& name)
{
    juce::Path p;

    if (name == "Start")
        p.addTriangle (0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f);
    else
        p.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);

    return p;
}

void TransportDisplay::resized()
{
    const int w = getWidth(), h = getHeight();
    const int s = juce::jmin (w, h);

    iconArea = { 4.0f, 4.0f, (float) juce::jmax (s - 8, 0), (float) juce::jmax (h - 8, 0) };
    dragSource.setBounds (s, 0, w - s, h);
    repaint();
}

void TransportDisplay::timerCallback()
{
    auto* nc = NodeComponent::findEnclosing (getParentComponent());

    if (nc == nullptr || nc->getNode() == nullptr)
        return;

    auto* network = nc->getNode()->getRootNetwork();
    const bool playing = network != nullptr && network->getTempoSyncer().isPlaying();

    if (playing != isPlaying)
    {
        isPlaying = playing;
        repaint();
    }
}

void TransportDisplay::paint (juce::Graphics& g)
{
    if (iconArea.isEmpty())
        return;

    auto p = createTransportPath (isPlaying ? "Start" : "Stop");
    p.applyTransform (p.getTransformToScaleToFit (iconArea, true));

    g.setColour (juce::Colour (0xccffffffu));
    g.fillPath (p);
}

} // namespace vantra::control
