#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace kobu
{

/**
    The mix-in of every framework slider that decides what a click or drag with modifier keys
    does: open a text box to type a value (shift-click), leave the event to the slider's fine
    drag, reset to the default value (double-click), open the context menu (right-click) or
    scale the slider's modulation by dragging.

    Each action has three masks over the event's extended modifier bits (JUCE's modifier
    flags, plus DoubleClick and NoKeyModifier). An action matches when its first mask shares a
    bit with the event and each of its other masks, when not zero, does too; a first mask of 0
    switches the action off. The actions are tried in the order of their index.

    The widget combines it with a juce::Slider; the mix-in reaches the slider by a cross-cast.
*/
class SliderWithShiftTextBox : public juce::TextEditor::Listener
{
public:
    enum Action
    {
        Nothing = 0,
        TextInput,
        FineTune,
        ResetToDefault,
        ContextMenu,
        ScaleModulation,
        numActions
    };

    /** Bits added to JUCE's modifier flags. */
    enum ExtraBits : int64_t
    {
        DoubleClick = 0x200,
        NoKeyModifier = 0x400
    };

    SliderWithShiftTextBox();
    ~SliderWithShiftTextBox() override;

    /** Handles the event by the modifier table; true when it is consumed (the slider then
        skips its own handling).
    */
    bool performModifierAction (const juce::MouseEvent& e, bool isDoubleClick, bool isMouseDown);

    /** The masks of an action (first, second, third). */
    void setModifiers (Action action, int64_t first, int64_t second = 0, int64_t third = 0);

    /** The extended bits of an event: its script bits (ModifierBits), with DoubleClick and
        NoKeyModifier. */
    static int64_t getExtendedModifierBits (const juce::ModifierKeys& mods, bool isDoubleClick);

    /** The first action whose masks match the bits, Nothing when none does. */
    Action findAction (int64_t bits) const;

    void setTextInputEnabled (bool shouldBeEnabled) noexcept { textInputEnabled = shouldBeEnabled; }

    /** The text box while it is open. */
    juce::TextEditor* getTextBox() const noexcept           { return textBox.get(); }

    /** Commits (return, focus loss) or discards (escape) the text box and closes it. */
    void commitTextBox (bool shouldCommit);

    /** Sets a value typed into the text box; the default sets the slider value. */
    virtual void onTextValueChange (double newValue);

    std::function<void (const juce::MouseEvent&)> contextMenuCallback;
    std::function<bool (bool isMouseDown, float delta)> scaleModulationCallback;

    void textEditorReturnKeyPressed (juce::TextEditor&) override   { commitTextBox (true); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override   { commitTextBox (false); }
    void textEditorFocusLost (juce::TextEditor&) override          { commitTextBox (true); }

private:
    juce::Slider* getSlider() noexcept                      { return dynamic_cast<juce::Slider*> (this); }

    /** Opens the text box over the slider: styled by the nearest CSS root's rule for text
        inputs when there is one, else the default strip.
    */
    void openTextBox();
    static void applyDefaultTextBoxStyle (juce::TextEditor& t, juce::Slider& slider);

    std::array<std::array<int64_t, numActions>, 3> modifierTable {};
    bool textInputEnabled = true;
    std::unique_ptr<juce::TextEditor> textBox;

    JUCE_DECLARE_NON_COPYABLE (SliderWithShiftTextBox)
};

} // namespace kobu
