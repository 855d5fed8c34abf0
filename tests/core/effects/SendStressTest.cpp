// Sends under threads: the connection changes on the message thread while an audio thread
// renders the send and the containers, and the audio thread asks for connections (as a learned
// controller does) while the message thread connects directly. Runs again under
// ThreadSanitizer.

#include "SendTestHelpers.h"

#include "support/MessageLoop.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

/** The connection changes on the message thread while an audio thread renders the send and
    the containers.
*/
TEST (SendStress, ConnectionsChangeWhileTheAudioThreadSends)
{
    MainController mc;
    {
        SendTestGroup root (&mc, "Root");
        mc.setMainSynthChain (&root);

        SendContainer* containers[2] = { root.add (new SendContainer (&mc, "A")), root.add (new SendContainer (&mc, "B")) };
        auto* generator = root.add (new TestEffectOwner (&mc, "Generator"));
        auto* send = generator->add (new SendEffect (&mc, "Send"));

        for (auto* c : containers)
            c->prepareToPlay (44100.0, 256);

        generator->prepareToPlay (44100.0, 256);
        send->setAttribute (SendEffect::Gain, 0.0f, dispatch::dontDispatch);

        std::atomic<bool> stop { false };
        std::atomic<int> numBlocks { 0 };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> b (2, 256), output (2, 256);
            KobuEventBuffer events;

            while (! stop.load())
            {
                fillBuffer (b, 0.25f);
                generator->fx().renderNextBlock (b, 0, 256);
                generator->fx().renderMasterEffects (b);

                for (auto* c : containers)
                {
                    output.clear();
                    c->renderWithModulators (output, events);
                }

                ++numBlocks;
            }
        });

        for (int i = 0; i < 2000; ++i)
        {
            send->setAttribute (SendEffect::SendIndex, (float) (i % 3), dispatch::dontDispatch);
            send->setAttribute (SendEffect::Gain, (float) -(i % 12), dispatch::dontDispatch);
        }

        EXPECT_TRUE (waitUntil ("the audio thread to render", [&] { return numBlocks.load() >= 50; }));

        stop = true;
        audio.join();

        EXPECT_EQ (send->getConnectedContainer(), containers[0]);
        mc.setMainSynthChain (nullptr);
    }
}

/** One of the engine's audio threads sets the send index at every block (a learned controller
    or a macro), which only asks the message thread, while the message thread sets it directly
    between its polls: the send ends on the container of the index stored last.
*/
TEST (SendStress, RequestsOfTheAudioThreadAndDirectConnectionsEndOnTheLastIndex)
{
    MainController mc;
    {
        SendTestGroup root (&mc, "Root");
        mc.setMainSynthChain (&root);

        SendContainer* containers[2] = { root.add (new SendContainer (&mc, "A")), root.add (new SendContainer (&mc, "B")) };
        auto* generator = root.add (new TestEffectOwner (&mc, "Generator"));
        auto* send = generator->add (new SendEffect (&mc, "Send"));

        for (auto* c : containers)
            c->prepareToPlay (44100.0, 256);

        generator->prepareToPlay (44100.0, 256);
        send->setAttribute (SendEffect::Gain, 0.0f, dispatch::dontDispatch);

        std::atomic<bool> stop { false };
        std::atomic<int> numBlocks { 0 };

        std::thread audio ([&]
        {
            auto& locks = mc.getEngineLocks();
            locks.addAudioThread (juce::Thread::getCurrentThreadId());

            juce::AudioBuffer<float> b (2, 256), output (2, 256);
            KobuEventBuffer events;

            for (int i = 0; ! stop.load(); ++i)
            {
                send->setAttribute (SendEffect::SendIndex, (float) (i % 3), dispatch::dontDispatch);

                fillBuffer (b, 0.25f);
                generator->fx().renderNextBlock (b, 0, 256);
                generator->fx().renderMasterEffects (b);

                for (auto* c : containers)
                {
                    output.clear();
                    c->renderWithModulators (output, events);
                }

                ++numBlocks;
            }

            // The last word is a request.
            send->setAttribute (SendEffect::SendIndex, 2.0f, dispatch::dontDispatch);
            locks.removeAudioThread (juce::Thread::getCurrentThreadId());
        });

        int direct = 0;

        EXPECT_TRUE (runMessageLoopUntil ("the audio thread to render 500 blocks", [&]
        {
            send->setAttribute (SendEffect::SendIndex, (float) (direct++ % 3), dispatch::dontDispatch);
            return numBlocks.load() >= 500;
        }));

        stop = true;
        audio.join();

        EXPECT_EQ (send->getAttribute (SendEffect::SendIndex), 2.0f);
        EXPECT_TRUE (runMessageLoopUntil ("the last request to connect", [&] { return send->getConnectedContainer() == containers[1]; }));

        mc.setMainSynthChain (nullptr);
    }
}

} // namespace kobu::test
