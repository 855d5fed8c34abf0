// Overlay states: their fixed texts, the delivery of every state sent on the message thread, the final
// critical state and the listener list.

#include "frontend/OverlayMessageBroadcaster.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace kobu::test
{

namespace overlayTest
{
    // Drives an overlay broadcaster with a listener that logs what it is told. Each delivery test
    // registers a recorder, sends states, runs the pending messages with dispatchPendingMessages()
    // and then compares the log with what was sent. Nothing is expected in the log before that
    // dispatch, so a check placed ahead of it would see an empty list. The fixed texts are checked
    // without a broadcaster instance.
    struct Recorder : public OverlayMessageBroadcaster::Listener
    {
        void overlayMessageSent (int state, const juce::String& message) override
        {
            // Once one call comes from another thread the flag stays false, so a later correct
            // call can't hide it.
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            received.push_back ({ state, message });
        }

        std::vector<std::pair<int, juce::String>> received;
        bool onMessageThread = true;
    };
}

using OMB = OverlayMessageBroadcaster;

TEST (OverlayMessages, FixedTexts)
{
    // The custom states expect an empty text here, because theirs comes with the send; numbers
    // such as 7 or -1 must give an empty string too.
    const std::pair<int, const char*> cases[] =
    {
        { OMB::AppDataDirectoryNotFound, "The application directory is not found. (The installation seems to be broken. Please reinstall this software.)" },
        { OMB::SamplesNotInstalled, "Please click below to install the samples from the downloaded archive." },
        { OMB::SamplesNotFound, "The sample directory could not be located. \nClick below to choose the sample folder." },
        { OMB::IllegalBufferSize, "The audio buffer size should be a multiple of 8. Please adjust your audio settings" },
        { OMB::CriticalCustomErrorMessage, "" },
        { OMB::CustomErrorMessage, "" },
        { OMB::CustomInformation, "" },
        { 1, "" }, { 7, "" }, { 14, "" }, { -1, "" },
    };

    for (const auto& [state, text] : cases)
        EXPECT_EQ (OMB::getOverlayTextMessage (state), juce::String (text)) << state;
}

TEST (OverlayMessages, SendsFromAnyThreadEachReachTheListenersOnTheMessageThread)
{
    OMB broadcaster;
    // Declared after the broadcaster, the recorder is destroyed first while still registered, so
    // the broadcaster outlives its listener here.
    overlayTest::Recorder recorder;
    broadcaster.addOverlayListener (&recorder);

    // A sample folder that is missing, then the map's own error: neither hides the other. A
    // state sent twice before the delivery arrives once, with its last text, where it was
    // first sent.
    std::thread ([&]
    {
        broadcaster.sendOverlayMessage (OMB::SamplesNotFound, {});
        broadcaster.sendOverlayMessage (OMB::CustomErrorMessage, "Sample map not found");
        broadcaster.sendOverlayMessage (OMB::SamplesNotFound, "again");
    }).join();

    // The join has finished all three sends, so an empty log shows that sending only queues and
    // doesn't call listeners from the sending thread.
    EXPECT_TRUE (recorder.received.empty());
    dispatchPendingMessages();

    // Three sends make two entries: SamplesNotFound keeps its first place but carries "again", and
    // CustomErrorMessage follows. The assertion stops the test before the indexing below could run
    // past the end.
    ASSERT_EQ (recorder.received.size(), 2u);
    EXPECT_EQ (recorder.received[0].first, (int) OMB::SamplesNotFound);
    EXPECT_EQ (recorder.received[0].second, "again");
    EXPECT_EQ (recorder.received[1].first, (int) OMB::CustomErrorMessage);
    EXPECT_EQ (recorder.received[1].second, "Sample map not found");
    EXPECT_TRUE (recorder.onMessageThread);

    // The current state is the last one sent.
    EXPECT_EQ (broadcaster.getCurrentOverlayState(), (int) OMB::SamplesNotFound);

    // What was delivered is not delivered again.
    dispatchPendingMessages();
    EXPECT_EQ (recorder.received.size(), 2u);
}

TEST (OverlayMessages, CriticalErrorIsFinal)
{
    OMB broadcaster;
    overlayTest::Recorder recorder;
    broadcaster.addOverlayListener (&recorder);

    broadcaster.sendOverlayMessage (OMB::CriticalCustomErrorMessage, "Preset browser failed");
    // Delivers the critical state on its own, so the later send meets one that has already reached
    // the listener.
    dispatchPendingMessages();
    broadcaster.sendOverlayMessage (OMB::SamplesNotFound, {});
    dispatchPendingMessages();

    // The later SamplesNotFound adds no entry and replaces neither the current state nor its
    // message.
    ASSERT_EQ (recorder.received.size(), 1u);
    EXPECT_EQ (broadcaster.getCurrentOverlayState(), (int) OMB::CriticalCustomErrorMessage);
    EXPECT_EQ (broadcaster.getCurrentOverlayMessage(), "Preset browser failed");
}

TEST (OverlayMessages, ListenersRegisterOnceAndDeadOnesAreDropped)
{
    OMB broadcaster;
    overlayTest::Recorder kept;
    auto dying = std::make_unique<overlayTest::Recorder>();

    broadcaster.addOverlayListener (&kept);
    broadcaster.addOverlayListener (&kept);
    broadcaster.addOverlayListener (dying.get());
    // Destroys a listener that was never removed; the next delivery has to skip it rather than
    // call through a dangling pointer.
    dying.reset();

    broadcaster.sendOverlayMessage (OMB::CustomInformation, "Loaded");
    dispatchPendingMessages();
    // A second registration of the same listener would show up here as two entries.
    EXPECT_EQ (kept.received.size(), 1u);

    // One removal is enough although the listener was added twice, so the count stays at 1 after
    // the next send.
    broadcaster.removeOverlayListener (&kept);
    broadcaster.sendOverlayMessage (OMB::CustomInformation, "Again");
    dispatchPendingMessages();
    EXPECT_EQ (kept.received.size(), 1u);
}

} // namespace kobu::test
