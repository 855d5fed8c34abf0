// The owners of complex data: fixed and growing lists, links between owners, the saved object
// counts, and the y-axis texts that modulator chains contribute to tables.

#include "ModulationTestHelpers.h"

#include "core/modulation/ExternalDataOwners.h"

namespace kobu::test
{

namespace
{
    using DataType = brel::ExternalData::DataType;

    /** A script component or node holder: holds data but is no module owner. */
    struct ForeignHolder : public brel::ExternalDataHolder
    {
        ForeignHolder() { table = new SampleLookupTable(); }

        int getNumDataObjects (DataType t) const override   { return t == DataType::Table ? 1 : 0; }
        Table* getTable (int index) override                { return index == 0 ? table.get() : nullptr; }
        SliderPackData* getSliderPack (int) override        { return nullptr; }
        MultiChannelAudioBuffer* getAudioFile (int) override { return nullptr; }
        FilterDataObject* getFilterData (int) override      { return nullptr; }
        SimpleRingBuffer* getDisplayBuffer (int) override   { return nullptr; }
        bool isDataHolderActive() const override            { return true; }

        Table::Ptr table;
    };
} // namespace

TEST_F (ModulationTest, SingleOwnersAnswerOnlyForTheirType)
{
    LookupTableProcessor tables (&mc, 2);

    EXPECT_EQ (tables.getNumDataObjects (DataType::Table), 2);
    EXPECT_EQ (tables.getNumDataObjects (DataType::SliderPack), 0);
    EXPECT_EQ (tables.getSliderPack (0), nullptr);
    EXPECT_NE (tables.getTable (1), nullptr);
    EXPECT_EQ (tables.getTable (2), nullptr);
    EXPECT_EQ (tables.getTable (-1), nullptr);

    // Objects are made for the main controller.
    EXPECT_EQ (tables.getTable (0)->getUndoManager(), mc.getControlUndoManager());

    // The look-up values of a new table are filled from its default line.
    EXPECT_FLOAT_EQ (tables.getTable (0)->getReadPointer()[511], 1.0f);
    EXPECT_FLOAT_EQ (tables.getTable (0)->getInterpolatedValue (0.25f), 0.25f);

    SliderPackProcessor packs (&mc);
    EXPECT_EQ (packs.getNumDataObjects (DataType::SliderPack), 1);
    EXPECT_EQ (packs.getTable (0), nullptr);

    EXPECT_EQ (ProcessorWithExternalData::createDataObject (DataType::numDataTypes), nullptr);
}

TEST_F (ModulationTest, StaticOwnersHaveOneDisplayBuffer)
{
    ProcessorWithStaticExternalData owner (&mc, 1, 1);

    EXPECT_EQ (owner.getNumDataObjects (DataType::Table), 1);
    EXPECT_EQ (owner.getNumDataObjects (DataType::SliderPack), 1);
    EXPECT_EQ (owner.getNumDataObjects (DataType::DisplayBuffer), 1);
    EXPECT_EQ (owner.getNumDataObjects (DataType::AudioFile), 0);
    EXPECT_EQ (owner.getNumDataObjects (DataType::FilterCoefficients), 0);
    EXPECT_EQ (owner.getFilterData (0), nullptr);
    EXPECT_EQ (owner.getDisplayBuffer (1), nullptr);
}

TEST_F (ModulationTest, DynamicOwnersCreateWhatIsAskedFor)
{
    ProcessorWithDynamicExternalData owner (&mc);

    auto* first = owner.getTable (0);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (owner.getTable (0), first);

    auto* fourth = owner.getTable (3);
    ASSERT_NE (fourth, nullptr);
    EXPECT_EQ (owner.getNumDataObjects (DataType::Table), 4);
    EXPECT_EQ (owner.getTable (0), first);

    // The empty entries in between are filled when they are asked for.
    EXPECT_NE (owner.getTable (1), nullptr);

    ProcessorWithDynamicExternalData second (&mc);
    second.getTable (0);
    second.getTable (1);
    EXPECT_EQ (second.getNumDataObjects (DataType::Table), 2);

    // An object of another class is stored as an empty entry; a negative index does nothing.
    const Table::Ptr keptFirst (first);
    owner.setDataObject (DataType::Table, 0, new SliderPackData());
    EXPECT_EQ (owner.getNumDataObjects (DataType::Table), 4);
    EXPECT_NE (owner.getTable (0), first);
    owner.setDataObject (DataType::Table, -1, first);
    EXPECT_EQ (owner.getNumDataObjects (DataType::Table), 4);
}

TEST_F (ModulationTest, AudioFilesOfAnInstanceUseItsOwnMultiSampleProviders)
{
    ProcessorWithDynamicExternalData owner (&mc);
    auto* audioFile = owner.getAudioFile (0);
    ASSERT_NE (audioFile, nullptr);
    EXPECT_EQ (audioFile->getMultiSampleRegistry(), mc.getMultiSampleRegistry());

    // A second instance in the same process has a registry of its own.
    MainController other;
    ProcessorWithDynamicExternalData otherOwner (&other);
    EXPECT_NE (otherOwner.getAudioFile (0)->getMultiSampleRegistry(), audioFile->getMultiSampleRegistry());
}

TEST_F (ModulationTest, DynamicOwnersSaveAndRestoreTheirCounts)
{
    ProcessorWithDynamicExternalData owner (&mc);
    owner.getTable (1);
    owner.getDisplayBuffer (0);
    owner.getFilterData (2);

    juce::ValueTree v ("Processor");
    owner.saveComplexDataTypeAmounts (v);

    EXPECT_EQ ((int) v["NumTables"], 2);
    EXPECT_EQ ((int) v["NumDisplayBuffers"], 1);
    EXPECT_EQ ((int) v["NumFilters"], 3);
    EXPECT_FALSE (v.hasProperty ("NumSliderPacks"));
    EXPECT_FALSE (v.hasProperty ("NumAudioFiles"));

    ProcessorWithDynamicExternalData restored (&mc);
    restored.restoreComplexDataTypes (v);
    EXPECT_EQ (restored.getNumDataObjects (DataType::Table), 2);
    EXPECT_EQ (restored.getNumDataObjects (DataType::FilterCoefficients), 3);
    EXPECT_EQ (restored.getNumDataObjects (DataType::SliderPack), 0);

    // A count from a damaged preset does not make the owner build millions of objects.
    juce::ValueTree huge ("Processor");
    huge.setProperty ("NumSliderPacks", 100000000, nullptr);
    ProcessorWithDynamicExternalData guarded (&mc);
    guarded.restoreComplexDataTypes (huge);
    EXPECT_LE (guarded.getNumDataObjects (DataType::SliderPack), 1024);
}

TEST_F (ModulationTest, LinkedOwnersShareTheObjectAndRecordTheLink)
{
    LookupTableProcessor a (&mc, 1);
    LookupTableProcessor b (&mc, 3);

    a.linkTo (DataType::Table, b, 2, 0);
    EXPECT_EQ (a.getTable (0), b.getTable (2));

    ASSERT_EQ (a.getLinks().size(), 1);
    ASSERT_EQ (b.getLinks().size(), 1);
    EXPECT_EQ (a.getLinks()[0].index, 0);
    EXPECT_EQ (b.getLinks()[0].index, 2);
    EXPECT_EQ (a.getLinks()[0].dataType, (int) DataType::Table);
    EXPECT_EQ (a.getLinks()[0].linkId, b.getLinks()[0].linkId);

    // A second link of the same pair keeps the first record.
    const int firstId = a.getLinks()[0].linkId;
    a.linkTo (DataType::Table, b, 2, 0);
    ASSERT_EQ (a.getLinks().size(), 1);
    EXPECT_EQ (a.getLinks()[0].linkId, firstId);

    // An index the other owner does not have links nothing.
    a.linkTo (DataType::Table, b, 5, 0);
    EXPECT_EQ (a.getTable (0), b.getTable (2));

    // A holder that is no module owner still shares its object, but no link is recorded.
    ForeignHolder foreign;
    LookupTableProcessor c (&mc, 1);
    c.linkTo (DataType::Table, foreign, 0, 0);
    EXPECT_EQ (c.getTable (0), foreign.table.get());
    EXPECT_TRUE (c.getLinks().isEmpty());
}

TEST_F (ModulationTest, StaticAndDynamicOwnersLinkWithinTheirLists)
{
    ProcessorWithStaticExternalData lfoLike (&mc, 1, 1);
    ProcessorWithDynamicExternalData script (&mc);
    script.getSliderPack (0);

    lfoLike.linkTo (DataType::SliderPack, script, 0, 0);
    EXPECT_EQ (lfoLike.getSliderPack (0), script.getSliderPack (0));

    // Beyond the static list nothing happens.
    lfoLike.linkTo (DataType::SliderPack, script, 0, 1);
    EXPECT_EQ (lfoLike.getNumDataObjects (DataType::SliderPack), 1);

    // A dynamic owner links only indexes it has.
    ProcessorWithDynamicExternalData empty (&mc);
    empty.linkTo (DataType::Table, lfoLike, 0, 0);
    EXPECT_EQ (empty.getNumDataObjects (DataType::Table), 0);

    empty.getTable (0);
    empty.linkTo (DataType::Table, lfoLike, 0, 0);
    EXPECT_EQ (empty.getTable (0), lfoLike.getTable (0));
}

TEST_F (ModulationTest, YAxisConvertersOfContributingModules)
{
    LookupTableProcessor owner (&mc, 2);
    TestModule a (&mc, "A"), b (&mc, "B");

    auto texts = [&owner] { return owner.getTable (1)->getYValueText (0.5f).toStdString(); };

    EXPECT_EQ (texts(), "50%");

    owner.addYValueConverter ([] (float) { return juce::String ("from A"); }, &a);
    EXPECT_EQ (texts(), "from A");

    // A second contribution of the same module replaces the first.
    owner.addYValueConverter ([] (float) { return juce::String ("from A again"); }, &a);
    EXPECT_EQ (owner.getNumYValueConverters(), 1);
    EXPECT_EQ (texts(), "from A again");

    // Two contributions: the owner's own function applies.
    owner.addYValueConverter ([] (float) { return juce::String ("from B"); }, &b);
    EXPECT_EQ (texts(), "50%");
}

} // namespace kobu::test
