#pragma once

#include "frontend/util/CustomKeyboardState.h"
#include "resources/pools/SharedPool.h"
#include "ui/panels/KeyboardBase.h"
#include "update/SafeChangeBroadcaster.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

namespace kobu
{

class MainController;

/** The on-screen piano keyboard of the front end.

    It is JUCE's MIDI keyboard bound to the main controller's keyboard state: a key played
    here is a note of the next audio blocks, and a note from the host, a script or this
    keyboard shows as a pressed key. On top of JUCE's keyboard it draws through a keyboard
    look-and-feel (a script's, or CustomKeyboardLookAndFeel) or from twelve pairs of key images
    of the project's image pool ("keyboard/up_0.png" ... "keyboard/down_11.png"), latches keys
    in toggle mode, labels every C key with its octave, keeps a range of its own (low and high
    key) with octave-shift buttons, and answers the KeyboardBase interface through which the
    keyboard panel configures it.

    Message thread only; notes reach the audio thread through JUCE's keyboard state.
*/
class CustomKeyboard : public juce::MidiKeyboardComponent,
                       public SafeChangeListener,
                       public juce::Button::Listener,
                       public KeyboardBase
{
public:
    explicit CustomKeyboard (MainController* mc);
    ~CustomKeyboard() override;

    /** Sees mouse-down (true) and mouse-up (false) first; returning true consumes the event. */
    std::function<bool (const juce::MouseEvent&, bool)> mouseCallback;

    //==============================================================================
    bool isMPEKeyboard() const noexcept override                    { return false; }

    /** JUCE 7.0.5 keeps the lowest visible key at the start of the shown range while its
        scroll buttons are off (as they are here), so the range decides the keys shown.
    */
    void setLowestKeyToDisplay (int lowestKey) override;
    float getKeyWidth() const override                              { return juce::MidiKeyboardComponent::getKeyWidth(); }
    bool isShowingOctaveNumbers() const override                    { return showOctaveNumber; }
    int getRangeStart() const override                              { return lowKey; }
    int getRangeEnd() const override                                { return hiKey; }
    bool isUsingCustomGraphics() const noexcept override            { return useCustomGraphics; }
    float getBlackNoteLengthProportion() const override             { return juce::MidiKeyboardComponent::getBlackNoteLengthProportion(); }
    bool isToggleModeEnabled() const noexcept override              { return toggleMode; }
    int getMidiChannel() const override                             { return juce::MidiKeyboardComponent::getMidiChannel(); }

    /** Loads the key images from the image pool; a missing one switches them off again. */
    void setUseCustomGraphics (bool shouldUseCustomGraphics) override;

    /** Low key limited to 0 .. 100, high key to 10 .. 128; shows low to min (high, 127). */
    void setRange (int lowKey, int hiKey) override;

    void setKeyWidth (float widthInPixels) override;
    void setShowOctaveNumber (bool shouldShowOctaveNumber) override { showOctaveNumber = shouldShowOctaveNumber; }
    void setBlackNoteLengthProportion (float ratio) override;
    void setEnableToggleMode (bool isOn) override                   { toggleMode = isOn; }

    /** Releases the keys it holds, then plays on the channel (limited to 1 .. 16). */
    void setMidiChannel (int midiChannel) override;

    void setUseVectorGraphics (bool shouldUseVectorGraphics, bool useFlatStyle) override;
    bool isUsingVectorGraphics() const override                     { return true; }
    bool isUsingFlatStyle() const override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour noteFillColour) override;

    /** Shifts the shown keys an octave: up for a button named "OctaveUp", down for any other. */
    void buttonClicked (juce::Button* b) override;

    void changeListenerCallback (SafeChangeBroadcaster*) override   { repaint(); }

    /** The octave label of a C key ("C3" for note 60); empty for other notes. */
    static juce::String getOctaveLabel (int midiNoteNumber);

private:
    CustomKeyboardState::LookAndFeelBase* getKeyboardLookAndFeel();
    bool drawKeyImage (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<int> area, bool isDown);
    void drawOctaveLabel (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<int> area);

    juce::Array<PooledImage> upImages, downImages;

    MainController* mainController;
    std::unique_ptr<juce::LookAndFeel> ownedLookAndFeel;
    CustomKeyboardState* keyboardState;

    bool useCustomGraphics = false;
    int lowKey = 12;
    int hiKey = 127;
    bool showOctaveNumber = false;
    bool toggleMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomKeyboard)
};

} // namespace kobu
