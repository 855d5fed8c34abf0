/*
 * Turns a mouse event on a slider into one action, chosen from a table of bit masks, and carries
 * it out. performModifierAction() widens the event's flags into one bit set, findAction() picks
 * the row, and the returned bool tells the caller whether the event is used up. Text input puts an
 * editor on top of the slider; its listener callbacks end in commitTextBox(), which passes an
 * accepted number to onTextValueChange(). The object must also be a juce::Slider, because without
 * one the cross-cast yields null and events are left alone.
 */
#include "ui/widgets/SliderWithShiftTextBox.h"

#include "identifiers/StaticTypefaces.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/widgets/MacroControlledObject.h"
#include "ui/widgets/ModifierBits.h"

namespace kobu
{

SliderWithShiftTextBox::SliderWithShiftTextBox()
{
    using Bits = ModifierBits;
    auto bit = [] (int flag) { return (int64_t) flag; };

    setModifiers (TextInput, bit (Bits::shift));
    // The bits of one mask are alternatives: ctrl, alt or cmd alone is enough. Conditions that
    // must hold together go into separate masks, as in the next row.
    setModifiers (FineTune, bit (Bits::ctrl) | bit (Bits::alt) | bit (Bits::cmd));
    setModifiers (ResetToDefault, bit (Bits::alt) | (int64_t) DoubleClick, (int64_t) NoKeyModifier);
    setModifiers (ContextMenu, bit (juce::ModifierKeys::rightButtonModifier));
    setModifiers (ScaleModulation, 0);
}

SliderWithShiftTextBox::~SliderWithShiftTextBox()
{
    textBox = nullptr;
}

void SliderWithShiftTextBox::setModifiers (Action action, int64_t first, int64_t second, int64_t third)
{
    // Nothing and numActions have no masks to set; the check also keeps the index inside the
    // table.
    if (action <= Nothing || action >= numActions)
        return;

    modifierTable[0][(size_t) action] = first;
    modifierTable[1][(size_t) action] = second;
    modifierTable[2][(size_t) action] = third;
}

int64_t SliderWithShiftTextBox::getExtendedModifierBits (const juce::ModifierKeys& mods, bool isDoubleClick)
{
    auto bits = (int64_t) ModifierBits::fromKeys (mods);

    if (isDoubleClick)
        bits |= (int64_t) DoubleClick;

    // Masks can test for set bits but not for missing ones, so "no key held" needs a bit of its
    // own. Mouse buttons do not count as keys here.
    if (! mods.isAnyModifierKeyDown())
        bits |= (int64_t) NoKeyModifier;

    return bits;
}

SliderWithShiftTextBox::Action SliderWithShiftTextBox::findAction (int64_t bits) const
{
    // The lowest index wins when several rows match: with the default masks, shift and ctrl
    // together give TextInput, not FineTune. A plain double-click carries 0x200 and 0x400, fails
    // the first two rows and meets both masks of ResetToDefault.
    for (int a = TextInput; a < numActions; ++a)
    {
        const auto first = modifierTable[0][(size_t) a];

        if (first == 0 || (first & bits) == 0)
            continue;

        bool matches = true;

        for (size_t m = 1; m < 3; ++m)
        {
            const auto mask = modifierTable[m][(size_t) a];

            if (mask != 0 && (mask & bits) == 0)
                matches = false;
        }

        if (matches)
            return (Action) a;
    }

    return Nothing;
}

bool SliderWithShiftTextBox::performModifierAction (const juce::MouseEvent& e, bool isDoubleClick, bool isMouseDown)
{
    auto* slider = getSlider();

    // Not combined with a slider: the event is reported as not consumed.
    if (slider == nullptr)
        return false;

    switch (findAction (getExtendedModifierBits (e.mods, isDoubleClick)))
    {
        case TextInput:
            if (! isMouseDown)
                return false;

            // A slider that narrow has no room for a text box: the click is taken all the same.
            if (slider->getWidth() > 25 && textInputEnabled)
                openTextBox();

            return true;

        // Returning false hands the drag to the slider. The row still matters, since it catches
        // its keys before the later rows are tried.
        case FineTune:
            return false;

        case ResetToDefault:
            if (! isMouseDown || ! slider->isDoubleClickReturnEnabled())
                return false;

        {
            // Read now and captured by value, so the delayed reset uses the value that was valid
            // at the click.
            const auto resetValue = slider->getDoubleClickReturnValue();
            auto* bound = dynamic_cast<MacroControlledObject*> (this);

            if (bound == nullptr || bound->getConnectedHostParameter() == nullptr)
            {
                slider->setValue (resetValue, juce::sendNotificationSync);
                return true;
            }

            // A slider that the host automates is reset a moment later, inside a gesture of its
            // own, after the host has seen the click's gesture end.
            juce::Component::SafePointer<juce::Slider> safeSlider (slider);

            // The slider may be deleted during the 100 ms, hence the SafePointer and the null
            // check.
            juce::Timer::callAfterDelay (100, [safeSlider, resetValue]
            {
                auto* s = safeSlider.getComponent();

                if (s == nullptr)
                    return;

                // Cast again from the checked pointer; the raw pointer found above could dangle by
                // now.
                auto* widget = dynamic_cast<MacroControlledObject*> (s);

                if (widget != nullptr)
                    widget->beginHostGesture();

                // Sent synchronously so that the change reaches listeners between the begin and
                // the end of the gesture.
                s->setValue (resetValue, juce::sendNotificationSync);

                if (widget != nullptr)
                    widget->endHostGesture();
            });

            return true;
        }

        case ContextMenu:
            if (! isMouseDown)
                return false;

            // The automation popup takes precedence: contextMenuCallback is used just for widgets
            // that are not a MacroControlledObject.
            if (auto* mco = dynamic_cast<MacroControlledObject*> (this))
                mco->showAutomationPopup();
            else if (contextMenuCallback)
                contextMenuCallback (e);

            return true;

        case ScaleModulation:
        {
            if (! scaleModulationCallback)
                return true;

            // Measured from the mouse-down point, not from the previous event, so a callback must
            // apply the delta to its starting value and not add it up.
            const auto dx = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
            const auto dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
            // Right and up both increase the value, as y grows downwards. With a width of 100, 30
            // pixels right and 20 up give (30 + 20) / 100 = 0.5. The lower limit of 1 avoids a
            // division by zero.
            const auto delta = (float) (dx - dy) / (float) juce::jmax (1, slider->getWidth());
            return scaleModulationCallback (isMouseDown, isMouseDown && dx == 0 && dy == 0 ? 0.0f : delta);
        }

        case Nothing:
        case numActions:
        default:
            return false;
    }
}

void SliderWithShiftTextBox::openTextBox()
{
    auto* slider = getSlider();

    textBox = std::make_unique<juce::TextEditor>();
    auto& t = *textBox;

    // Needs its parent before the steps below: isShowing() and the keyboard focus depend on it.
    slider->addAndMakeVisible (t);

    // Inside a style-sheet interface with a rule for text inputs, the sheet styles the box over
    // the whole slider; anywhere else it is a dark strip of 20 pixels.
    auto* root = simple_css::CSSRootComponent::find (slider);

    if (auto sheet = root != nullptr ? root->css.getForComponent (&t) : nullptr)
    {
        // Styled now, and by the root's state watcher again whenever its state changes (a rule
        // for a focused input, say).
        root->stateWatcher.registerComponent (&t);
        t.setBounds (slider->getLocalBounds());
        sheet->applyToComponent (root, &t, 0);
    }
    else
    {
        applyDefaultTextBoxStyle (t, *slider);
    }

    t.addListener (this);
    // Uses the slider's own text formatting, which commitTextBox() reverses with
    // getValueFromText(). Selecting it all lets the first typed character replace the old value.
    t.setText (slider->getTextFromValue (slider->getValue()), juce::dontSendNotification);
    t.selectAll();

    // JUCE expects a component to be showing when it grabs the focus.
    if (t.isShowing())
        t.grabKeyboardFocus();
}

void SliderWithShiftTextBox::applyDefaultTextBoxStyle (juce::TextEditor& t, juce::Slider& slider)
{
    // Full width, centred vertically: on a slider 60 pixels high the strip starts at y = 20.
    t.setBounds (slider.getLocalBounds().withSizeKeepingCentre (slider.getWidth(), 20));
    t.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x99000000));
    t.setColour (juce::TextEditor::textColourId, juce::Colour (0xccffffff));
    t.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff000000));
    t.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x80ffffff));
    t.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    t.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffffffff));
    t.setFont (StaticTypefaces::getDefaultFont (14.0f));
    t.setBorder (juce::BorderSize<int> (0));
    t.setJustification (juce::Justification::centred);
}

void SliderWithShiftTextBox::commitTextBox (bool shouldCommit)
{
    if (textBox == nullptr)
        return;

    // Taken out first: the focus loss of the removal must not commit a second time.
    auto box = std::move (textBox);
    // From here on the editor no longer calls back into this object, whatever its removal
    // triggers.
    box->removeListener (this);

    if (shouldCommit)
    {
        if (auto* slider = getSlider())
        {
            const auto value = slider->getValueFromText (box->getText());

            // A number outside the range is dropped, not clamped: with a range of 0 to 1, typing
            // 1.5 leaves the slider as it was. NaN fails the comparison as well.
            if (value >= slider->getMinimum() && value <= slider->getMaximum())
                onTextValueChange (value);
        }
    }

    // This just detaches the editor; the local pointer still owns it and deletes it on return.
    if (auto* parent = box->getParentComponent())
        parent->removeChildComponent (box.get());
}

void SliderWithShiftTextBox::onTextValueChange (double newValue)
{
    // Asynchronous, so the slider's listeners run later and not inside the text editor's callback.
    if (auto* slider = getSlider())
        slider->setValue (newValue, juce::sendNotificationAsync);
}

} // namespace kobu
