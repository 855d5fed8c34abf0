// The flexible AHDSR envelope and the envelope family's voice nodes over the realtime table: block sizes 1 to 8192 at rates
// from 22,050 to 192,000 Hz, interpreted and compiled alike, with a voice handler whose
// resetter is reached while processing: no NaN, the same samples in both forms, and no heap
// once prepared (the heap-call counter here, RealtimeSanitizer in its build).

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/RealtimeFormsTable.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/envelope/Factory.h"
#include "nodegraph/envelope/extra_mod_gate.h"
#include "nodegraph/envelope/flex_ahdsr.h"
#include "nodegraph/envelope/global_mod_gate.h"
#include "nodegraph/envelope/silent_killer.h"
#include "nodegraph/envelope/voice_manager.h"

#include "nodegraph/envelope/RecordingResetter.h"

#include <gtest/gtest.h>

namespace vantra::envelope_tests
{

namespace
{
    /** The values sent while processing: 0 for every parameter (a kill request, the lowest
        threshold, the silent killer off, the gate's slot 0).
    */
    struct Lowest
    {
        double operator() (const parameter::Definition& p) const  { return p.descriptor.min; }
    };

    /** A source of the gate's kind whose every slot reports a finished voice. */
    struct FinishedVoices : public kobu::runtime_target::source_base
    {
        FinishedVoices (int t, int h) : type (t), hash (h)
        {
            std::fill (std::begin (states), std::end (states), (uint8_t) 3);

            for (auto& slot : signal.slots)
            {
                slot.readerData = this;
                slot.reader = [] (modulation::SlotValue& v, void* d, const kobu::KobuEvent*, bool)
                {
                    v.kind = 1;
                    v.voiceStates = static_cast<FinishedVoices*> (d)->states;
                };
            }
        }

        int getRuntimeHash() const override     { return hash; }
        int getType() const override            { return type; }

        template <typename Gate>
        void operator() (Gate& g)
        {
            kobu::runtime_target::connection c;
            c.source = this;
            g.getRuntimeTarget()->handleConnectionMessage (true, c);
            g.onValue (signal);
        }

        const int type, hash;
        uint8_t states[256] {};
        modulation::SignalSource signal;
    };
} // namespace

TEST (FlexAndVoiceNodeRealtime, VoiceNodesRunTheTableWithoutTheHeap)
{
    using namespace realtime_table;
    NodePropertyRegistry::ScopedReference registry;

    RecordingResetter resetter;
    brel::Types::PolyHandler handler (true);
    handler.setVoiceResetter (&resetter);
    handler.setVoiceIndex (3);

    compareForms<envelope::voice_manager> ("voice_manager", nullptr, NoSetUp{}, Lowest{}, 0.5f, &handler);
    EXPECT_GT (resetter.numResets, 0) << "\"Kill Voice\" 0 reached the resetter";

    resetter.numResets = 0;
    compareForms<envelope::silent_killer<1>> ("silent_killer", nullptr, NoSetUp{}, DefaultValues{}, 0.0f, &handler);
    compareForms<envelope::silent_killer<256>> ("silent_killer, 256 voices", nullptr, NoSetUp{}, Lowest{}, 0.0f, &handler);
    compareForms<envelope::silent_killer<256>> ("silent_killer, 256 voices, signal", nullptr, NoSetUp{}, DefaultValues{}, 0.5f, &handler);
    EXPECT_EQ (resetter.numResets, 0) << "the note of the table's audio path is held throughout";
}

TEST (FlexAndVoiceNodeRealtime, ModulatorGatesRunTheTableWithoutTheHeap)
{
    using namespace realtime_table;
    NodePropertyRegistry::ScopedReference registry;

    FinishedVoices extra (5, 5000), global (4, 1);
    compareForms<envelope::extra_mod_gate<1>> ("extra_mod_gate", nullptr, extra);
    compareForms<envelope::extra_mod_gate<256>> ("extra_mod_gate, 256 voices", nullptr, extra, Lowest{});
    compareForms<envelope::global_mod_gate<1>> ("global_mod_gate", nullptr, global);
    compareForms<envelope::global_mod_gate<256>> ("global_mod_gate, 256 voices", nullptr, global);
}

namespace
{
    /** The values sent while processing: short times (0.5 ms), so that every stage runs
        within the table's blocks, levels and curves 0.7, and the given mode.
    */
    struct ShortStages
    {
        double operator() (const parameter::Definition& p) const
        {
            switch (p.descriptor.index)
            {
                case 0: case 1: case 2: case 4:  return 0.5;
                case 5:                          return (double) mode;
                default:                         return 0.7;
            }
        }

        int mode = 1;
    };
} // namespace

TEST (FlexAndVoiceNodeRealtime, FlexAhdsrRunsTheTableWithoutTheHeap)
{
    using namespace realtime_table;
    using P = parameter::dynamic_list;
    using H = envelope::Factory::parameter_handler;
    NodePropertyRegistry::ScopedReference registry;

    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    const brel::ExternalData display (ring.get());

    compareForms<envelope::flex_ahdsr<1, P, H>> ("flex_ahdsr", &display);
    compareForms<envelope::flex_ahdsr<256, P, H>> ("flex_ahdsr, 256 voices", &display);
    compareForms<envelope::flex_ahdsr<1, P, H>> ("flex_ahdsr, short stages, Trigger", &display, NoSetUp{}, ShortStages { 0 });
    compareForms<envelope::flex_ahdsr<1, P, H>> ("flex_ahdsr, short stages, Note", &display, NoSetUp{}, ShortStages { 1 });
    compareForms<envelope::flex_ahdsr<256, P, H>> ("flex_ahdsr, 256 voices, short stages, Loop", nullptr, NoSetUp{}, ShortStages { 2 });
}

} // namespace vantra::envelope_tests
