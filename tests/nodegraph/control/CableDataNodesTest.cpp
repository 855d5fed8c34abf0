// The pack, table, branch and forwarding nodes of the control family: their place in the
// family's table, the lookups of the cable table and the cable pack, the slider bank's
// products (kept over a rebuild of its outputs), the branch cable's selection, the pack
// resizer's rounding and its hand-over to the message thread, and the pack writers (one read
// lock per write, a pack that cannot take N sliders asked once).

#include "CableDataNodesNetwork.h"
#include "ControlNetworkHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/Factory.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace vantra::control
{

using namespace controltest;
using control_tests::ControlNetwork;
using control_tests::nodeTree;
using control_tests::switchTargets;

namespace
{
    juce::StringArray idsOf (const juce::Array<NodeFactory::Item>& items)
    {
        juce::StringArray ids;

        for (const auto& item : items)
            ids.add (item.id.toString());

        return ids;
    }

    // The cast to a reference throws std::bad_cast if the node is no modulation source. A missing
    // holder is reported as a failure and leaves the recorder unconnected, so later checks on its
    // values fail too instead of crashing.
    ValueRecorder& connectRecorder (NodeBase* node, ValueRecorder& r)
    {
        auto* holder = dynamic_cast<ModulationSourceNode&> (*node).getParameterHolder();
        EXPECT_NE (holder, nullptr);

        if (holder != nullptr)
            r.connect (*holder);

        return r;
    }
} // namespace

//==============================================================================
TEST (CableDataNodes, StandInTheFamilyTableBetweenTheLogicNodesAndRandom)
{
    NodePropertyRegistry::ScopedReference registry;
    Factory f (nullptr);

    const auto mono = idsOf (f.getMonoNodes());
    const juce::StringArray expected { "pack_resizer", "branch_cable", "pack2_writer", "pack3_writer", "pack4_writer",
                                       "pack5_writer", "pack6_writer", "pack7_writer", "pack8_writer", "sliderbank",
                                       "cable_pack", "cable_table", "normaliser", "unscaler", "locked_mod",
                                       "locked_mod_unscaled", "random" };

    // indexOf gives -1 for a missing id. The position must also be above 0, because the entry
    // before it is read further down as mono[first - 1].
    const int first = mono.indexOf ("pack_resizer");
    ASSERT_GT (first, 0);

    juce::StringArray run;

    // The end is limited to the size of the list, so a family table that stops early gives a
    // shorter run and a readable mismatch rather than a read past its end.
    for (int i = first; i < juce::jmin (mono.size(), first + expected.size()); ++i)
        run.add (mono[i]);

    EXPECT_EQ (run.joinIntoString (" "), expected.joinIntoString (" "));
    EXPECT_EQ (mono[first - 1], "delay_cable") << "after the logic nodes";
    EXPECT_TRUE (idsOf (f.getPolyNodes()).contains ("branch_cable"));
    EXPECT_FALSE (idsOf (f.getPolyNodes()).contains ("sliderbank"));
}

TEST (CableDataNodes, AnUnscaledParameterNameIsRegisteredOnce)
{
    NodePropertyRegistry::ScopedReference registry;

    NodePropertyRegistry::addUnscaledParameter ("some_node", "Value");
    NodePropertyRegistry::addUnscaledParameter ("some_node", "Value");
    NodePropertyRegistry::addUnscaledParameter ("some_node", "Add");
    EXPECT_EQ (NodePropertyRegistry::getUnscaledParameters ("some_node").joinIntoString (","), "Value,Add");

    // Every node and every voice of a 256-voice node enters its names again.
    DspNetwork poly (juce::ValueTree ("Network"), nullptr, true);

    // Three nodes of each kind are created in a polyphonic network, so the names are entered many
    // times over. The lists must still hold one entry per name, in the order of first
    // registration.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NE (poly.createFromValueTree (true, nodeTree ("u" + juce::String (i), "control.unscaler")), nullptr);
        EXPECT_NE (poly.createFromValueTree (true, nodeTree ("t" + juce::String (i), "control.input_toggle")), nullptr);
    }

    EXPECT_EQ (NodePropertyRegistry::getUnscaledParameters ("unscaler").joinIntoString (","), "Value");
    EXPECT_EQ (NodePropertyRegistry::getUnscaledParameters ("input_toggle").joinIntoString (","), "Value1,Value2");
}

//==============================================================================
TEST (ForwardingNodes, SendEveryValueUnchangedAndTellTheNetworkHowToScaleIt)
{
    // The normalised flag decides four checks for each node: the answer of
    // isNormalisedModulation() directly, and, inverted, the "UseUnnormalisedModulation" property
    // and the entry of "Value" among the unscaled parameters. These have to agree, or the network
    // would scale a value the node means as raw.
    const struct { const char* id; const char* description; bool normalised; } cases[] = {
        { "unscaler", "forwards the raw parameter value", false },
        { "normaliser", "normalises the input value", true },
        { "locked_mod", "Adds a scaled modulation dragger to its immediate locked node container parent", true },
        { "locked_mod_unscaled", "Adds a unscaled modulation dragger to its immediate locked node container parent", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        ControlNetwork net;
        auto* node = net.add (nodeTree ("n", juce::String ("control.") + c.id));
        ASSERT_NE (node, nullptr);

        EXPECT_EQ (node->getNodeDescription(), c.description);
        ASSERT_EQ (node->getNumParameters(), 1);
        EXPECT_EQ (node->getParameter (0)->getId(), "Value");
        EXPECT_EQ (dynamic_cast<ModulationSourceNode&> (*node).isNormalisedModulation(), c.normalised);
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (c.id, "IsControlNode"));
        EXPECT_TRUE (NodePropertyRegistry::hasProperty (c.id, "OutsideSignalPath"));
        EXPECT_EQ (NodePropertyRegistry::hasProperty (c.id, "UseUnnormalisedModulation"), ! c.normalised);
        EXPECT_EQ (NodePropertyRegistry::getUnscaledParameters (c.id).contains ("Value"), ! c.normalised);

        ValueRecorder r;
        connectRecorder (node, r);

        // The second 0.5 would be missing if equal values were filtered out, and 2.0 and 440.0
        // would come out changed if the node clamped to 0..1.
        for (const double v : { 2.0, 0.5, 0.5, 440.0 })
            setRaw (node, 0, v);

        EXPECT_EQ (r.get(), (std::vector<double> { 2.0, 0.5, 0.5, 440.0 })) << "not clamped, sent every time";
    }
}

//==============================================================================
TEST (CableTable, InterpolatesTheCurveAndMarksTheRawInput)
{
    NodePropertyRegistry::ScopedReference registry;
    juce::ReferenceCountedObjectPtr<kobu::SampleLookupTable> table (new kobu::SampleLookupTable());

    // The ramp runs from 1.0 at index 0 to 256.5 at index 511 in steps of 0.5. Each value occurs
    // once and is exact as a float, so a result tells which index was read.
    std::array<float, 512> values {};

    for (int i = 0; i < 512; ++i)
        values[(size_t) i] = (float) i * 0.5f + 1.0f;

    // The block is filled in by hand: the samples come from the local array, while the table
    // object only receives the display position. That lets the test edit the curve or shorten the
    // block without touching the table.
    brel::ExternalData d;
    d.dataType = brel::ExternalData::DataType::Table;
    d.numSamples = 512;
    d.numChannels = 1;
    d.data = values.data();
    d.obj = table.get();

    cable_table<H> node;
    ValueRecorder r;
    r.connect (node.getParameter());

    // An input that arrives before any table is dropped, unlike in the cable pack, which keeps it.
    // The first hand-over below therefore looks up 0 and sends 1.0, not the value for 0.7.
    node.setValue (0.7);
    EXPECT_EQ (r.numValues, 0) << "no table yet: nothing sent";
    EXPECT_EQ (node.getLastInput(), 0.0) << "and the input not kept";

    node.setExternalData (d, 0);
    EXPECT_EQ (r.get(), (std::vector<double> { 1.0 })) << "the first table sends the lookup of 0";

    auto valueAt = [&] (int i) { return (double) values[(size_t) i]; };
    // Worked by hand for x = 0.3: the position is 512 * 0.3 = 153.6, so the result lies 0.6 of the
    // way from 77.5 (index 153) to 78.0 (index 154), about 77.8. The casts to float repeat the
    // rounding of the lookup, so that the comparison can be exact.
    const double t03 = 512.0 * 0.3;
    const auto f03 = (double) (float) (t03 - 153.0);
    const auto v03 = (double) (float) (valueAt (153) + (valueAt (154) - valueAt (153)) * f03);

    // The input is scaled by the number of samples, not by the last index: 0.5 lands exactly on
    // 256, and 1.0 lands on 512 and is limited to 511. 1.0e300 is beyond what an int can hold and
    // must still give the last value.
    const struct { double x; double expected; } cases[] = {
        { 0.0, valueAt (0) }, { 1.0, valueAt (511) }, { 0.5, valueAt (256) }, { 0.3, v03 },
        { 1.5, valueAt (511) }, { -0.5, valueAt (0) }, { 1.0e300, valueAt (511) },
    };

    for (const auto& c : cases)
    {
        r.clear();
        node.setValue (c.x);
        ASSERT_EQ (r.numValues, 1) << c.x;
        EXPECT_EQ (r.values[0], c.expected) << c.x;
        EXPECT_FLOAT_EQ (table->getLastDisplayIndex(), (float) c.x) << "the raw input is the position";
    }

    // An edit hands the table over again: the last input is looked up on the new values.
    node.setValue (0.5);
    // Drops the value sent for 0.5, so that what is recorded next comes from the hand-over alone.
    r.clear();
    values[256] = 9.0f;
    node.setExternalData (d, 0);
    EXPECT_EQ (r.get(), (std::vector<double> { 9.0 }));

    // A block shorter than the curve is read up to its last value, not past it; a NaN input
    // is ignored.
    d.numSamples = 4;
    // This hand-over sends the last input, 0.5, once more on the short block. The clear() after it
    // removes that value from the comparison.
    node.setExternalData (d, 0);
    r.clear();
    // With 4 samples, 1.0 lands on position 4 and is limited to index 3, whose value is 2.5. The
    // NaN after it must add no second entry.
    node.setValue (1.0);
    node.setValue (std::nan (""));
    EXPECT_EQ (r.get(), (std::vector<double> { valueAt (3) }));
}

TEST (CablePack, SendsTheSliderOfEachStepAndShowsItsIndex)
{
    ControlNetwork net;
    auto* node = net.add (nodeTree ("cp", "control.cable_pack"));
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getNodeDescription(), "Uses a slider pack to modify a modulation signal");

    auto* pack = packOf<CablePackNode> (node);
    ASSERT_NE (pack, nullptr);
    fillPack (*pack, { 0.1f, 0.2f, 0.3f, 0.4f });

    ValueRecorder r;
    connectRecorder (node, r);

    // The index is the input times the number of sliders, rounded down and limited to 0..3: 0.24 *
    // 4 = 0.96 gives slider 0, 0.25 * 4 = 1 gives slider 1, and 1.0 * 4 = 4 is limited to slider
    // 3. There is no interpolation between sliders.
    const struct { double x; float expected; int index; } cases[] = {
        { 0.0, 0.1f, 0 }, { 0.24, 0.1f, 0 }, { 0.25, 0.2f, 1 }, { 0.999, 0.4f, 3 }, { 1.0, 0.4f, 3 },
        { 1.5, 0.4f, 3 }, { -0.3, 0.1f, 0 },
    };

    for (const auto& c : cases)
    {
        r.clear();
        setRaw (node, 0, c.x);
        ASSERT_EQ (r.numValues, 1) << c.x;
        // The sliders hold floats, so the expected value is widened from float. The double literal
        // 0.1 would not equal (double) 0.1f.
        EXPECT_EQ (r.values[0], (double) c.expected) << c.x;
        // The position shown is the index of the slider, whereas the cable table shows its raw
        // input.
        EXPECT_EQ (pack->getLastDisplayIndex(), (float) c.index) << c.x;
    }

    // A resize re-sends the lookup of the last input on the new count: 0.5 selects slider 2
    // of 4, then slider 4 of 8 (a new slider, at the default value).
    setRaw (node, 0, 0.5);
    EXPECT_EQ (r.values[(size_t) r.numValues - 1], (double) 0.3f);
    r.clear();
    // The resize itself triggers the send, with no new input: 0.5 * 8 = 4 selects the first of the
    // four added sliders.
    pack->setNumSliders (8);
    EXPECT_EQ (r.get(), (std::vector<double> { (double) pack->getDefaultValue() }));
    EXPECT_EQ (pack->getLastDisplayIndex(), 4.0f);

    // Without sliders the input is kept and looked up when a pack arrives.
    auto& cablePack = objectOf<CablePackNode> (node).getWrappedObject();
    cablePack.setExternalData (brel::ExternalData(), 0);
    r.clear();
    // The input changes from 0.5 to 0.0 while no pack is attached. Had it not been kept, the
    // pack's return would look up 0.5 among its 8 sliders and send the default value instead of
    // 0.1.
    setRaw (node, 0, 0.0);
    EXPECT_EQ (r.numValues, 0);
    cablePack.setExternalData (brel::ExternalData (pack), 0);
    EXPECT_EQ (r.get(), (std::vector<double> { (double) 0.1f }));
}

//==============================================================================
TEST (Sliderbank, ScalesTheInputBySliderKAndKeepsTheProductsOverARebuild)
{
    ControlNetwork net;
    NodeBase* targets[4];

    // m3 is created but is not among the switch targets below, so the fourth output added later
    // has no target and its product is read from the list.
    for (int i = 0; i < 4; ++i)
        targets[i] = net.add (nodeTree ("m" + juce::String (i), "math.mul"));

    auto tree = nodeTree ("sb", "control.sliderbank");
    // The outputs are in the tree before the node is created, so the pack has one slider per
    // output from the start.
    tree.appendChild (switchTargets ({ "m0", "m1", "m2" }), nullptr);
    auto* node = net.add (tree);
    ASSERT_NE (node, nullptr);

    auto* pack = packOf<SliderbankNode> (node);
    ASSERT_NE (pack, nullptr);
    EXPECT_EQ (pack->getNumSliders(), 3) << "one slider per output";

    // The sliders are set without a notification, so the products checked below come from the
    // change of "Value" and not from the edits.
    pack->setValue (0, 0.5f, juce::dontSendNotification);
    pack->setValue (1, 1.0f, juce::dontSendNotification);
    pack->setValue (2, 0.25f, juce::dontSendNotification);

    // With the input at 0.8 the products are 0.8 * 0.5 = 0.4, 0.8 * 1.0 = 0.8 and 0.8 * 0.25 =
    // 0.2.
    node->getParameterTree (0).setProperty ("Value", 0.8, nullptr);
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (targets[0]), 0.4f);
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (targets[1]), 0.8f);
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (targets[2]), 0.2f);

    // A fourth output: the pack grows (the new slider at the default value) and the rebuilt
    // outputs carry the products, the new one included, not 0.
    ControlNetwork::setProperty (node, "NumParameters", 4);
    EXPECT_EQ (pack->getNumSliders(), 4);
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (targets[0]), 0.4f);
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (targets[1]), 0.8f);
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (targets[2]), 0.2f);

    // The reference is used again after the outputs have been rebuilt for ten parameters, so a
    // rebuild has to keep this list object in place and change only its contents.
    auto& list = objectOf<SliderbankNode> (node).getParameter();
    EXPECT_DOUBLE_EQ (list.getLastValue (3), (double) pack->getDefaultValue() * 0.8);

    // An edited slider sends its output's new product.
    pack->setValue (1, 0.5f, juce::sendNotificationSync);
    // The new product is 0.5 * 0.8 = 0.4, formed from the input kept since the last change of
    // "Value".
    EXPECT_FLOAT_EQ (ControlNetwork::mulValue (targets[1]), 0.4f);

    // Ten outputs: outputs 8 and 9 never receive a value from the node.
    ControlNetwork::setProperty (node, "NumParameters", 10);
    EXPECT_EQ (pack->getNumSliders(), 10);
    // An input of 1.0 makes each product equal to its slider, so output 7, the last one served,
    // shows the default value of its new slider. Outputs 8 and 9 stay at 0 although the pack has
    // sliders for them.
    node->getParameterTree (0).setProperty ("Value", 1.0, nullptr);
    EXPECT_DOUBLE_EQ (list.getLastValue (7), (double) pack->getDefaultValue());
    EXPECT_EQ (list.getLastValue (8), 0.0);
    EXPECT_EQ (list.getLastValue (9), 0.0);

    // Down to no outputs: the pack follows to one slider and keeps it after the last one
    // goes.
    ControlNetwork::setProperty (node, "NumParameters", 0);
    EXPECT_EQ (pack->getNumSliders(), 1);
}

//==============================================================================
TEST (BranchCable, SendsTheValueThroughTheSelectedOutputOnly)
{
    ControlNetwork net;
    NodeBase* t[3];

    for (int i = 0; i < 3; ++i)
        t[i] = net.add (nodeTree ("m" + juce::String (i), "math.mul"));

    auto tree = nodeTree ("b", "control.branch_cable");
    tree.appendChild (switchTargets ({ "m0", "m1", "m2" }), nullptr);
    auto* node = net.add (tree);
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getNodeDescription(), "Send the incoming value to a single output");

    // Reads all three targets together, so each check also shows that the outputs not selected
    // kept what they had.
    auto values = [&] { return std::vector<float> { ControlNetwork::mulValue (t[0]), ControlNetwork::mulValue (t[1]), ControlNetwork::mulValue (t[2]) }; };

    // The index goes first, since a value is sent through the output selected at that moment. In
    // the other order 0.7 would reach output 0 as well.
    setRaw (node, 0, 1.0);
    setRaw (node, 1, 0.7);
    EXPECT_EQ (values(), (std::vector<float> { 0.0f, 0.7f, 0.0f }));

    setRaw (node, 0, 2.5);     // halves to even: output 2
    // Changing the index sends the stored 0.7 through the new output without a new value. Output 1
    // is not set back to 0 when it loses the selection.
    EXPECT_EQ (values(), (std::vector<float> { 0.0f, 0.7f, 0.7f }));

    // -0.4 rounds to 0, so a slightly negative index is still in range, while the -0.6 tried next
    // rounds to -1.
    setRaw (node, 0, -0.4);    // output 0
    EXPECT_EQ (values(), (std::vector<float> { 0.7f, 0.7f, 0.7f }));

    // The indices become -1, 4 (3.5 rounds to its even neighbour) and 5, all outside the three
    // outputs. The 0.2 that follows would show in any target it reached.
    for (const double outside : { -0.6, 3.5, 5.0 })
    {
        setRaw (node, 0, outside);
        setRaw (node, 1, 0.2);
        EXPECT_EQ (values(), (std::vector<float> { 0.7f, 0.7f, 0.7f })) << outside << " sends nothing";
    }

    // Index 5 is kept: once there are six outputs, every value reaches output 5.
    ControlNetwork::setProperty (node, "NumParameters", 6);
    // The last pass of the loop left index 5 selected, so 0.9 goes out without the index being set
    // again. Output 5 has no target, which is why the list is asked for its last value.
    setRaw (node, 1, 0.9);

    auto& list = objectOf<branch_cable<1, List>> (node).getParameter();
    EXPECT_EQ (list.getLastValue (5), 0.9);
    EXPECT_EQ (values(), (std::vector<float> { 0.7f, 0.7f, 0.7f }));
}

TEST (BranchCable, The256VoiceFormKeepsTheSelectionAndValuePerVoice)
{
    NodePropertyRegistry::ScopedReference registry;
    branch_cable<256, List> b;

    brel::Types::PolyHandler voice { true };
    voice.setVoiceIndex (3);
    PrepareSpecs specs;
    // The handler is passed by pointer, so the later setVoiceIndex() calls reach the node without
    // another prepare().
    specs.voiceIndex = &voice;
    b.prepare (specs);

    b.setIndex (2.0);
    b.setValue (0.6);
    // Within voice 3 only record 3 changes. Record 0 still has the initial index and value.
    EXPECT_EQ (b.getRecord (3).index, 2);
    EXPECT_EQ (b.getRecord (3).value, 0.6);
    EXPECT_EQ (b.getRecord (0).index, 0);
    EXPECT_EQ (b.getRecord (0).value, 0.0);

    // Outside a voice every record changes and takes record 255's value.
    voice.setVoiceIndex (-1);
    b.setIndex (1.0);
    EXPECT_EQ (b.getLastVoiceIndex(), -1);

    // Checks the first record, the one written earlier and the last. Record 3 loses its 0.6,
    // because record 255 was never written and its value is still 0.
    for (const int v : { 0, 3, 255 })
    {
        EXPECT_EQ (b.getRecord (v).index, 1);
        EXPECT_EQ (b.getRecord (v).value, 0.0);
    }

    EXPECT_EQ (b.getCurrentIndex(), 1);
}

//==============================================================================
TEST (PackResizer, RoundsHalvesToTheEvenNeighbourWithinOneTo128)
{
    // Rounding comes before the limits: 0.4 becomes 0 and is then raised to 1, and 127.6 becomes
    // 128. 1.5 and 2.5 both give 2, while 3.5 gives 4. A NaN gives -1, which is no valid count.
    const struct { double x; int expected; } cases[] = {
        { 16.0, 16 }, { 0.0, 1 }, { 0.4, 1 }, { 1.5, 2 }, { 2.5, 2 }, { 3.5, 4 }, { 127.6, 128 },
        { 1000.0, 128 }, { -7.0, 1 }, { std::nan (""), -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (pack_resizer::getNumSlidersFor (c.x), c.expected) << c.x;
}

TEST (PackResizer, ResizesOnTheMessageThreadAndOnlyPostsTheCountFromAnyOther)
{
    ControlNetwork net;
    auto* node = net.add (nodeTree ("pr", "control.pack_resizer"));
    ASSERT_NE (node, nullptr);
    EXPECT_FALSE (NodePropertyRegistry::hasProperty ("pack_resizer", "IsControlNode"));
    EXPECT_TRUE (NodePropertyRegistry::hasProperty ("pack_resizer", "OutsideSignalPath"));
    ASSERT_EQ (node->getNumParameters(), 1);
    EXPECT_EQ (node->getParameter (0)->getId(), "NumSliders");

    auto* pack = packOf<PackResizerNode> (node);
    ASSERT_NE (pack, nullptr);
    fillPack (*pack, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f });

    setRaw (node, 0, 16.0);
    // The resize is complete when setRaw() returns, as the test runs on the message thread. The
    // sliders that existed keep their values, so index 7 still holds 0.8, and index 8 is the first
    // new one.
    ASSERT_EQ (pack->getNumSliders(), 16);
    EXPECT_EQ (pack->getValue (7), 0.8f);
    EXPECT_EQ (pack->getValue (8), pack->getDefaultValue());

    setRaw (node, 0, 2.5);
    EXPECT_EQ (pack->getNumSliders(), 2);
    setRaw (node, 0, 127.6);
    EXPECT_EQ (pack->getNumSliders(), 128);

    // From another thread (the audio thread, driven by another node) only the count is
    // posted: the pack and the stored "EmbeddedData" stay as they are until the message
    // thread takes it up.
    auto slot = node->getValueTree().getChildWithName ("ComplexData").getChild (0).getChild (0);
    // The text is copied here, while slot goes on referring to the live tree. Reading the property
    // again after the thread has run therefore shows any change made to it.
    const auto storedBefore = slot["EmbeddedData"].toString();

    std::thread audio ([node] { setRaw (node, 0, 5.0); });
    // After the join the thread's call is complete, and the message loop has not run since. The
    // size can be checked without a race and must still be 128.
    audio.join();

    EXPECT_EQ (pack->getNumSliders(), 128);
    EXPECT_EQ (slot["EmbeddedData"].toString(), storedBefore);
    // Tells a posted count from a dropped one, as the pack looks the same in both cases until the
    // message loop runs.
    EXPECT_TRUE (objectOf<PackResizerNode> (node).getWrappedObject().isResizePending());

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the posted resize", [pack] { return pack->getNumSliders() == 5; }));
}

//==============================================================================
TEST (PackWriter, WritesEachParameterIntoItsSliderAndKeepsThePackAtNSliders)
{
    ControlNetwork net;
    auto* node = net.add (nodeTree ("w", "control.pack3_writer"));
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getNodeDescription(), "Writes the values from the parameter sliders into a slider pack");
    ASSERT_EQ (node->getNumParameters(), 3);
    EXPECT_EQ (node->getParameter (2)->getId(), "Value3");
    EXPECT_FALSE (NodePropertyRegistry::hasProperty ("pack3_writer", "IsControlNode"));

    auto* pack = packOf<PackWriterNode<3>> (node);
    ASSERT_NE (pack, nullptr);
    ASSERT_EQ (pack->getNumSliders(), 3) << "a new node's own pack";

    fillPack (*pack, { 0.1f, 0.2f, 0.3f });
    // Parameter 1 writes slider 1 only. The neighbours are compared with the values from
    // fillPack(), so a write of all N values would be noticed.
    setRaw (node, 1, 0.25);
    EXPECT_EQ (pack->getValue (1), 0.25f);
    EXPECT_EQ (pack->getValue (0), 0.1f);
    EXPECT_EQ (pack->getValue (2), 0.3f);

    setRaw (node, 0, std::numeric_limits<double>::infinity());
    EXPECT_EQ (pack->getValue (0), 0.0f) << "not finite: stored as 0";

    // Resized by anything else, the pack is set back to N within the same call.
    pack->setNumSliders (5);
    EXPECT_EQ (pack->getNumSliders(), 3);

    // A module's pack of 16 sliders handed to a pack2_writer shrinks to 2, keeping its first
    // two values.
    juce::ReferenceCountedObjectPtr<kobu::SliderPackData> external (new kobu::SliderPackData());
    fillPack (*external, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f });

    pack_writer<2> two;
    // No node or network is involved: the hand-over itself makes the writer set the pack to its
    // own count.
    two.setExternalData (brel::ExternalData (external.get()), 0);
    EXPECT_EQ (external->getNumSliders(), 2);
    EXPECT_EQ (external->getValue (1), 0.2f);
}

TEST (PackWriter, ANewObjectHasAnOwnPackOfNSlidersAtTheDefaultValue)
{
    NodePropertyRegistry::ScopedReference registry;

    for (int n : { 2, 5, 8 })
    {
        // An ASSERT in the lambda leaves only the lambda, so a wrong size ends the check for this
        // n and the loop goes on with the next.
        auto check = [n] (auto& w)
        {
            auto* pack = w.getDataHolder().getInternalData();
            ASSERT_EQ (pack->getNumSliders(), n);

            for (int i = 0; i < n; ++i)
                EXPECT_EQ (pack->getValue (i), pack->getDefaultValue());
        };

        // The number of sliders is a template argument and has to be known at compile time, so
        // each n of the loop needs a branch with its own type.
        if (n == 2) { PackWriterNode<2> w; check (w); }
        if (n == 5) { PackWriterNode<5> w; check (w); }
        if (n == 8) { PackWriterNode<8> w; check (w); }
    }
}

TEST (PackWriter, APackThatCannotTakeNSlidersIsAskedOnce)
{
    ControlNetwork net;
    auto* node = net.add (nodeTree ("w", "control.pack4_writer"));
    ASSERT_NE (node, nullptr);

    auto* pack = packOf<PackWriterNode<4>> (node);
    ASSERT_NE (pack, nullptr);

    // A fixed length of 2: every hand-over used to ask for 4 again, and each answer was a
    // hand-over of its own, without end.
    pack->setUsePreallocatedLength (2);
    EXPECT_EQ (pack->getNumSliders(), 2);

    // Parameter 1 has a slot in the pack of 2 and is written. Parameter 3 has none, so its value
    // must be passed over without a write past the end and without another resize.
    setRaw (node, 1, 0.5);
    setRaw (node, 3, 0.75);
    EXPECT_EQ (pack->getValue (1), 0.5f);
    EXPECT_EQ (pack->getNumSliders(), 2) << "only the slots that exist are written";
}

TEST (PackWriter, AWriteThatMeetsAWriterIsMadeLaterAndNeverWaits)
{
    NodePropertyRegistry::ScopedReference registry;
    juce::ReferenceCountedObjectPtr<kobu::SliderPackData> pack (new kobu::SliderPackData());

    pack_writer<4> writer;
    // The hand-over brings the pack to 4 sliders before the other thread takes the lock, so the
    // writes below need no resize.
    writer.setExternalData (brel::ExternalData (pack.get()), 0);
    ASSERT_EQ (pack->getNumSliders(), 4);

    std::atomic<bool> locked { false }, release { false };

    std::thread other ([&]
    {
        // Stands in for any thread that is changing the pack. The lock is held until release is
        // set, and locked is raised only once the lock is taken.
        ReadWriteSpinLock::ScopedWriteLock sl (pack->getDataLock());
        locked = true;

        while (! release)
            std::this_thread::yield();
    });

    ASSERT_TRUE (kobu::test::waitUntil ("the other thread to hold the write lock", [&] { return locked.load(); }));

    // release is set only after this call returns, so a write that waited for the lock would hang
    // the test here.
    writer.setParameter<0> (0.3);     // returns at once: the writer is inside
    EXPECT_TRUE (writer.hasPendingWrites());

    release = true;
    other.join();

    // Freeing the lock writes nothing by itself. The 0.3 stays pending in the writer until its
    // next call.
    EXPECT_EQ (pack->getValue (0), pack->getDefaultValue()) << "not written under the writer";

    // This call finds the lock free and writes both the pending 0.3 into slider 0 and its own 0.6
    // into slider 1, after which nothing is pending.
    writer.setParameter<1> (0.6);
    EXPECT_FALSE (writer.hasPendingWrites());
    EXPECT_EQ (pack->getValue (0), 0.3f);
    EXPECT_EQ (pack->getValue (1), 0.6f);
}

} // namespace vantra::control
