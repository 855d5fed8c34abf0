#pragma once

#include "update/RealtimeContext.h"
#include "frontend/util/CustomKeyboardState.h"
#include "ui/panels/KeyboardBase.h"
#include "update/LockfreeQueue.h"
#include "update/PooledUIUpdater.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kobu
{

class MainController;

/** An on-screen keyboard for playing with MIDI Polyphonic Expression by mouse or touch.

    It shows two octaves as 24 keys of equal width. Each press starts a note on a channel of
    its own, taken in turn from the channel range (2 to 16 unless set otherwise); dragging the
    press sideways bends it (one key width is 4096 / 24 pitch-wheel units, so 48 keys reach
    either end), dragging it up or down sends controller 74 (the slide), and a touch that
    reports pressure sends channel pressure. Notes go through the main controller's keyboard
    state; the drag messages go into the engine's MIDI input, which the audio callback takes
    at its next block.

    Every note on a channel of the range that the keyboard state reports, whether played here,
    on another keyboard or by the host, is shown as a marker on its key. The state reports on
    whatever thread changed it, the audio thread included: the keyboard only pushes the message
    into a bounded lock-free queue that was made at construction (nothing allocates there, and
    a new audio thread needs no record of its own) and drains it on the message thread.

    Notes that a press started are released when the keyboard goes (the panel replaces it
    whenever the MPE mode changes), so none is left hanging.

    Colours: 0 background, 1 key drawing and labels, 2 note fill, 3 glide line.

    Message thread, apart from handleNoteOn, handleNoteOff and handleMessage.
*/
class MPEKeyboard : public juce::Component,
                    public juce::MidiKeyboardState::Listener,
                    public CustomKeyboardState::MessageListener,
                    public LockfreeAsyncUpdater,
                    public KeyboardBase
{
public:
    enum ColourIds
    {
        bgColour = 0,
        keyColour = 1,
        noteFillColour = 2,
        glideLineColour = 3
    };

    /** One note shown on the keyboard. */
    struct Note
    {
        int touchIndex = 0;     ///< the mouse or touch source that holds it, -1 for a reported note
        int channel = 0;
        int noteNumber = 0;
        int slideValue = 0;     ///< the last controller 74 value
        int glideValue = 0;     ///< the last pitch-wheel value
        int strokeValue = 0;    ///< note-on velocity
        int liftValue = 0;      ///< note-off velocity
        int pressValue = 0;     ///< pressure
        juce::Point<int> startPoint, currentPoint;
    };

    /** The drawing of the keyboard; DefaultLookAndFeel is used unless the component has one
        of these.
    */
    class MPEKeyboardLookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        virtual void drawKeyboard (MPEKeyboard& keyboard, juce::Graphics& g) = 0;
        virtual void drawNote (MPEKeyboard& keyboard, juce::Graphics& g, const Note& note,
                               juce::Rectangle<float> keyArea) = 0;
    };

    class DefaultLookAndFeel : public MPEKeyboardLookAndFeel
    {
    public:
        void drawKeyboard (MPEKeyboard& keyboard, juce::Graphics& g) override;
        void drawNote (MPEKeyboard& keyboard, juce::Graphics& g, const Note& note,
                       juce::Rectangle<float> keyArea) override;
    };

    static constexpr int numKeys = 24;
    static constexpr int maxNumNotes = 255;
    static constexpr int queueCapacity = 1024;
    static constexpr int maxNumUntrackedPresses = 16;

    explicit MPEKeyboard (MainController* mc);
    ~MPEKeyboard() override;

    /** New notes take the channels start ... end (both included, limited to 1 ... 16) in
        turn, beginning with the start; only notes on these channels are shown.
    */
    void setChannelRange (juce::Range<int> newRange);
    juce::Range<int> getChannelRange() const noexcept           { return channelRange; }
    int getNextChannel() const noexcept                         { return nextChannel; }

    int getNumNotes() const noexcept                            { return numNotes; }
    const Note& getNote (int index) const noexcept              { return notes[(size_t) index]; }

    /** The key of an offset 0 ... 24 (24 lies just beyond the right edge); empty otherwise. */
    juce::Rectangle<float> getKeyArea (int offset) const;
    static bool isBlackKeyOffset (int offset) noexcept;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    //==============================================================================
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) KOBU_NONBLOCKING override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) KOBU_NONBLOCKING override;

    /** Any other short message to show (pressure, pitch wheel, controller 74), as the keyboard
        state reports them from the blocks it processes. Longer messages carry nothing the
        keyboard shows and are not queued.
    */
    void handleMessage (const juce::MidiMessage& m) KOBU_NONBLOCKING override;

    void handleAsyncUpdate() override;

    //==============================================================================
    bool isMPEKeyboard() const noexcept override                    { return true; }
    void setLowestKeyToDisplay (int lowestKey) override             { lowKey = lowestKey; }
    float getKeyWidth() const override                              { return (float) getWidth() / (float) numKeys; }
    bool isShowingOctaveNumbers() const override                    { return displayOctaveNumber; }
    int getRangeStart() const override                              { return lowKey; }
    int getRangeEnd() const override                                { return lowKey + numKeys; }
    bool isUsingCustomGraphics() const noexcept override            { return false; }
    float getBlackNoteLengthProportion() const override             { return 0.5f; }
    bool isToggleModeEnabled() const noexcept override              { return false; }
    int getMidiChannel() const override                             { return -1; }

    void setUseCustomGraphics (bool) override                       {}
    void setRange (int lowKeyToUse, int) override                   { lowKey = lowKeyToUse; }
    void setKeyWidth (float) override                               {}
    void setShowOctaveNumber (bool shouldShow) override             { displayOctaveNumber = shouldShow; }
    void setBlackNoteLengthProportion (float) override              {}
    void setEnableToggleMode (bool) override                        {}
    void setMidiChannel (int) override                              {}
    void setUseVectorGraphics (bool, bool) override                 {}
    bool isUsingVectorGraphics() const override                     { return true; }
    bool isUsingFlatStyle() const override                          { return false; }

private:
    struct UntrackedPress
    {
        int touchIndex = 0;
        int channel = 0;
        int noteNumber = 0;
    };

    void pushMessage (const juce::MidiMessage& m) noexcept;
    void applyMessage (const juce::MidiMessage& m);
    void addNote (const Note& n);
    void removeNote (int index);
    void releaseNote (int channel, int noteNumber, float velocity);
    void releaseEverything();
    void sendMessage (const juce::MidiMessage& m);

    DefaultLookAndFeel defaultLookAndFeel;
    LockfreeQueue<juce::MidiMessage> messageQueue { (size_t) queueCapacity };
    juce::Range<int> channelRange { 2, 16 };
    bool displayOctaveNumber = false;
    std::array<Note, 256> notes {};
    int numNotes = 0;
    int nextChannel = 2;    // the range's start: channel 1 is the MPE zone's master channel

    // Presses that found the note list full still sound: they are kept here so that their
    // note-offs are sent.
    std::array<UntrackedPress, maxNumUntrackedPresses> untrackedPresses {};
    int numUntrackedPresses = 0;

    MainController* mainController;
    CustomKeyboardState* keyboardState;
    int lowKey = 36;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPEKeyboard)
};

} // namespace kobu
