#pragma once

#include "scripting/components/ScriptComboBox.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "ui/laf/PopupLookAndFeel.h"
#include "ui/widgets/KoComboBox.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script combo box as a KoComboBox bound to the script processor's attribute at the
    component's index: a choice writes the entry's number there, which sets the component's
    value and runs its control callback.

    The entries are the component's entry list, numbered from 1; with "useCustomPopup" the
    widget builds its menu from the entry markup. The font properties reach the wrapper's own
    popup look-and-feel, which the widget draws with, as its combo-box font. The set-up steps
    are static, so that a widget of one's own can be set up the same way.
*/
class ComboBoxWrapper : public ScriptCreatedComponentWrapper,
                        public juce::ComboBox::Listener
{
public:
    using ScriptComboBox = ScriptingApi::Content::ScriptComboBox;

    ComboBoxWrapper (Holder& holder, int componentIndex);
    ~ComboBoxWrapper() override;

    /** Nothing: applying every property builds the whole state. */
    void updateWidget() override                                    {}
    void updateWidgetProperty (int propertyIndex, const juce::var& newValue) override;

    /** The widget re-reads its attribute and selects it without notification. */
    void updateWidgetValue (const juce::var& newValue) override;

    /** Nothing: the widget writes its attribute itself. */
    void comboBoxChanged (juce::ComboBox*) override                 {}

    KoComboBox* getComboBox() const noexcept                        { return getWidgetAs<KoComboBox>(); }
    PopupLookAndFeel& getPopupLookAndFeel() noexcept                { return popupLookAndFeel; }

    //==============================================================================
    /** Applies one of the box's own properties to the widget (and the font properties to the
        look-and-feel); other indexes change nothing.
    */
    static void applyProperty (KoComboBox& widget, PopupLookAndFeel& laf, const ScriptComboBox& component,
                               int index, const juce::var& value);

    /** Puts the entries into the widget (numbered from 1), rebuilds the custom menu when it
        is on and selects the component's value without notification (0 or a number without
        an entry selects nothing).
    */
    static void applyItems (KoComboBox& widget, const ScriptComboBox& component);

    /** The font of "fontName", "fontStyle" and "fontSize" as the look-and-feel's combo-box
        font; the widget is laid out again.
    */
    static void applyFont (KoComboBox& widget, PopupLookAndFeel& laf, const ScriptComboBox& component);

private:
    ScriptComboBox* getScriptComboBox() const noexcept              { return dynamic_cast<ScriptComboBox*> (getScriptComponent()); }

    PopupLookAndFeel popupLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (ComboBoxWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
