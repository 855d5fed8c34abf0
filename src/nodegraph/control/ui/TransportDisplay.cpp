/*
 * Polls the host's play state through the enclosing node component and shows it as an icon beside
 * a drag handle. timerCallback() stores the state in isPlaying and requests a repaint only on a
 * change; resized() supplies the icon area that paint() scales the path into.
 */
#include "nodegraph/control/ui/TransportDisplay.h"

#include "ui/midi/MidiPlayerBaseType.h"
#include "ui/laf/PathFactory.h"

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

void TransportDisplay::resized()
{
    // At 128 x 32 the icon gets 24 x 24 at (4, 4) and the drag handle the 96 pixels from x = 32.
    const int w = getWidth(), h = getHeight();
    const int s = juce::jmin (w, h);

    iconArea = { 4.0f, 4.0f, (float) juce::jmax (s - 8, 0), (float) juce::jmax (h - 8, 0) };
    dragSource.setBounds (s, 0, w - s, h);
    repaint();
}

void TransportDisplay::timerCallback()
{
    // Looked up at each tick because the parent is not known at construction; until a node is
    // found, the last icon stays.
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

    const kobu::MidiPlayerBaseType::TransportPaths icons;
    auto p = icons.createPath (isPlaying ? "Start" : "Stop");
    kobu::PathFactory::scalePath (p, iconArea);

    g.setColour (juce::Colour (0xccffffffu));
    g.fillPath (p);
}

} // namespace vantra::control
