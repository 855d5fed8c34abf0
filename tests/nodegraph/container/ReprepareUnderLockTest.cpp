// The settings of a prepared container that prepare its children again (a bypass switch, the
// oversampling factor and design, a chunk or block size) do so under the write side of the
// holder's network lock, so that processing skips the network meanwhile instead of running
// children whose buffers are being made again.

#include "ContainerNetwork.h"

#include <functional>

namespace vantra::containertest
{

TEST (ContainerReprepare, SettingsThatPrepareTheChildrenAgainHoldTheHoldersWriteLock)
{
    const struct
    {
        const char* name;
        const char* path;
        // The function runs on a network that is already prepared. Its type lets a case use
        // whichever setter its setting needs: a bypass, a parameter or a node property.
        std::function<void (ContainerNetwork&)> change;
    } cases[] = {
        { "frame1_block bypass", "container.frame1_block", [] (ContainerNetwork& n) { n.setBypassed ("c", true); } },
        { "frame2_block bypass", "container.frame2_block", [] (ContainerNetwork& n) { n.setBypassed ("c", true); } },
        { "framex_block bypass", "container.framex_block", [] (ContainerNetwork& n) { n.setBypassed ("c", true); } },
        { "oversample4x bypass", "container.oversample4x", [] (ContainerNetwork& n) { n.setBypassed ("c", true); } },
        { "oversample factor", "container.oversample", [] (ContainerNetwork& n) { n.setParameter ("c", "Oversampling", 3.0); } },
        { "oversample2x design", "container.oversample2x", [] (ContainerNetwork& n) { n.setParameter ("c", "FilterType", 1.0); } },
        { "fix8_block bypass", "container.fix8_block", [] (ContainerNetwork& n) { n.setBypassed ("c", true); } },
        { "fix_blockx bypass", "container.fix_blockx", [] (ContainerNetwork& n) { n.setBypassed ("c", true); } },
        { "fix_blockx size", "container.fix_blockx", [] (ContainerNetwork& n) { n.node ("c")->setNodeProperty ("BlockSize", "16"); } },
        { "dynamic_blocksize size", "container.dynamic_blocksize", [] (ContainerNetwork& n) { n.setParameter ("c", "BlockSize", 6.0); } },
        { "dynamic_blocksize bypass", "container.dynamic_blocksize", [] (ContainerNetwork& n) { n.setBypassed ("c", true); } },
    };

    for (const auto& c : cases)
    {
        // Some cases share a factory path, so the name, not the path, tells which one failed.
        SCOPED_TRACE (c.name);
        const auto xml = "<Network ID=\"n\"><Node ID=\"n\" FactoryPath=\"container.chain\"><Nodes>"
                         "<Node ID=\"c\" FactoryPath=\"" + juce::String (c.path) + "\"><Nodes>"
                         "<Node ID=\"p\" FactoryPath=\"test.probe\"/></Nodes></Node></Nodes></Node></Network>";

        ContainerNetwork n (xml.toRawUTF8());
        n.prepare (44100.0, 512, 2);
        // The container must start without an error, so that an error code at the end can only
        // come from the change.
        ASSERT_EQ (n.errorCode ("c"), 0) << n.errorText ("c");

        auto& p = n.probe ("p");
        // The first prepare has left entries too. Remembering their number keeps them out of the
        // check, which is only about those the change adds.
        const auto before = p.preparedSpecs.size();
        c.change (n);

        // This has to stop the test: with no new entry the loop below would run zero times and
        // pass without having checked anything.
        ASSERT_GT (p.preparedSpecs.size(), before) << "the children were prepared again";

        // Both records of the probe must grow together, one entry for each prepare, because an
        // index taken from preparedSpecs is used here in preparedUnderHolderLock. A change may
        // prepare the child more than once, and each of those must hold the lock.
        for (size_t i = before; i < p.preparedUnderHolderLock.size(); ++i)
            EXPECT_TRUE (p.preparedUnderHolderLock[i]) << "prepare " << i;

        // The question is about the calling thread, the one that made the change. A lock still
        // held here would keep processing out of the network for good.
        EXPECT_FALSE (n.holder.getNetworkLock().isWriteLockedByCurrentThread()) << "and given back";
        EXPECT_EQ (n.errorCode ("c"), 0) << n.errorText ("c");
    }
}

} // namespace vantra::containertest
