// The image's widget: the callback level, the popup menu and its mouse button that the
// image's properties give it, at the build and when they change.

#include "WrapperTestHelpers.h"

#include "scripting/components/ui/ImageWrapper.h"

namespace kobu::test
{

using ScriptCreatedComponentWrappers::ImageWrapper;

TEST_F (WrapperTest, AnImagesMouseSettingsReachItsWidget)
{
    build ("const var Img = Content.addImage(\"Img\", 0, 0);\n"
           "Img.set(\"allowCallbacks\", \"Context Menu\");\n"
           "Img.set(\"popupMenuItems\", \"One\\n \\nTwo\");\n"
           "Img.set(\"popupOnRightClick\", false);\n");

    auto* w = widgetOf<ImageWrapper> ("Img", &ImageWrapper::getImageComponent);
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->getCallbackLevel(), 1);
    EXPECT_EQ (w->getMenuEntries(), (juce::StringArray { "One", "Two" })) << "blank lines are no entries";
    EXPECT_FALSE (w->isMenuOnRightClick());

    struct Case { const char* code; int level; bool rightClick; };
    const Case cases[] = {
        { "Img.set(\"allowCallbacks\", \"All Callbacks\");", 5, false },
        { "Img.set(\"allowCallbacks\", \"all callbacks\");", 0, false },
        { "Img.set(\"popupOnRightClick\", true);",           0, true },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (run (c.code).wasOk()) << c.code;
        deliverPropertyChanges();
        EXPECT_EQ (w->getCallbackLevel(), c.level) << c.code;
        EXPECT_EQ (w->isMenuOnRightClick(), c.rightClick) << c.code;
    }
}

} // namespace kobu::test
