// Two threads that write the components of one content at once, as the script thread and the
// message thread do: the property trees take one writer at a time (nodes move between parents
// meanwhile), and object values are swapped in by one writer at a time, so that no reader
// copies a value that is being freed. Threads that call changed() on a control of a content
// that is not the front interface run its callback each in turn and never leave it pending.
// A number set beside readers never waits for them and is never lost. ThreadSanitizer finds no
// race.

#include "ComponentTestHelpers.h"

#include "support/HostAudioThread.h"

#include <thread>

namespace kobu::test
{

class ContentStressTest : public ContentTest
{
};

TEST_F (ContentStressTest, PropertyWritersOfTwoThreadsTakeTurns)
{
    constexpr int numComponents = 8;
    constexpr int numRounds = 1500;

    juce::Array<ScriptComponent*> components;

    for (int i = 0; i < numComponents; ++i)
        components.add (i % 2 == 0 ? static_cast<ScriptComponent*> (make<ScriptSlider> (("Knob" + juce::String (i)).toRawUTF8()))
                                   : static_cast<ScriptComponent*> (make<ScriptButton> (("Button" + juce::String (i)).toRawUTF8())));

    for (auto* c : components)
        ASSERT_NE (c, nullptr);

    std::atomic<bool> scriptSideDone { false };

    // The script side: texts, positions and parents.
    std::thread scriptSide ([&]
    {
        for (int round = 0; round < numRounds; ++round)
        {
            for (int i = 0; i < numComponents; ++i)
            {
                auto* c = components[i];
                c->setScriptObjectPropertyWithChangeMessage ("text", "round " + juce::String (round));
                c->setPropertyValueByIndex (ScriptComponent::x, round % 100, 1);

                // Every other component moves between the top level and the first component.
                if (i > 0 && i % 2 == 1)
                    c->setScriptObjectPropertyWithChangeMessage ("parentComponent", round % 2 == 0 ? "Knob0" : "");

                juce::ignoreUnused (c->getGlobalPositionX(), c->getPropertyValue ("tooltip"));
            }

            juce::ignoreUnused (components[0]->getChildComponents());
        }

        scriptSideDone = true;
    });

    // The message thread: other properties, reads and the export of the values.
    int round = 0;

    while (! scriptSideDone.load())
    {
        for (auto* c : components)
        {
            c->setScriptObjectPropertyWithChangeMessage ("tooltip", "tip " + juce::String (round));
            c->setScriptObjectPropertyWithChangeMessage ("visible", round % 2 == 0);
            c->setPropertyValueByIndex (ScriptComponent::y, round % 50, 1);
            juce::ignoreUnused (c->getPropertyValue ("text"), c->getParentComponentFromTree());
        }

        // What a host's state save does on the message thread: the values and the description.
        juce::ValueTree saved ("Processor");
        script->writeScriptState (saved);
        juce::ignoreUnused (content().exportAsValueTree());
        ++round;
    }

    scriptSide.join();

    for (auto* c : components)
    {
        EXPECT_TRUE (c->getPropertyValueTree().isValid()) << c->getName().toString();
        EXPECT_EQ (c->getPropertyValue ("text").toString(), "round " + juce::String (numRounds - 1)) << c->getName().toString();
        EXPECT_EQ (c->getPropertyValueTree().getParent().isValid(), true) << "every node stays in the description";
    }

    // The last round left the moving components at the top level.
    EXPECT_EQ (content().getPropertyTree().getNumChildren(), numComponents);
}

TEST_F (ContentStressTest, ObjectValuesHaveOneWriterAtATime)
{
    constexpr int numWrites = 4000;

    auto* s = make<ScriptSlider> ("Knob");
    ASSERT_NE (s, nullptr);
    s->setValue (juce::var (juce::Array<juce::var> { 0, 0, 0 }));

    std::atomic<int> writersDone { 0 };
    std::atomic<bool> badRead { false };

    auto writer = [&] (int first)
    {
        for (int i = 0; i < numWrites; ++i)
            s->setValue (juce::var (juce::Array<juce::var> { first, i, juce::String ("text ") + juce::String (i) }));

        ++writersDone;
    };

    auto reader = [&]
    {
        while (writersDone.load() < 2)
        {
            const auto v = s->getValue();

            if (auto* list = v.getArray(); list == nullptr || list->size() != 3)
                badRead = true;

            juce::ignoreUnused (s->exportAsValueTree());
        }
    };

    std::thread w1 (writer, 1), w2 (writer, 2), r1 (reader), r2 (reader);
    w1.join();
    w2.join();
    r1.join();
    r2.join();

    EXPECT_FALSE (badRead.load());
    ASSERT_NE (s->getValue().getArray(), nullptr);
    EXPECT_EQ ((int) s->getValue()[1], numWrites - 1);
}

// Numbers set beside readers, as the host's automation on the audio thread sets them while the
// interface reads: a number that meets a reader does not wait for it, and is still never lost
// nor overtaken by an older one. A value stored under the lock afterwards replaces it.
TEST_F (ContentStressTest, NumbersSetBesideReadersAreNeverLostNorOvertaken)
{
    constexpr int numValues = 20000;

    auto* s = make<ScriptSlider> ("Knob");
    ASSERT_NE (s, nullptr);
    s->setValue (0.0);

    std::atomic<bool> writing { true };
    std::atomic<int> numBackwards { 0 };

    auto reader = [&]
    {
        double last = 0.0;

        while (writing.load())
        {
            const auto v = (double) s->getValue();

            if (v < last)
                numBackwards.fetch_add (1);

            last = juce::jmax (last, v);
            juce::ignoreUnused (s->getValueAsString());
        }
    };

    std::thread r1 (reader), r2 (reader);

    std::thread writer ([&]
    {
        for (int i = 1; i <= numValues; ++i)
            s->setValue ((double) i);

        writing.store (false);
    });

    writer.join();
    r1.join();
    r2.join();

    EXPECT_EQ (numBackwards.load(), 0);
    EXPECT_EQ ((double) s->getValue(), (double) numValues);

    s->setValue (juce::var (juce::Array<juce::var> { 1, 2 }));
    ASSERT_NE (s->getValue().getArray(), nullptr) << "the value stored under the lock is the value";
    s->setValue (7.0);
    EXPECT_EQ ((double) s->getValue(), 7.0);
}

TEST_F (ContentStressTest, ChangedFromSeveralThreadsNeverLeavesARunPending)
{
    constexpr int numChanges = 300;

    setOnControl ("\tcalls++;\n\tlast = value;");
    runInit ("var calls = 0; var last = -1;\nconst var Knob = Content.addKnob(\"Knob\", 0, 0);\n");
    ASSERT_FALSE (content().getUpdateDispatcher()->isDispatching());

    auto* knob = component ("Knob");
    ASSERT_NE (knob, nullptr);

    const auto changeRepeatedly = [knob] (double value)
    {
        for (int i = 0; i < numChanges; ++i)
        {
            knob->setValue (value);
            knob->changed();
        }
    };

    // An audio thread, two other threads and the message thread at once.
    HostAudioThread audioThread;
    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); }));

    std::thread audio ([&] { EXPECT_TRUE (audioThread.call ([&] { changeRepeatedly (0.25); })); });
    std::thread first ([&] { changeRepeatedly (0.5); });
    std::thread second ([&] { changeRepeatedly (0.75); });
    changeRepeatedly (0.125);

    audio.join();
    first.join();
    second.join();
    ASSERT_TRUE (audioThread.call ([&] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); }));
    waitForScriptThread();

    EXPECT_FALSE (knob->isControlCallbackPending());
    const auto calls = (int) get ("calls");
    EXPECT_GT (calls, 0);

    // The next change runs as every one before it did. Runs that the other threads queued may
    // still come before it (the wait above covers this thread's tasks only): the change has run
    // once the callback has seen its value.
    knob->setValue (1.0);
    knob->changed();
    EXPECT_TRUE (runMessageLoopUntil ("the last change's run", [&] { return (int) get ("calls") > calls && (double) get ("last") == 1.0; }))
        << "last " << get ("last").toString();
    waitForScriptThread();
    EXPECT_DOUBLE_EQ ((double) get ("last"), 1.0);
    EXPECT_FALSE (knob->isControlCallbackPending());
}

} // namespace kobu::test
