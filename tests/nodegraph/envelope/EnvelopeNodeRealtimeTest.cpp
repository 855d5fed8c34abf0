// The attack/release and AHDSR envelopes in one voice and 256, interpreted (behind the opaque
// node) and compiled (the class itself), connected to a display buffer, over every block size
// from 1 to 8192 at every rate from 22,050 to 192,000 Hz: a note, blocks, parameter changes
// (which post display events) and frames give the same samples in both forms, no NaN, and
// once prepared no heap call and no waiting (the heap-call counter here, RealtimeSanitizer in
// its build).

#include "../core/RealtimeFormsTable.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/dynamic_list.h"
#include "nodegraph/envelope/ahdsr.h"
#include "nodegraph/envelope/simple_ar.h"
#include "complexdata/SimpleRingBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vantra::envelope_realtime_tests
{

using namespace realtime_table;
using P = parameter::dynamic_list;

namespace
{
    /** Short times, an open gate, curves off the middle: every stage runs within the blocks. */
    struct ShortTimes
    {
        static constexpr uint8_t timeConverter = 2;     // "Time"

        double operator() (const parameter::Definition& p) const
        {
            // Called on the audio path: plain comparisons, no strings made.
            const char* name = p.descriptor.id;

            if (std::strcmp (name, "Gate") == 0 || std::strcmp (name, "Retrigger") == 0)
                return 1.0;

            if (std::strcmp (name, "AttackCurve") == 0)
                return 0.495;

            if (p.descriptor.textConverterMode == timeConverter)
                return 1.5;

            return 0.5 * ((double) p.descriptor.defaultValue + (double) p.descriptor.max);
        }
    };

    template <typename T>
    void compareEnvelopeForms (const char* name, const brel::ExternalData* display)
    {
        compareForms<T> (name, display);
        compareForms<T> (name, display, NoSetUp{}, ShortTimes{});
    }
} // namespace

TEST (EnvelopeNodeRealtime, InterpretedAndCompiledFormsGiveTheSameSamplesWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;
    ASSERT_EQ (parameter::Descriptor::getTextConverterModeIndex ("Time"), (int) ShortTimes::timeConverter);

    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    const brel::ExternalData display (ring.get());

    compareEnvelopeForms<envelope::simple_ar<1, P>> ("simple_ar", &display);
    compareEnvelopeForms<envelope::simple_ar<256, P>> ("simple_ar, 256 voices", &display);

    kobu::SimpleRingBuffer::Ptr ahdsrRing (new kobu::SimpleRingBuffer());
    const brel::ExternalData ahdsrDisplay (ahdsrRing.get());

    compareEnvelopeForms<envelope::ahdsr<1, P>> ("ahdsr", &ahdsrDisplay);
    compareEnvelopeForms<envelope::ahdsr<256, P>> ("ahdsr, 256 voices", &ahdsrDisplay);
}

} // namespace vantra::envelope_realtime_tests
