// The audio-file holder of a node, and a module's own audio file, load through the pools of
// their own instance: the file provider that the instance's project handler registers, and the
// instance's multi-sample registry.

#include "PoolTestHelpers.h"

#include "core/modulation/ExternalDataOwners.h"
#include "nodegraph/data/DynamicAudioFile.h"
#include "resources/pools/PooledAudioFileDataProvider.h"

namespace kobu::test
{

namespace holderpooltest
{
    // Checks that an audio buffer gets its file provider and multi-sample registry from the
    // controller of its own instance. The buffer is reached in two ways: through a node's holder,
    // and through a processor that owns external data. A holder is built without an instance and
    // learns of one only when initialise is called with a Node, which does no audio work and
    // mainly hands out its controller. Two of the three tests then load a WAV file by its full
    // path, to show that the provider found this way can load.
    struct Node : public vantra::NodeBase
    {
        explicit Node (MainController* m) : mc (m) {}

        void process (vantra::ProcessData&) override                {}
        void processFrame (float*, int) override                    {}
        void reset() override                                       {}
        juce::ValueTree getValueTree() const override               { return tree; }
        juce::UndoManager* getUndoManager() const override          { return &undoManager; }
        brel::ExternalDataHolder* getExternalDataHolder() const override { return nullptr; }
        MainController* getMainController() const override          { return mc; }

        // Borrowed: each test declares the controller before the node that points to it.
        MainController* mc;
        juce::ValueTree tree { "Node" };
        // Mutable because the const getUndoManager has to return a non-const pointer to it.
        mutable juce::UndoManager undoManager;
    };

    struct Receiver : public vantra::data::base {};

class AudioFileHolderPoolTest : public ProductFolderTest
{
protected:
    TemporaryFolder temp;
};

TEST_F (AudioFileHolderPoolTest, TheOwnBufferLoadsThroughItsInstancesPools)
{
    PoolTestController mc;
    Node node (&mc);
    Receiver receiver;

    vantra::data::dynamic::audiofile holder (receiver, 0);
    auto* buffer = holder.getInternalData();
    EXPECT_EQ (buffer->getProvider(), nullptr) << "no instance before the node exists";

    // This call links the buffer to the instance; the check above shows that there is no provider
    // before it.
    holder.initialise (&node);

    // The cast gives null for a missing provider and for one of another type, so the ASSERT guards
    // the call that follows.
    auto* provider = dynamic_cast<PooledAudioFileDataProvider*> (buffer->getProvider());
    ASSERT_NE (provider, nullptr);
    EXPECT_EQ (provider->getMainController(), &mc);
    EXPECT_EQ (buffer->getMultiSampleRegistry(), mc.getMultiSampleRegistry());

    auto file = temp.getChildFile ("loop.wav");
    writeWavFile (file, 2, 1000, 48000.0, {});

    ASSERT_TRUE (buffer->fromBase64String (file.getFullPathName()));
    EXPECT_EQ (buffer->getBuffer().getNumSamples(), 1000);
    EXPECT_EQ (buffer->getSampleRate(), 48000.0);
    EXPECT_EQ (buffer->getCurrentRange(), juce::Range<int> (0, 1000));

    // A missing file is refused: the buffer is empty and names it.
    const auto missing = temp.getChildFile ("missing.wav").getFullPathName();
    // The buffer still holds the 1000 samples of loop.wav here, so a length of 0 shows that a
    // failed load empties it and does not keep the old sound.
    EXPECT_FALSE (buffer->fromBase64String (missing));
    EXPECT_EQ (buffer->getBuffer().getNumSamples(), 0);
    EXPECT_EQ (buffer->toBase64String(), missing);
}

TEST_F (AudioFileHolderPoolTest, EachInstanceGivesItsOwnProviderAndForgetsItWhenGone)
{
    auto first = std::make_unique<PoolTestController>();
    auto second = std::make_unique<PoolTestController>();
    Node firstNode (first.get()), secondNode (second.get());
    Receiver receiver;

    vantra::data::dynamic::audiofile a (receiver, 0), b (receiver, 0);
    a.initialise (&firstNode);
    b.initialise (&secondNode);

    auto* pa = dynamic_cast<PooledAudioFileDataProvider*> (a.getInternalData()->getProvider());
    auto* pb = dynamic_cast<PooledAudioFileDataProvider*> (b.getInternalData()->getProvider());
    ASSERT_NE (pa, nullptr);
    ASSERT_NE (pb, nullptr);
    EXPECT_EQ (pa->getMainController(), first.get());
    EXPECT_EQ (pb->getMainController(), second.get());

    // Holding the registry by its Ptr keeps it alive after the controller is deleted, so that it
    // can still be asked at the end.
    MultiChannelAudioBuffer::MultiSampleRegistry::Ptr registry (first->getMultiSampleRegistry());
    EXPECT_NE (registry->createFileProvider(), nullptr);

    // The controller's registry forgets the function when the controller goes.
    first.reset();
    EXPECT_EQ (registry->createFileProvider(), nullptr);
}

TEST_F (AudioFileHolderPoolTest, AModulesAudioFileLoadsThroughItsInstancesPools)
{
    PoolTestController mc;
    // There is no initialise step here: the processor is given the controller when it is built,
    // and its first audio file already has the provider.
    ProcessorWithDynamicExternalData owner (&mc);
    auto* buffer = owner.getAudioFile (0);
    ASSERT_NE (buffer, nullptr);

    auto* provider = dynamic_cast<PooledAudioFileDataProvider*> (buffer->getProvider());
    ASSERT_NE (provider, nullptr);
    EXPECT_EQ (provider->getMainController(), &mc);

    auto file = temp.getChildFile ("pad.wav");
    writeWavFile (file, 1, 700, 44100.0, {});

    ASSERT_TRUE (buffer->fromBase64String (file.getFullPathName()));
    EXPECT_EQ (buffer->getBuffer().getNumSamples(), 700);
    EXPECT_EQ (buffer->getCurrentRange(), juce::Range<int> (0, 700));
}

} // namespace holderpooltest

} // namespace kobu::test
