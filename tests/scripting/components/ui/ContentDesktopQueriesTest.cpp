// The desktop answers of the interface: installed while an editor holds them, read on the
// message thread, and empty again once the last holder went.

#include "scripting/components/ScriptSlider.h"
#include "scripting/components/ui/ContentDesktopQueries.h"
#include "support/Display.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (ContentDesktopQueries, TheContentsReadTheDesktopWhileAnInterfaceHoldsTheQueries)
{
    KOBU_SKIP_WITHOUT_DISPLAY();
    using Content = ScriptingApi::Content;

    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr) << "the test runs with a display";

    {
        juce::SharedResourcePointer<ScriptingApi::ContentDesktopQueries> queries;
        queries->refresh();

        const auto answers = Content::getInterfaceQueries();
        EXPECT_EQ (answers->getMainDisplayArea (true), display->totalArea);
        EXPECT_EQ (answers->getMainDisplayArea (false), display->userArea);
        EXPECT_FALSE (answers->isCtrlDown());
        EXPECT_EQ (answers->getMouseButtonState(), 0);
    }

    EXPECT_TRUE (Content::getInterfaceQueries()->getMainDisplayArea (true).isEmpty()) << "no interface, no answers";
}

} // namespace kobu::test
