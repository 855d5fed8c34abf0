// The description of complex data: the running index over a holder's kinds, the names and
// count ids of the kinds, and values written as code literals.

#include "complexdata/ExternalDataHolder.h"
#include "complexdata/SimpleRingBuffer.h"
#include "nodegraph/core/TypedValue.h"

#include <gtest/gtest.h>

namespace brel
{

namespace
{
    /** A holder with two tables, three slider packs and one audio file, none made. */
    struct CountingHolder : public ExternalDataHolder
    {
        int getNumDataObjects (DataType t) const override
        {
            switch (t)
            {
                case DataType::Table:       return 2;
                case DataType::SliderPack:  return 3;
                case DataType::AudioFile:   return 1;
                default:                    return 0;
            }
        }

        kobu::Table* getTable (int) override                        { return nullptr; }
        kobu::SliderPackData* getSliderPack (int) override          { return nullptr; }
        kobu::MultiChannelAudioBuffer* getAudioFile (int) override  { return nullptr; }
        kobu::FilterDataObject* getFilterData (int) override        { return nullptr; }
        kobu::SimpleRingBuffer* getDisplayBuffer (int) override     { return nullptr; }
        bool isDataHolderActive() const override                    { return true; }
    };
} // namespace

TEST (ExternalData, TheRunningIndexCountsTheKindsBefore)
{
    CountingHolder holder;
    using T = ExternalData::DataType;

    EXPECT_EQ (holder.getAbsoluteIndex (T::Table, 1), 1);
    EXPECT_EQ (holder.getAbsoluteIndex (T::AudioFile, 0), 5);
    EXPECT_EQ (holder.getAbsoluteIndex (T::DisplayBuffer, 0), 6);
}

TEST (ExternalData, NamesAndCountIds)
{
    using T = ExternalData::DataType;

    EXPECT_EQ (ExternalData::getDataTypeName (T::FilterCoefficients, true), "Filters");
    EXPECT_EQ (ExternalData::getDataTypeName (T::numDataTypes, false), "");
    EXPECT_EQ (ExternalData::getDataTypeName (ExternalData::constantLookup, false), "ConstantLookup");
    EXPECT_EQ (ExternalData::getDataTypeName (ExternalData::constantLookup, true), "ConstantLookup");
    EXPECT_EQ (ExternalData::getNumIdentifier (T::DisplayBuffer), juce::Identifier ("NumDisplayBuffers"));
    EXPECT_EQ (ExternalData::getNumIdentifier (T::Table), juce::Identifier ("NumTables"));

    // The same rule for the values that are no kind of their own: "Num" and their plural name.
    EXPECT_EQ (ExternalData::getNumIdentifier (ExternalData::constantLookup), juce::Identifier ("NumConstantLookup"));
    EXPECT_EQ (ExternalData::getNumIdentifier (T::numDataTypes), juce::Identifier ("Num"));
}

TEST (ExternalData, ADisplayBufferIsDescribedByItsSizeWithoutARate)
{
    // A display buffer holds no audio: whatever rate its writer runs at, the description
    // carries a rate only for audio files.
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    ring->setRingBufferSize (2, 1024);
    ring->setSamplerate (44100.0);

    const ExternalData d (ring.get());
    const auto& internal = ring->getInternalBuffer();

    EXPECT_EQ (d.dataType, ExternalData::DataType::DisplayBuffer);
    EXPECT_EQ (d.numChannels, internal.getNumChannels());
    EXPECT_EQ (d.numSamples, internal.getNumSamples());
    EXPECT_EQ (d.sampleRate, 0.0);
    EXPECT_EQ (d.obj, ring.get());
}

TEST (ExternalData, ValuesAsCodeLiterals)
{
    const struct { double value; int type; const char* text; } cases[] = {
        { 5.0, 32, "5." }, { 5.0, 16, "5.f" }, { 0.25, 32, "0.25" }, { 0.25, 16, "0.25f" },
        { 12.0004, 32, "12." }, { -3.0, 32, "-3." }, { 100.0, 32, "100." }, { 0.5, 16, "0.5f" }, { 7.0, 8, "7" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Types::formatValueAsLiteral (c.value, c.type), c.text) << c.value << " as " << c.type;
}

} // namespace brel
