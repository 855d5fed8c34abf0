#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

class MPEPanel;

/** The last row of the MPE panel's list while MPE modulators remain unconnected: the button
    "Add MPE Modulation", which offers those modulators in a menu and connects the chosen one.

    The connection goes through the kill-state handler; 51 ms later the panel shows the new
    list, selects the added modulator and scrolls to the end of the list. Message thread.
*/
class MPEPanelLastRow : public juce::Component,
                        public juce::Button::Listener
{
public:
    explicit MPEPanelLastRow (MPEPanel& panel);
    ~MPEPanelLastRow() override;

    void resized() override;

    /** Shows the menu of the unassigned modulators (asynchronously). */
    void buttonClicked (juce::Button* b) override;

    /** The menu: one item per unassigned MPE modulator, by display name, from id 1. */
    juce::PopupMenu createAddMenu() const;

    /** Connects the unassigned modulator of the menu result (nothing for 0 or an entry that
        no longer names an MPE modulator).
    */
    void performAdd (int menuResult);

    juce::TextButton addButton { "Add MPE Modulation" };

private:
    MPEPanel& parent;

    JUCE_DECLARE_NON_COPYABLE (MPEPanelLastRow)
};

} // namespace kobu
