// The routing matrix under threads: an audio thread reads the connections and writes peaks
// while another thread edits and restores the matrix. Runs again under ThreadSanitizer.

#include "RoutingMatrixTestHelpers.h"

#include "support/MessageLoop.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

TEST (RoutingMatrixStress, AudioThreadReadsWhileWritersEdit)
{
    CountingRoutable r;
    auto& m = r.getMatrix();
    m.setNumAllowedConnections (2);
    m.addMeterWatcher (0);

    std::atomic<bool> stop { false };
    std::atomic<int> numReads { 0 };

    std::thread audio ([&]
    {
        float values[16] {};
        int sum = 0;

        while (! stop.load())
        {
            values[0] = (float) (sum % 7) * 0.1f;
            m.setPeakValues (values, true);
            sum += r.getLeftSourceChannel() + r.getRightSourceChannel() + m.getNumSourceChannels()
                   + m.getConnectionForSourceChannel (sum & 15);
            ++numReads;
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        m.setNumSourceChannels (2 + (i % 8));
        m.addConnection (i % 8, i % 2);
        m.restoreFromValueTree (matrixTree ({ { "NumSourceChannels", 4 }, { "Channel3", 0 } }));
    }

    EXPECT_TRUE (waitUntil ("the audio thread to read", [&] { return numReads.load() >= 100; }));

    stop = true;
    audio.join();

    EXPECT_EQ (m.getConnectionForSourceChannel (3), 0);
}

} // namespace kobu::test
