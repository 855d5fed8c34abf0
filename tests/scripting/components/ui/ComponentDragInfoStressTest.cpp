// Internal drags asked for from the script thread while the message thread follows the mouse:
// a thread that holds the script lock, as the script thread does, starts drags, repaints
// their images and asks for their targets, while the message thread moves the drag's target
// between the panels and ends the drags whose images come (no mouse is down). Every drag
// ends, and ThreadSanitizer finds no race.

#include "../ComponentTestHelpers.h"

#include "update/threading/LockHelpers.h"
#include "scripting/components/ui/ComponentDragInfo.h"
#include "scripting/components/ui/ScriptContentComponent.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

class ComponentDragInfoStressTest : public ContentTest
{
};

TEST_F (ComponentDragInfoStressTest, DragsStartedOnTheScriptThreadWhileTheMessageThreadMovesTheirTarget)
{
    runInit ("const var Source = Content.addPanel(\"Source\", 0, 0);\n"
             "const var A = Content.addPanel(\"A\", 200, 0);\n"
             "const var B = Content.addPanel(\"B\", 400, 0);\n"
             "var ended = 0;\n"
             "var starts = 0;\n"
             "function paintDrag(g, obj) { g.fillAll(obj.valid ? 0xFF00FF00 : 0xFFFF0000); }\n"
             "function dragEnded(ok, target) { ended++; }\n"
             "function isB(id) { return id == \"B\"; }\n");
    dispatchPendingMessages();

    auto shown = std::make_unique<ScriptContentComponent> (script);
    shown->setBounds (0, 0, 600, 400);

    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };

    std::thread scriptSide ([&]
    {
        while (! stop.load())
        {
            const auto r = run ("Source.startInternalDrag({ paintRoutine: paintDrag, dragCallback: dragEnded, isValid: isB });\n"
                                "starts++;\n"
                                "Content.refreshDragImage();\n"
                                "Content.getComponentUnderDrag();\n");
            EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();

            ++rounds;
            std::this_thread::yield();
        }
    });

    const juce::Point<int> positions[] = { { 50, 50 }, { 250, 50 }, { 450, 50 }, { 590, 390 } };

    for (int i = 0; rounds.load() < 200 && i < 100000; ++i)
    {
        if (auto* d = shown->getCurrentDrag(); d != nullptr && ! d->isStopped())
            shown->updateDropTarget (*d, positions[i % 4]);

        dispatchPendingMessages();
    }

    stop = true;
    scriptSide.join();

    // The last drag ends too (no mouse is down); a start while a drag lives is refused, so
    // there are at most as many ends as starts.
    ASSERT_TRUE (runMessageLoopUntil ("the last drag to end", [&]
    {
        auto* d = shown->getCurrentDrag();
        return d == nullptr || d->isStopped();
    }));

    dispatchPendingMessages();
    const auto starts = (int) script->getScriptEngine()->evaluate ("starts");
    const auto ended = (int) script->getScriptEngine()->evaluate ("ended");
    EXPECT_EQ (starts, rounds.load());
    EXPECT_GT (ended, 0);
    EXPECT_LE (ended, starts);

    shown.reset();
    dispatchPendingMessages();
}

} // namespace kobu::test
