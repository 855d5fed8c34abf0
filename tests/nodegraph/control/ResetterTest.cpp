// The resetter: every call of its "Value" sends 0 and then 1 at once, in the network's cable
// node and in the compiled form with a fixed output.

#include "LogicNodeNetwork.h"
#include "ControlTestHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/resetter.h"
#include "nodegraph/interpreted/InterpretedCableNode.h"
#include "nodegraph/parameter/plain.h"

#include <gtest/gtest.h>

namespace vantra::control
{

using namespace controltest;

// The zero has to come first: a gate that already stands at 1 only sees an edge if it falls to 0
// before it rises again.
TEST (ResetterNode, EveryValueSendsZeroThenOne)
{
    NodePropertyRegistry::ScopedReference registry;
    LogicNodeNetwork net;
    auto* n = static_cast<InterpretedCableNode*> (net.create ("resetter"));
    ASSERT_NE (n, nullptr);

    ValueRecorder recorder;
    recorder.connect (*n->getParameterHolder());

    auto& object = *static_cast<resetter<parameter::dynamic_base_holder>*> (n->getObjectPtr());
    // Read after creation, so the check below measures only the calls of the loop, wherever the
    // counter stands by then.
    const auto counterBefore = object.getFlashCounter();

    // Whatever the value, and also when it repeats.
    for (const double v : { 0.7, 0.0, 0.0 })
    {
        SCOPED_TRACE (v);
        // Without this the second pass would find four values, the pulse of 0.7 followed by its
        // own.
        recorder.clear();
        n->getOpaqueNode().setParameter (0, v);
        // The order of the recorded values counts too. The second 0.0 also shows that an unchanged
        // input is not filtered out.
        EXPECT_EQ (recorder.get(), (std::vector<double> { 0.0, 1.0 }));
    }

    // The counter goes up once per call and not once per value sent: three calls send six values
    // and add 3.
    EXPECT_EQ (object.getFlashCounter(), counterBefore + 3);
    EXPECT_DOUBLE_EQ (n->getParameterHolder()->getDisplayValue(), 1.0);
}

TEST (ResetterNode, WithoutTargetTheOutputKeepsOne)
{
    NodePropertyRegistry::ScopedReference registry;
    resetter<parameter::dynamic_base_holder> r;
    // Nothing is connected to the output here, so the holder itself has to remember the last value
    // of the pulse, which is 1 and not the input of 0.3.
    r.setParameter<0> (0.3);
    EXPECT_DOUBLE_EQ (r.getParameter().getDisplayValue(), 1.0);
}

TEST (ResetterNode, CreationSetsItsFlagsAndRegistrations)
{
    NodePropertyRegistry::ScopedReference registry;
    LogicNodeNetwork net;
    auto* n = static_cast<InterpretedCableNode*> (net.create ("resetter"));

    EXPECT_EQ (n->getNodeDescription(), "Sends an inverted impulse (0,1) to reset gate-like parameters");
    EXPECT_TRUE (n->isNormalisedModulation());
    EXPECT_FALSE (n->isPolyphonic());
    EXPECT_FALSE (n->isProcessingKobuEvent());
    ASSERT_EQ (n->getNumParameters(), 1);
    EXPECT_TRUE (n->getParameterTree (0).isValid());
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("resetter", "OutsideSignalPath"));
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("resetter", "IsControlNode"));
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("resetter", "TemplateArgumentIsPolyphonic"));

    // A polyphonic network asking for a polyphonic variant gets the one form there is.
    EXPECT_NE (net.create ("resetter", true), nullptr);
}

namespace resetter_test
{
// Takes the place of a node behind the fixed output and keeps every value in the order it came.
struct GateTarget
{
    // The index is a template argument, so an output that addressed another parameter than 1 would
    // fail to compile instead of failing the test.
    template <int P>
    void setParameter (double v)        { static_assert (P == 1); values.push_back (v); }

    std::vector<double> values;
};
} // namespace resetter_test

using namespace resetter_test;

TEST (ResetterNode, CompiledFormPulsesItsFixedTarget)
{
    NodePropertyRegistry::ScopedReference registry;
    GateTarget gate;
    resetter<parameter::plain<GateTarget, 1>> r;
    // The output has to know its target before the first value is set. The gate is declared before
    // the resetter and so outlives it.
    r.getParameter().connect (gate);

    r.setParameter<0> (0.5);
    EXPECT_EQ (gate.values, (std::vector<double> { 0.0, 1.0 }));
}

} // namespace vantra::control
