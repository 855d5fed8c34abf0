// The audio-file holder of a node: the sample range kept in step between its slot child
// ("MinValue", "MaxValue") and the buffer in use, across slot switches and content changes.

#include "nodegraph/data/DynamicAudioFile.h"

#include <gtest/gtest.h>

namespace vantra::data
{

namespace audiofiletest
{
    using EventType = kobu::ComplexDataUIUpdaterBase::EventType;
    using Buffer = kobu::MultiChannelAudioBuffer;

    /** "N" loads a mono buffer of N samples; anything else cannot be loaded. */
    struct LengthProvider : public Buffer::DataProvider
    {
        // A reference that can't be loaded returns the result as constructed, with ok never set
        // here. The sample count is the number itself, so the tests can read lengths straight from
        // their strings.
        Buffer::LoadResult loadFile (const juce::String& reference) override
        {
            Buffer::LoadResult r;
            const int length = reference.getIntValue();

            // Turning the number back into text rejects partly numeric references: "12abc" parses
            // as 12, but "12" differs from it. Empty text and "-1" already fail the length check.
            if (length <= 0 || juce::String (length) != reference)
                return r;

            r.reference = reference;
            r.buffer.setSize (1, length);
            // setSize doesn't zero new samples by itself, so without this the content would be
            // undefined.
            r.buffer.clear();
            r.sampleRate = 44100.0;
            r.ok = true;
            return r;
        }
    };

    /** The network's audio files by slot. */
    struct NetworkData : public brel::ExternalDataHolderWithForcedUpdate
    {
        int getNumDataObjects (DataType t) const override
        {
            return t == DataType::AudioFile ? files.size() : 0;
        }

        kobu::Table* getTable (int) override                        { return nullptr; }
        kobu::SliderPackData* getSliderPack (int) override          { return nullptr; }
        // The array gives a null pointer for an index outside its size, so a bad slot number
        // doesn't read past the end.
        kobu::MultiChannelAudioBuffer* getAudioFile (int i) override { return files[i].get(); }
        kobu::FilterDataObject* getFilterData (int) override        { return nullptr; }
        kobu::SimpleRingBuffer* getDisplayBuffer (int) override     { return nullptr; }
        bool isDataHolderActive() const override                    { return true; }

        juce::ReferenceCountedArray<Buffer> files;
    };

    struct Node : public NodeBase
    {
        void process (ProcessData&) override                        {}
        void processFrame (float*, int) override                    {}
        void reset() override                                       {}
        // A ValueTree is a handle to shared data: what a holder adds to the returned copy shows up
        // in this node's tree.
        juce::ValueTree getValueTree() const override               { return tree; }
        juce::UndoManager* getUndoManager() const override          { return &undoManager; }
        brel::ExternalDataHolder* getExternalDataHolder() const override { return network; }
        kobu::MainController* getMainController() const override    { return nullptr; }

        juce::ValueTree tree { "Node" };
        mutable juce::UndoManager undoManager;
        // Not owned. It stays null for a node that is used without a network.
        brel::ExternalDataHolder* network = nullptr;
    };

    struct Receiver : public data::base {};

    /** A stored network's slot child for the node. */
    void storeSlot (Node& node, const juce::NamedValueSet& properties)
    {
        // Builds ComplexData > AudioFiles > AudioFile. It has to run before initialise, so that
        // the holder meets a stored slot rather than an empty tree.
        juce::ValueTree slot ("AudioFile");
        slot.setProperty ("Index", -1, nullptr);
        slot.setProperty ("EmbeddedData", -1, nullptr);

        // Applied after the defaults, so a given "EmbeddedData" of "500" replaces the -1 above.
        for (const auto& p : properties)
            slot.setProperty (p.name, p.value, nullptr);

        juce::ValueTree list ("AudioFiles");
        list.appendChild (slot, nullptr);
        juce::ValueTree complexData ("ComplexData");
        complexData.appendChild (list, nullptr);
        node.tree.appendChild (complexData, nullptr);
    }

    juce::Range<int> storedRange (const juce::ValueTree& slot)
    {
        // A missing property reads as 0, and juce::Range raises an end below its start to the
        // start, so a stored 100 and 50 would read as 100..100.
        return { (int) slot["MinValue"], (int) slot["MaxValue"] };
    }

/** A node on a network with one audio file of 1000 samples (range 200..400) at slot 0. */
struct AudioFileHolder : public ::testing::Test
{
    AudioFileHolder()
    {
        network.files.add (new Buffer());
        // The provider must be set before the text is loaded, because "1000" only means a length
        // to this provider.
        network.files[0]->setProvider (provider.get());
        network.files[0]->fromBase64String ("1000");
        // Set after loading, since ranges are clamped to the samples that are present.
        network.files[0]->setRange ({ 200, 400 });
        // Delivers the change at once, so that no event of this setup is still pending when a test
        // checks the buffer for Idle.
        network.files[0]->sendEvent (EventType::ContentChange, -1, juce::sendNotificationSync, true);
        node.network = &network;
    }

    /** A holder whose own buffer loads through the test provider (a node without a main
        controller gets no pool provider).
    */
    std::unique_ptr<dynamic::audiofile> makeHolder()
    {
        auto h = std::make_unique<dynamic::audiofile> (receiver, 0);
        h->getInternalData()->setProvider (provider.get());
        return h;
    }

    // Reference-counted and shared by the network's buffer and the own buffer of holders from
    // makeHolder.
    Buffer::DataProvider::Ptr provider { new LengthProvider() };
    NetworkData network;
    Node node;
    Receiver receiver;
};

TEST_F (AudioFileHolder, AStoredRangeIsAppliedOnlyWhenItIsOrdered)
{
    struct Case { int minValue, maxValue; juce::Range<int> expected; };

    const Case cases[] = {
        { 100, 300, { 100, 300 } },
        { 100, 50,  { 0, 500 } },       // not ordered: the range stays
        { 250, 250, { 0, 500 } },
        { -10, 1000, { 0, 500 } },      // clamped to the loaded samples
    };

    for (const auto& c : cases)
    {
        // A new node per case: storeSlot appends another ComplexData child, and a lookup by name
        // would keep finding the first case's slot.
        Node fresh;
        storeSlot (fresh, { { "EmbeddedData", "500" }, { "MinValue", c.minValue }, { "MaxValue", c.maxValue } });

        auto holder = makeHolder();
        // Loads the same text that the slot stores, which gives the full range 0..500 that a
        // rejected pair must leave in place.
        holder->getInternalData()->fromBase64String ("500");
        holder->initialise (&fresh);

        EXPECT_EQ (holder->getInternalData()->getBuffer().getNumSamples(), 500);
        EXPECT_EQ (holder->getInternalData()->getCurrentRange(), c.expected) << c.minValue << ".." << c.maxValue;
    }
}

TEST_F (AudioFileHolder, SlotSwitchesWriteTheRangeOfTheBufferInUse)
{
    auto holder = makeHolder();
    holder->initialise (&node);

    auto slot = holder->getDataTree();
    ASSERT_TRUE (slot.isValid());

    holder->getInternalData()->fromBase64String ("500");
    slot.setProperty ("MinValue", 0, nullptr);
    slot.setProperty ("MaxValue", 300, nullptr);
    ASSERT_EQ (holder->getInternalData()->getCurrentRange(), juce::Range<int> (0, 300));
    ASSERT_EQ (network.files[0]->getPendingEvent(), EventType::Idle);

    // The slot goes from 0..300 to 200..400 one property at a time. With MinValue written first,
    // the tree briefly holds 200..300, an ordered pair that would pass as a real edit.
    slot.setProperty ("Index", 0, nullptr);
    ASSERT_EQ (holder->getCurrentData(), network.files[0].get());
    EXPECT_EQ (storedRange (slot), juce::Range<int> (200, 400));

    // Writing the pair never applied a mixed range to the network's buffer on the way.
    EXPECT_EQ (network.files[0]->getCurrentRange(), juce::Range<int> (200, 400));
    // The range alone could have been changed and put back; a pending event would still reveal
    // that.
    EXPECT_EQ (network.files[0]->getPendingEvent(), EventType::Idle);

    // The own buffer kept 0..300 while it was out of use, and that range now replaces 200..400 in
    // the slot.
    slot.setProperty ("Index", -1, nullptr);
    EXPECT_EQ (holder->getCurrentData(), holder->getInternalData());
    EXPECT_EQ (storedRange (slot), juce::Range<int> (0, 300));
    EXPECT_EQ (holder->getInternalData()->getCurrentRange(), juce::Range<int> (0, 300));
}

TEST_F (AudioFileHolder, TreeEditsSetTheRangeOfTheBufferInUse)
{
    auto holder = makeHolder();
    holder->initialise (&node);
    auto slot = holder->getDataTree();
    slot.setProperty ("Index", 0, nullptr);

    struct Case { int minValue, maxValue; juce::Range<int> expected; };

    // The cases build on each other, as the buffer and slot carry over. The second must therefore
    // leave the first one's 300..600 in place.
    const Case cases[] = {
        { 300, 600,  { 300, 600 } },
        { 700, 650,  { 300, 600 } },     // MinValue above MaxValue: kept
        { -10, 5000, { 0, 1000 } },      // clamped to the file
    };

    for (const auto& c : cases)
    {
        // Each edit meets the other value from before: in the last case MinValue -10 first pairs
        // with the old 650, and only then does MaxValue 5000 complete the pair that ends as
        // 0..1000.
        slot.setProperty ("MinValue", c.minValue, nullptr);
        slot.setProperty ("MaxValue", c.maxValue, nullptr);
        EXPECT_EQ (network.files[0]->getCurrentRange(), c.expected) << c.minValue << ".." << c.maxValue;
    }

    // Nothing was loaded into the own buffer, so its range is still empty unless an edit meant for
    // the network's buffer reached it.
    EXPECT_EQ (holder->getInternalData()->getCurrentRange(), juce::Range<int>()) << "the own buffer is not in use";
}

TEST_F (AudioFileHolder, ContentEventsButNotDisplayEventsWriteTheRange)
{
    auto holder = makeHolder();
    holder->initialise (&node);
    auto slot = holder->getDataTree();
    auto* own = holder->getInternalData();

    own->fromBase64String ("800");
    own->setRange ({ 10, 20 });

    struct Case { EventType type; bool writes; };
    const Case cases[] = { { EventType::DisplayIndex, false }, { EventType::ContentChange, true }, { EventType::ContentReplaced, true } };

    for (const auto& c : cases)
    {
        // An empty pair is not applied to the buffer, which keeps (10, 20).
        slot.setProperty ("MaxValue", 5, nullptr);
        // MaxValue has to go first. From a stored 10..20 the pair becomes 10..5 and then 5..5,
        // neither of them ordered; MinValue first would give 5..20, which would be applied.
        slot.setProperty ("MinValue", 5, nullptr);
        ASSERT_EQ (own->getCurrentRange(), juce::Range<int> (10, 20));

        own->sendEvent (c.type, 0, juce::sendNotificationSync, true);

        // Checks both directions: after DisplayIndex the slot must still differ from 10..20, after
        // the content events it must match.
        EXPECT_EQ (storedRange (slot) == juce::Range<int> (10, 20), c.writes) << (int) c.type;
    }

    // The embedded reference follows content changes, as for every holder.
    EXPECT_EQ (slot["EmbeddedData"].toString(), "800");
}

TEST_F (AudioFileHolder, NothingIsWrittenBeforeInitialise)
{
    auto holder = makeHolder();
    holder->getInternalData()->fromBase64String ("100");
    // Calls the source callback directly, and the next line sends a content event, so both paths
    // that could write a range run while the holder has no tree.
    holder->sourceHasChanged (nullptr, holder->getInternalData());
    holder->getInternalData()->sendEvent (EventType::ContentChange, -1, juce::sendNotificationSync, true);

    EXPECT_FALSE (node.tree.getChildWithName ("ComplexData").isValid());
    EXPECT_FALSE (holder->getDataTree().isValid());
}

} // namespace audiofiletest

} // namespace vantra::data
