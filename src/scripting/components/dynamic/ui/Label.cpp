/*
 * Connects an editable text label to the value of its node. Incoming values go to the label
 * without notification, so they do not come back as edits. Edited text goes out through
 * commitValue(), either when the label reports a change with no editor open or from a timer that
 * each key press restarts.
 */
#include "scripting/components/dynamic/ui/Label.h"

#include "ui/css/CSSRootComponent.h"

namespace kobu::dyncomp
{

namespace C = ComponentIds;

Label::Label (Data::Ptr d, const juce::ValueTree& node)
    : WrapperBase (std::move (d), node)
{
    component.addListener (this);

    if ((bool) node[C::updateEachKey])
        component.onTextChange = [this] { startTimer (500); };

    listenToProperties ({ C::text, C::multiline, C::editable });
    initStyledComponent();
}

Label::~Label()
{
    // The label belongs to the base class and outlives the listener parts of this object, so it
    // must drop its pointer here.
    stopTimer();
    component.removeListener (this);
}

void Label::updateValue (const juce::var& newValue)
{
    // juce's setText() closes an open editor and discards its content, so a value arriving during
    // typing is not shown.
    if (component.getCurrentTextEditor() == nullptr)
        component.setText (newValue.toString(), juce::dontSendNotification);
}

void Label::onPropertyChange (const juce::Identifier& id, const juce::var& newValue)
{
    if (id == C::text)
        component.setText (newValue.toString(), juce::dontSendNotification);
    else if (id == C::editable)
        component.setEditable ((bool) newValue, false, false);
    else if (id == C::multiline)
        component.setMultiline ((bool) newValue);
}

void Label::labelTextChanged (juce::Label*)
{
    if (component.getCurrentTextEditor() == nullptr)
        commitValue (component.getText());
}

void Label::editorShown (juce::Label*, juce::TextEditor& editor)
{
    if (auto* root = simple_css::CSSRootComponent::find (this))
        if (auto sheet = root->css.getForComponent (&editor))
            sheet->applyToComponent (root, &editor, 0);

    editor.addListener (this);
}

void Label::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    editor.removeListener (this);
}

void Label::textEditorTextChanged (juce::TextEditor& editor)
{
    if ((bool) dataTree[C::updateEachKey])
    {
        pendingText = editor.getText();
        // Restarting resets the countdown: keys at 0, 200 and 400 ms give one commit at about 900
        // ms.
        startTimer (500);
    }
}

void Label::timerCallback()
{
    commitValue (pendingText);
    // juce timers repeat, so this makes it fire once per pause.
    stopTimer();
}

} // namespace kobu::dyncomp
