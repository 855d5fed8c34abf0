// The resources that the style sheets of a script interface get from the instance: fonts at
// height 16, no imports, and pool images (an empty image for a picture the pool cannot find).
// The content component is the CSS root of its widgets and hands out such a provider.

#include "WrapperTestHelpers.h"

#include "scripting/components/ui/ControlledDataProvider.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "support/TemporaryFolder.h"

namespace kobu::test
{

TEST_F (WrapperTest, TheContentComponentIsTheCSSRootOfItsWidgets)
{
    build ("const var k = Content.addKnob(\"Knob\", 0, 0);\n");

    auto* knob = shown->getWidgetFor ("Knob");
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (simple_css::CSSRootComponent::find (knob), static_cast<simple_css::CSSRootComponent*> (shown.get()));

    auto provider = shown->createDataProvider();
    ASSERT_NE (provider, nullptr);
    EXPECT_NE (dynamic_cast<ControlledDataProvider*> (provider.get()), nullptr);
}

TEST_F (WrapperTest, TheDataProviderGivesFontsAtSixteenNoImportsAndPoolImages)
{
    ControlledDataProvider provider (&mc);

    for (const auto* name : { "Default", "Arial", "Lato Bold" })
    {
        const auto font = provider.loadFont (name, "some/url.ttf");
        EXPECT_FLOAT_EQ (font.getHeight(), 16.0f) << name;
        EXPECT_EQ (font.getTypefaceName(), mc.getFontFromString (name, 16.0f).getTypefaceName()) << name;
    }

    EXPECT_EQ (provider.importStyleSheet ("{PROJECT_FOLDER}style.css"), juce::String());

    TemporaryFolder folder;
    const auto file = folder.getChildFile ("picture.png");
    juce::Image picture (juce::Image::ARGB, 12, 7, true);
    picture.clear (picture.getBounds(), juce::Colours::orange);

    ASSERT_TRUE (writePicture (picture, file));

    const auto loaded = provider.loadImage (file.getFullPathName());
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (loaded.getBounds(), picture.getBounds());
    EXPECT_EQ (loaded.getPixelAt (3, 3), juce::Colours::orange);

    for (const auto* url : { "", "{PROJECT_FOLDER}nothing-here.png" })
        EXPECT_FALSE (provider.loadImage (url).isValid()) << url;

    ControlledDataProvider withoutInstance (nullptr);
    EXPECT_FALSE (withoutInstance.loadImage (file.getFullPathName()).isValid());
    EXPECT_FLOAT_EQ (withoutInstance.loadFont ("Default", {}).getHeight(), 16.0f);
}

} // namespace kobu::test
