#pragma once

#include "ui/laf/KoPropertyPanelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

/** The property row of a flag: a button that reads "Enabled" or "Disabled" and toggles the
    property (through the undo manager) when clicked. It follows the property while shown.
*/
class ToggleButtonPropertyComponent : public juce::PropertyComponent,
                                      public juce::Value::Listener,
                                      public juce::Button::Listener
{
public:
    ToggleButtonPropertyComponent (juce::ValueTree data, const juce::Identifier& id, juce::UndoManager* um);
    ~ToggleButtonPropertyComponent() override;

    /** Nothing: the row follows its value. */
    void refresh() override {}

    void buttonClicked (juce::Button* b) override;
    void valueChanged (juce::Value& v) override;

    juce::TextButton& getButton() noexcept          { return button; }

private:
    kobu::KoPropertyPanelLookAndFeel laf;
    juce::TextButton button;
    juce::Value value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonPropertyComponent)
};

} // namespace vantra
