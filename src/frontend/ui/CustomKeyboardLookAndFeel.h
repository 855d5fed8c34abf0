#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "frontend/util/CustomKeyboardState.h"

namespace kobu
{

/** The drawing of keyboards that show a CustomKeyboardState: a shaded default style and a
    flat style with configurable colours. Keyboard look-and-feels derive from it (the on-screen
    keyboard's own, CustomKeyboardLookAndFeel below, and the scripted ones).
*/
class CustomKeyboardState::LookAndFeelBase
{
public:
    LookAndFeelBase() = default;
    virtual ~LookAndFeelBase() = default;

    /** Two soft shadows at the left and right edges (nothing in the flat style). */
    virtual void paintKeyboardBackground (juce::Graphics& g, juce::Component* keyboard, int width, int height);

    /** A white key; the state gives its colour overlay. */
    virtual void paintWhiteKey (const CustomKeyboardState* state, juce::Component* keyboard, int midiNoteNumber,
                                juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver);

    /** A black key; the state gives its colour overlay. */
    virtual void paintBlackKey (const CustomKeyboardState* state, juce::Component* keyboard, int midiNoteNumber,
                                juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver);

    bool useFlatStyle = false;
    juce::uint32 flatWhiteKeyColour = 0xFF646464;
    juce::uint32 flatBlackKeyColour = 0xFF8B0000;
    juce::uint32 flatOutlineAndHoverColour = 0x1FFF0000;
    juce::uint32 flatPressedKeyColour = 0x00000000;
};

//==============================================================================
/** The look-and-feel that the on-screen keyboard makes for itself when the interface script
    has none: the keys are drawn by the keyboard drawing above, every other widget by JUCE's
    V3 look-and-feel.
*/
class CustomKeyboardLookAndFeel : public CustomKeyboardState::LookAndFeelBase,
                                  public juce::LookAndFeel_V3
{
public:
    CustomKeyboardLookAndFeel() = default;
    ~CustomKeyboardLookAndFeel() override = default;

    JUCE_DECLARE_NON_COPYABLE (CustomKeyboardLookAndFeel)
};

} // namespace kobu
