#include "scripting/components/ui/LabelWrapper.h"

#include "scripting/components/ScriptLabel.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "scripting/engine/ColourValueFromVar.h"

#include <cmath>

namespace kobu::ScriptCreatedComponentWrappers
{

namespace
{
    MainController* findMainController (const LabelWrapper::ScriptComponent& c)
    {
        if (auto* p = c.getScriptProcessor())
            return p->getMainControllerOfContent();

        return nullptr;
    }
} // namespace

void LabelWrapper::applyFontProperties (MultilineLabel& widget, const ScriptLabel& component)
{
    const auto name = component.getPropertyValueByIndex (ScriptLabel::fontName).toString();
    const auto style = component.getPropertyValueByIndex (ScriptLabel::fontStyle).toString();
    const auto size = (float) (double) component.getPropertyValueByIndex (ScriptLabel::fontSize);

    widget.setFont (ScriptLabel::createFont (findMainController (component), name, style, size));
    widget.setUsePasswordCharacter (style == "Password");

    const auto justification = ScriptLabel::getJustificationForName (component.getPropertyValueByIndex (ScriptLabel::alignment).toString());
    widget.setEditorJustification (justification);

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
    widget.setColour (juce::Label::backgroundWhenEditingColourId, background);
    widget.setColour (juce::Label::textWhenEditingColourId, textColour);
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

    widget.setText (component.getValue().toString(), juce::dontSendNotification);
    widget.setEditable (editable, false, false);
    widget.setInterceptsMouseClicks (editable, editable);
    widget.setMultiline (multiline);
}

} // namespace kobu::ScriptCreatedComponentWrappers
