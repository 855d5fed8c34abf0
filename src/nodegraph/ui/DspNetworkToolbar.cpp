/*
 * Lays out a row of text buttons over a network and keeps them in step with it by polling: the
 * timer, a command click and becoming visible all lead to updateButtons(), which reads the display
 * flags, undo history and selection afresh. Child order is layout order, as getIdealWidth() and
 * resized() both walk getChildren() and measure with getButtonWidth(). Commands run through
 * DspNetworkGraph::Commands on the graph pointer; without a graph the bar has no command buttons
 * and starts no timer.
 */
#include "nodegraph/ui/DspNetworkToolbar.h"

#include "nodegraph/network/DspNetwork.h"

namespace vantra
{

namespace
{
    constexpr juce::uint32 barColour = 0xff262626;
    constexpr juce::uint32 buttonColour = 0xff383838;
    constexpr juce::uint32 accentColour = 0xff90ffb1;
    constexpr int buttonGap = 3;
    constexpr int groupGap = 12;

    /** The width of a button that shows its text in the font its look-and-feel gives it. */
    int getButtonWidth (juce::TextButton& b)
    {
        // The font is asked for at 28 - 2 * 3 = 22 pixels, the height resized() gives a button
        // while the bar has its normal height.
        const auto font = b.getLookAndFeel().getTextButtonFont (b, DspNetworkToolbar::barHeight - 2 * buttonGap);
        // Rounded up so that the text is not cut, plus 18 pixels of padding: a text 30.2 wide
        // gives 31 + 18 = 49.
        return (int) std::ceil (font.getStringWidthFloat (b.getButtonText())) + 18;
    }
} // namespace

DspNetworkToolbar::DspNetworkToolbar (DspNetwork& n)
    : network (n)
{
    signalButton.setComponentID ("signal");
    signalButton.setClickingTogglesState (true);
    signalButton.setTooltip ("Show the signal flow on the cables");
    // The click has already flipped the toggle state when this runs, so the new state can be
    // passed on as it is.
    signalButton.onClick = [this] { network.setSignalDisplayEnabled (signalButton.getToggleState()); };
    style (signalButton);
    addAndMakeVisible (signalButton);

    profileButton.setComponentID ("profile");
    profileButton.setClickingTogglesState (true);
    profileButton.setTooltip ("Show the CPU usage of each node in its header");
    profileButton.onClick = [this] { network.setCpuDisplayEnabled (profileButton.getToggleState()); };
    style (profileButton);
    addAndMakeVisible (profileButton);

    updateButtons();
    setSize (200, barHeight);
}

DspNetworkToolbar::DspNetworkToolbar (DspNetworkGraph& g)
    : DspNetworkToolbar (g.getNetwork())
{
    // The delegated constructor ran with a null graph and no command buttons, so the states and
    // the size it set are worked out again below.
    graph = &g;

    // In the order of DspNetworkPathFactory's icons.
    addCommandButton ("fold", "Fold", Command::foldSelection, "Fold or unfold the selected nodes");
    addCommandButton ("foldunselected", "Fold others", Command::fold, "Fold every node but the selection and zoom onto it");
    addCommandButton ("deselect", "Deselect", Command::deselectAll, "Deselect all nodes");
    addCommandButton ("undo", "Undo", Command::undo, "Undo the last edit");
    addCommandButton ("redo", "Redo", Command::redo, "Redo the edit undone last");
    addCommandButton ("bypass", "Bypass", Command::toggleBypass, "Bypass the selected nodes, or switch them on again");
    addCommandButton ("copy", "Copy", Command::copy, "Copy the selected node");
    addCommandButton ("delete", "Delete", Command::deleteSelection, "Delete the selected nodes");
    addCommandButton ("duplicate", "Duplicate", Command::duplicate, "Duplicate the selected nodes");
    addCommandButton ("add", "Add node", Command::newNode, "Add a node from the node browser");
    addCommandButton ("zoom", "Zoom in", Command::zoomIn, "Zoom in");
    addCommandButton ("zoom-out", "Zoom out", Command::zoomOut, "Zoom out");
    addCommandButton ("zoom-fit", "Fit", Command::zoomFit, "Unfold everything and fit the network into the view");
    addCommandButton ("zoom-sel", "Selection", Command::zoomToSelection, "Zoom onto the selected nodes");

    // The display switches follow the zoom buttons.
    signalButton.toFront (false);
    // toFront() moves a button to the end of the child list and so to the right of the row. This
    // call comes second, which puts "profile" after "signal"; false leaves the keyboard focus
    // alone.
    profileButton.toFront (false);

    updateButtons();
    setSize (getIdealWidth(), barHeight);
    startTimer (refreshMilliseconds);
}

DspNetworkToolbar::~DspNetworkToolbar()
{
    // The buttons that timerCallback() touches are destroyed before the Timer base class, so the
    // timer has to stop first.
    stopTimer();
}

void DspNetworkToolbar::style (juce::TextButton& b)
{
    b.setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
    b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (accentColour));
    b.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.8f));
    b.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    b.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    // With both focus settings off, a click on a button does not take the keyboard from the graph.
    b.setWantsKeyboardFocus (false);
    b.setMouseClickGrabsKeyboardFocus (false);
}

void DspNetworkToolbar::addCommandButton (const juce::String& iconId, const juce::String& text, Command c, const juce::String& description)
{
    auto b = std::make_unique<juce::TextButton> (text);
    b->setComponentID (iconId);
    // The plain description is kept apart from the tooltip because updateButtons() appends the key
    // to it on every pass; starting from the tooltip itself would add the key again and again.
    b->getProperties().set ("description", description);
    style (*b);

    b->onClick = [this, c]
    {
        if (graph == nullptr)
            return;

        DspNetworkGraph::Commands::perform (*graph, c);

        // The graph takes the keys again, unless the command opened a popup that has them.
        if (c != Command::newNode)
            graph->grabKeyboardFocus();

        // The command may have changed the selection or the undo history, so the states are
        // refreshed at once and not at the next timer tick.
        updateButtons();
    };

    addAndMakeVisible (*b);
    // The child list holds only a pointer, and ownership goes to commandButtons. This must follow
    // addAndMakeVisible(), since b is null after the move; the button itself stays put when the
    // vector grows.
    commandButtons.push_back ({ std::move (b), c });
}

void DspNetworkToolbar::setSaveAction (std::function<void()> save)
{
    // The button's callback reads this member at click time, so a later call replaces the action
    // and keeps the button. An empty function makes the click do nothing.
    saveAction = std::move (save);

    if (saveButton == nullptr)
    {
        saveButton = std::make_unique<juce::TextButton> ("Save");
        saveButton->setComponentID ("save");
        saveButton->getProperties().set ("description", "Save the network");
        style (*saveButton);
        saveButton->onClick = [this]
        {
            if (saveAction != nullptr)
                saveAction();
        };
        addAndMakeVisible (*saveButton);
    }

    updateButtons();
    setSize (getIdealWidth(), getHeight());
    // setSize() calls resized() only when the size changes, so the explicit call makes sure that a
    // new button is placed even if the width stays the same.
    resized();
}

juce::Button* DspNetworkToolbar::getButton (const juce::String& componentId) const
{
    for (auto* c : getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && b->getComponentID() == componentId)
            return b;

    return nullptr;
}

bool DspNetworkToolbar::isCommandAvailable (Command c) const
{
    if (graph == nullptr)
        return false;

    switch (c)
    {
        case Command::undo:
        {
            // A network may have no undo manager; undo and redo are then both disabled.
            auto* um = network.getUndoManager();
            return um != nullptr && um->canUndo();
        }

        case Command::redo:
        {
            auto* um = network.getUndoManager();
            return um != nullptr && um->canRedo();
        }

        case Command::deselectAll:
            return ! network.getSelection().isEmpty();

        case Command::foldSelection:
        case Command::toggleBypass:
        case Command::copy:
        case Command::deleteSelection:
        case Command::duplicate:
        case Command::zoomToSelection:
            return ! DspNetworkGraph::Commands::getSelectedNodes (*graph).isEmpty();

        // These have no condition beyond the graph checked above and reach the true at the end.
        case Command::none:
        case Command::fold:
        case Command::zoomFit:
        case Command::cut:
        case Command::paste:
        case Command::zoomIn:
        case Command::zoomOut:
        case Command::newNode:
        case Command::toggleMarkingMode:
            break;
    }

    return true;
}

void DspNetworkToolbar::updateButtons()
{
    // Without dontSendNotification the change would fire onClick, which writes the flag back to
    // the network.
    signalButton.setToggleState (network.isSignalDisplayEnabled(), juce::dontSendNotification);
    profileButton.setToggleState (network.isCpuDisplayEnabled(), juce::dontSendNotification);

    for (auto& cb : commandButtons)
    {
        cb.button->setEnabled (isCommandAvailable (cb.command));

        // The tooltip names the first key of the command, as the window maps it.
        auto tip = cb.button->getProperties()["description"].toString();

        if (graph != nullptr)
            if (const auto keys = DspNetworkGraph::Commands::getKeyPresses (*graph, cb.command); ! keys.isEmpty())
                tip << " (" << keys.getFirst().getTextDescriptionWithIcons() << ")";

        // Compared first, so an unchanged text is not set again on every timer tick.
        if (cb.button->getTooltip() != tip)
            cb.button->setTooltip (tip);
    }

    // This key is fixed, so the tooltip is built once; an empty tooltip marks that it has not been
    // built yet.
    if (saveButton != nullptr && saveButton->getTooltip().isEmpty())
        saveButton->setTooltip (saveButton->getProperties()["description"].toString() + " ("
                                + juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0).getTextDescriptionWithIcons() + ")");
}

int DspNetworkToolbar::getIdealWidth() const
{
    // The left margin and one gap for each of the five ids in resized()'s startsGroup: 3 + 5 * 12
    // = 63. The two places must agree, or the last buttons run out of room. Each button then adds
    // its width and 3 pixels, the last of which form the right margin. Before a save button
    // exists, its group gap is simply spare.
    int w = buttonGap + 5 * groupGap;

    for (auto* c : getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (c))
            w += getButtonWidth (*b) + buttonGap;

    return w;
}

void DspNetworkToolbar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (barColour));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

void DspNetworkToolbar::resized()
{
    auto area = getLocalBounds().reduced (buttonGap);

    // Groups: the selection's edits, the history, the clipboard's, the view's, the rest.
    const auto startsGroup = [] (const juce::String& id)
    {
        return id == "undo" || id == "bypass" || id == "add" || id == "signal" || id == "save";
    };

    for (auto* c : getChildren())
    {
        auto* b = dynamic_cast<juce::TextButton*> (c);

        if (b == nullptr)
            continue;

        // A bar without a graph has no groups, and the first child never gets a gap before it.
        if (startsGroup (b->getComponentID()) && b != getChildComponent (0) && graph != nullptr)
            area.removeFromLeft (groupGap);

        const auto w = getButtonWidth (*b);
        // In a bar that is too narrow the later buttons get what is left, down to a width of zero.
        b->setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), w)));
        area.removeFromLeft (buttonGap);
    }
}

void DspNetworkToolbar::visibilityChanged()
{
    // A bar without a graph has no timer, so this is where it picks up flags that were changed
    // elsewhere while it was hidden.
    if (isVisible())
        updateButtons();
}

} // namespace vantra
