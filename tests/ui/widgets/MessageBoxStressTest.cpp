// Stress test of the questions that workers ask (it also runs under ThreadSanitizer): several
// threads ask at once and wait without the message-manager lock while the message thread shows
// the boxes one after the other and answers them; some of the threads are asked to exit while
// they wait and go on with Cancel.

#include "ui/widgets/MessageBoxWindow.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "ui/widgets/QuasiModalDialogHandler.h"

#include "support/Display.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kobu::test
{

namespace messageBoxStressHelpers
{
    struct AskingWindow : public juce::Component,
                          public ModalBaseWindow
    {
        AskingWindow()                                  { setSize (900, 600); }
        ~AskingWindow() override                        { closeModalComponent(); }
        juce::Component* getModalParent() override      { return this; }
    };

    struct Asker : public juce::Thread
    {
        explicit Asker (int i) : juce::Thread ("Asker " + juce::String (i)), index (i) {}

        void run() override
        {
            answer = PresetHandler::showYesNoWindow ("Question " + juce::String (index), "?") ? 1 : 0;
        }

        const int index;
        std::atomic<int> answer { -1 };
    };
}

using namespace messageBoxStressHelpers;

TEST (MessageBoxStress, WorkersAskAtOnceWhileTheMessageThreadAnswers)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    AskingWindow window;
    QuasiModalDialogHandler handler (window);
    PresetHandler::setDialogHandler (&handler);

    constexpr int numAskers = 8;
    juce::OwnedArray<Asker> askers;

    for (int i = 0; i < numAskers; ++i)
        askers.add (new Asker (i))->startThread();

    // The odd ones are asked to exit while they wait: they get Cancel and end.
    for (int i = 1; i < numAskers; i += 2)
        askers[i]->signalThreadShouldExit();

    // The message thread answers every box it shows with OK, until the even askers have
    // their answers.
    const auto evenAnswered = [&]
    {
        for (int i = 0; i < numAskers; i += 2)
            if (askers[i]->answer.load() == -1)
                return false;

        return true;
    };

    ASSERT_TRUE (runMessageLoopUntil ("every waiting worker to be answered", [&]
    {
        if (auto* box = dynamic_cast<MessageBoxWindow*> (handler.getCurrentBox()))
            box->answer (true);

        return evenAnswered();
    }));

    for (int i = 0; i < numAskers; ++i)
    {
        ASSERT_TRUE (waitUntil ("the asker to end", [&] { return ! askers[i]->isThreadRunning(); }));

        // An asker asked to exit may still have got its OK first.
        if (i % 2 == 0)
            EXPECT_EQ (askers[i]->answer.load(), 1) << i;
        else
            EXPECT_NE (askers[i]->answer.load(), -1) << i;
    }

    PresetHandler::setDialogHandler (nullptr);
    dispatchPendingMessages();
}

} // namespace kobu::test
