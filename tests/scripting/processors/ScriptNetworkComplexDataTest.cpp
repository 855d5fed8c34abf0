// The complex data of the script modules that hold networks, reached by the nodes of those
// networks: a node whose data slot names one of the module's slider packs, tables or audio
// files uses the module's object (a script binds it with "setComplexDataIndex", a stored
// network names it in its tree), and a pack writer keeps the module's pack at its own length
// also when a script's slider pack resizes it.

#include "ScriptAudioModuleTestHelpers.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "nodegraph/network/DspNetworkHolder.h"

namespace kobu::test
{

namespace
{
    /** A network whose pack writer "w" uses slider pack 0 of the module. */
    juce::ValueTree makeBoundPackWriterNetwork()
    {
        return juce::ValueTree::fromXml (R"(
<Network ID="writer">
  <Node ID="writer" FactoryPath="container.chain">
    <Nodes>
      <Node ID="w" FactoryPath="control.pack4_writer">
        <ComplexData><SliderPacks><SliderPack Index="0" EmbeddedData=""/></SliderPacks></ComplexData>
      </Node>
    </Nodes>
  </Node>
</Network>)");
    }
} // namespace

class ScriptNetworkComplexData : public ScriptAudioModuleTest
{
protected:
    void SetUp() override
    {
        ScriptAudioModuleTest::SetUp();
        fx = addScriptFX();
        fx->prepareToPlay (48000.0, blockSize);
    }

    void compileInit (const juce::String& init)
    {
        setCallback (*fx, JavascriptMasterEffect::onInit, init);
        const auto r = compile (*fx);
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    }

    static constexpr int blockSize = 256;
    JavascriptMasterEffect* fx = nullptr;
};

TEST_F (ScriptNetworkComplexData, APackWriterThatAScriptBindsWritesIntoTheModulesSliderPack)
{
    compileInit (R"(
const var pack = Engine.createAndRegisterSliderPackData(0);
const var n = Engine.createDspNetwork("writer");
const var w = n.createAndAdd("control.pack4_writer", "w", "writer");
const var bound = w.setComplexDataIndex("SliderPack", 0, 0);
w.getParameter("Value1").setValueSync(0.77);
w.getParameter("Value3").setValueSync(0.25);
)");

    EXPECT_TRUE ((bool) get (*fx, "bound"));

    auto* pack = fx->getSliderPack (0);
    ASSERT_NE (pack, nullptr);
    EXPECT_EQ (pack->getNumSliders(), 4) << "the writer holds the module's pack at its four sliders";
    EXPECT_FLOAT_EQ (pack->getValue (0), 0.77f);
    EXPECT_FLOAT_EQ (pack->getValue (2), 0.25f);

    // The script's own reference reads the same pack.
    EXPECT_EQ ((int) get (*fx, "pack.getNumSliders()"), 4);
    EXPECT_FLOAT_EQ ((float) get (*fx, "pack.getValue(0)"), 0.77f);

    // Later writes reach it too, and going back to the node's own pack leaves it alone.
    ASSERT_TRUE ((bool) get (*fx, "w.setComplexDataIndex(\"SliderPack\", 0, -1)"));
    get (*fx, "w.getParameter(\"Value1\").setValueSync(0.5)");
    EXPECT_FLOAT_EQ (pack->getValue (0), 0.77f);
}

TEST_F (ScriptNetworkComplexData, AScriptSliderPackThatResizesTheBoundPackIsSetBackToTheWritersLength)
{
    compileInit (R"(
const var pack = Engine.createAndRegisterSliderPackData(0);
const var sp = Content.addSliderPack("SP", 0, 0);
sp.referToData(pack);
const var n = Engine.createDspNetwork("writer");
const var w = n.createAndAdd("control.pack4_writer", "w", "writer");
w.setComplexDataIndex("SliderPack", 0, 0);
)");

    auto* pack = fx->getSliderPack (0);
    ASSERT_NE (pack, nullptr);
    ASSERT_EQ (pack->getNumSliders(), 4);

    // Eight values through the component: the writer takes the pack back to four at once,
    // keeping the first four, and goes on writing into it.
    get (*fx, "sp.setValue([0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8])");
    EXPECT_EQ (pack->getNumSliders(), 4);
    EXPECT_FLOAT_EQ (pack->getValue (1), 0.2f);
    EXPECT_FLOAT_EQ (pack->getValue (3), 0.4f);

    get (*fx, "w.getParameter(\"Value2\").setValueSync(0.9)");
    EXPECT_FLOAT_EQ (pack->getValue (1), 0.9f);
    EXPECT_EQ ((int) get (*fx, "sp.getNumSliders()"), 4);
}

TEST_F (ScriptNetworkComplexData, ACableTableUsesTheModulesTable)
{
    // A flat curve at 0.5 in the module's table: the node's own table (a rising line) would
    // send 1.0 for the input 1.0.
    compileInit (R"(
const var table = Engine.createAndRegisterTableData(0);
table.setTablePointsFromArray([[0.0, 0.5, 0.5], [1.0, 0.5, 0.5]]);
const var n = Engine.createDspNetwork("shaped");
const var ct = n.createAndAdd("control.cable_table", "ct", "shaped");
const var m = n.createAndAdd("math.mul", "m", "shaped");
ct.connectTo(m.getParameter("Value"), 0);
const var bound = ct.setComplexDataIndex("Table", 0, 0);
ct.getParameter("Value").setValueSync(1.0);
)");

    EXPECT_TRUE ((bool) get (*fx, "bound"));
    const auto b = renderThrough (*fx, 2, blockSize);
    EXPECT_NEAR (b.getSample (0, 0), 0.125f, 1.0e-4f) << "0.25 times the module's curve at 1.0";
    EXPECT_NEAR (b.getSample (1, blockSize - 1), 0.125f, 1.0e-4f);
}

TEST_F (ScriptNetworkComplexData, EveryModuleThatHoldsNetworksGivesItsNodesItsData)
{
    for (const auto& m : getNetworkHolderModules())
    {
        SCOPED_TRACE (m.name);
        std::unique_ptr<Processor> module (m.create (&mc));
        auto* holder = dynamic_cast<vantra::DspNetwork::Holder*> (module.get());
        auto* data = dynamic_cast<brel::ExternalDataHolder*> (module.get());
        ASSERT_TRUE (holder != nullptr && data != nullptr);

        // A stored network that names slot 0: the node takes the module's pack when it is made.
        auto* network = holder->addNetwork (makeBoundPackWriterNetwork());
        ASSERT_NE (network, nullptr);
        EXPECT_EQ (network->getDataHolder(), data);

        auto* writer = network->getNodeWithId ("w");
        ASSERT_NE (writer, nullptr);
        EXPECT_EQ (writer->getExternalDataHolder(), data);

        writer->getParameter ("Value2")->setValueSync (0.6);

        auto* pack = data->getSliderPack (0);
        ASSERT_NE (pack, nullptr);
        EXPECT_EQ (pack->getNumSliders(), 4);
        EXPECT_FLOAT_EQ (pack->getValue (1), 0.6f);

        // The other kinds are the module's too.
        EXPECT_EQ (writer->getExternalDataHolder()->getComplexBaseType (brel::ExternalData::DataType::Table, 0), data->getTable (0));
        EXPECT_EQ (writer->getExternalDataHolder()->getComplexBaseType (brel::ExternalData::DataType::AudioFile, 0), data->getAudioFile (0));
    }
}

} // namespace kobu::test
