// The nodes that look their value up in a table or a slider pack (the cable table, the cable
// pack, the slider bank and the clone pack) while other threads read the same data, as an
// editor, a script or a second node does: readers share the data lock, so every value the
// node is given must be sent. Run under ThreadSanitizer in the stress leg.

#include "CableDataNodesNetwork.h"
#include "CloneControlNetwork.h"
#include "ControlNetworkHelpers.h"

#include "complexdata/Table.h"
#include "support/ReadersBeside.h"

#include <functional>
#include <memory>

namespace vantra::control
{

using namespace controltest;
using control_tests::ControlNetwork;
using control_tests::nodeTree;
using control_tests::switchTargets;

namespace cable_data_readers_beside
{
    /** A node that sends a lookup of its input, the data other threads read beside it, and a
        send of one of two inputs that says whether it was lost.
    */
    struct LookupSend
    {
        kobu::ComplexDataUIBase* data = nullptr;
        std::function<bool (int round)> sendIsLost;
        std::shared_ptr<void> fixture;
    };

    double inputOf (int round)     { return round % 2 == 0 ? 0.8 : 0.4; }

    LookupSend cableTableSend()
    {
        struct Fixture
        {
            Fixture()
            {
                recorder.connect (node.getParameter());
                node.setExternalData (brel::ExternalData (table.get()), 0);
            }

            NodePropertyRegistry::ScopedReference registry;
            kobu::SampleLookupTable::Ptr table { new kobu::SampleLookupTable() };
            cable_table<H> node;
            ValueRecorder recorder;
        };

        auto f = std::make_shared<Fixture>();
        return { f->table.get(), [f] (int round)
        {
            const auto before = f->recorder.numValues;
            f->node.setValue (inputOf (round));
            return f->recorder.numValues == before;
        }, f };
    }

    LookupSend cablePackSend()
    {
        struct Fixture
        {
            Fixture()
            {
                node = net.add (nodeTree ("cp", "control.cable_pack"));
                pack = packOf<CablePackNode> (node);
                fillPack (*pack, { 0.1f, 0.2f, 0.3f, 0.4f });
                auto* holder = dynamic_cast<ModulationSourceNode&> (*node).getParameterHolder();
                recorder.connect (*holder);
            }

            ControlNetwork net;
            NodeBase* node = nullptr;
            kobu::SliderPackData* pack = nullptr;
            ValueRecorder recorder;
        };

        auto f = std::make_shared<Fixture>();
        return { f->pack, [f] (int round)
        {
            const auto before = f->recorder.numValues;
            setRaw (f->node, 0, inputOf (round));
            return f->recorder.numValues == before;
        }, f };
    }

    LookupSend sliderbankSend()
    {
        struct Fixture
        {
            Fixture()
            {
                for (int i = 0; i < 2; ++i)
                    net.add (nodeTree ("m" + juce::String (i), "math.mul"));

                auto tree = nodeTree ("sb", "control.sliderbank");
                tree.appendChild (switchTargets ({ "m0", "m1" }), nullptr);
                node = net.add (tree);
                pack = packOf<SliderbankNode> (node);
                pack->setValue (0, 0.5f, juce::dontSendNotification);
                pack->setValue (1, 0.25f, juce::dontSendNotification);
            }

            ControlNetwork net;
            NodeBase* node = nullptr;
            kobu::SliderPackData* pack = nullptr;
        };

        auto f = std::make_shared<Fixture>();
        return { f->pack, [f] (int round)
        {
            setRaw (f->node, 0, inputOf (round));
            auto& list = objectOf<SliderbankNode> (f->node).getParameter();
            return list.getLastValue (1) != (double) 0.25f * inputOf (round);
        }, f };
    }

    LookupSend clonePackSend()
    {
        struct Fixture
        {
            Fixture()
            {
                auto* sliders = net.object<clonecontroltest::Pack>().getDataHolder().getInternalData();
                sliders->setNumSliders (3);

                for (int i = 0; i < 3; ++i)
                    sliders->setValue (i, 0.25f * (float) (i + 1), juce::dontSendNotification);

                pack = sliders;
            }

            static clonecontroltest::CloneSetup setup()
            {
                clonecontroltest::CloneSetup s;
                s.sourcePath = "control.clone_pack";
                s.numClones = 3;
                return s;
            }

            clonecontroltest::CloneControlNetwork net { setup() };
            kobu::SliderPackData* pack = nullptr;
        };

        auto f = std::make_shared<Fixture>();
        return { f->pack, [f] (int round)
        {
            auto& node = f->net.object<clonecontroltest::Pack>().getWrappedObject();
            node.setValue (inputOf (round));

            // The last clone's node receives slider 3 times the input.
            return std::abs (f->net.node ("g2")->getParameter ("Value")->getValue() - 0.75 * inputOf (round)) > 1.0e-6;
        }, f };
    }
} // namespace cable_data_readers_beside

TEST (CableDataNodesStress, NoSendIsLostBesideOtherReadersOfTheData)
{
    using namespace cable_data_readers_beside;

    const struct { const char* what; LookupSend (*make)(); } cases[] = {
        { "the cable table", cableTableSend },
        { "the cable pack", cablePackSend },
        { "the slider bank", sliderbankSend },
        { "the clone pack", clonePackSend },
    };

    for (const auto& c : cases)
    {
        auto send = c.make();
        auto* data = send.data;
        ASSERT_NE (data, nullptr) << c.what;

        // The readers describe the data as a node, an editor or a script handle does: under
        // the read side of the data lock.
        kobu::test::ReadersBeside readers ([data] { juce::ignoreUnused (brel::ExternalData (data)); });

        const auto losses = readers.countLosses (send.sendIsLost, 200000, 200000);
        ASSERT_TRUE (losses.readersRan) << c.what << ": the readers did not run";
        EXPECT_EQ (losses.numLost, 0) << c.what << ": " << losses;
    }
}

} // namespace vantra::control
