// The desktop answers of the interface: installed while an editor holds them, read on the
// message thread; once the last holder went, the display's area as last read stays.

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

    // Without an interface the mouse and the keys are not followed any more, but the display
    // is still there: a script compiled again after the editor closed still reads its area.
    const auto after = Content::getInterfaceQueries();
    EXPECT_EQ (after->getMainDisplayArea (true), display->totalArea);
    EXPECT_EQ (after->getMainDisplayArea (false), display->userArea);
    EXPECT_EQ (after->getMouseButtonState(), 0);
    EXPECT_TRUE (after->getComponentUnderMouse().isEmpty());
}

} // namespace kobu::test
