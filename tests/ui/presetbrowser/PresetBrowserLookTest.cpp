// How the preset browser looks: its default look-and-feel, its labels, and reference images
// of the browser with three columns, the tag row in edit mode and the replace question.

#include "PresetBrowserTestHelpers.h"

#include "identifiers/StaticTypefaces.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "ui/presetbrowser/PresetBrowserPanel.h"

namespace kobu::test
{

// The tests here are of two kinds. Some bring the browser or its tag row into a fixed state and
// compare a picture of it with a stored one; the others ask the look-and-feel, the icon path or a
// label directly for single colours, pixels and points. For the pictures, the state has to be
// settled before the comparison, which is why pending messages are dispatched first.
class PresetBrowserLookTest : public PresetBrowserTest
{
protected:
    /** The options that the panel gives the browser at its defaults. */
    static PresetBrowser::Options panelOptions()
    {
        PresetBrowser::Options o;
        o.highlightColour = juce::Colour (0xff90ffb1);
        o.backgroundColour = juce::Colour (0xf7000000);
        o.textColour = juce::Colours::white;
        o.font = StaticTypefaces::getDefaultFont (14.0f);
        o.columnWidthRatios = { 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0 };
        return o;
    }
};

TEST_F (PresetBrowserLookTest, ThreeColumnsWithASelectedRowAndStars)
{
    writePreset ("Factory/Leads/Bright.preset");
    const auto warm = writePreset ("Factory/Leads/Warm.preset");
    writePreset ("Factory/Pads/Soft.preset");
    writePreset ("User/Keys/Piano.preset");

    auto& b = makeBrowser();
    b.setOptions (panelOptions());
    // The clicks go from left to right, because a choice in one column decides what the next one
    // lists.
    clickEntry (0, "Factory");
    clickEntry (1, "Leads");
    clickEntry (2, "Warm");
    // Handles the messages that the clicks posted, so that loading the preset cannot change the
    // browser after the star is set.
    dispatchPendingMessages();

    auto db = b.getPresetDatabase();
    ASSERT_TRUE (PresetFileHelpers::storeFavorite (presetRoot, db, warm, true));
    // The favourite was written straight into the database and not by a click in the browser, so
    // the column has to read it again to draw the star.
    b.getColumn (2)->refreshList();

    EXPECT_MATCHES_REFERENCE_IMAGES (b, "preset-browser-three-columns");
}

TEST_F (PresetBrowserLookTest, TheTagRowInEditMode)
{
    const auto f = writePreset ("Bank/Cat/Lead.preset");
    PresetFileHelpers::writeTagsToPresetFile (f, { "Bass" });
    // The preset carries one of the three tags, so the row holds both a tag that it has and tags
    // that it lacks.
    presets().getTagCache().tagList = { "Bass", "Dark", "Agressive" };
    presets().setCurrentlyLoadedFile (f);

    auto& b = makeBrowser();
    b.setOptions (panelOptions());
    auto& tags = b.getTagList();
    // The file was made the loaded one before the browser existed, so the tag list is told of it
    // and of the preset list by hand.
    tags.userPresetLoaded (f);
    tags.userPresetListChanged();
    tags.getEditButton().triggerClick();
    // triggerClick only posts a message; the row enters edit mode when that message is handled
    // here.
    dispatchPendingMessages();
    ASSERT_TRUE (tags.isInEditMode());
    tags.timerCallback();   // the blinking phase, shown at once instead of after 500 ms
    ASSERT_TRUE (tags.getBlinkState());

    tags.setSize (400, 30);
    EXPECT_MATCHES_REFERENCE_IMAGES (tags, "preset-browser-tags-editing");
}

TEST_F (PresetBrowserLookTest, TheReplaceQuestion)
{
    const auto lead = writePreset ("Bank/Cat/Lead.preset");
    auto& b = makeBrowser();
    b.setOptions (panelOptions());
    // The question is only shown, never answered, so Lead.preset is not replaced. The temporary
    // file is just a name here: the test does not create it.
    b.getModalWindow().confirmReplacement (lead.getSiblingFile ("tempFileBeforeMove.preset"), lead);
    ASSERT_TRUE (b.getModalWindow().isVisible());

    EXPECT_MATCHES_REFERENCE_IMAGES (b, "preset-browser-replace-question");
}

TEST_F (PresetBrowserLookTest, TheSearchIconIsAMagnifierWhoseHandlePointsDownToTheRight)
{
    const auto icon = PresetBrowserLookAndFeelMethods().createPresetBrowserIcons ("searchIcon");
    const auto bounds = icon.getBounds();
    ASSERT_FALSE (bounds.isEmpty());

    // The handle fills the corner below and right of the ring; the corner above and left of it
    // is empty, and the ring's middle is a hole.
    const auto inset = 0.8f;
    // In JUCE y grows downwards, so right and bottom is the corner the handle points to. The inset
    // of 0.8 moves the tested point from the very corner of the bounds to just inside the shape.
    EXPECT_TRUE (icon.contains (bounds.getRight() - inset, bounds.getBottom() - inset));
    EXPECT_FALSE (icon.contains (bounds.getX() + inset, bounds.getY() + inset));

    // The ring's box in the icon's own coordinates. Its centre is (-5, -5), which must be a hole,
    // and the point (-5, -9), one unit below the top edge, must lie on the ring itself.
    const auto ring = juce::Rectangle<float> (-10.0f, -10.0f, 10.0f, 10.0f);
    EXPECT_FALSE (icon.contains (ring.getCentre()));
    EXPECT_TRUE (icon.contains (ring.getCentreX(), ring.getY() + 1.0f));
}

TEST_F (PresetBrowserLookTest, TextButtonsShowABackgroundOnlyWhileToggledOn)
{
    DefaultPresetBrowserLookAndFeel laf;
    juce::TextButton button ("x");

    // The background is inset by 3 pixels on each side, so a button 4 pixels wide has 4 - 6 = -2
    // left and paints nothing even when it is on.
    struct Case { int width; bool on; bool painted; };

    for (auto c : { Case { 60, false, false }, Case { 60, true, true }, Case { 4, true, false } })
    {
        SCOPED_TRACE (c.width);
        button.setSize (c.width, 20);
        button.setToggleState (c.on, juce::dontSendNotification);

        // A cleared image for each case, so any alpha found in it comes from this one call.
        juce::Image image (juce::Image::ARGB, c.width, 20, true);
        juce::Graphics g (image);
        // The button is drawn as highlighted in every case, so the first one also shows that the
        // mouse over a button that is off paints nothing.
        laf.drawButtonBackground (g, button, juce::Colours::red, true, false);

        EXPECT_EQ (isPaintedIn (image), c.painted);

        if (c.painted)
        {
            EXPECT_FALSE (isPaintedIn (image, { 0, 0, 2, 20 })) << "inset by 3 pixels";
            // Pixel (30, 10) is the middle of the 60 x 20 button. An alpha of 0x1a is 26 of 255,
            // about a tenth.
            EXPECT_EQ (image.getPixelAt (30, 10).getAlpha(), 0x1a);
        }
    }

    laf.font = StaticTypefaces::getDefaultFont (20.0f);
    EXPECT_FLOAT_EQ (laf.getTagFont (button).getHeight(), 14.0f);
    EXPECT_EQ (laf.getTagFont (button).getTypefacePtr(), laf.font.getTypefacePtr());
}

TEST_F (PresetBrowserLookTest, TheNotesLabelTakesTheHighlightColourAtAFaintAlpha)
{
    auto& b = makeBrowser();
    auto o = panelOptions();
    o.highlightColour = juce::Colour (0xff336699);
    b.setOptions (o);

    // Red, green and blue stay 336699; only the alpha goes from ff to 1a.
    EXPECT_EQ (b.getNoteLabel().findColour (juce::Label::backgroundColourId), juce::Colour (0x1a336699));
}

// A script's floating tile hands its look-and-feel down to the browser after the panel gave
// the browser its options: the new look-and-feel draws in the options' colours and font, not
// in its own defaults.
TEST_F (PresetBrowserLookTest, ALookAndFeelSetAfterTheOptionsDrawsInTheirColoursAndFont)
{
    auto& b = makeBrowser();
    auto o = panelOptions();
    o.highlightColour = juce::Colour (0xff3fb6c3);
    o.backgroundColour = juce::Colour (0xff2e2e2e);
    o.textColour = juce::Colour (0xffe2e2e2);
    o.font = StaticTypefaces::getDefaultFont (17.0f);
    b.setOptions (o);

    DefaultPresetBrowserLookAndFeel later;
    // Makes sure that the defaults differ from the options. If they were equal, the checks below
    // would pass without anything having been handed over.
    ASSERT_NE (later.highlightColour, o.highlightColour);
    b.setLookAndFeel (&later);
    ASSERT_EQ (&b.getPresetBrowserLookAndFeel(), static_cast<PresetBrowserLookAndFeelMethods*> (&later));

    EXPECT_EQ (later.highlightColour, o.highlightColour);
    EXPECT_EQ (later.backgroundColour, o.backgroundColour);
    EXPECT_EQ (later.textColour, o.textColour);
    EXPECT_FLOAT_EQ (later.font.getHeight(), 17.0f);

    // later is destroyed at the end of this test body, while the browser is held outside it, so
    // the browser must be given back its own look-and-feel first.
    b.setLookAndFeel (&b.getDefaultLookAndFeel());
}

TEST_F (PresetBrowserLookTest, ReturnInALabelEditorAlwaysTellsTheListenersOnce)
{
    struct Counter : public juce::Label::Listener
    {
        void labelTextChanged (juce::Label*) override      { ++calls; }
        int calls = 0;
    };

    // A plain juce::Label tells its listeners only if the text has changed. Here a return on the
    // same text has to count as well, and a changed text must not be told twice.
    for (const char* typed : { "same", "changed" })
    {
        SCOPED_TRACE (typed);
        NiceLabel label;
        label.setText ("same", juce::dontSendNotification);
        label.setEditable (true);
        Counter counter;
        label.addListener (&counter);
        label.setSize (200, 30);

        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getLeftIndent(), 4);
        EXPECT_EQ (editor->getTopIndent(), 7);

        editor->setText (typed, false);
        // The handler is called directly, so the test needs no window and no keyboard focus. It
        // closes the editor, and the pointer must not be used afterwards.
        label.textEditorReturnKeyPressed (*editor);

        EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
        EXPECT_EQ (label.getText(), juce::String (typed));
        EXPECT_EQ (counter.calls, 1);
        // counter is declared after label and destroyed before it, so it is taken off the list
        // first.
        label.removeListener (&counter);
    }
}

} // namespace kobu::test
