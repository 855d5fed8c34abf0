#pragma once

#include "nodegraph/NodeProperty.h"
#include "ui/laf/VantraComboBoxLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

/** A combo box bound to a text property of a node: the standard editor of a mode chosen from
    a fixed list (a conversion mode, a distribution, a number of outputs).

    Until initialiseFromNode() it is an empty box whose property is unbound. That call fills
    the box with the item texts and binds the property to the node: from then on the box shows
    the property's text, following every change of it, however made (a load, an undo, a
    script); picking an item writes its text into the property with the node's undo manager.

    Following the property never reports a change to the box's listeners; a pick by the user
    does, after the property was written, so that an editor listening to the box reacts to
    the user's choices only.

    Message thread only: a property change made on another thread reaches the box through a
    posted call, which does nothing once the box is gone.
*/
class ComboBoxWithModeProperty : public juce::ComboBox,
                                 private juce::ComboBox::Listener
{
public:
    static constexpr juce::uint32 textColour = 0xffaaaaaa;

    ComboBoxWithModeProperty (const juce::String& defaultValue, const juce::Identifier& propertyId);
    ~ComboBoxWithModeProperty() override;

    /** Fills the box with the items (ids from 1) and binds it to the node's property. Only the
        first call does anything.
    */
    void initialiseFromNode (const juce::StringArray& itemTexts, ObjectWithValueTree* node);

    bool isInitialised() const noexcept                     { return initialised; }

    /** The bound property (its default until bound). */
    const NodePropertyT<juce::String>& getModeProperty() const noexcept   { return mode; }

private:
    kobu::VantraComboBoxLookAndFeel comboLookAndFeel;
    /** The property's change callback: shows the value's text without telling the listeners. */
    void valueTreeCallback (const juce::Identifier& id, const juce::var& newValue);

    void comboBoxChanged (juce::ComboBox* box) override;

    bool initialised = false;
    juce::UndoManager* undoManager = nullptr;
    NodePropertyT<juce::String> mode;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComboBoxWithModeProperty)
    JUCE_DECLARE_NON_COPYABLE (ComboBoxWithModeProperty)
};

} // namespace vantra
