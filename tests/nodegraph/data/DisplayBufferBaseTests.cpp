// The display-buffer base of nodes: connecting to a ring buffer as its writer, shaping it when
// prepared, and which of several nodes writes.

#include "nodegraph/data/DisplayBufferBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantra::data
{

namespace displaybuffertest
{
    using DisplayNode = display_buffer_base<true>;

    PrepareSpecs displaySpecs (int numChannels)
    {
        PrepareSpecs s;
        s.sampleRate = 48000.0;
        s.blockSize = 512;
        s.numChannels = numChannels;
        return s;
    }

    /** How far the ring's write index moved from before to after, over a 8192-sample ring. */
    int ringAdvanceOf (const kobu::SimpleRingBuffer& rb, int before)
    {
        return (rb.getWriteIndex() - before + rb.getRingBufferSize()) % rb.getRingBufferSize();
    }
} // namespace displaybuffertest

using namespace displaybuffertest;

TEST (DisplayBufferBase, TheLastConnectedNodeIsTheWriterAndWritesAlone)
{
    kobu::SimpleRingBuffer::Ptr rb (new kobu::SimpleRingBuffer());
    rb->setRingBufferSize (1, 8192);
    DisplayNode first, second;

    // Unconnected: nothing is written.
    first.updateBuffer (0.5, 4);
    EXPECT_EQ (rb->getWriteIndex(), 0);

    first.setExternalData (brel::ExternalData (rb.get()), 0);
    second.setExternalData (brel::ExternalData (rb.get()), 0);
    EXPECT_EQ (rb->getCurrentWriter(), static_cast<kobu::SimpleRingBuffer::WriterBase*> (&second));
    EXPECT_EQ (rb->getRequestedPropertyType(), DisplayNode::plainPropertyType);

    struct Case { bool active; int firstWrites; int secondWrites; };
    const Case cases[] = { { true, 1, 512 }, { false, 0, 512 } };

    for (const auto& c : cases)
    {
        rb->setActive (c.active);

        int before = rb->getWriteIndex();
        first.updateBuffer (0.25, 1);
        EXPECT_EQ (ringAdvanceOf (*rb, before), c.firstWrites) << c.active;

        before = rb->getWriteIndex();
        second.updateBuffer (0.25, 512);
        EXPECT_EQ (ringAdvanceOf (*rb, before), c.secondWrites) << c.active;
    }

    // Disconnecting the node that is not the writer leaves the writer.
    first.setExternalData ({}, 0);
    EXPECT_EQ (first.getRingBuffer(), nullptr);
    EXPECT_EQ (rb->getCurrentWriter(), static_cast<kobu::SimpleRingBuffer::WriterBase*> (&second));
}

TEST (DisplayBufferBase, BuffersTakeThePreparedShapeWhenConnectedAfterPrepare)
{
    kobu::SimpleRingBuffer::Ptr early (new kobu::SimpleRingBuffer()), late (new kobu::SimpleRingBuffer());
    DisplayNode node;

    // Before any prepare the buffer stays empty; prepared, it has the node's channels and
    // the plain kind's shortest length.
    node.setExternalData (brel::ExternalData (early.get()), 0);
    EXPECT_EQ (early->getNumChannels(), 0);

    node.prepare (displaySpecs (2));
    EXPECT_EQ (early->getNumChannels(), 2);
    EXPECT_EQ (early->getRingBufferSize(), 512);
    EXPECT_EQ (early->getSamplerate(), 48000.0);

    // A buffer connected after prepare is shaped at once.
    node.setExternalData (brel::ExternalData (late.get()), 0);
    EXPECT_EQ (late->getNumChannels(), 2);
    EXPECT_EQ (late->getSamplerate(), 48000.0);
    EXPECT_EQ (early->getCurrentWriter(), nullptr);
}

TEST (DisplayBufferBase, ANodeThatGoesLeavesNoWriterAndTheOffVariantNeverConnects)
{
    kobu::SimpleRingBuffer::Ptr rb (new kobu::SimpleRingBuffer());

    {
        auto node = std::make_unique<DisplayNode>();
        node->setExternalData (brel::ExternalData (rb.get()), 0);
        ASSERT_NE (rb->getCurrentWriter(), nullptr);
    }

    EXPECT_EQ (rb->getCurrentWriter(), nullptr);
    EXPECT_EQ (rb->getReferenceCount(), 1);

    display_buffer_base<false> off;
    off.setExternalData (brel::ExternalData (rb.get()), 3);
    off.prepare (displaySpecs (2));
    off.updateBuffer (1.0, 16);
    EXPECT_EQ (off.getExternalData().obj, rb.get());
    EXPECT_EQ (off.getSlotIndex(), 3);
    EXPECT_EQ (rb->getCurrentWriter(), nullptr);
    EXPECT_EQ (rb->getNumChannels(), 0) << "not sized by a node that never connects";
    EXPECT_EQ (rb->getWriteIndex(), 0);
}

} // namespace vantra::data
