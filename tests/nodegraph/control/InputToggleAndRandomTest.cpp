// The input toggle (which input it forwards, when it sends, the records its 256-voice form
// reaches) and the random node (a new number at every trigger, its own sequence per node),
// interpreted and compiled.

#include "ControlNodesINetwork.h"

#include "nodegraph/control/input_toggle.h"
#include "nodegraph/control/random.h"
#include "nodegraph/parameter/plain.h"

#include <algorithm>
#include <set>
#include <vector>
#include <thread>

namespace vantra::control
{

using namespace controltest;

TEST (InputToggleNode, ForwardsTheSelectedInput)
{
    ControlNodesINetwork n (networkXml (nodeXml ("t", "control.input_toggle")));
    ValueRecorder r;
    n.connect ("t", r);
    auto& o = n.opaque ("t");

    EXPECT_EQ (n.node ("t")->getNodeDescription(), "Switch between two input values as modulation signal");
    EXPECT_EQ (n.node ("t")->getParameter (0)->valueNames, juce::StringArray ({ "Input 1", "Input 2" }));
    EXPECT_FALSE (dynamic_cast<ModulationSourceNode*> (n.node ("t"))->isNormalisedModulation());
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("input_toggle", "UseUnnormalisedModulation"));

    o.setParameter (0, 0.49);
    o.setParameter (1, 3.0);
    o.setParameter (2, 7.0);
    EXPECT_EQ (r.get(), (std::vector<double> { 0.0, 3.0 })) << "Value2 stored silently";

    r.clear();
    o.setParameter (0, 0.5);
    o.setParameter (0, 0.5);
    EXPECT_EQ (r.get(), (std::vector<double> { 7.0, 7.0 })) << "Input always sends";

    r.clear();
    o.setParameter (1, 4.0);
    o.setParameter (0, std::nan (""));
    EXPECT_EQ (r.get(), std::vector<double> { 7.0 }) << "no number selects Value2";
}

TEST (InputToggleNode, The256VoiceFormChangesOnlyTheCurrentVoicesRecord)
{
    NodePropertyRegistry::ScopedReference registry;
    input_toggle<256, parameter::dynamic_base_holder> t;
    ValueRecorder r;
    r.connect (t.getParameter());

    // Before a prepare every change reaches all records.
    t.setParameter<0> (0.0);
    EXPECT_EQ (r.numValues, 256);

    brel::Types::PolyHandler voice { true };
    voice.setVoiceIndex (3);
    t.prepare ({ 44100.0, 512, 2, &voice });
    r.clear();
    t.setParameter<1> (0.9);
    EXPECT_EQ (r.get(), std::vector<double> { 0.9 });
    EXPECT_EQ (t.getRecord (3).value1, 0.9);
    EXPECT_EQ (t.getRecord (2).value1, 0.0);
    EXPECT_EQ (t.getRecord (4).value1, 0.0);
    EXPECT_EQ (t.getCurrentVoice(), 3);

    voice.setVoiceIndex (5);
    t.setParameter<0> (1.0);
    EXPECT_FALSE (t.getRecord (5).useValue1);
    EXPECT_TRUE (t.getRecord (3).useValue1);

    // Outside a voice: every record, one send per record that forwards Value1.
    voice.setVoiceIndex (-1);
    r.clear();
    t.setParameter<1> (0.2);
    EXPECT_EQ (r.numValues, 255);

    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (t.getRecord (i).value1, 0.2);

    EXPECT_EQ (t.getUIData(), &t.getRecord (0));
}


TEST (InputToggleNode, CompiledFormSendsIntoItsFixedTarget)
{
    NodePropertyRegistry::ScopedReference registry;
    FixedTarget<0> target;
    input_toggle<1, parameter::plain<FixedTarget<0>, 0>> t;
    t.getParameter().connect (target);
    t.setParameter<2> (5.0);
    t.setParameter<0> (1.0);
    EXPECT_EQ (target.values, (std::vector<double> { 5.0, 5.0 }));
}

//==============================================================================
TEST (RandomNode, EveryTriggerSendsANewNumberInZeroToOne)
{
    ControlNodesINetwork n (networkXml (nodeXml ("r", "control.random") + nodeXml ("s", "control.random")));
    ValueRecorder a, b;
    n.connect ("r", a);
    n.connect ("s", b);

    EXPECT_EQ (n.node ("r")->getNodeDescription(), "creates a random value");
    EXPECT_TRUE (dynamic_cast<ModulationSourceNode*> (n.node ("r"))->isNormalisedModulation());

    for (int i = 0; i < 20; ++i)
    {
        n.opaque ("r").setParameter (0, 0.3);
        n.opaque ("s").setParameter (0, 0.3);
    }

    ASSERT_EQ (a.numValues, 20);
    const auto first = a.get(), second = b.get();
    EXPECT_EQ (std::set<double> (first.begin(), first.end()).size(), 20u) << "the same trigger, new numbers";
    EXPECT_NE (first, second) << "each node its own sequence";

    for (const auto v : first)
        EXPECT_TRUE (v >= 0.0 && v < 1.0) << v;
}

TEST (RandomNode, TwoThreadsDrawDistinctNumbersOfTheSequence)
{
    NodePropertyRegistry::ScopedReference registry;
    random<parameter::dynamic_base_holder> node;
    node.setSeed (4711);

    std::vector<double> x (2000), y (2000);

    std::thread t1 ([&] { for (auto& v : x) v = node.nextDouble(); });
    std::thread t2 ([&] { for (auto& v : y) v = node.nextDouble(); });
    t1.join();
    t2.join();

    // Between them the two threads drew exactly the first 4000 numbers of the sequence, each
    // once. (The numbers are 32 bits wide, so two steps may give one number: the draws are
    // compared with the sequence itself, not checked for repeats.)
    random<parameter::dynamic_base_holder> reference;
    reference.setSeed (4711);

    std::vector<double> drawn (x);
    drawn.insert (drawn.end(), y.begin(), y.end());

    std::vector<double> expected;

    for (int i = 0; i < 4000; ++i)
        expected.push_back (reference.nextDouble());

    std::sort (drawn.begin(), drawn.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (drawn, expected) << "no step of the sequence is taken twice or skipped";
}

} // namespace vantra::control
