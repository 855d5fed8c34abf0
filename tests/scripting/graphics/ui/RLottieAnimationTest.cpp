// Lottie animations: loading either text form through rlottie, the frame image's size and
// scale, rendering only changed frames, and the component that shows and plays one. The
// animation of the pictures is tests/scripting/graphics/lottie/shapes.json: a ball that moves
// across, a square that turns a quarter and a bar below them, over 60 frames.

#include "frontend/controller/RLottieManager.h"
#include "scripting/graphics/RLottieAnimation.h"
#include "scripting/graphics/ui/RLottieComponent.h"
#include "support/ReferenceImage.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

namespace kobu
{
using namespace kobu::test;

namespace
{
    struct TestLottieManager : public RLottieManager
    {
        juce::File getLibraryFolder() const override                { return {}; }
    };

    juce::String shapesJson()
    {
        return getSourceTree().getChildFile ("tests/scripting/graphics/lottie/shapes.json").loadFileAsString();
    }

    juce::Colour pixelAt (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y);
    }
} // namespace

TEST (RLottieAnimation, LoadsEitherTextFormAndAnythingElseGivesNoFrames)
{
    TestLottieManager manager;
    const auto json = shapesJson();
    ASSERT_TRUE (json.startsWithChar ('{'));

    juce::MemoryBlock notZstd;
    notZstd.append ("no zstd frame here", 18);

    struct Case { juce::String text; juce::String expectedJson; int numFrames; double frameRate; };
    const Case cases[] = {
        { json, json, 60, 30.0 },
        { RLottieAnimation::compressLottieJson (json), juce::JSON::toString (juce::JSON::parse (json), true, 15), 60, 30.0 },
        // Neither JSON nor a base-64 block: rlottie is given the text itself, and refuses it.
        { "not an animation", "not an animation", 0, 0.0 },
        // A base-64 block that is no zstd frame: no JSON at all.
        { notZstd.toBase64Encoding(), {}, 0, 0.0 },
        // A block whose size lies is not decoded (JUCE's own decoder would throw).
        { "3000000000.abc", "3000000000.abc", 0, 0.0 },
    };

    for (const auto& c : cases)
    {
        RLottieAnimation a (&manager, c.text);
        EXPECT_EQ (RLottieAnimation::decodeText (c.text), c.expectedJson) << c.text.substring (0, 30);
        EXPECT_EQ (a.getNumFrames(), c.numFrames) << c.text.substring (0, 30);
        EXPECT_EQ (a.getFrameRate(), c.frameRate) << c.text.substring (0, 30);
        EXPECT_EQ (a.isValid(), c.numFrames > 0);
    }

    // rlottie caches the parsed model under the text's hash, written in decimal.
    EXPECT_EQ (RLottieAnimation::getCacheKey ("{}"), juce::String (juce::String ("{}").hashCode()));
    EXPECT_EQ (RLottieAnimation::getCacheKey ("{}"), "3938");
}

TEST (RLottieAnimation, TheFrameImageFollowsTheSizeAndScaleAndIsMadeOnlyForANewPixelSize)
{
    TestLottieManager manager;
    RLottieAnimation a (&manager, shapesJson());

    EXPECT_FALSE (a.getFrameImage().isValid()) << "no image before the size is known";
    EXPECT_EQ (a.getScaleFactor(), 1.0f);

    a.setDoubleScale();
    a.setSize (100, 50);
    EXPECT_EQ (a.getFrameImage().getBounds(), juce::Rectangle<int> (200, 100));
    EXPECT_EQ (a.getFrameImage().getFormat(), juce::Image::ARGB);

    const auto image = a.getFrameImage();
    a.setSize (100, 50);
    a.setDoubleScale();
    EXPECT_EQ (a.getFrameImage(), image) << "the same pixel size keeps the image";

    a.setSize (61, 31);
    EXPECT_EQ (a.getFrameImage().getBounds(), juce::Rectangle<int> (122, 62));

    a.setSize (0, 10);
    EXPECT_FALSE (a.getFrameImage().isValid());
}

TEST (RLottieAnimation, RendersAFrameOnlyWhenTheFrameChangesAndDrawsItAtTheLogicalSize)
{
    TestLottieManager manager;
    RLottieAnimation a (&manager, shapesJson());
    a.setDoubleScale();
    a.setSize (120, 80);

    juce::Image target (juce::Image::ARGB, 120, 80, true);

    {
        juce::Graphics g (target);
        a.render (g);
    }

    EXPECT_EQ (a.getLastRenderedFrame(), 0);

    // The square's orange at the centre, drawn from the double-size image into the half-size target.
    const auto centre = pixelAt (target, 60, 40);
    EXPECT_GT (centre.getRed(), 200) << centre.toString();
    EXPECT_LT (centre.getBlue(), 80) << centre.toString();
    EXPECT_EQ (pixelAt (target, 2, 2).getAlpha(), 0) << "the animation leaves its background transparent";

    // Painted over, the kept image shows what it holds: the same frame is not rendered again.
    auto frameImage = a.getFrameImage();
    frameImage.setPixelAt (120, 80, juce::Colours::white);

    {
        juce::Graphics g (target);
        a.render (g);
    }

    EXPECT_EQ (a.getFrameImage().getPixelAt (120, 80), juce::Colours::white);

    a.setFrame (30);

    {
        juce::Graphics g (target);
        a.render (g);
    }

    EXPECT_EQ (a.getLastRenderedFrame(), 30);
    EXPECT_NE (a.getFrameImage().getPixelAt (120, 80), juce::Colours::white) << "a new frame is rendered";

    // Frames are limited to 0 ... the frame count.
    a.setFrame (250);
    EXPECT_EQ (a.getCurrentFrame(), 60);
    a.setFrame (-4);
    EXPECT_EQ (a.getCurrentFrame(), 0);
}

TEST (RLottieAnimation, AnAnimationThatDidNotLoadDrawsItsClearedImage)
{
    TestLottieManager manager;
    RLottieAnimation a (&manager, "{\"broken\": ");
    a.setSize (20, 10);

    juce::Image target (juce::Image::ARGB, 20, 10, true);
    target.clear (target.getBounds(), juce::Colours::red);

    {
        juce::Graphics g (target);
        a.render (g);
    }

    EXPECT_EQ (a.getLastRenderedFrame(), -1);
    EXPECT_EQ (pixelAt (target, 10, 5), juce::Colours::red) << "the cleared image leaves what lies below";
}

//==============================================================================
TEST (RLottieComponent, ShowsTheFramesOfARealAnimationOnItsBackground)
{
    TestLottieManager manager;
    RLottieComponent component (&manager);
    component.setBackgroundColour (juce::Colour (0xff202428));
    component.setSize (120, 80);

    RLottieAnimation::Ptr animation (new RLottieAnimation (&manager, shapesJson()));
    animation->setDoubleScale();
    component.setAnimation (animation);
    EXPECT_EQ (animation->getFrameImage().getBounds(), juce::Rectangle<int> (240, 160)) << "the animation takes the component's size";

    for (const auto frame : { 0, 30 })
    {
        component.setFrame (frame);
        EXPECT_MATCHES_REFERENCE_IMAGES (component, "lottie-shapes-frame-" + std::to_string (frame));
    }

    // A frame past the end shows the end: the limit is the frame count itself.
    component.setFrame (250);
    paintAtScale (component, 1.0f);
    EXPECT_EQ (animation->getCurrentFrame(), 60);
}

TEST (RLottieComponent, TheFrameTimerWrapsAfterTheLastFrameAndWaitsWithoutFrames)
{
    TestLottieManager manager;
    RLottieComponent component (&manager);

    component.timerCallback();
    EXPECT_EQ (component.getCurrentFrame(), 0) << "no animation";

    component.setAnimation (new RLottieAnimation (&manager, "not an animation"));
    component.timerCallback();
    EXPECT_EQ (component.getCurrentFrame(), 0) << "an animation without frames";

    component.setAnimation (new RLottieAnimation (&manager, shapesJson()));
    component.setFrame (58);
    component.timerCallback();
    EXPECT_EQ (component.getCurrentFrame(), 59);
    component.timerCallback();
    EXPECT_EQ (component.getCurrentFrame(), 0);
}

} // namespace kobu
