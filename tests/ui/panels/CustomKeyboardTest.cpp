// The on-screen keyboard: its own range beside the shown one, the octave buttons, the MIDI
// channel, toggle mode against the keyboard state, the octave labels, the flat style, and the
// keys as they are drawn.

#include "resources/PoolTestHelpers.h"

#include "frontend/controller/MainController.h"
#include "ui/panels/CustomKeyboard.h"

#include "../../complexdata/ui/EditorMouse.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    // Holds both ends as one value, so that a single EXPECT_EQ compares them together.
    struct ShownRange
    {
        int start, end;
        bool operator== (const ShownRange& o) const { return start == o.start && end == o.end; }
    };

    // The qualified calls reach JUCE's range and not the range that CustomKeyboard reports under
    // the same names. The two can differ: a new keyboard answers 12 for its own low key, while
    // this gives 9.
    ShownRange shownRange (const CustomKeyboard& k)
    {
        return { k.juce::MidiKeyboardComponent::getRangeStart(), k.juce::MidiKeyboardComponent::getRangeEnd() };
    }

    /** The centre of a white key near the bottom, where no black key lies over it. */
    juce::Point<float> whiteKeyCentre (CustomKeyboard& k, int note)
    {
        // Five pixels above the lower edge, so the lookup meets white keys only.
        const auto y = (float) k.getHeight() - 5.0f;
        float first = -1.0f, last = -1.0f;

        // The key's edges are found by asking for the note at every whole x. Hits from 100 to 113,
        // for example, give the centre 106.5.
        for (float x = 0.0f; x < (float) k.getWidth(); x += 1.0f)
        {
            if (k.getNoteAndVelocityAtPosition ({ x, y }).note == note)
            {
                // The first hit is kept and the last is overwritten by each later one, with -1 for
                // no hit yet. This relies on the key being one unbroken span at this height.
                first = first < 0.0f ? x : first;
                last = x;
            }
        }

        // An EXPECT, because an ASSERT cannot be used in a function that returns a value. For a
        // key that is not shown the test fails here and the point returned has x -1, outside the
        // keyboard.
        EXPECT_GE (first, 0.0f) << "note " << note << " is not shown";
        return { (first + last) * 0.5f, y };
    }
}

class CustomKeyboardTest : public ::testing::Test
{
protected:
    CustomKeyboardTest()
    {
        // Without scroll buttons JUCE 7.0.5 shows the keys from the start of the range: the
        // range chooses the keys shown.
        keyboard.setBounds (0, 0, 500, 72);
        // Every key that the tests below press or sample on this keyboard, 60 to 67, has to lie
        // inside this range.
        keyboard.setRange (48, 108);
    }

    /** JUCE's keyboard finds the key under the mouse only on screen. */
    bool putOnScreen()
    {
        // Asked before addToDesktop, so that no native window is opened where there is no display
        // to open it on. The tests that need the mouse skip themselves when this returns false.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            return false;

        keyboard.addToDesktop (0);
        keyboard.setVisible (true);
        return keyboard.isShowing();
    }

    // Declared before the keyboard, which is built with a pointer to it. Members are destroyed in
    // reverse order, so the controller outlives the keyboard.
    MainController mc;
    CustomKeyboard keyboard { &mc };
};

TEST_F (CustomKeyboardTest, ItsOwnRangeIsKeptBesideTheShownOne)
{
    // A new keyboard, because the fixture has already called setRange on its own one and the
    // values after construction would be gone.
    CustomKeyboard fresh (&mc);
    EXPECT_EQ (fresh.getRangeStart(), 12);
    EXPECT_EQ (fresh.getRangeEnd(), 127);
    EXPECT_EQ (shownRange (fresh), (ShownRange { 9, 127 }));
    EXPECT_EQ (fresh.getKeyWidth(), 14.0f);

    struct Case { int low, high, lowKey, hiKey; ShownRange shown; };

    // The first row is limited on both sides. The keyboard's own high key may reach 128, one past
    // the last MIDI note, while the shown range ends at 127.
    const Case cases[] = {
        { -5, 200, 0, 128, { 0, 127 } },
        { 24, 96, 24, 96, { 24, 96 } },
    };

    for (const auto& c : cases)
    {
        fresh.setRange (c.low, c.high);
        EXPECT_EQ (fresh.getRangeStart(), c.lowKey) << c.low;
        EXPECT_EQ (fresh.getRangeEnd(), c.hiKey) << c.high;
        EXPECT_EQ (shownRange (fresh), c.shown) << c.low << " .. " << c.high;
    }
}

TEST_F (CustomKeyboardTest, OctaveButtonsShiftTwentyKeysFromTheLowKey)
{
    CustomKeyboard fresh (&mc);
    // The buttons are never added to the keyboard: the handler has to tell them apart by what they
    // carry themselves, here "OctaveUp" and "OctaveDown".
    juce::TextButton up ("OctaveUp"), down ("OctaveDown");

    // Two steps of twelve take the low key from 12 to 36. The shown range is then twenty keys
    // counted from there, 36 to 55.
    fresh.buttonClicked (&up);
    fresh.buttonClicked (&up);
    EXPECT_EQ (shownRange (fresh), (ShownRange { 36, 55 }));
    EXPECT_EQ (fresh.getRangeEnd(), 127) << "the high key stays";

    // One step down from 0 gives -12. Twenty keys from there would be -12 to 7, and the part below
    // 0 is cut off, which leaves eight keys.
    fresh.setRange (0, 127);
    fresh.buttonClicked (&down);
    EXPECT_EQ (fresh.getRangeStart(), -12) << "the low key itself is not limited";
    EXPECT_EQ (shownRange (fresh), (ShownRange { 0, 7 }));
}

TEST_F (CustomKeyboardTest, TheMidiChannelIsLimitedAndChangingItReleasesHeldKeys)
{
    if (! putOnScreen())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run)";

    // A request is compared with the current channel before it is limited: 0 on channel 1 and
    // 20 on channel 16 are changes, and release what the mouse holds.
    struct Case { int from, requested, channel; bool released; };

    const Case cases[] = {
        { 1, 1, 1, false },
        { 1, 0, 1, true },
        { 1, 16, 16, true },
        { 16, 20, 16, true },
        { 16, 16, 16, false },
    };

    EditorMouse mouse (keyboard);

    for (const auto& c : cases)
    {
        // Set before the press, so that the note starts on this channel. No key is held at this
        // point, since each pass ends by releasing everything.
        keyboard.setMidiChannel (c.from);
        mouse.down (whiteKeyCentre (keyboard, 60));
        // Without this the rows that expect a release would also pass if the press had never
        // played a note.
        ASSERT_TRUE (mc.getKeyboardState().isNoteOn (c.from, 60)) << c.from;

        keyboard.setMidiChannel (c.requested);
        EXPECT_EQ (keyboard.getMidiChannel(), c.channel) << c.from << " -> " << c.requested;
        // Looks at the channel the note started on and not at the new one: going from 1 to 16 has
        // to end the note on channel 1.
        EXPECT_EQ (mc.getKeyboardState().isNoteOn (c.from, 60), ! c.released) << c.from << " -> " << c.requested;

        mouse.up();
        // Channel 0 means all sixteen channels to JUCE. It clears the state for the next row.
        mc.getKeyboardState().allNotesOff (0);
    }
}

TEST_F (CustomKeyboardTest, ToggleModeLatchesKeysWithFullVelocityAndDragsPlayNothing)
{
    if (! putOnScreen())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run)";

    // Writes each event as text in order of arrival, such as "on 60 1" for note 60 at full
    // velocity. The channel is left out.
    struct Recorder : public juce::MidiKeyboardState::Listener
    {
        void handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity) override   { events.add ("on " + juce::String (note) + " " + juce::String (velocity)); }
        void handleNoteOff (juce::MidiKeyboardState*, int, int note, float velocity) override  { events.add ("off " + juce::String (note) + " " + juce::String (velocity)); }
        juce::StringArray events;
    } recorder;

    mc.getKeyboardState().addListener (&recorder);
    keyboard.setEnableToggleMode (true);

    EditorMouse mouse (keyboard);
    mouse.click (whiteKeyCentre (keyboard, 60));
    EXPECT_TRUE (mc.getKeyboardState().isNoteOn (1, 60)) << "still on after the release";

    // The drag starts on 62 and passes over 64 and 65. Only the key that was pressed may latch.
    mouse.drag (whiteKeyCentre (keyboard, 62), { whiteKeyCentre (keyboard, 64), whiteKeyCentre (keyboard, 65) });
    // The second click on a latched key switches it off.
    mouse.click (whiteKeyCentre (keyboard, 60));

    EXPECT_EQ (recorder.events, juce::StringArray ({ "on 60 1", "on 62 1", "off 60 1" }));
    EXPECT_TRUE (mc.getKeyboardState().isNoteOn (1, 62));
    EXPECT_FALSE (mc.getKeyboardState().isNoteOn (1, 64)) << "dragging plays nothing";

    // The recorder is local, while the controller lives on in the fixture with note 62 still held.
    // A listener left behind would be called after its end.
    mc.getKeyboardState().removeListener (&recorder);
}

TEST_F (CustomKeyboardTest, AMouseHookSeesPressesFirstAndMayTakeThem)
{
    if (! putOnScreen())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run)";

    juce::Array<bool> seen;
    // Returning the flag takes the press and lets the release through, so one click tries both
    // answers.
    keyboard.mouseCallback = [&] (const juce::MouseEvent&, bool down) { seen.add (down); return down; };

    EditorMouse mouse (keyboard);
    mouse.click (whiteKeyCentre (keyboard, 60));

    EXPECT_EQ (seen, juce::Array<bool> ({ true, false }));
    EXPECT_FALSE (mc.getKeyboardState().isNoteOn (1, 60)) << "the press was taken by the hook";
}

TEST (CustomKeyboardLabels, EveryCKeyNamesItsOctave)
{
    EXPECT_EQ (CustomKeyboard::getOctaveLabel (72), "C4");
    EXPECT_EQ (CustomKeyboard::getOctaveLabel (60), "C3");
    EXPECT_EQ (CustomKeyboard::getOctaveLabel (0), "C-2");
    // The labels match the note divided by 12, less 2: 60 gives 5 - 2, so C3. 61 is no multiple of
    // 12 and gets an empty label.
    EXPECT_EQ (CustomKeyboard::getOctaveLabel (61), "");
}

TEST_F (CustomKeyboardTest, FlatStyleMakesTheKeyboardTransparentAndTheWhiteFillStaysSo)
{
    EXPECT_TRUE (keyboard.isOpaque());
    EXPECT_FALSE (keyboard.isUsingFlatStyle());

    keyboard.setUseVectorGraphics (true, true);
    EXPECT_TRUE (keyboard.isUsingFlatStyle());
    // JUCE does not paint what lies behind an opaque component, so a keyboard that lets its
    // background through must not be opaque.
    EXPECT_FALSE (keyboard.isOpaque());
    EXPECT_EQ (keyboard.findColour (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour (0x00000000));

    keyboard.setUseVectorGraphics (false, false);
    EXPECT_FALSE (keyboard.isUsingFlatStyle());
    EXPECT_TRUE (keyboard.isOpaque());
    // Leaving the flat style brings the opacity back but does not set a visible white fill.
    EXPECT_EQ (keyboard.findColour (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour (0x00000000));
}

TEST_F (CustomKeyboardTest, KeysAreDrawnWithTheirStateAndColours)
{
    keyboard.setShowOctaveNumber (true);
    mc.getKeyboardState().noteOn (1, 64, 0.8f);
    // The alpha 0x80 is about half, so the key drawn beneath affects the colour seen. The held and
    // the coloured key stay set for both pictures.
    mc.getKeyboardState().setColourForKey (67, juce::Colour (0x8033AAFF));

    EXPECT_TRUE (matchesReferenceImages (keyboard, "custom-keyboard-shaded"));

    keyboard.setUseVectorGraphics (true, true);
    EXPECT_TRUE (matchesReferenceImages (keyboard, "custom-keyboard-flat"));

    mc.getKeyboardState().noteOff (1, 64, 0.0f);
}

TEST (CustomKeyboardImages, KeysAreDrawnFromTheProjectsKeyImagesAndAMissingOneSwitchesThemOff)
{
    // One plain colour for each pitch class, green for keys that are up and blue for keys that
    // are down, embedded in the project's image pool under the names the keyboard asks for.
    const auto upColour = [] (int pitchClass) { return juce::Colour ((juce::uint8) (20 * pitchClass), 200, 40); };
    // A step of 20 keeps twelve classes distinct and inside a byte, as the highest is 20 * 11 =
    // 220. D is (40, 200, 40) when up and (40, 40, 200) when down.
    const auto downColour = [] (int pitchClass) { return juce::Colour (40, (juce::uint8) (20 * pitchClass), 200); };

    // Takes the pitch class whose up image is left out. -1 matches no index, so the set is
    // complete.
    const auto keyImages = [&] (int missingUpImage)
    {
        std::vector<std::pair<juce::String, juce::Image>> images;

        const auto add = [&images] (const juce::String& name, juce::Colour c)
        {
            juce::Image image (juce::Image::ARGB, 4, 4, false);
            image.clear (image.getBounds(), c);
            images.push_back ({ "{PROJECT_FOLDER}keyboard/" + name + ".png", image });
        };

        for (int i = 0; i < 12; ++i)
        {
            if (i != missingUpImage)
                add ("up_" + juce::String (i), upColour (i));

            add ("down_" + juce::String (i), downColour (i));
        }

        return images;
    };

    struct Case { int missingUpImage; bool drawnFromImages; const char* what; };

    for (const auto& c : { Case { -1, true, "all twenty-four images" }, Case { 5, false, "no up image for F" } })
    {
        SCOPED_TRACE (c.what);
        PoolTestController mc;
        // The images have to be in the pool before custom graphics are switched on below, where
        // the result depends on finding them.
        const auto embedded = embedImagesInPool (mc.getProjectPools().getImagePool(), keyImages (c.missingUpImage));
        ASSERT_TRUE (embedded.wasOk()) << embedded.getErrorMessage();

        CustomKeyboard keyboard (&mc);
        keyboard.setBounds (0, 0, 500, 72);
        keyboard.setRange (48, 108);
        keyboard.setUseCustomGraphics (true);
        // The request is true in both cases. One missing image out of twenty-four is enough for
        // the keyboard to refuse it.
        EXPECT_EQ (keyboard.isUsingCustomGraphics(), c.drawnFromImages);

        // D is held only while the picture is painted, so that one key uses its down image.
        mc.getKeyboardState().noteOn (1, 50, 0.8f);
        const auto image = paintIntoImage (keyboard);
        mc.getKeyboardState().noteOff (1, 50, 0.0f);

        // White keys near their bottom edge, where no black key lies over them; a black key
        // near its top.
        const auto whiteKey = [&] (int note) { auto r = keyboard.getRectangleForKey (note); return image.getPixelAt ((int) r.getCentreX(), (int) r.getBottom() - 4); };
        const auto blackKey = [&] (int note) { auto r = keyboard.getRectangleForKey (note); return image.getPixelAt ((int) r.getCentreX(), (int) r.getY() + 4); };

        // In the second case the images for C, D and C sharp are all there. Their rows show that
        // drawing from images is given up for the whole keyboard and not just for F.
        const struct { juce::Colour shown, image; const char* key; } keys[] = {
            { whiteKey (48), upColour (0), "C, up" },
            { whiteKey (50), downColour (2), "D, down" },
            { blackKey (49), upColour (1), "C sharp, up" },
            { whiteKey (65), upColour (5), "F, up" },
        };

        // Compares the match with the expectation: in the second case every sampled colour has to
        // differ from its image.
        for (const auto& k : keys)
            EXPECT_EQ (k.shown == k.image, c.drawnFromImages) << k.key << ": " << k.shown.toDisplayString (true).toStdString();
    }
}

} // namespace kobu::test
