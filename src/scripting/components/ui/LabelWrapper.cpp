/*
 * Carries a label's text both ways between the script component and the editor on screen. Text
 * from the script goes through showText(), which tells no listeners; text from the user goes
 * through sendText(), which stores the value and runs the control callback. With updateEachKey on,
 * a ValueChecker lives from editorShown() to editorHidden(), and its mere existence keeps script
 * values away from the widget. The static apply methods copy groups of properties to the widget
 * and serve both full and single updates.
 */
#include "scripting/components/ui/LabelWrapper.h"

#include "scripting/components/ScriptLabel.h"
#include "scripting/components/ui/CommonWidgetProperties.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "scripting/engine/ColourValueFromVar.h"

#include <cmath>

namespace kobu::ScriptCreatedComponentWrappers
{

namespace
{
    MainController* findMainController (const LabelWrapper::ScriptComponent& c)
    {
        // A component without a processor gives null, which applyFontProperties() passes on to
        // createFont().
        if (auto* p = c.getScriptProcessor())
            return p->getMainControllerOfContent();

        return nullptr;
    }
} // namespace

//==============================================================================
void LabelWrapper::showText (MultilineLabel& widget, const juce::String& text)
{
    // A juce::Label closes its editor on every setText(): the same text keeps it open.
    if (widget.getText() != text)
        widget.setText (text, juce::dontSendNotification);
}

//==============================================================================
LabelWrapper::ValueChecker::ValueChecker (LabelWrapper& owner, juce::TextEditor& editorToWatch)
    : parent (owner), lastText (editorToWatch.getText()), editor (&editorToWatch)
{
}

void LabelWrapper::ValueChecker::timerCallback()
{
    // The SafePointer turns null when the editor is deleted, so a later tick does nothing.
    auto* e = dynamic_cast<juce::TextEditor*> (editor.getComponent());

    if (e == nullptr)
        return;

    const auto text = e->getText();

    // lastText starts as the text the editor opened with, so nothing is sent until it differs.
    // Typing "a", "ab" and "abc" between two ticks sends "abc" once.
    if (text != lastText)
    {
        // The text is noted before it is sent. sendText() runs a control callback, and if that
        // closes the editor, editorHidden() deletes this checker, so no member may be used after
        // the call.
        lastText = text;
        parent.sendText (text);
    }
}

//==============================================================================
LabelWrapper::LabelWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    auto* sl = getScriptLabel();

    auto l = std::make_unique<MultilineLabel> (sl != nullptr ? sl->getName().toString() : juce::String());
    // The listener can be added before the first text is set, because showText() sends no
    // notification and so starts no control callback.
    l->addListener (this);
    widget = std::move (l);

    applyAllProperties();

    if (sl != nullptr)
        updateWidgetValue (sl->getValue());
}

LabelWrapper::~LabelWrapper()
{
    // The checker watches the widget's editor: it goes first.
    valueChecker.reset();

    if (auto* l = getLabel())
        l->removeListener (this);
}

void LabelWrapper::updateWidget()
{
    auto* l = getLabel();
    auto* sl = getScriptLabel();

    if (l == nullptr || sl == nullptr)
        return;

    l->setTooltip (sl->getPropertyValueByIndex (ScriptComponent::tooltip).toString());
    applyFontProperties (*l, *sl);
    applyColourProperties (*l, *sl);
    applyEditableProperties (*l, *sl);
}

void LabelWrapper::updateWidgetProperty (int index, const juce::var& newValue)
{
    // Only the indices shared by script components go to the base class; the label's own are
    // handled further down.
    if (index < ScriptComponent::numProperties)
        ScriptCreatedComponentWrapper::updateWidgetProperty (index, newValue);

    auto* l = getLabel();
    auto* sl = getScriptLabel();

    if (l == nullptr || sl == nullptr)
        return;

    // A true result ends the update here. The lambda refreshes all colours together, since one
    // property feeds several of the widget's colour ids.
    if (CommonWidgetProperties::apply (*l, index, newValue, [&] { applyColourProperties (*l, *sl); }))
        return;

    switch (index)
    {
        case ScriptLabel::fontName:
        case ScriptLabel::fontSize:
        case ScriptLabel::fontStyle:
        case ScriptLabel::alignment:
            applyFontProperties (*l, *sl);
            break;

        case ScriptLabel::editable:
            applyEditableProperties (*l, *sl);
            break;

        case ScriptLabel::multiline:
            l->setMultiline ((bool) newValue);
            break;

        case ScriptLabel::updateEachKey:
            // Only editorShown() reads this flag, so a change takes effect the next time an editor
            // opens.
            updateEachKey = (bool) newValue;
            break;

        default:
            break;
    }
}

void LabelWrapper::updateWidgetValue (const juce::var& newValue)
{
    // The value is dropped for the widget, not queued, because a different text would close the
    // editor while the user types. Without updateEachKey there is no checker and the value goes
    // through.
    if (valueChecker != nullptr)
        return;

    if (auto* l = getLabel())
        showText (*l, newValue.toString());
}

void LabelWrapper::wantsToGrabFocus()
{
    auto* sl = getScriptLabel();

    if (sl == nullptr || ! (bool) sl->getPropertyValueByIndex (ScriptLabel::editable) || getLabel() == nullptr)
        return;

    // The label may be deleted before the message or the delay is over, so the lambdas hold a
    // SafePointer and not the wrapper.
    juce::Component::SafePointer<MultilineLabel> safe (getLabel());

    juce::MessageManager::callAsync ([safe]
    {
        if (auto* l = safe.getComponent())
        {
            l->showEditor();

            // The focus follows 100 ms later, if the label still shows then; it goes to the
            // open editor, which would close if the label took it.
            juce::Timer::callAfterDelay (100, [safe]
            {
                if (auto* shown = safe.getComponent(); shown != nullptr && shown->isShowing())
                {
                    if (auto* editor = shown->getCurrentTextEditor())
                        editor->grabKeyboardFocus();
                    else
                        shown->grabKeyboardFocus();
                }
            });
        }
    });
}

void LabelWrapper::sendText (const juce::String& text)
{
    auto* sl = getScriptLabel();

    if (sl == nullptr)
        return;

    // The value is stored first, so a callback that reads the component finds the new text. The
    // callback is then given the value as the component returns it.
    sl->setValue (text);

    if (auto* p = sl->getScriptProcessor())
        p->controlCallback (sl, sl->getValue());
}

void LabelWrapper::labelTextChanged (juce::Label* label)
{
    if (label != nullptr)
        sendText (label->getText());
}

void LabelWrapper::editorShown (juce::Label*, juce::TextEditor& editor)
{
    auto* sl = getScriptLabel();

    if (sl == nullptr)
        return;

    // A juce::Label creates a new editor each time it opens one, so the key listener and the
    // checker have to be attached on every showing.
    if (sl->getKeyboardCallback().isValid() || updateEachKey)
        editor.addKeyListener (this);

    if (updateEachKey)
    {
        valueChecker = std::make_unique<ValueChecker> (*this, editor);
        valueChecker->startTimer (300);
    }
}

void LabelWrapper::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    // JUCE ignores the removal of a key listener that was not added, so the condition in
    // editorShown() need not be repeated.
    editor.removeKeyListener (this);
    valueChecker.reset();
}

//==============================================================================
void LabelWrapper::applyFontProperties (MultilineLabel& widget, const ScriptLabel& component)
{
    const auto name = component.getPropertyValueByIndex (ScriptLabel::fontName).toString();
    const auto style = component.getPropertyValueByIndex (ScriptLabel::fontStyle).toString();
    const auto size = (float) (double) component.getPropertyValueByIndex (ScriptLabel::fontSize);

    widget.setFont (ScriptLabel::createFont (findMainController (component), name, style, size));
    // Any style other than "Password" switches the masking off again.
    widget.setUsePasswordCharacter (style == "Password");

    const auto justification = ScriptLabel::getJustificationForName (component.getPropertyValueByIndex (ScriptLabel::alignment).toString());
    widget.setEditorJustification (justification);

    // The label's own justification is set only when it differs, which saves a repaint.
    if (widget.getJustificationType() != justification)
    {
        widget.setJustificationType (justification);
        widget.repaint();
    }
}

juce::Colour LabelWrapper::getHighlightedTextColour (juce::uint32 textColour)
{
    const auto c = juce::Colour (textColour);
    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    // The weights add up to 1, so the result runs from 0 to 1. Pure green gives the root of 0.691,
    // about 0.83, and so black; pure red gives the root of 0.241, about 0.49, and so white. Alpha
    // plays no part.
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);

    return brightness >= 0.5f ? juce::Colours::black : juce::Colours::white;
}

void LabelWrapper::applyColourProperties (MultilineLabel& widget, const ScriptComponent& component)
{
    const auto text = getColourValueFromVar (component.getPropertyValueByIndex (ScriptComponent::textColour));
    const juce::Colour textColour (text);
    const juce::Colour background (getColourValueFromVar (component.getPropertyValueByIndex (ScriptComponent::bgColour)));
    const juce::Colour outline (getColourValueFromVar (component.getPropertyValueByIndex (ScriptComponent::itemColour)));

    widget.setColour (juce::Label::textColourId, textColour);
    widget.setColour (juce::Label::backgroundColourId, background);
    // The editing colours equal the resting ones, so the label keeps its look when the editor
    // opens.
    widget.setColour (juce::Label::backgroundWhenEditingColourId, background);
    widget.setColour (juce::Label::textWhenEditingColourId, textColour);
    // A selection is filled with the text colour itself, so the text on it needs the contrasting
    // colour set next.
    widget.setColour (juce::TextEditor::highlightColourId, textColour);
    widget.setColour (juce::TextEditor::highlightedTextColourId, getHighlightedTextColour (text));
    widget.setColour (juce::TextEditor::focusedOutlineColourId, outline);
    widget.setColour (juce::CaretComponent::caretColourId, textColour);
    widget.setColour (juce::Label::outlineColourId, outline);
}

void LabelWrapper::applyEditableProperties (MultilineLabel& widget, const ScriptLabel& component)
{
    const auto editable = (bool) component.getPropertyValueByIndex (ScriptLabel::editable);
    const auto multiline = (bool) component.getPropertyValueByIndex (ScriptLabel::multiline);

    showText (widget, component.getValue().toString());
    // Of the three flags, the first is editing on a single click and the second on a double click.
    // The third, false, keeps the typed text when the editor loses the focus instead of discarding
    // it.
    widget.setEditable (editable, false, false);
    widget.setInterceptsMouseClicks (editable, editable);
    widget.setMultiline (multiline);
}

} // namespace kobu::ScriptCreatedComponentWrappers
