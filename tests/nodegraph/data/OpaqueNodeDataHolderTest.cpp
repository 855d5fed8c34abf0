// The data holder of a compiled node: one data object per slot the node asks for, ordered by
// kind, bound to the node's object at its absolute index, switching between its own object
// and the network's by "Index", and passing forced updates on without echoing them.

#include "nodegraph/data/SlotTestNode.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/data/OpaqueNodeDataHolder.h"
#include "complexdata/FilterDataObject.h"
#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"

#include <gtest/gtest.h>

namespace vantra
{

namespace opaqueholdertest
{
    using DataType = brel::ExternalData::DataType;

    /** A compiled node that records the data object it holds per absolute index, and whether
        each arrived under the object's write lock.
    */
    struct DataUser
    {
        static constexpr int maxSlots = 8;

        void prepare (PrepareSpecs)     {}
        void reset()                    {}
        void process (ProcessData&)     {}

        template <typename FD>
        void processFrame (FD&)         {}

        void setExternalData (const void* d, int index)
        {
            const auto& block = *static_cast<const brel::ExternalData*> (d);

            if (! juce::isPositiveAndBelow (index, maxSlots))
            {
                ++numOutOfRange;
                return;
            }

            objects[index] = block.obj;
            lockedWhenReceived[index] = block.obj != nullptr && block.obj->getDataLock().isWriteLockedByCurrentThread();
        }

        kobu::ComplexDataUIBase* objects[maxSlots] {};
        bool lockedWhenReceived[maxSlots] {};
        int numOutOfRange = 0;
    };

    /** The network's data: two audio files and one table. */
    struct NetworkData : public brel::ExternalDataHolderWithForcedUpdate
    {
        NetworkData()
        {
            audioFiles.add (new kobu::MultiChannelAudioBuffer());
            audioFiles.add (new kobu::MultiChannelAudioBuffer());
            tables.add (new kobu::SampleLookupTable());
        }

        int getNumDataObjects (DataType t) const override
        {
            return t == DataType::AudioFile ? audioFiles.size() : (t == DataType::Table ? tables.size() : 0);
        }

        kobu::Table* getTable (int i) override                      { return tables[i].get(); }
        kobu::SliderPackData* getSliderPack (int) override          { return nullptr; }
        kobu::MultiChannelAudioBuffer* getAudioFile (int i) override { return audioFiles[i].get(); }
        kobu::FilterDataObject* getFilterData (int) override        { return nullptr; }
        kobu::SimpleRingBuffer* getDisplayBuffer (int) override     { return nullptr; }
        bool isDataHolderActive() const override                    { return true; }

        juce::ReferenceCountedArray<kobu::MultiChannelAudioBuffer> audioFiles;
        juce::ReferenceCountedArray<kobu::Table> tables;
    };

    using Node = data_tests::SlotTestNode;

    struct Listener : public brel::ExternalDataHolderWithForcedUpdate::ForcedUpdateListener
    {
        void onSlotReplaced (DataType type, int slotIndex) override { calls.add ({ type, slotIndex }); }
        juce::Array<std::pair<DataType, int>> calls;
    };

    juce::ValueTree slotChild (const Node& node, const char* list, int index)
    {
        return node.tree.getChildWithName ("ComplexData").getChildWithName (list).getChild (index);
    }
} // namespace opaqueholdertest

using namespace opaqueholdertest;

/** A node with one table and two audio files on a network with two audio files. */
struct OpaqueDataHolder : public ::testing::Test
{
    OpaqueDataHolder()
    {
        opaque.create<DataUser>();
        opaque.numDataObjects[(int) DataType::Table] = 1;
        opaque.numDataObjects[(int) DataType::AudioFile] = 2;
        node.network = &network;
        holder = std::make_unique<OpaqueNodeDataHolder> (opaque, &node);
    }

    DataUser& user() { return *static_cast<DataUser*> (opaque.getObjectPtr()); }

    NetworkData network;
    Node node;
    OpaqueNode opaque;
    std::unique_ptr<OpaqueNodeDataHolder> holder;
};

TEST_F (OpaqueDataHolder, ObjectsAreOrderedByKindAndBoundAtTheirAbsoluteIndex)
{
    ASSERT_EQ (holder->getNumAllDataObjects(), 3);
    EXPECT_EQ (holder->getAbsoluteIndex (DataType::Table, 0), 0);
    EXPECT_EQ (holder->getAbsoluteIndex (DataType::AudioFile, 0), 1);
    EXPECT_EQ (holder->getAbsoluteIndex (DataType::AudioFile, 1), 2);
    EXPECT_EQ (holder->getAbsoluteIndex (DataType::DisplayBuffer, 0), 3);

    EXPECT_EQ (holder->getNumDataObjects (DataType::AudioFile), 2);
    EXPECT_EQ (holder->getNumDataObjects (DataType::SliderPack), 0);

    // Every object reached the node at its absolute index, under its write lock.
    EXPECT_EQ (user().objects[0], holder->getTable (0));
    EXPECT_EQ (user().objects[1], holder->getAudioFile (0));
    EXPECT_EQ (user().objects[2], holder->getAudioFile (1));
    EXPECT_EQ (user().objects[3], nullptr);
    EXPECT_NE (holder->getAudioFile (0), holder->getAudioFile (1));

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (user().lockedWhenReceived[i]) << i;

    EXPECT_EQ (user().numOutOfRange, 0);

    // Queries outside a kind's count give nothing.
    EXPECT_EQ (holder->getAudioFile (2), nullptr);
    EXPECT_EQ (holder->getSliderPack (0), nullptr);
    EXPECT_EQ (holder->getTable (-1), nullptr);
}

TEST_F (OpaqueDataHolder, IndexSwitchesTheSecondAudioFileBetweenNetworkAndOwnObject)
{
    auto* own = holder->getAudioFile (1);
    auto* ownTable = holder->getTable (0);
    auto slot = slotChild (node, "AudioFiles", 1);
    ASSERT_TRUE (slot.isValid());

    slot.setProperty ("Index", 0, nullptr);
    EXPECT_EQ (user().objects[2], network.audioFiles[0].get());
    EXPECT_EQ (holder->getAudioFile (1), network.audioFiles[0].get());
    EXPECT_TRUE (user().lockedWhenReceived[2]);

    // The other slots stay where they were: the audio file's index is not taken as the
    // table's (its index within the kind is 1, its absolute index 2).
    EXPECT_EQ (user().objects[0], ownTable);
    EXPECT_EQ (user().objects[1], holder->getAudioFile (0));
    EXPECT_NE (user().objects[1], network.audioFiles[0].get());

    slot.setProperty ("Index", -1, nullptr);
    EXPECT_EQ (user().objects[2], own);
    EXPECT_EQ (holder->getAudioFile (1), own);
    EXPECT_EQ (user().numOutOfRange, 0);
}

TEST_F (OpaqueDataHolder, ForcedUpdatesReachOtherListenersButNotTheHolderItself)
{
    Listener listener;
    holder->attachForcedUpdateListener (&listener);
    holder->attachForcedUpdateListener (holder.get());

    network.sendForcedUpdate (DataType::AudioFile, 1);

    ASSERT_EQ (listener.calls.size(), 1);
    EXPECT_EQ (listener.calls[0].first, DataType::AudioFile);
    EXPECT_EQ (listener.calls[0].second, 1);

    // The holder listens to the network and leaves it when it goes.
    const int registered = network.getNumForcedUpdateListeners();
    holder = nullptr;
    EXPECT_LT (network.getNumForcedUpdateListeners(), registered);
}

TEST (OpaqueDataHolderKinds, EveryKindGetsItsOwnObjectClass)
{
    OpaqueNode opaque;
    opaque.create<DataUser>();

    for (auto& n : opaque.numDataObjects)
        n = 1;

    Node node;
    OpaqueNodeDataHolder holder (opaque, &node);

    ASSERT_EQ (holder.getNumAllDataObjects(), 5);
    EXPECT_NE (dynamic_cast<kobu::SampleLookupTable*> (holder.getTable (0)), nullptr);
    EXPECT_NE (holder.getSliderPack (0), nullptr);
    EXPECT_NE (holder.getAudioFile (0), nullptr);
    EXPECT_NE (holder.getFilterData (0), nullptr);
    EXPECT_NE (holder.getDisplayBuffer (0), nullptr);

    auto& user = *static_cast<DataUser*> (opaque.getObjectPtr());

    for (int i = 0; i < 5; ++i)
    {
        auto* object = holder.getDataObject (i);
        ASSERT_NE (object, nullptr);
        EXPECT_EQ (user.objects[i], object->getCurrentData()) << i;
    }
}

} // namespace vantra
