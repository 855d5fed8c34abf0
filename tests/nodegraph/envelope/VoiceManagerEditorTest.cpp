// The body of the voice nodes, headless: its text follows the resetter's count, its button
// resets every voice, its layout and text colours.

#include "nodegraph/envelope/ui/voice_manager_editor.h"
#include "nodegraph/envelope/voice_manager.h"
#include "nodegraph/envelope/RecordingResetter.h"
#include "support/ComponentImage.h"
#include "ui/laf/KobuShapeButton.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra::envelope_tests
{

// One editor goes through the states in turn: no resetter, a resetter with 0, 1 and 2 voices, then
// no resetter again. The last step shows that a count text gives way to the hint once the resetter
// is gone.
TEST (VoiceManagerEditor, ShowsTheActiveVoicesOrAsksForAResetter)
{
    brel::Types::PolyHandler handler (true);
    envelope::ui::voice_manager_editor editor (nullptr, &handler);

    EXPECT_EQ (editor.getWidth(), 256);
    EXPECT_EQ (editor.getHeight(), 42);

    // Called by hand so that the text is refreshed at a known moment; the test repeats the call
    // after each change of the count or the resetter, before it reads the text.
    editor.timerCallback();
    EXPECT_EQ (editor.getText(), juce::String ("    Add a VantraVoiceKillerEnvelope."));
    EXPECT_TRUE (kobu::test::isPaintedIn (kobu::test::paintIntoImage (editor)));

    editor.resetAllVoices();      // nothing to reset, nothing happens

    RecordingResetter resetter;
    handler.setVoiceResetter (&resetter);

    // Only a count of 1 takes the singular. The idle text is dimmer: alpha 0x66 is 102 of 255, or
    // 40 percent, against 0x99, which is 153 of 255, or 60 percent.
    const struct { int count; const char* text; juce::uint8 alpha; } cases[] = {
        { 0, "0 active voices", 0x66 }, { 1, "1 active voice", 0x99 }, { 2, "2 active voices", 0x99 },
    };

    for (const auto& c : cases)
    {
        resetter.numActive = c.count;
        editor.timerCallback();
        EXPECT_EQ (editor.getText(), juce::String (c.text));
        EXPECT_EQ (editor.getTextColour().getAlpha(), c.alpha) << c.text;
        EXPECT_TRUE (kobu::test::isPaintedIn (kobu::test::paintIntoImage (editor)));
    }

    // A click resets every voice, whatever the count.
    editor.getResetButton().onClick();
    // Exactly one, because the call made before the resetter was attached reached nobody. A reset
    // of all voices carries -1 in place of a voice index.
    ASSERT_EQ (resetter.numResets, 1);
    EXPECT_TRUE (resetter.resets[0].allVoices);
    EXPECT_EQ (resetter.resets[0].voice, -1);

    handler.setVoiceResetter (nullptr);
    editor.timerCallback();
    EXPECT_FALSE (editor.hasResetter());
    EXPECT_EQ (editor.getText(), juce::String ("    Add a VantraVoiceKillerEnvelope."));
}

TEST (VoiceManagerEditor, TakesTheHandlerOfItsNodeAndLaysOutItsButton)
{
    RecordingResetter resetter;
    brel::Types::PolyHandler handler (true);
    handler.setVoiceResetter (&resetter);

    envelope::voice_manager node;
    PrepareSpecs specs { 44100.0, 64, 2 };
    // The editor takes its handler from the node, and the node has one only after prepare, so this
    // must come before createExtraComponent.
    specs.voiceHandler = &handler;
    node.prepare (specs);

    std::unique_ptr<juce::Component> c (envelope::ui::voice_manager_editor::createExtraComponent (&node, nullptr));
    // A cast to a reference throws on a wrong type, so the test fails here instead of going on
    // with a null pointer.
    auto& editor = dynamic_cast<envelope::ui::voice_manager_editor&> (*c);
    resetter.numActive = 1;
    editor.timerCallback();
    EXPECT_EQ (editor.getText(), juce::String ("1 active voice"));

    editor.resized();
    EXPECT_EQ (editor.getResetButton().getBounds(), juce::Rectangle<int> (4, 4, 24, 24));
    EXPECT_EQ (editor.getResetButton().getTooltip(), juce::String ("Send a reset message for all active voices"));

    editor.setSize (20, 8);
    // What is left inside a margin of 4 pixels: 20 - 8 = 12 wide and 8 - 8 = 0 high. The paint
    // call after it checks only that a button without height can be drawn.
    EXPECT_EQ (editor.getResetButton().getBounds(), juce::Rectangle<int> (4, 4, 12, 0));
    kobu::test::paintIntoImage (editor);

    // A node that was never prepared gives an editor without a handler.
    envelope::voice_manager unprepared;
    std::unique_ptr<juce::Component> d (envelope::ui::voice_manager_editor::createExtraComponent (&unprepared, nullptr));
    auto& e = dynamic_cast<envelope::ui::voice_manager_editor&> (*d);
    e.timerCallback();
    EXPECT_FALSE (e.hasResetter());
}

TEST (VoiceManagerEditor, IconIsARingWithAnExclamationMark)
{
    const auto icon = envelope::ui::voice_manager_editor::createIcon();
    const auto b = icon.getBounds();
    EXPECT_NEAR (b.getCentreX(), 828.33f, 0.01f);
    EXPECT_NEAR (b.getWidth(), 132.2f, 0.01f);
    // The width of 132.2 gives an outer radius of 66.1, so a point 60 above the centre lies on the
    // band, while one 30 to the left falls in the hole.
    EXPECT_TRUE (icon.contains (828.33f, 1141.87f - 60.0f)) << "on the ring";
    EXPECT_FALSE (icon.contains (828.33f - 30.0f, 1141.87f)) << "inside the ring";
    EXPECT_TRUE (icon.contains (828.0f, 1172.0f)) << "the dot";
    EXPECT_TRUE (icon.contains (828.0f, 1110.0f)) << "the bar";
}

TEST (VoiceManagerEditor, ItsButtonLooksLikeTheShapeButtonsOfTheInterface)
{
    // The interface's shape button of the warning icon, beside the editor's button.
    struct WarningIcon : public kobu::PathFactory
    {
        juce::Path createPath (const juce::String&) const override { return envelope::ui::voice_manager_editor::createIcon(); }
    };

    brel::Types::PolyHandler handler (true);
    envelope::ui::voice_manager_editor editor (nullptr, &handler);
    auto& button = editor.getResetButton();

    WarningIcon icons;
    kobu::KobuShapeButton reference ("panic", nullptr, icons);
    // Both buttons need the same size, or their images could not be compared pixel by pixel.
    reference.setBounds (button.getBounds());

    const auto shown = kobu::test::paintIntoImage (button);
    const auto expected = kobu::test::paintIntoImage (reference);
    // Stops the test on a mismatch, since the loops take their limits from one image and read
    // both.
    ASSERT_EQ (shown.getBounds(), expected.getBounds());

    int differing = 0;

    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            if (shown.getPixelAt (x, y) != expected.getPixelAt (x, y))
                ++differing;

    EXPECT_EQ (differing, 0) << "pixels that differ from the interface's shape button";
    // Two blank images would also have no differing pixels, so the match counts only if something
    // was drawn.
    EXPECT_TRUE (kobu::test::isPaintedIn (shown));
}

} // namespace vantra::envelope_tests
