// The filmstrips of knobs and buttons while their interface is shown: a change of the frame
// layout reaches the widget that draws them.

#include "WrapperTestHelpers.h"

#include "scripting/components/ui/ButtonWrapper.h"
#include "scripting/components/ui/SliderWrapper.h"
#include "support/ComponentImage.h"
#include "support/TemporaryFolder.h"
#include "ui/laf/FilmstripLookAndFeel.h"
#include "ui/widgets/KoSlider.h"

namespace kobu::test
{

using ScriptCreatedComponentWrappers::ButtonWrapper;
using ScriptCreatedComponentWrappers::SliderWrapper;

TEST_F (WrapperTest, AShownFilmstripFollowsAChangeOfItsFrameDirection)
{
    // Two frames of 20 x 20 side by side: red, then blue. Read as stacked frames they are
    // 40 x 10 and the point (10, 10) lies below the drawn frame.
    juce::Image strip (juce::Image::ARGB, 40, 20, true);
    // Red fills x 0 to 19 and blue x 20 to 39, so the colour of one pixel tells which frame was
    // drawn.
    strip.clear ({ 0, 0, 20, 20 }, juce::Colours::red);
    strip.clear ({ 20, 0, 20, 20 }, juce::Colours::blue);

    TemporaryFolder folder;
    const auto file = folder.getChildFile ("strip.png");

    ASSERT_TRUE (writePicture (strip, file));

    // The path is pasted into a quoted script string, where a backslash would start an escape
    // sequence.
    const auto path = file.getFullPathName().replace ("\\", "/");

    struct Case { const char* add; const char* name; bool isKnob; };
    const Case cases[] = {
        { "Content.addKnob(\"Knob\", 0, 0)", "Knob", true },
        { "Content.addButton(\"Button\", 0, 0)", "Button", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.add);
        build (juce::String ("const var Strip = ") + c.add + ";\n"
               "Strip.setPosition(0, 0, 40, 40);\n"
               "Strip.set(\"numStrips\", 2);\n"
               "Strip.set(\"filmstripImage\", \"" + path + "\");\n");

        // The two getters return different types; both are cast to juce::Component so that the
        // conditional has one type.
        juce::Component* widget = c.isKnob ? static_cast<juce::Component*> (widgetOf<SliderWrapper> (c.name, &SliderWrapper::getSlider))
                                           : static_cast<juce::Component*> (widgetOf<ButtonWrapper> (c.name, &ButtonWrapper::getButton));
        ASSERT_NE (widget, nullptr);

        // The last frame: the knob at its maximum, the button on.
        const auto showLastFrame = [&]
        {
            // No notification is sent, so listeners are not told and the widget alone moves to the
            // last of its two frames.
            if (auto* s = dynamic_cast<juce::Slider*> (widget))
                s->setValue (s->getMaximum(), juce::dontSendNotification);
            else if (auto* b = dynamic_cast<juce::Button*> (widget))
                b->setToggleState (true, juce::dontSendNotification);
        };

        showLastFrame();
        // The stacked frame covers rows 0 to 9, so row 10 is the first one left unpainted. Any
        // colour here would mean that the strip was already read as side by side.
        EXPECT_EQ (paintIntoImage (*widget).getPixelAt (10, 10).getAlpha(), 0) << "stacked frames of 40 x 10";

        ASSERT_TRUE (run ("Strip.set(\"isVertical\", false);").wasOk());
        deliverPropertyChanges();

        // The listeners never heard of the value set earlier, so an update from the script
        // component may have put the widget back. Setting it again leaves the frame layout as the
        // one thing the pixel depends on.
        showLastFrame();
        // Read side by side, the last frame is 20 x 20 and contains the point (10, 10). Red here
        // would mean the right layout but the first frame.
        EXPECT_EQ (paintIntoImage (*widget).getPixelAt (10, 10), juce::Colours::blue) << "the second of two frames side by side";
    }
}

TEST_F (WrapperTest, AKnobWhoseStripIsTakenAwayGetsTheLookOfItsStyleBack)
{
    // One colour is enough, as this test checks the type of the look-and-feel and no pixels. With
    // two strips the picture holds two stacked frames of 20 x 20.
    juce::Image strip (juce::Image::ARGB, 20, 40, true);
    strip.clear (strip.getBounds(), juce::Colours::red);

    TemporaryFolder folder;
    const auto file = folder.getChildFile ("strip.png");

    ASSERT_TRUE (writePicture (strip, file));

    const auto path = file.getFullPathName().replace ("\\", "/");

    for (const auto* plain : { "Use default skin", "" })
    {
        SCOPED_TRACE (plain);
        build ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
               "Knob.set(\"numStrips\", 2);\n"
               "Knob.set(\"filmstripImage\", \"" + path + "\");\n");

        // The same slider is used for the whole pass: property changes are expected to restyle it
        // in place, not to replace it.
        auto* s = widgetOf<SliderWrapper> ("Knob", &SliderWrapper::getSlider);
        ASSERT_NE (s, nullptr);
        ASSERT_NE (dynamic_cast<FilmstripLookAndFeel*> (&s->getLookAndFeel()), nullptr) << "the strip is shown";
        EXPECT_EQ (s->getTextBoxPosition(), juce::Slider::NoTextBox);

        ASSERT_TRUE (run ("Knob.set(\"filmstripImage\", \"" + juce::String (plain) + "\");").wasOk());
        deliverPropertyChanges();
        // getLookAndFeel() returns a reference and has a fallback, so there is no null to test
        // for; the type tells whether the strip still draws.
        EXPECT_EQ (dynamic_cast<FilmstripLookAndFeel*> (&s->getLookAndFeel()), nullptr) << "the knob draws its style's look";
        EXPECT_NE (s->getTextBoxPosition(), juce::Slider::NoTextBox) << "with the text box that \"showTextBox\" asks for";

        ASSERT_TRUE (run ("Knob.set(\"filmstripImage\", \"" + path + "\");").wasOk());
        deliverPropertyChanges();
        EXPECT_NE (dynamic_cast<FilmstripLookAndFeel*> (&s->getLookAndFeel()), nullptr) << "and the strip again once named";
    }
}

} // namespace kobu::test
