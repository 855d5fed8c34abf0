#include "nodegraph/ui/DspNetworkToolbar.h"

#include "nodegraph/network/DspNetwork.h"

namespace vantra
{

DspNetworkToolbar::DspNetworkToolbar (DspNetwork& n)
    : network (n)
{
    signalButton.setComponentID ("signal");
    signalButton.setClickingTogglesState (true);
    signalButton.setTooltip ("Show the signal flow on the cables");
    signalButton.onClick = [this] { network.setSignalDisplayEnabled (signalButton.getToggleState()); };
    addAndMakeVisible (signalButton);

    updateButtons();
    setSize (200, barHeight);
}

DspNetworkToolbar::~DspNetworkToolbar() = default;

void DspNetworkToolbar::updateButtons()
{
    signalButton.setToggleState (network.isSignalDisplayEnabled(), juce::dontSendNotification);
}

void DspNetworkToolbar::resized()
{
    auto area = getLocalBounds().reduced (2);
    signalButton.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), 60)));
}

void DspNetworkToolbar::visibilityChanged()
{
    if (isVisible())
        updateButtons();
}

} // namespace vantra
