// The image component: its properties and defaults, the missing-image placeholder, a pool
// picture loaded by reference, drawn with its alpha and filmstrip offset, and its blend modes.

#include "ComponentTestHelpers.h"

#include "../../resources/PoolTestHelpers.h"
#include "resources/handlers/FrontendHandler.h"

#include "scripting/components/ScriptImage.h"
#include "resources/pools/PoolHelpers.h"
#include "support/TemporaryFolder.h"

namespace kobu::test
{

using ScriptImage = ScriptingApi::Content::ScriptImage;

namespace
{
    /** A picture whose every pixel differs from its neighbours, written as a PNG. */
    juce::Image writeTestPicture (const juce::File& file, int width, int height)
    {
        juce::Image picture (juce::Image::ARGB, width, height, true);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 9), (juce::uint8) (y * 5), (juce::uint8) ((x + y) * 3)));

        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
        return picture;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
}

TEST_F (ContentTest, ANewImageIsFiftyByFiftyAndShowsThePlaceholder)
{
    runInit ("const var Img = Content.addImage(\"Img\", 10, 20);\nImg.setAlpha(1.5);\n");

    auto* image = dynamic_cast<ScriptImage*> (component ("Img"));
    ASSERT_NE (image, nullptr);

    if (image == nullptr)
        return;

    EXPECT_EQ ((int) image->getPropertyValue ("width"), 50);
    EXPECT_EQ ((int) image->getPropertyValue ("height"), 50);
    EXPECT_EQ ((int) image->getPropertyValue ("x"), 10);
    EXPECT_FALSE ((bool) image->getPropertyValue ("saveInPreset"));
    EXPECT_EQ (image->getPropertyValue ("blendMode").toString(), "Normal");
    EXPECT_EQ ((double) image->getPropertyValue ("alpha"), 1.5);       // stored as given, clamped when drawn
    EXPECT_EQ (image->getIdFor (29), juce::Identifier ("alpha"));
    EXPECT_EQ (image->getIdFor (36), juce::Identifier ("popupOnRightClick"));

    const auto shown = image->getCurrentImage();
    EXPECT_EQ (shown.getWidth(), 50);
    EXPECT_EQ (shown.getHeight(), 50);
    EXPECT_TRUE (samePixels (shown, PoolHelpers::createMissingImage (50, 50)));
    EXPECT_EQ (image->getOptionsForProperty ("fileName")[0], "Load new File");
}

TEST_F (ContentTest, TheImageFileChoicesListThePicturesOfTheProjectPool)
{
    juce::Image picture (juce::Image::ARGB, 8, 16, true);
    picture.setPixelAt (1, 1, juce::Colours::red);
    auto& pool = mc.getSampleManager().getProjectHandler()->getPoolCollection()->getImagePool();
    const auto embedded = embedImagesInPool (pool, { { "{PROJECT_FOLDER}back.png", picture } });
    ASSERT_TRUE (embedded.wasOk()) << embedded.getErrorMessage();

    runInit ("const var Img = Content.addImage(\"Img\", 0, 0);\nImg.setImageFile(\"{PROJECT_FOLDER}back.png\", false);\n");

    auto* image = dynamic_cast<ScriptImage*> (component ("Img"));
    ASSERT_NE (image, nullptr);

    if (image == nullptr)
        return;

    ASSERT_EQ (image->getCurrentImage().getHeight(), 16) << "the image shows the pool's picture";

    // The fixed choice first, then every picture of the pool, each one a reference the image takes.
    EXPECT_EQ (image->getOptionsForProperty ("fileName").joinIntoString (" | "), "Load new File | {PROJECT_FOLDER}back.png");
}

TEST_F (ContentTest, APoolPictureBlendedAndBackToNormalIsUnchanged)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("picture.png");
    const auto picture = writeTestPicture (file, 40, 80);

    runInit ("const var Img = Content.addImage(\"Img\", 0, 0);\n"
             "Img.setImageFile(\"" + file.getFullPathName() + "\", false);\n");

    auto* image = dynamic_cast<ScriptImage*> (component ("Img"));
    ASSERT_NE (image, nullptr);

    if (image == nullptr)
        return;

    ASSERT_TRUE (samePixels (image->getCurrentImage(), picture)) << "the pool picture is shown as it is";
    EXPECT_EQ (image->getValueAsString(), file.getFullPathName());

    // Blended into a cleared picture: nothing lies below, so the picture shows as it is (it
    // used to come out fully transparent in every mode).
    ASSERT_TRUE (run ("Img.set(\"blendMode\", \"Multiply\");").wasOk());
    EXPECT_EQ (image->getBlendModeIndex(), 3);
    EXPECT_TRUE (samePixels (image->getCurrentImage(), picture));
    EXPECT_EQ (image->getCurrentImage().getPixelAt (5, 5).getAlpha(), 255);

    ASSERT_TRUE (run ("Img.set(\"blendMode\", \"Normal\");").wasOk());
    EXPECT_TRUE (samePixels (image->getCurrentImage(), picture));

    // A name that is not a mode shows a cleared picture.
    ASSERT_TRUE (run ("Img.set(\"blendMode\", \"multiply\");").wasOk());
    EXPECT_EQ (image->getCurrentImage().getPixelAt (5, 5).getAlpha(), 0);

    // Drawn at the picture's width: "offset" picks the strip of a filmstrip.
    ASSERT_TRUE (run ("Img.set(\"blendMode\", \"Normal\");\nImg.set(\"offset\", 40);\nImg.set(\"width\", 40);\nImg.set(\"height\", 40);").wasOk());
    juce::Image drawn (juce::Image::ARGB, 40, 40, true);

    {
        juce::Graphics g (drawn);
        image->drawImage (g, drawn.getBounds());
    }

    EXPECT_EQ (drawn.getPixelAt (3, 2), picture.getPixelAt (3, 42));

    ASSERT_TRUE (run ("Img.setAlpha(-0.5);").wasOk());
    juce::Image invisible (juce::Image::ARGB, 40, 40, true);

    {
        juce::Graphics g (invisible);
        image->drawImage (g, invisible.getBounds());
    }

    EXPECT_EQ (invisible.getPixelAt (3, 2).getAlpha(), 0);
}

TEST_F (ContentTest, TheAlphaPassesThroughFloatAndAnEmptyFileNameClearsThePicture)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("picture.png");
    const auto picture = writeTestPicture (file, 20, 20);

    runInit ("const var Img = Content.addImage(\"Img\", 0, 0);\n"
             "Img.set(\"width\", 20);\nImg.set(\"height\", 20);\n"
             "Img.setAlpha(0.1);\n"
             "Img.setImageFile(\"" + file.getFullPathName() + "\", true);\n");

    auto* image = dynamic_cast<ScriptImage*> (component ("Img"));
    ASSERT_NE (image, nullptr);

    // The double nearest to the 32-bit float 0.1, not 0.1 itself.
    EXPECT_EQ ((double) image->getPropertyValue ("alpha"), (double) 0.1f);
    EXPECT_NE ((double) image->getPropertyValue ("alpha"), 0.1);
    EXPECT_TRUE (samePixels (image->getCurrentImage(), picture)) << "the flag has no effect";

    // An empty name lets the picture go and stores the empty text, whatever the flag says.
    for (const auto* flag : { "true", "false" })
    {
        ASSERT_TRUE (run ("Img.setImageFile(\"" + file.getFullPathName() + "\", false);\n"
                          "Img.setImageFile(\"\", " + juce::String (flag) + ");").wasOk());
        EXPECT_EQ (image->getPropertyValue ("fileName").toString(), "") << flag;
        EXPECT_TRUE (samePixels (image->getCurrentImage(), PoolHelpers::createMissingImage (20, 20))) << flag;
    }
}

} // namespace kobu::test
