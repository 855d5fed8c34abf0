// The data holder of a node's complex-data slot: the slot children it keeps in the node's
// tree, switching between its own object and the network's objects by "Index", the embedded
// text, and the forced updates between holders that share the network's data.

#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/data/DynamicSliderPack.h"
#include "nodegraph/data/DynamicT.h"
#include "nodegraph/data/OscillatorDisplayProvider.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantra::data
{

namespace holdertest
{
    using EventType = kobu::ComplexDataUIUpdaterBase::EventType;
    using TableHolder = pimpl::dynamicT<kobu::SampleLookupTable>;

    /** The network's data: tables and slider packs by slot, replaceable. */
    struct NetworkData : public brel::ExternalDataHolderWithForcedUpdate
    {
        int getNumDataObjects (DataType t) const override
        {
            return t == DataType::Table ? tables.size() : 0;
        }

        kobu::Table* getTable (int i) override                      { return tables[i].get(); }
        kobu::SliderPackData* getSliderPack (int) override          { return nullptr; }
        kobu::MultiChannelAudioBuffer* getAudioFile (int) override  { return nullptr; }
        kobu::FilterDataObject* getFilterData (int) override        { return nullptr; }
        kobu::SimpleRingBuffer* getDisplayBuffer (int) override     { return nullptr; }
        bool isDataHolderActive() const override                    { return true; }

        juce::ReferenceCountedArray<kobu::Table> tables;
    };

    struct Node : public NodeBase
    {
        void process (ProcessData&) override                        {}
        void processFrame (float*, int) override                    {}
        void reset() override                                       {}
        juce::ValueTree getValueTree() const override               { return tree; }
        juce::UndoManager* getUndoManager() const override          { return &undoManager; }
        brel::ExternalDataHolder* getExternalDataHolder() const override { return network; }
        kobu::MainController* getMainController() const override    { return nullptr; }

        juce::ValueTree tree { "Node" };
        mutable juce::UndoManager undoManager;
        brel::ExternalDataHolder* network = nullptr;
    };

    struct Receiver : public data::base
    {
        void setExternalData (const brel::ExternalData& d, int slotIndex) override
        {
            // The holder hands the block over under the object's write lock.
            lockedWhenReceived = d.obj != nullptr && d.obj->getDataLock().isWriteLockedByCurrentThread();
            data::base::setExternalData (d, slotIndex);
            ++numBlocks;
        }

        int numBlocks = 0;
        bool lockedWhenReceived = false;
    };

    struct Editor : public kobu::ComplexDataUIBase::SourceListener
    {
        void sourceHasChanged (kobu::ComplexDataUIBase* oldSource, kobu::ComplexDataUIBase* newSource) override
        {
            changes.add ({ oldSource, newSource });
        }

        juce::Array<std::pair<kobu::ComplexDataUIBase*, kobu::ComplexDataUIBase*>> changes;
    };

    juce::ValueTree slotChild (const Node& node, const char* list, int index)
    {
        return node.tree.getChildWithName ("ComplexData").getChildWithName (list).getChild (index);
    }

    kobu::Table::GraphPoint point (float x, float y) { return { x, y, 0.5f }; }
} // namespace holdertest

using namespace holdertest;

/** A node on a network that has one table (with a point of its own) at slot 0. */
struct ComplexDataHolder : public ::testing::Test
{
    ComplexDataHolder()
    {
        network.tables.add (new kobu::SampleLookupTable());
        const kobu::Table::GraphPoint points[] = { point (0.0f, 1.0f), point (1.0f, 0.0f) };
        network.tables[0]->setGraphPoints (points, 2, juce::dontSendNotification);
        node.network = &network;
    }

    NetworkData network;
    Node node;
    Receiver receiver;
};

TEST_F (ComplexDataHolder, OwnObjectReachesTheReceiverBeforeTheNodeExists)
{
    TableHolder holder (receiver, 0);

    EXPECT_EQ (receiver.getExternalData().obj, holder.getInternalData());
    EXPECT_EQ (receiver.getExternalData().dataType, brel::ExternalData::DataType::Table);
    EXPECT_EQ (receiver.getExternalData().numSamples, kobu::SampleLookupTable::sampleLookupTableSize);
    EXPECT_TRUE (receiver.lockedWhenReceived);
    EXPECT_FALSE (node.tree.getChildWithName ("ComplexData").isValid());
}

TEST_F (ComplexDataHolder, SlotChildrenAreCreatedThroughTheUndoManagerAndExtraOnesStay)
{
    // A stored network whose list has three children; the node has two table slots.
    juce::ValueTree stored ("Tables");

    for (int i = 0; i < 3; ++i)
        stored.appendChild (juce::ValueTree ("Table", { { "Index", -1 }, { "EmbeddedData", -1 } }), nullptr);

    Node fresh;
    TableHolder first (receiver, 0), second (receiver, 1);
    first.initialise (&fresh);
    second.initialise (&fresh);

    auto list = fresh.tree.getChildWithName ("ComplexData").getChildWithName ("Tables");
    ASSERT_EQ (list.getNumChildren(), 2);
    EXPECT_EQ (second.getDataTree(), list.getChild (1));
    EXPECT_EQ ((int) list.getChild (0)["Index"], -1);
    EXPECT_EQ (list.getChild (0)["EmbeddedData"].toString(), "-1");
    EXPECT_TRUE (fresh.undoManager.canUndo());

    Node restored;
    restored.tree.appendChild (juce::ValueTree ("ComplexData"), nullptr);
    restored.tree.getChild (0).appendChild (stored, nullptr);
    TableHolder only (receiver, 0);
    only.initialise (&restored);

    EXPECT_EQ (stored.getNumChildren(), 3);
    EXPECT_EQ (only.getDataTree(), stored.getChild (0));
}

TEST_F (ComplexDataHolder, IndexSwitchesBetweenOwnAndNetworkObjects)
{
    TableHolder holder (receiver, 0);
    holder.initialise (&node);

    Editor editor;
    holder.getSourceWatcher().addSourceListener (&editor);

    const kobu::Table::GraphPoint ownPoints[] = { point (0.0f, 0.25f), point (1.0f, 0.75f) };
    holder.getInternalData()->setGraphPoints (ownPoints, 2, juce::dontSendNotification);
    const auto ownText = holder.getInternalData()->toBase64String();

    auto slot = slotChild (node, "Tables", 0);

    struct Case { juce::var index; kobu::ComplexDataUIBase* expected; };
    const Case cases[] = {
        { 0,         network.tables[0].get() },   // the network's table
        { -1,        holder.getInternalData() },  // back to the own one, untouched
        { 7,         holder.getInternalData() },  // a slot the network does not have
        { "0",       network.tables[0].get() },   // stored as text
        { -5,        holder.getInternalData() },  // a damaged number reads as embedded
    };

    for (const auto& c : cases)
    {
        slot.setProperty ("Index", c.index, nullptr);
        EXPECT_EQ (holder.getCurrentData(), c.expected) << c.index.toString();
        EXPECT_EQ (receiver.getExternalData().obj, c.expected) << c.index.toString();
        EXPECT_EQ (holder.getTable (0), c.expected);
    }

    EXPECT_EQ (holder.getInternalData()->toBase64String(), ownText);
    ASSERT_EQ (editor.changes.size(), 4);
    EXPECT_EQ (editor.changes[0].first, holder.getInternalData());
    EXPECT_EQ (editor.changes[0].second, network.tables[0].get());
    EXPECT_EQ (holder.getSliderPack (0), nullptr);
}

TEST_F (ComplexDataHolder, EmbeddedTextIsRestoredOnlyWhenItDiffers)
{
    TableHolder holder (receiver, 0);
    holder.initialise (&node);
    auto slot = slotChild (node, "Tables", 0);

    auto* own = holder.getInternalData();
    const kobu::Table::GraphPoint points[] = { point (0.0f, 0.1f), point (0.5f, 0.9f), point (1.0f, 0.2f) };
    own->setGraphPoints (points, 3, juce::dontSendNotification);
    const auto text = own->toBase64String();

    // The text the table exports already: nothing is restored (a restore would announce a
    // change).
    ASSERT_EQ (own->getPendingEvent(), EventType::Idle);
    slot.setProperty ("EmbeddedData", text, nullptr);
    EXPECT_EQ (own->getPendingEvent(), EventType::Idle);

    // "-1" is an empty text: the table goes back to its default curve.
    slot.setProperty ("EmbeddedData", "-1", nullptr);
    EXPECT_EQ (own->getGraphPoints().size(), 2);

    // While the network's object is in use, the text is kept but not applied.
    slot.setProperty ("Index", 0, nullptr);
    slot.setProperty ("EmbeddedData", text, nullptr);
    EXPECT_EQ (own->getGraphPoints().size(), 2);
}

TEST_F (ComplexDataHolder, ContentEventsWriteTheOwnTextAndRepublish)
{
    TableHolder holder (receiver, 0);
    holder.initialise (&node);
    auto slot = slotChild (node, "Tables", 0);

    auto* own = holder.getInternalData();
    const kobu::Table::GraphPoint points[] = { point (0.0f, 0.3f), point (1.0f, 0.6f) };
    own->setGraphPoints (points, 2, juce::dontSendNotification);

    struct Case { EventType type; bool writesText; };
    const Case cases[] = { { EventType::DisplayIndex, false }, { EventType::ContentChange, true }, { EventType::ContentReplaced, true } };

    for (const auto& c : cases)
    {
        slot.setProperty ("EmbeddedData", -1, nullptr);
        const int blocksBefore = receiver.numBlocks;

        own->sendEvent (c.type, 0, juce::sendNotificationSync);

        EXPECT_EQ (slot["EmbeddedData"].toString() == own->toBase64String(), c.writesText) << (int) c.type;
        EXPECT_EQ (receiver.numBlocks > blocksBefore, c.writesText) << (int) c.type;
    }

    // The network's table: a new block, but no text in the node's tree.
    slot.setProperty ("Index", 0, nullptr);
    slot.setProperty ("EmbeddedData", -1, nullptr);
    const int blocksBefore = receiver.numBlocks;
    network.tables[0]->sendEvent (EventType::ContentChange, -1, juce::sendNotificationSync);

    EXPECT_EQ (slot["EmbeddedData"].toString(), "-1");
    EXPECT_EQ (receiver.numBlocks, blocksBefore + 1);
    EXPECT_EQ (receiver.getExternalData().obj, network.tables[0].get());
}

TEST_F (ComplexDataHolder, HoldersOnOneNetworkFollowReplacedSlots)
{
    Receiver otherReceiver;
    TableHolder holder (receiver, 0), other (otherReceiver, 0);
    Node otherNode;
    otherNode.network = &network;

    holder.initialise (&node);
    other.initialise (&otherNode);
    EXPECT_EQ (network.getNumForcedUpdateListeners(), 2);

    slotChild (node, "Tables", 0).setProperty ("Index", 0, nullptr);
    slotChild (otherNode, "Tables", 0).setProperty ("Index", 0, nullptr);
    ASSERT_EQ (other.getCurrentData(), network.tables[0].get());

    // The network replaces its table; a slot change of one holder makes the other resolve
    // again.
    network.tables.set (0, new kobu::SampleLookupTable());
    slotChild (node, "Tables", 0).setProperty ("Index", 0, nullptr);
    network.sendForcedUpdate (brel::ExternalData::DataType::Table, 0);

    EXPECT_EQ (holder.getCurrentData(), network.tables[0].get());
    EXPECT_EQ (other.getCurrentData(), network.tables[0].get());
    EXPECT_EQ (otherReceiver.getExternalData().obj, network.tables[0].get());

    // A replaced slot of another kind changes nothing; a dead holder drops out.
    network.sendForcedUpdate (brel::ExternalData::DataType::SliderPack, 0);
    EXPECT_EQ (other.getCurrentData(), network.tables[0].get());

    {
        Receiver r;
        TableHolder shortLived (r, 0);
        Node n;
        n.network = &network;
        shortLived.initialise (&n);
    }

    network.sendForcedUpdate (brel::ExternalData::DataType::Table, 0);
    EXPECT_EQ (network.getNumForcedUpdateListeners(), 2);
}

TEST_F (ComplexDataHolder, SliderPackCountFollowsTheSlotChild)
{
    dynamic::sliderpack holder (receiver, 0);
    auto* pack = holder.getInternalData();

    // Sixteen sliders before the node exists.
    EXPECT_EQ (pack->getNumSliders(), 16);
    EXPECT_EQ (receiver.getExternalData().numSamples, 16);

    holder.initialise (&node);
    auto slot = slotChild (node, "SliderPacks", 0);

    struct Case { juce::var count; int expected; };
    // A damaged stored count is capped instead of allocating what it asks.
    const Case cases[] = { { 8, 8 }, { 0, 8 }, { -3, 8 },
                           { std::numeric_limits<int>::max(), kobu::SliderPackData::maxNumSliders },
                           { "12", 12 }, { juce::var(), 12 } };

    for (const auto& c : cases)
    {
        slot.setProperty ("NumParameters", c.count, nullptr);
        EXPECT_EQ (pack->getNumSliders(), c.expected) << c.count.toString();
    }

    // The storage event of the resize wrote the pack's text and handed over a fresh block.
    EXPECT_EQ (slot["EmbeddedData"].toString(), pack->toBase64String());
    EXPECT_EQ (receiver.getExternalData().numSamples, 12);
}

TEST_F (ComplexDataHolder, DisplayBufferTakesItsShapeFromTheSlotChild)
{
    // A stored network whose display slot carries a length.
    juce::ValueTree slot ("DisplayBuffer", { { "Index", -1 }, { "EmbeddedData", -1 }, { "BufferLength", 4096 } });
    juce::ValueTree list ("DisplayBuffers");
    list.appendChild (slot, nullptr);
    node.tree.appendChild (juce::ValueTree ("ComplexData"), nullptr);
    node.tree.getChild (0).appendChild (list, nullptr);

    dynamic::displaybuffer holder (receiver, 0);
    holder.initialise (&node);
    auto* ring = holder.getInternalData();

    EXPECT_EQ (ring->getRingBufferSize(), 4096);
    EXPECT_EQ (receiver.getExternalData().numSamples, 4096);

    struct Case { const char* name; juce::var value; int channels, length; };
    const Case cases[] = {
        { "NumChannels",  2,          2, 4096 },
        { "BufferLength", 0,          2, 4096 },                                       // stored, no resize
        { "BufferLength", 1000000000, 2, kobu::SimpleRingBuffer::maxRingBufferSize },  // a damaged length
        { "BufferLength", juce::var(), 2, kobu::SimpleRingBuffer::maxRingBufferSize },
    };

    for (const auto& c : cases)
    {
        slot.setProperty (c.name, c.value, nullptr);
        EXPECT_EQ (ring->getNumChannels(), c.channels) << c.name << " " << c.value.toString();
        EXPECT_EQ (ring->getRingBufferSize(), c.length) << c.name << " " << c.value.toString();
    }

    EXPECT_EQ ((int) ring->getPropertyObject()->getProperty ("BufferLength"), kobu::SimpleRingBuffer::maxRingBufferSize);
}

TEST_F (ComplexDataHolder, ADisplayBufferGetsThePropertyObjectItsWriterAsksFor)
{
    // An oscillator's display asks its ring for the oscillator kind: the holder's hand-over
    // makes the ring build it, so the display shows one period of 256 values.
    kobu::OscillatorDisplayProvider oscillator;
    dynamic::displaybuffer holder (oscillator, 0);
    holder.initialise (&node);
    auto* ring = holder.getInternalData();

    ASSERT_NE (ring->getPropertyObject(), nullptr);
    EXPECT_EQ (ring->getPropertyObject()->getClassIndex(), kobu::OscillatorDisplayProvider::propertyType);
    EXPECT_EQ (ring->getRingBufferSize(), kobu::OscillatorDisplayProvider::displayLength);
}

} // namespace vantra::data
