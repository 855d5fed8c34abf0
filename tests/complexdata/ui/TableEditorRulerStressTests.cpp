// The ruler of table editors moved from another thread (a script that edits a table hears its
// events on the script thread) while the message thread paints the editors and replaces them:
// every move reaches the message thread, the last position is the one drawn, and a move posted
// for an editor that has gone touches nothing. Run under ThreadSanitizer in the stress leg.

#include "complexdata/Table.h"
#include "complexdata/ui/TableEditor.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace kobu
{

TEST (TableEditorRulerStress, PositionsFromAnotherThreadReachTheRulerOfEditorsThatComeAndGo)
{
    Table::Ptr table (new SampleLookupTable());

    auto makeEditor = [&table]
    {
        auto e = std::make_unique<TableEditor> (nullptr, table.get());
        e->setSize (200, 100);
        e->setVisible (true);
        return e;
    };

    auto editor = makeEditor();

    constexpr int numPositions = 20000;
    std::atomic<int> sent { 0 };

    std::thread sender ([&]
    {
        for (int i = 1; i <= numPositions; ++i)
        {
            // Up to the middle: a new table's editors start at the end.
            table->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.5 * (double) i / (double) numPositions,
                              juce::sendNotificationSync);
            sent.store (i);
        }
    });

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    int rounds = 0;

    while (sent.load() < numPositions || rounds == 0)
    {
        test::dispatchPendingMessages();

        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, false);
        }

        // Now and then the editor is replaced while moves for it may still be posted.
        if (++rounds % 40 == 0)
            editor = makeEditor();
    }

    sender.join();

    ASSERT_TRUE (test::runMessageLoopUntil ("the last position to reach the ruler",
                                            [&] { return editor->getRulerPosition() == 0.5f; }));
    EXPECT_GT (rounds, 0);
}

} // namespace kobu
