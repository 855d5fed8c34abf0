// The interface rebuilt while its components change: the message thread compiles the script
// again and again (each compile rebuilds every widget) while another thread, as the script
// thread does, writes the components' properties. Every build keeps wrapper i with component
// i, the widgets end up with the last written properties, and ThreadSanitizer finds no race.

#include "../ComponentTestHelpers.h"

#include "scripting/components/ui/ScriptContentComponent.h"

#include <thread>

namespace kobu::test
{

class ScriptContentComponentStressTest : public ContentTest
{
};

TEST_F (ScriptContentComponentStressTest, RecompilesWhilePropertiesChangeOnTheScriptThread)
{
    constexpr int numCompiles = 12;

    runInit ("for (i = 0; i < 6; i++)\n"
             "    Content.addKnob(\"Knob\" + i, 0, i * 50);\n");
    dispatchPendingMessages();

    auto shown = std::make_unique<ScriptContentComponent> (script);
    shown->setBounds (0, 0, 600, 400);

    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };

    // The script side: positions, texts and visibility, under the script lock as scripts run.
    std::thread scriptSide ([&]
    {
        for (int round = 0; ! stop.load(); ++round)
        {
            {
                const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);

                for (int i = 0; i < content().getNumComponents(); ++i)
                {
                    if (auto c = content().getComponentPtr (i))
                    {
                        c->setPropertyValueByIndex (ScriptComponent::x, 10 + round % 100, 1);
                        c->setScriptObjectPropertyWithChangeMessage ("text", "round " + juce::String (round));
                        c->setPropertyValueByIndex (ScriptComponent::visible, round % 3 != 0, 1);
                    }
                }
            }

            ++rounds;
            std::this_thread::yield();
        }
    });

    for (int i = 0; i < numCompiles; ++i)
    {
        const auto r = compile();
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
        dispatchPendingMessages();
        content().getUpdateDispatcher()->timerCallback();

        ASSERT_EQ (shown->getNumWrappers(), content().getNumComponents());

        for (int w = 0; w < shown->getNumWrappers(); ++w)
        {
            auto* wrapper = shown->getWrapper (w);
            ASSERT_NE (wrapper, nullptr);
            EXPECT_EQ (wrapper->getScriptComponent(), content().getComponent (w));
        }
    }

    const auto roundsDuringCompiles = rounds.load();
    EXPECT_TRUE (waitUntil ("the script side to write some more", [&] { return rounds.load() > roundsDuringCompiles + 2; }));

    stop = true;
    scriptSide.join();

    // The last written properties reach every widget.
    dispatchPendingMessages();
    content().getUpdateDispatcher()->timerCallback();

    for (int i = 0; i < shown->getNumWrappers(); ++i)
    {
        auto* w = shown->getWrapper (i);
        ASSERT_NE (w, nullptr);
        auto* c = w->getScriptComponent();
        ASSERT_NE (c, nullptr);
        ASSERT_NE (w->getComponent(), nullptr);
        EXPECT_EQ (w->getComponent()->getX(), (int) c->getPropertyValueByIndex (ScriptComponent::x));
        EXPECT_EQ (w->getComponent()->isVisible(), (bool) c->getPropertyValueByIndex (ScriptComponent::visible));
    }

    shown.reset();
}

} // namespace kobu::test
