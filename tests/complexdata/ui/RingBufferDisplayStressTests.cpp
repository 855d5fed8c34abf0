// Ring-buffer displays against a ring resized on another thread: the resize's synchronous
// event posts the display's refresh to the message thread, which skips a display deleted in
// the meantime; and painting neither waits for the resize nor draws while it holds the ring.
// Run under ThreadSanitizer in the stress leg.

#include "complexdata/GonioMeter.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/ui/OscilloscopeBase.h"
#include "complexdata/ui/simple_gon_display.h"
#include "complexdata/ui/simple_osc_display.h"

#include "support/ComponentImage.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kobu
{

namespace
{
    /** An oscilloscope that counts its refreshes into a counter that outlives it. Like every
        concrete display it leaves its ring first when it goes.
    */
    struct RingDisplayStressScope : public OscilloscopeBase,
                                    public juce::Component
    {
        explicit RingDisplayStressScope (std::atomic<int>& counter) : refreshes (counter) {}

        ~RingDisplayStressScope() override
        {
            detachFromRingBuffer();
            setLookAndFeel (nullptr);
        }

        void refresh() override
        {
            refreshes.fetch_add (1);
            OscilloscopeBase::refresh();
        }

        void paint (juce::Graphics& g) override             { drawWaveform (g); }

        std::atomic<int>& refreshes;
    };
} // namespace

TEST (RingBufferDisplayStress, ADisplayDeletedWhileARefreshIsPostedFromAnotherThreadIsNotCalled)
{
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setRingBufferSize (1, 1024);

    std::atomic<int> keptRefreshes { 0 }, deletedRefreshes { 0 };
    RingDisplayStressScope kept (keptRefreshes);
    kept.setComplexDataUIBase (ring.get());

    for (int round = 0; round < 200; ++round)
    {
        auto doomed = std::make_unique<RingDisplayStressScope> (deletedRefreshes);
        doomed->setComplexDataUIBase (ring.get());
        deletedRefreshes.store (0);
        const int keptBefore = keptRefreshes.load();

        // Resizes on another thread send their event there: both displays post a refresh.
        std::atomic<int> resizes { 0 };
        std::thread resizer ([&]
        {
            for (int i = 0; i < 20; ++i)
            {
                ring->setRingBufferSize (1, (round + i) % 2 == 0 ? 2048 : 1024);
                resizes.fetch_add (1);
            }
        });

        // Odd rounds delete the display while the resizes run, even ones once they are done.
        if (round % 2 == 1)
            ASSERT_TRUE (test::waitUntil ("the first resize", [&] { return resizes.load() > 0; }));
        else
            resizer.join();

        doomed.reset();

        if (resizer.joinable())
            resizer.join();

        ASSERT_EQ (deletedRefreshes.load(), 0) << "a display off the message thread is never refreshed there";

        ASSERT_TRUE (test::runMessageLoopUntil ("the kept display's posted refresh", [&] { return keptRefreshes.load() > keptBefore; }));
        test::dispatchPendingMessages();
        ASSERT_EQ (deletedRefreshes.load(), 0) << "the posted refresh of the deleted display is skipped, round " << round;
    }

    kept.setComplexDataUIBase (nullptr);
}

TEST (RingBufferDisplayStress, PaintingDrawsNothingWhileAnotherThreadHoldsTheRingForAResize)
{
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setPropertyObject (new vantra::analyse::Helpers::GonioMeter (ring.get()));
    ring->setRingBufferSize (2, 1024);

    vantra::analyse::ui::simple_osc_display scope;
    vantra::analyse::ui::simple_gon_display goniometer;
    juce::Component* displays[] = { &scope, &goniometer };
    RingBufferComponentBase* ringDisplays[] = { &scope, &goniometer };

    scope.setComplexDataUIBase (ring.get());
    goniometer.setComplexDataUIBase (ring.get());
    goniometer.setColour (RingBufferComponentBase::bgColour, juce::Colours::transparentBlack);

    for (auto* d : displays)
        ASSERT_TRUE (test::isPaintedIn (test::paintIntoImage (*d))) << "the grid of a silent ring";

    // A mono signal at 0.8, shown by both: the scope's fill above its centre line, the
    // goniometer's dots high on its vertical centre line. No grid, to see the signal alone.
    std::vector<float> signal (1024, 0.8f);
    const float* channels[] = { signal.data(), signal.data() };
    ring->write (channels, 2, 1024);

    const juce::Point<int> signalPixels[] = { { 150, 30 }, { 128, 13 } };

    for (auto* d : displays)
    {
        d->setColour (RingBufferComponentBase::itemColour1, juce::Colours::white);
        d->setColour (RingBufferComponentBase::itemColour2, juce::Colours::transparentBlack);
    }

    for (auto* d : ringDisplays)
        d->refresh();

    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (test::isPaintedIn (test::paintIntoImage (*displays[i]), { signalPixels[i].x, signalPixels[i].y, 1, 1 })) << i;

    // Another thread takes the ring's write side, as a resize does, and keeps it until told.
    std::atomic<bool> held { false }, release { false };
    std::thread writer ([&]
    {
        ReadWriteSpinLock::ScopedWriteLock sl (ring->getDataLock());
        held.store (true);

        while (! release.load())
            std::this_thread::yield();
    });

    ASSERT_TRUE (test::waitUntil ("the other thread to hold the ring", [&] { return held.load(); }));

    for (auto* d : displays)
        EXPECT_FALSE (test::isPaintedIn (test::paintIntoImage (*d))) << "the paint is skipped, without waiting";

    // A refresh meanwhile cannot read the ring: the displays keep what they showed.
    for (auto* d : ringDisplays)
        d->refresh();

    release.store (true);
    writer.join();

    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE (test::isPaintedIn (test::paintIntoImage (*displays[i]), { signalPixels[i].x, signalPixels[i].y, 1, 1 }))
            << "display " << i << " draws its previous copy again once the ring is free";
}

} // namespace kobu
