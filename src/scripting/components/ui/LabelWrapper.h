#pragma once

#include "scripting/components/ScriptLabel.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "ui/widgets/MultilineLabel.h"

#include <memory>

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script label as a MultilineLabel: its text is the component's value, its font,
    colours and alignment come from the label's properties, and an editable label lets the
    user type a new text. When the editor closes with a changed text the wrapper gives it to
    the component (its value) and runs the component's control callback once; with
    "updateEachKey" it also does so while the user types (at most every 300 ms), and script
    updates of the value do not overwrite the editor meanwhile.

    The set-up steps are static, so that a widget of one's own can be set up the same way.
*/
class LabelWrapper : public ScriptCreatedComponentWrapper,
                     public juce::Label::Listener,
                     public juce::TextEditor::Listener
{
public:
    using ScriptLabel = ScriptingApi::Content::ScriptLabel;

    //==============================================================================
    /** Watches the open editor while "updateEachKey" is on and hands a changed text to the
        component every 300 ms.
    */
    class ValueChecker : public juce::Timer
    {
    public:
        ValueChecker (LabelWrapper& owner, juce::TextEditor& editorToWatch);
        void timerCallback() override;

    private:
        LabelWrapper& parent;
        juce::String lastText;
        juce::Component::SafePointer<juce::Component> editor;
    };

    //==============================================================================
    LabelWrapper (Holder& holder, int componentIndex);
    ~LabelWrapper() override;

    /** Tooltip, font, colours and editability. */
    void updateWidget() override;
    void updateWidgetProperty (int propertyIndex, const juce::var& newValue) override;

    /** The widget's text, unless an editor is being watched. */
    void updateWidgetValue (const juce::var& newValue) override;

    /** Opens the editor of an editable label (later, on the message thread) and asks for the
        keyboard focus; an uneditable label does nothing.
    */
    void wantsToGrabFocus() override;

    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;

    MultilineLabel* getLabel() const noexcept                       { return getWidgetAs<MultilineLabel>(); }

    //==============================================================================
    /** The font from "fontName", "fontStyle" and "fontSize", the password mode ("fontStyle"
        "Password") and the justification of "alignment" ("centred" for a name that is none),
        for the widget and its editor.
    */
    static void applyFontProperties (MultilineLabel& widget, const ScriptLabel& component);

    /** The label's and its editor's colours from "textColour", "bgColour" and "itemColour";
        highlighted text is black on a bright text colour, else white.
    */
    static void applyColourProperties (MultilineLabel& widget, const ScriptComponent& component);

    /** The widget's text from the component's value (listeners not told), editing on a single
        click when "editable" is on (an uneditable label lets clicks pass through), and the
        multi-line flag.
    */
    static void applyEditableProperties (MultilineLabel& widget, const ScriptLabel& component);

    /** Shows the text (listeners not told); the same text leaves the widget, and an open
        editor, as they are.
    */
    static void showText (MultilineLabel& widget, const juce::String& text);

    /** The colour of highlighted text in the editor for a text colour: opaque black when its
        perceived brightness is 0.5 or more, else opaque white.
    */
    static juce::Colour getHighlightedTextColour (juce::uint32 textColour);

private:
    ScriptLabel* getScriptLabel() const noexcept                    { return dynamic_cast<ScriptLabel*> (getScriptComponent()); }

    /** The component's value := the text, then its control callback. */
    void sendText (const juce::String& text);

    std::unique_ptr<ValueChecker> valueChecker;
    bool updateEachKey = false;

    JUCE_DECLARE_NON_COPYABLE (LabelWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
