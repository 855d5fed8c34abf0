/*
 * Paints a node parameter's knob and supplies the text box under it. createSliderTextBox() makes a
 * SliderLabel, which keeps a pointer back to its slider and picks between name and value text in
 * updateText(); opening its editor sets updatesEnabled to false and closing it sets it back, so
 * hover events cannot overwrite typed text. drawRotarySlider() takes the value from the parameter,
 * or, for an externally modulated slider, from the slider and the display values that
 * ParameterSlider's timer stores in the component's properties.
 */
#include "nodegraph/ui/ParameterKnobLookAndFeel.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/Parameter.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "ui/laf/ModulationDisplayProperties.h"

#include <cmath>

namespace vantra
{

//==============================================================================
ParameterKnobLookAndFeel::SliderLabel::SliderLabel (juce::Slider& s)
    : parentSlider (&s)
{
}

ParameterKnobLookAndFeel::SliderLabel::~SliderLabel()
{
    // Weak references, such as the one in createSliderTextBox()'s queued message, must read null
    // before the label's members go.
    masterReference.clear();
}

void ParameterKnobLookAndFeel::SliderLabel::updateText()
{
    if (! updatesEnabled)
        return;

    auto* s = parentSlider.getComponent();

    if (s == nullptr)
        return;

    // The label is a child of the slider, so passing true counts the mouse over the label itself
    // as well.
    if (s->isMouseOverOrDragging (true))
    {
        auto* ps = dynamic_cast<ParameterSlider*> (s);

        if (ps != nullptr && ps->isExternallyModulated())
            return;

        auto v = s->getValue();

        if (auto* p = ps != nullptr ? ps->getParameter() : nullptr)
        {
            const auto current = p->getValue();

            // Without a notification sliderValueChanged() does not run, so this catch-up writes
            // nothing back to the tree.
            if (current != v)
                s->setValue (current, juce::dontSendNotification);

            if (! s->isEnabled())
                v = current;
        }

        setText (s->getTextFromValue (v), juce::dontSendNotification);
    }
    else
    {
        setText (s->getName(), juce::dontSendNotification);
    }

    repaint();
}

void ParameterKnobLookAndFeel::SliderLabel::showValueText()
{
    if (auto* s = parentSlider.getComponent())
        setText (s->getTextFromValue (s->getValue()), juce::dontSendNotification);
}

void ParameterKnobLookAndFeel::SliderLabel::resized()
{
    kobu::NiceLabel::resized();

    if (getCurrentTextEditor() == nullptr)
        if (auto* s = parentSlider.getComponent())
            setText (s->getName(), juce::dontSendNotification);
}

void ParameterKnobLookAndFeel::SliderLabel::editorShown (juce::TextEditor* editor)
{
    updatesEnabled = false;
    kobu::NiceLabel::editorShown (editor);

    editor->setJustification (juce::Justification::centred);

    // The label may hold the name at this point; the editor has to start from the value text, or
    // Return would commit the name as a value.
    if (auto* s = parentSlider.getComponent())
        editor->setText (s->getTextFromValue (s->getValue()), false);

    editor->selectAll();
    editor->setBounds (getLocalBounds());
}

void ParameterKnobLookAndFeel::SliderLabel::editorAboutToBeHidden (juce::TextEditor* editor)
{
    kobu::NiceLabel::editorAboutToBeHidden (editor);

    // Escape and a loss of focus close the editor without Return: the label follows the
    // mouse again either way.
    updatesEnabled = true;
}

void ParameterKnobLookAndFeel::SliderLabel::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    kobu::NiceLabel::textEditorReturnKeyPressed (editor);
    updatesEnabled = true;
}

//==============================================================================
juce::Font ParameterKnobLookAndFeel::getLabelFont (juce::Label&)
{
    return kobu::StaticTypefaces::getDefaultFont (14.0f);
}

juce::Rectangle<float> ParameterKnobLookAndFeel::getKnobArea (int width, int height) noexcept
{
    const int x = (width - knobSize) / 2;
    // For a slider of 100 by 66 the area starts at (26, 3); at height 28 it lacks 20 pixels and y
    // becomes 3 - 10 = -7.
    const int y = 3 - (knobSize - juce::jmin (height, knobSize)) / 2;
    return { (float) x, (float) y, (float) knobSize, (float) knobSize };
}

float ParameterKnobLookAndFeel::getNormalisedPosition (const juce::Slider& slider, double value) noexcept
{
    const auto start = slider.getMinimum();
    const auto end = slider.getMaximum();
    const auto skew = slider.getSkewFactor();

    // With a range of 0 to 100 and skew 0.5 the value 25 gives 0.25 ^ 0.5 = 0.5. A value below the
    // start can give NaN here, which jlimit() lets through and the isnormal() test turns into 0.
    auto n = std::pow ((float) ((value - start) / (end - start)), (float) skew);
    n = juce::jlimit (0.0f, 1.0f, n);

    return std::isnormal (n) ? n : 0.0f;
}

void ParameterKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& slider)
{
    auto* ps = dynamic_cast<ParameterSlider*> (&slider);
    auto* p = ps != nullptr ? ps->getParameter() : nullptr;

    if (p == nullptr)
        return;

    const auto external = ps->isExternallyModulated();
    const auto v = external ? slider.getValue() : p->getValue();
    const auto n = getNormalisedPosition (slider, v);

    kobu::ModulationDisplayValue d;
    d.valueNormalized = n;

    if (external)
    {
        d = kobu::readModulationDisplayValues (slider.getProperties());

        // The read replaced d as a whole, so the slider's own position is put back when no
        // modulation is active.
        if (! d.modulationActive)
            d.valueNormalized = n;
    }

    const auto highlighted = slider.isMouseOverOrDragging (true)
                          || (bool) p->getTreeWithValue().getProperty ("Automated", false);
    const auto buttonDown = slider.isMouseButtonDown (false);

    auto enabled = true;

    for (juce::Component* c = &slider; c != nullptr; c = c->getParentComponent())
        enabled = enabled && c->isEnabled();

    // A range of -12 to 12 counts as bipolar, -12 to 6 does not.
    const auto bipolar = slider.getMaximum() == -slider.getMinimum();

    paintModulationKnob (g, bipolar, highlighted, buttonDown, enabled,
                         getKnobArea (slider.getWidth(), slider.getHeight()), d);
}

juce::Label* ParameterKnobLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* l = new SliderLabel (slider);

    // A slider puts its own text into a new text box, so the name is set by a message delivered
    // later. The label may be gone by then, hence the weak reference, and the name is copied
    // because the slider may be gone too.
    juce::WeakReference<SliderLabel> weakLabel (l);
    const auto name = slider.getName();

    juce::MessageManager::callAsync ([weakLabel, name]()
    {
        if (auto* label = weakLabel.get())
            label->setText (name, juce::dontSendNotification);
    });

    // The slider takes the committed text (getValueFromText); the label reports no change.
    l->forwardEdits = false;

    l->setJustificationType (juce::Justification::centred);
    l->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    const auto t = slider.findColour (juce::Slider::textBoxTextColourId);

    l->setColour (juce::Label::textColourId, t);
    l->removeColour (juce::Label::backgroundColourId);
    l->removeColour (juce::Label::outlineColourId);
    l->setColour (juce::TextEditor::textColourId, t);
    l->removeColour (juce::TextEditor::backgroundColourId);
    l->removeColour (juce::TextEditor::outlineColourId);
    l->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x8090ffb1));
    l->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
    l->setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff90ffb1));

    return l;
}

} // namespace vantra
