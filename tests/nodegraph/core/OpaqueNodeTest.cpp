// The type-erased compiled node: where its object lives, how it is replaced and destroyed, and
// which calls it refuses.

#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/wrap/fix.h"

#include <gtest/gtest.h>

namespace vantra::opaque_node_tests
{

/** A node of Size bytes that counts its instances and adds its parameter to every sample. */
template <size_t Size>
struct CountedNode
{
    // Separate for every Size, since each instantiation has its own static, so the small and the
    // large node are counted apart. The tests read it to see that constructions and destructions
    // balance.
    static inline int numLive = 0;

    CountedNode()   { ++numLive; }
    ~CountedNode()  { --numLive; }

    void prepare (PrepareSpecs) {}
    void reset() {}

    template <typename PD>
    void process (PD& d)
    {
        for (int c = 0; c < d.numChannels; ++c)
            for (int i = 0; i < d.numSamples; ++i)
                d.channels[c][i] += offset;
    }

    template <typename FD>
    void processFrame (FD& f)
    {
        for (auto& s : f)
            s += offset;
    }

    template <int P>
    void setParameter (double v)        { offset = (float) v; }

    // The definition keeps a raw pointer to this object beside a captureless lambda that casts it
    // back to its type, so it is usable only while the object lives at this address.
    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::Definition d;
        d.descriptor.index = 0;
        d.descriptor.setId ("Offset");
        d.setterObject = this;
        d.setter = [] (void* o, double v) { static_cast<CountedNode*> (o)->template setParameter<0> (v); };
        list.add (d);
    }

    float offset = 0.0f;
    // Fills the object up to Size: 128 gives 4 + 124 = 128 bytes, while 129 gives 4 + 125, which
    // the float's alignment rounds up to 132.
    unsigned char padding[Size - sizeof (float)] {};
};

using SmallNode = CountedNode<128>;
using LargeNode = CountedNode<129>;

TEST (OpaqueNode, SmallObjectsLiveInsideLargeOnesInAnAlignedBlock)
{
    OpaqueNode node;
    node.create<SmallNode>();
    EXPECT_TRUE (node.isInline());
    EXPECT_EQ (node.getObjectSize(), sizeof (SmallNode));
    EXPECT_EQ (reinterpret_cast<uintptr_t> (node.getObjectPtr()) % 16, 0u);

    node.create<LargeNode>();
    EXPECT_FALSE (node.isInline());
    EXPECT_EQ (node.getObjectSize(), sizeof (LargeNode));
    EXPECT_EQ (reinterpret_cast<uintptr_t> (node.getObjectPtr()) % 16, 0u);
    // The second create has to destroy the small node it replaces, or this count would stay at 1.
    EXPECT_EQ (SmallNode::numLive, 0);
    EXPECT_EQ (LargeNode::numLive, 1);

    // The parameters reach the object.
    node.setParameter (0, 0.25);
    span<2> frame { 1.0f, 2.0f };
    node.processFrame (frame);
    EXPECT_EQ (frame[0], 1.25f);
    EXPECT_EQ (frame[1], 2.25f);

    node.setParameter (1, 9.0);    // no such parameter: nothing happens
    node.setParameter (-1, 9.0);
    // Still the 0.25 set through index 0, so neither the index past the end nor the negative one
    // reached a setter.
    EXPECT_EQ (static_cast<LargeNode*> (node.getObjectPtr())->offset, 0.25f);
}

TEST (OpaqueNode, CreatingAgainLeavesExactlyOneInstance)
{
    {
        OpaqueNode node;
        node.create<LargeNode>();
        node.create<LargeNode>();
        EXPECT_EQ (LargeNode::numLive, 1);
        EXPECT_EQ (node.getNumParameters(), 1);

        node.callDestructor();
        EXPECT_EQ (LargeNode::numLive, 0);
        EXPECT_FALSE (node.hasObject());
        EXPECT_EQ (node.getNumParameters(), 0);

        // A blank node ignores every call.
        span<2> frame { 1.0f, 1.0f };
        node.processFrame (frame);
        node.reset();
        node.prepare ({ 44100.0, 64, 2 });
        EXPECT_EQ (frame[0], 1.0f);

        // Stays alive until the scope closes, so the count checked after it depends on the
        // destructor of OpaqueNode.
        node.create<SmallNode>();
    }

    EXPECT_EQ (SmallNode::numLive, 0);

    OpaqueNode neverInitialised;
    EXPECT_FALSE (neverInitialised.hasObject());
}

struct ThrowingNode : public SmallNode
{
    // The SmallNode base is complete by now and has raised the count. The throw unwinds that base,
    // which lowers it again, but the destructor of ThrowingNode itself does not run.
    ThrowingNode()      { throw std::runtime_error ("no"); }
};

TEST (OpaqueNode, AConstructorThatThrowsLeavesABlankNode)
{
    OpaqueNode node;
    node.create<SmallNode>();
    EXPECT_THROW (node.create<ThrowingNode>(), std::runtime_error);

    // The old SmallNode is gone too: a failed create does not bring back the object it replaced.
    EXPECT_FALSE (node.hasObject());
    EXPECT_EQ (node.processFunc, nullptr);
    EXPECT_EQ (SmallNode::numLive, 0);
}

TEST (OpaqueNode, ATwoChannelNodeRefusesOneChannelFrames)
{
    OpaqueNode node;
    node.create<wrap::fix<2, SmallNode>>();
    static_cast<wrap::fix<2, SmallNode>*> (node.getObjectPtr())->getObject().offset = 1.0f;
    EXPECT_EQ (node.numChannels, 2);
    // With two fixed channels there is no function for one-channel frames, so the mono frame below
    // comes back as 5, while the stereo frame gets 6 + 1 = 7.
    EXPECT_EQ (node.monoFrameFunc, nullptr);

    span<1> mono { 5.0f };
    node.processFrame (mono);
    EXPECT_EQ (mono[0], 5.0f);

    span<2> stereo { 5.0f, 6.0f };
    node.processFrame (stereo);
    EXPECT_EQ (stereo[1], 7.0f);

    // Preparing with one channel is the channel mismatch of the node model.
    try
    {
        node.prepare ({ 48000.0, 512, 1 });
        FAIL() << "no error";
    }
    catch (const Error& e)
    {
        EXPECT_EQ (e.code, Error::ChannelCountDiffers);
        EXPECT_EQ (e.actual, 1);
        EXPECT_EQ (e.expected, 2);
        EXPECT_EQ (e.toString(), "**Channel amount mismatch**:  \n`1` (expected: `2`)");
    }
}

TEST (NodeError, Texts)
{
    struct Case { int code, expected, actual; const char* text; };

    // Two codes pack several numbers into one int. For the Faust channels, 1002 is 1 * 1000 + 2,
    // one input and two outputs; for the version, 2001003 is 2 * 1000000 + 1 * 1000 + 3, read as
    // 2.1.3. The bare code 40 gets no title but still prints both values.
    const Case cases[] =
    {
        { Error::MonoOnlyNode, 0, 0, "Can't use this node in a polyphonic network" },
        { Error::BlockSizeNotAllowed, 0, 7, "**Illegal block size: 7" },
        { Error::ChildCountExceeded, 2, 3, "**Number of child nodes (3) exceed channels (2)." },
        { Error::FaustChannelsDiffer, 2, 1002, "**Faust node channel mismatch. Expected channels: `2`  \nActual input channels: `1`  \nActual output channels: `2`" },
        { Error::FaustTooOld, 2001003, 1002003, "**Your Faust version is too old (1.2.3). Min required version: 2.1.3. " },
        { Error::NotIdentityOrSetValue, 0, 5, "" },
        { 40, 1, -2, "****:  \n`-2` (expected: `1`)" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Error::describe (c.code, c.expected, c.actual), c.text) << c.code;
}

} // namespace vantra::opaque_node_tests
