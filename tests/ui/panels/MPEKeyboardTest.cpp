// The MPE keyboard: the channel of each press, the pitch wheel and slide of a drag and the
// messages they send, releases, the notes that the keyboard state reports, the notes it
// must not leave hanging (a keyboard destroyed with notes held, a press that found the list
// full), the keyboard interface answers and its drawing.

#include "frontend/controller/MainController.h"
#include "ui/panels/MPEKeyboard.h"

#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kobu::test
{

namespace mpeKeyboardTest
{
    /** Every note-on and note-off that the keyboard state reports, as (channel, note). */
    struct NoteRecorder : public juce::MidiKeyboardState::Listener
    {
        void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float) override   { ons.push_back ({ channel, note }); }
        void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override  { offs.push_back ({ channel, note }); }

        std::vector<std::pair<int, int>> ons, offs;
    };

    /** A mouse event of the main mouse source (index 0) at a position, pressed at another. */
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition, float pressure = 0.0f)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, pressure,
                                 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPosition, now, 1, position != downPosition);
    }

    /** The messages waiting in the engine's MIDI input, taken out. */
    std::vector<juce::MidiMessage> takeMidiInput (MainController& mc)
    {
        std::vector<juce::MidiMessage> messages;
        mc.getMidiInputQueue().takeMessages (juce::Time::getMillisecondCounter(), [&] (const juce::uint8* bytes, int numBytes)
        {
            messages.emplace_back (bytes, numBytes);
        });
        return messages;
    }
} // namespace mpeKeyboardTest

class MPEKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        keyboard = std::make_unique<MPEKeyboard> (&mc);
        keyboard->setSize (480, 100);   // keys 20 pixels wide
        mc.getKeyboardState().addListener (&recorder);
        mpeKeyboardTest::takeMidiInput (mc);
    }

    void TearDown() override
    {
        keyboard.reset();
        mc.getKeyboardState().removeListener (&recorder);
        mc.getKeyboardState().allNotesOff (0);
        dispatchPendingMessages();
    }

    void press (float x, float y, float pressure = 0.0f)
    {
        keyboard->mouseDown (mpeKeyboardTest::mouseAt (*keyboard, { x, y }, { x, y }, pressure));
    }

    void drag (juce::Point<float> from, juce::Point<float> to, float pressure = 0.0f)
    {
        keyboard->mouseDrag (mpeKeyboardTest::mouseAt (*keyboard, to, from, pressure));
    }

    void release (float x, float y)
    {
        keyboard->mouseUp (mpeKeyboardTest::mouseAt (*keyboard, { x, y }, { x, y }));
    }

    /** A note reported by the keyboard state (as host MIDI would be), drained at once. */
    void reportNoteOn (int channel, int note)
    {
        mc.getKeyboardState().noteOn (channel, note, 0.5f);
        keyboard->handleAsyncUpdate();
    }

    MainController mc;
    mpeKeyboardTest::NoteRecorder recorder;
    std::unique_ptr<MPEKeyboard> keyboard;
};

TEST_F (MPEKeyboardTest, SuccessivePressesTakeTheChannelsOfTheRangeInTurn)
{
    struct Case { juce::Range<int> range; std::vector<int> channels; };

    const Case cases[] = {
        { { 2, 16 }, { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 2, 3 } },
        { { 5, 5 },  { 5, 5, 5 } },
        { { 15, 16 }, { 15, 16, 15, 16 } },
        // No MIDI channel outside 1 ... 16: the range is limited to them.
        { { 0, 40 }, { 1, 2 } },
        { { 16, 3 }, { 16, 16 } },
    };

    for (const auto& c : cases)
    {
        keyboard->setChannelRange (c.range);
        recorder.ons.clear();

        for (size_t i = 0; i < c.channels.size(); ++i)
        {
            press (50.0f, 80.0f);
            release (50.0f, 80.0f);
        }

        std::vector<std::pair<int, int>> expected;

        for (auto ch : c.channels)
            expected.push_back ({ ch, 38 });    // offset 2 of the lowest key 36

        EXPECT_EQ (recorder.ons, expected) << c.range.getStart() << " .. " << c.range.getEnd();
    }

    // A fresh keyboard uses 2 to 16, from 2 on: never the zone's master channel 1.
    MPEKeyboard fresh (&mc);
    EXPECT_EQ (fresh.getChannelRange(), juce::Range<int> (2, 16));
    EXPECT_EQ (fresh.getNextChannel(), 2);
}

TEST_F (MPEKeyboardTest, APressTracksItsNoteAtTheCentreOfItsKey)
{
    struct Case { float x; int lowKey; int note; int startX; };

    const Case cases[] = {
        { 0.0f, 36, 36, 10 },
        { 59.6f, 36, 39, 70 },        // rounded to 60 first: offset 3
        { 59.4f, 36, 38, 50 },
        { 479.6f, 36, 60, 490 },      // rounds to 480: offset 24, beyond the right edge
        { 200.0f, 120, 130, 210 },    // above 127: tracked, not sounded
    };

    for (const auto& c : cases)
    {
        keyboard->setRange (c.lowKey, 0);
        recorder.ons.clear();
        press (c.x, 70.0f);

        ASSERT_EQ (keyboard->getNumNotes(), 1) << c.x;
        const auto& n = keyboard->getNote (0);
        EXPECT_EQ (n.noteNumber, c.note) << c.x;
        EXPECT_EQ (n.startPoint, juce::Point<int> (c.startX, 70)) << c.x;
        EXPECT_EQ (n.glideValue, 8192);
        EXPECT_EQ (n.slideValue, 64);
        EXPECT_EQ (n.strokeValue, 127);
        EXPECT_EQ (n.pressValue, 0) << "a mouse has no pressure";
        EXPECT_EQ (recorder.ons.size(), c.note < 128 ? 1u : 0u) << c.x;

        release (c.x, 70.0f);
        EXPECT_EQ (keyboard->getNumNotes(), 0);
    }
}

TEST_F (MPEKeyboardTest, ADragBendsAndSlidesAndSendsItsMessages)
{
    // Keys of 20 pixels, 100 high; the press at (240, 50) with pressure 0.5 (press 63).
    struct Case { float dx; float dy; float pressure; int glide; int slide; int press; };

    const Case cases[] = {
        { 48 * 20.0f, 0.0f, 0.0f, 16383, 64, 63 },
        { 60 * 20.0f, 0.0f, 0.0f, 16383, 64, 63 },
        { -48 * 20.0f, 0.0f, 0.0f, 0, 64, 63 },
        { 20.0f, 0.0f, 0.0f, 8192 + 170, 64, 63 },      // one key: 4096 / 24, truncated
        { -20.0f, 0.0f, 0.0f, 8192 - 170, 64, 63 },
        { 0.0f, -100.0f, 0.0f, 8192, 127, 63 },         // the full height upwards
        { 0.0f, 100.0f, 0.0f, 8192, 0, 63 },
        { 0.0f, -50.0f, 0.0f, 8192, 96, 63 },
        { 0.0f, 0.0f, 0.25f, 8192, 64, 31 },
        { 0.0f, 0.0f, 1.0f, 8192, 64, 31 },             // 1 is no pressure: the value stays
    };

    press (240.0f, 50.0f, 0.5f);
    const int channel = keyboard->getNote (0).channel;
    mpeKeyboardTest::takeMidiInput (mc);

    for (const auto& c : cases)
    {
        const juce::Point<float> from (240.0f, 50.0f), to (240.0f + c.dx, 50.0f + c.dy);
        drag (from, to, c.pressure);

        const auto& n = keyboard->getNote (0);
        EXPECT_EQ (n.glideValue, c.glide) << c.dx << ", " << c.dy;
        EXPECT_EQ (n.slideValue, c.slide) << c.dx << ", " << c.dy;
        EXPECT_EQ (n.pressValue, c.press) << c.pressure;
        EXPECT_EQ (n.currentPoint, to.roundToInt());

        const auto sent = mpeKeyboardTest::takeMidiInput (mc);
        const bool withPressure = c.pressure > 0.0f && c.pressure < 1.0f;
        ASSERT_EQ (sent.size(), withPressure ? 3u : 2u) << c.dx << ", " << c.dy;

        size_t i = 0;

        if (withPressure)
        {
            EXPECT_TRUE (sent[i].isChannelPressure());
            EXPECT_EQ (sent[i++].getChannelPressureValue(), c.press);
        }

        EXPECT_TRUE (sent[i].isPitchWheel());
        EXPECT_EQ (sent[i].getChannel(), channel);
        EXPECT_EQ (sent[i++].getPitchWheelValue(), c.glide);
        EXPECT_TRUE (sent[i].isControllerOfType (74));
        EXPECT_EQ (sent[i].getChannel(), channel);
        EXPECT_EQ (sent[i].getControllerValue(), c.slide);
    }
}

TEST_F (MPEKeyboardTest, AReleaseEndsItsNoteAndAReleaseWithoutNoteEndsThemAll)
{
    press (10.0f, 50.0f);
    release (10.0f, 50.0f);
    EXPECT_EQ (recorder.offs, (std::vector<std::pair<int, int>> { { 2, 36 } }));
    EXPECT_EQ (keyboard->getNumNotes(), 0);

    // A MIDI note-off takes the pressed note out of the list; the release then ends every
    // tracked note (here the one the host plays on channel 5).
    press (10.0f, 50.0f);
    reportNoteOn (5, 70);
    ASSERT_EQ (keyboard->getNumNotes(), 2);

    mc.getKeyboardState().noteOff (3, 36, 0.0f);
    keyboard->handleAsyncUpdate();
    ASSERT_EQ (keyboard->getNumNotes(), 1);

    recorder.offs.clear();
    release (10.0f, 50.0f);
    EXPECT_EQ (recorder.offs, (std::vector<std::pair<int, int>> { { 5, 70 } }));
    EXPECT_EQ (keyboard->getNumNotes(), 0);
}

TEST_F (MPEKeyboardTest, ReportedMessagesOnTheRangeAreShown)
{
    keyboard->setRange (48, 0);

    reportNoteOn (1, 60);      // outside the range
    reportNoteOn (3, 60);
    reportNoteOn (3, 60);      // already tracked
    reportNoteOn (4, 72);
    ASSERT_EQ (keyboard->getNumNotes(), 2);

    const auto& n = keyboard->getNote (0);
    EXPECT_EQ (n.touchIndex, -1);
    EXPECT_EQ (n.strokeValue, 64);
    EXPECT_EQ (n.startPoint, juce::Point<int> (250, 50)) << "offset 12, a white key";

    // A bend of one key width and the slide's top.
    keyboard->handleMessage (juce::MidiMessage::pitchWheel (3, 8192 + 4096 / 24 * 1));
    keyboard->handleMessage (juce::MidiMessage::controllerEvent (3, 74, 96));
    keyboard->handleMessage (juce::MidiMessage::channelPressureChange (3, 100));
    keyboard->handleMessage (juce::MidiMessage::pitchWheel (9, 0));
    keyboard->handleMessage (juce::MidiMessage (0xF8));
    keyboard->handleAsyncUpdate();

    EXPECT_EQ (n.glideValue, 8362);
    EXPECT_EQ (n.currentPoint.x, 269);
    EXPECT_EQ (n.slideValue, 96);
    EXPECT_EQ (n.currentPoint.y, 0);
    EXPECT_EQ (n.pressValue, 100);
    EXPECT_EQ (keyboard->getNote (1).glideValue, 8192) << "another channel";

    // A note-on of velocity 0 is a note-off.
    keyboard->handleMessage (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 0));
    keyboard->handleAsyncUpdate();
    EXPECT_EQ (keyboard->getNumNotes(), 1);
    EXPECT_EQ (keyboard->getNote (0).channel, 4);

    mc.getKeyboardState().allNotesOff (0);
}

TEST_F (MPEKeyboardTest, TheMarkerOfAHostNoteFollowsItsPitchWheelAndSlide)
{
    keyboard->setRange (48, 0);

    // One block of host MIDI as the audio callback hands it to the keyboard state.
    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), 0);
    block.addEvent (juce::MidiMessage::pitchWheel (3, 8192 + 4096 / 24 * 2), 10);
    block.addEvent (juce::MidiMessage::controllerEvent (3, 74, 32), 20);
    block.addEvent (juce::MidiMessage::pitchWheel (3, 0), 600);     // after the block's end
    mc.getKeyboardState().processNextMidiBuffer (block, 0, 512, false);

    ASSERT_TRUE (runMessageLoopUntil ("the keyboard to show the host's note", [&] { return keyboard->getNumNotes() == 1; }));
    dispatchPendingMessages();

    const auto& n = keyboard->getNote (0);
    EXPECT_EQ (n.touchIndex, -1);
    EXPECT_EQ (n.glideValue, 8192 + 170 * 2);
    EXPECT_EQ (n.currentPoint.x, n.startPoint.x + 39) << "two key widths of 20 pixels, rounded down";
    EXPECT_EQ (n.slideValue, 32);
    EXPECT_EQ (n.currentPoint.y, 100) << "32 doubles the distance from the top";

    // A keyboard that is gone is told nothing more.
    keyboard.reset();
    EXPECT_EQ (mc.getKeyboardState().getNumMessageListeners(), 0);
    mc.getKeyboardState().processNextMidiBuffer (block, 0, 512, false);
}

TEST_F (MPEKeyboardTest, ADestroyedKeyboardReleasesTheNotesItsPressesHold)
{
    auto& state = mc.getKeyboardState();

    press (10.0f, 50.0f);
    press (50.0f, 50.0f);
    reportNoteOn (9, 70);     // the host's note: not the keyboard's to end
    ASSERT_TRUE (state.isNoteOn (2, 36));
    ASSERT_TRUE (state.isNoteOn (3, 38));

    keyboard.reset();

    EXPECT_FALSE (state.isNoteOn (2, 36));
    EXPECT_FALSE (state.isNoteOn (3, 38));
    EXPECT_TRUE (state.isNoteOn (9, 70));
}

TEST_F (MPEKeyboardTest, APressThatFindsTheListFullIsReleasedToo)
{
    auto& state = mc.getKeyboardState();

    // 255 notes of the host, on channels 2 to 16, above the keys.
    for (int ch = 2; ch <= 16; ++ch)
        for (int note = 70; note < 87; ++note)
            state.noteOn (ch, note, 0.5f);

    keyboard->handleAsyncUpdate();
    ASSERT_EQ (keyboard->getNumNotes(), 255);

    press (10.0f, 50.0f);
    EXPECT_TRUE (state.isNoteOn (2, 36)) << "the press still sounds";
    EXPECT_EQ (keyboard->getNumNotes(), 255) << "but is not tracked";

    release (10.0f, 50.0f);
    EXPECT_FALSE (state.isNoteOn (2, 36)) << "its note-off was sent";
    EXPECT_FALSE (state.isNoteOn (16, 86));
    EXPECT_EQ (keyboard->getNumNotes(), 0);

    // A keyboard destroyed while such a press is held releases it as well.
    for (int ch = 2; ch <= 16; ++ch)
        for (int note = 70; note < 87; ++note)
            state.noteOn (ch, note, 0.5f);

    keyboard->handleAsyncUpdate();
    press (30.0f, 50.0f);
    ASSERT_TRUE (state.isNoteOn (3, 37));
    keyboard.reset();
    EXPECT_FALSE (state.isNoteOn (3, 37));
}

TEST_F (MPEKeyboardTest, AnswersTheKeyboardInterfaceWithItsOwnGeometry)
{
    KeyboardBase& k = *keyboard;

    k.setRange (48, 100);
    k.setKeyWidth (99.0f);
    k.setBlackNoteLengthProportion (0.9f);
    k.setEnableToggleMode (true);
    k.setMidiChannel (4);
    k.setUseCustomGraphics (true);
    k.setUseVectorGraphics (false, true);
    k.setShowOctaveNumber (true);

    EXPECT_TRUE (k.isMPEKeyboard());
    EXPECT_EQ (k.getRangeStart(), 48);
    EXPECT_EQ (k.getRangeEnd(), 72);
    EXPECT_FLOAT_EQ (k.getKeyWidth(), 20.0f);
    EXPECT_FLOAT_EQ (k.getBlackNoteLengthProportion(), 0.5f);
    EXPECT_FALSE (k.isToggleModeEnabled());
    EXPECT_EQ (k.getMidiChannel(), -1);
    EXPECT_FALSE (k.isUsingCustomGraphics());
    EXPECT_TRUE (k.isUsingVectorGraphics());
    EXPECT_FALSE (k.isUsingFlatStyle());
    EXPECT_TRUE (k.isShowingOctaveNumbers());

    k.setLowestKeyToDisplay (-7);
    EXPECT_EQ (k.getRangeStart(), -7) << "no limit";
}

TEST_F (MPEKeyboardTest, ThreeTouchesLookAsBefore)
{
    keyboard->setSize (480, 120);
    keyboard->setRange (48, 0);
    keyboard->setShowOctaveNumber (true);

    // A press bent a key and a half to the right and slid up.
    press (50.0f, 90.0f);
    drag ({ 50.0f, 90.0f }, { 80.0f, 50.0f });

    // Two notes of the host, one pressed hard and bent down, one slid down.
    reportNoteOn (7, 55);
    reportNoteOn (8, 64);
    keyboard->handleMessage (juce::MidiMessage::channelPressureChange (7, 120));
    keyboard->handleMessage (juce::MidiMessage::pitchWheel (7, 8192 - 4096 / 24 * 2));
    keyboard->handleMessage (juce::MidiMessage::controllerEvent (8, 74, 40));
    keyboard->handleAsyncUpdate();
    ASSERT_EQ (keyboard->getNumNotes(), 3);

    EXPECT_MATCHES_REFERENCE_IMAGES (*keyboard, "mpe-keyboard-three-touches");

    release (80.0f, 50.0f);
    mc.getKeyboardState().allNotesOff (0);
}

} // namespace kobu::test
