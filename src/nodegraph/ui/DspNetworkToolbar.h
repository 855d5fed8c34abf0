#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

class DspNetwork;

/** The bar above a network's graph with the switches of the network's display flags.

    Its "signal" button switches the network's signal display: while it is down, the
    containers measure the signal that passes them and their boxes draw moving markers on
    the cables (DspNetwork::setSignalDisplayEnabled()). The button shows the flag as it is
    when the bar is made or shown again, and after each click.

    The network must outlive the bar. Message thread only.
*/
class DspNetworkToolbar : public juce::Component
{
public:
    explicit DspNetworkToolbar (DspNetwork& network);
    ~DspNetworkToolbar() override;

    /** The height the bar asks for. */
    static constexpr int barHeight = 28;

    /** The button that switches the signal display (component id "signal"). */
    juce::Button& getSignalButton() noexcept        { return signalButton; }

    /** Sets the buttons' states from the network's flags. */
    void updateButtons();

    void resized() override;
    void visibilityChanged() override;

private:
    DspNetwork& network;
    juce::TextButton signalButton { "signal" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DspNetworkToolbar)
};

} // namespace vantra
