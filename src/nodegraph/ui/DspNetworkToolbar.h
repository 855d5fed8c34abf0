#pragma once

#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/DspNetworkGraphCommands.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantra
{

class DspNetwork;

/** The bar above a network's graph: the switches of the network's display flags and, over a
    graph, the buttons of the graph's commands.

    Its "signal" button switches the network's signal display: while it is down, the
    containers measure the signal that passes them and their boxes draw moving markers on
    the cables (DspNetwork::setSignalDisplayEnabled()). The button shows the flag as it is
    when the bar is made or shown again, and after each click.

    Its "profile" button, right of "signal", switches the network's CPU display in the same
    way: while it is down, the containers time each child's block and the node headers show
    the share of the block's duration that the node took (DspNetwork::setCpuDisplayEnabled()).

    Made for a graph, the bar also has one button per command of the graph
    (DspNetworkGraph::Commands), each with the component id of its icon in
    DspNetworkPathFactory and in that factory's order: "fold" (the selection), "foldunselected",
    "deselect", "undo", "redo", "bypass", "copy", "delete", "duplicate", "add" (the node
    browser), "zoom", "zoom-out", "zoom-fit", "zoom-sel", then "signal", "profile", and "save" once a save
    action is set. The factory draws no icons, so the buttons show short names; their tooltips
    name the keys. A button is disabled while its command has nothing to work on (undo without
    a step to undo, the selection's commands without a selection); the bar looks again every
    refreshMilliseconds and after each click.

    The network (and the graph) must outlive the bar. Message thread only.
*/
class DspNetworkToolbar : public juce::Component,
                          private juce::Timer
{
public:
    /** A bar with the signal and CPU switches only. */
    explicit DspNetworkToolbar (DspNetwork& network);

    /** A bar with the graph's commands and the signal and CPU switches. */
    explicit DspNetworkToolbar (DspNetworkGraph& graph);

    ~DspNetworkToolbar() override;

    /** The height the bar asks for. */
    static constexpr int barHeight = 28;

    static constexpr int refreshMilliseconds = 100;

    /** The button that switches the signal display (component id "signal"). */
    juce::Button& getSignalButton() noexcept        { return signalButton; }

    /** The button that switches the CPU display (component id "profile"). */
    juce::Button& getProfileButton() noexcept       { return profileButton; }

    /** The button of that component id, or null. */
    juce::Button* getButton (const juce::String& componentId) const;

    /** Adds the "save" button (once), which calls the action. */
    void setSaveAction (std::function<void()> save);

    /** Sets the buttons' states from the network's flags, its undo history and the selection. */
    void updateButtons();

    /** The width that shows every button. */
    int getIdealWidth() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    using Command = DspNetworkGraph::Commands::Command;

    struct CommandButton
    {
        std::unique_ptr<juce::TextButton> button;
        Command command;
    };

    void timerCallback() override                   { updateButtons(); }
    void addCommandButton (const juce::String& iconId, const juce::String& text, Command c, const juce::String& description);
    void style (juce::TextButton& b);
    bool isCommandAvailable (Command c) const;

    DspNetwork& network;
    DspNetworkGraph* graph = nullptr;
    juce::TextButton signalButton { "Signal" };
    juce::TextButton profileButton { "CPU" };
    std::vector<CommandButton> commandButtons;
    std::unique_ptr<juce::TextButton> saveButton;
    std::function<void()> saveAction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DspNetworkToolbar)
};

} // namespace vantra
