#pragma once

// A runtime source of the module tree's kind for the pickup tests: it hands its targets a
// signal table whose slots read buffers of values (or constants) that the test fills, and a
// module that offers it to the nodes of its networks.

#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/modulation/SignalSource.h"
#include "nodegraph/network/DspNetworkHolder.h"

#include <vector>

namespace vantra::pickup_tests
{

struct TestSource : public kobu::runtime_target::source_base
{
    /** A source of the kind and hash, whose values come at the rate. */
    TestSource (int kindToUse, int hashToUse, double rate, int numSlots = 4, int valuesPerBlock = 64)
        : kind (kindToUse), hash (hashToUse), slots ((size_t) numSlots)
    {
        for (auto& s : slots)
        {
            s.values.assign ((size_t) valuesPerBlock, 0.0f);
            s.count = valuesPerBlock;
        }

        signal.sampleRate = rate;
        signal.count = valuesPerBlock;

        for (size_t i = 0; i < slots.size(); ++i)
            signal.slots[i] = { &readSlot, &slots[i] };
    }

    struct Slot
    {
        std::vector<float> values;
        int count = 0;
        bool constant = false;
        float constantValue = 0.0f;
        int numQueriesWithEvent = 0;
        bool lastQueryPolyphonic = false;
    };

    static void readSlot (modulation::SlotValue& r, void* data, const kobu::KobuEvent* e, bool polyphonic)
    {
        auto* s = static_cast<Slot*> (data);
        s->numQueriesWithEvent += e != nullptr ? 1 : 0;
        s->lastQueryPolyphonic = polyphonic;
        r.kind = s->constant ? 1 : 2;
        r.constant = s->constantValue;

        if (! s->constant)
        {
            r.data = s->values.data();
            r.numValues = &s->count;
        }
    }

    /** Fills a slot with values from f (index). */
    template <typename F>
    void fill (int slot, F&& f)
    {
        auto& s = slots[(size_t) slot];

        for (size_t i = 0; i < s.values.size(); ++i)
            s.values[i] = (float) f ((int) i);
    }

    int getRuntimeHash() const override         { return hash; }
    int getType() const override                { return kind; }

    kobu::runtime_target::connection createConnection()
    {
        kobu::runtime_target::connection c;
        c.source = this;
        c.connectFunction = [] (kobu::runtime_target::source_base* s, kobu::runtime_target::target_base* t)
        {
            if (auto* st = dynamic_cast<modulation::signal_target*> (t))
                st->onValue (static_cast<TestSource*> (s)->signal);

            return true;
        };
        c.disconnectFunction = [] (kobu::runtime_target::source_base*, kobu::runtime_target::target_base* t)
        {
            if (auto* st = dynamic_cast<modulation::signal_target*> (t))
                st->onValue ({});

            return true;
        };
        return c;
    }

    void connect (kobu::runtime_target::target_base& t)    { t.handleConnectionMessage (true, createConnection()); }
    void disconnect (kobu::runtime_target::target_base& t) { t.handleConnectionMessage (false, createConnection()); }

    int kind, hash;
    std::vector<Slot> slots;
    modulation::SignalSource signal;
};

/** A module that offers its sources to every runtime target of its networks' nodes. */
struct SourceModule : public DspNetwork::Holder
{
    void connectToRuntimeTargets (OpaqueNode& node, bool shouldAdd) override
    {
        if (auto* t = node.getRuntimeTarget())
            for (auto* s : sources)
                t->handleConnectionMessage (shouldAdd, s->createConnection());
    }

    std::vector<TestSource*> sources;
};

} // namespace vantra::pickup_tests
