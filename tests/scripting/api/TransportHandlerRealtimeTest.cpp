// The synchronous callbacks of a "TransportHandler" as the audio thread calls them: once the
// thread has made its per-thread records, tempo, transport, signature, beat and grid changes
// reach the script's inline functions without a heap call (and, in the build with
// RealtimeSanitizer, without allocating, locking or waiting).

#include "../api/ScriptApiTestHelpers.h"

#include "update/RealtimeContext.h"
#include "scripting/api/ScriptingApiTransportHandler.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

// Calls a transport handler's change methods on a host audio thread and counts the heap calls made
// on the way into the script. SetUp binds five inline functions synchronously; they add to the
// register calls and, except for onTransport, write what they were given to last. The test thread
// reads both back through eval once the audio thread has finished its call, so a change that never
// reached the script fails as well as one that allocates.
class ScriptTransportHandlerRealtimeTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        setCallback (Callback::onInit, "reg calls = 0;\n"
                                       "reg last = 0;\n"
                                       "const var th = Engine.createTransportHandler();\n"
                                       "inline function onTempo(bpm) { calls = calls + 1; last = bpm; }\n"
                                       "inline function onTransport(isPlaying) { calls = calls + 1; }\n"
                                       "inline function onSignature(n, d) { calls = calls + 1; last = n * 10 + d; }\n"
                                       "inline function onBeat(index, isNewBar) { calls = calls + 1; last = index; }\n"
                                       "inline function onGrid(index, timestamp, first) { calls = calls + 1; last = timestamp; }\n"
                                       "th.setOnTempoChange(SyncNotification, onTempo);\n"
                                       "th.setOnTransportChange(SyncNotification, onTransport);\n"
                                       "th.setOnSignatureChange(SyncNotification, onSignature);\n"
                                       "th.setOnBeatChange(SyncNotification, onBeat);\n"
                                       "th.setOnGridChange(SyncNotification, onGrid);\n");
        ASSERT_TRUE (compile().r.wasOk());

        // The script's const th holds the reference that keeps this plain pointer valid through
        // the test.
        handler = dynamic_cast<ScriptingApi::TransportHandler*> (eval ("th").getObject());
        ASSERT_NE (handler, nullptr);
    }

    ScriptingApi::TransportHandler* handler = nullptr;
};

TEST_F (ScriptTransportHandlerRealtimeTest, SynchronousCallbacksTouchNoHeapOnTheAudioThread)
{
    struct Case { const char* what; std::function<void (ScriptingApi::TransportHandler&)> change; double last; };

    // The order of the rows matters: the transport function leaves last alone, so its row expects
    // the 133 of the tempo row before it. The signature row packs both numbers, 7 * 10 + 8 = 78,
    // and the grid row expects the timestamp 256, not the index 5.
    const Case cases[] = {
        { "tempo",     [] (auto& h) { h.tempoChanged (133.0); },                 133.0 },
        { "transport", [] (auto& h) { h.onTransportChange (true, 4.0); },        133.0 },
        { "signature", [] (auto& h) { h.onSignatureChange (7, 8); },             78.0 },
        { "beat",      [] (auto& h) { h.onBeatChange (3, true); },               3.0 },
        { "grid",      [] (auto& h) { h.onGridChange (5, 256, false); },         256.0 },
    };

    HostAudioThread audioThread;
    int numHeapCalls = -1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto callsBefore = (int) eval ("calls");

        // The first call of the thread makes its per-thread records; the later ones count.
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE (audioThread.call ([&]
            {
                ScopedAllocationCounter heapCalls;

                if (i == 0)
                {
                    c.change (*handler);
                }
                else
                {
                    // From the second call on, the change runs inside the realtime context; the
                    // first stays outside because it may still allocate.
                    ScopedRealtimeContext realtime;
                    c.change (*handler);
                }

                // Read while the counter is in scope but compared on the test thread, so the
                // check's own work is not counted.
                numHeapCalls = heapCalls.getCount();
            })) << "the call never ended";

            if (i > 0 && ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (numHeapCalls, 0) << "call " << i;
            }
        }

        // A difference, since registering the callbacks can already have called some of them.
        EXPECT_EQ ((int) eval ("calls"), callsBefore + 3);
        EXPECT_DOUBLE_EQ ((double) eval ("last"), c.last);
    }
}

} // namespace kobu::test
