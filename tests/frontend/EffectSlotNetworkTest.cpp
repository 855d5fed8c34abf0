// The product's nine effect slots through the front-end processor: each loads the network
// that its restored "Network" property names and plays a note through it.

#include "FrontendTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "networks/compiled/Factory.h"
#include "networks/hosts/HardcodedNetworkEffects.h"

#include <gtest/gtest.h>

#include <vector>

namespace kobu::test
{

namespace
{
    /** The nine slots of the root chain's effect chain, in order. */
    std::vector<HardcodedMasterFX*> getSlots (FrontendProcessor& fp)
    {
        std::vector<HardcodedMasterFX*> slots;
        auto* effects = fp.getRootChain()->getEffectChain();

        // Children of another type are skipped without an error, so callers assert a size of nine
        // before they index. The pointers stay valid only while the processor lives.
        for (int i = 0; i < effects->getNumChildProcessors(); ++i)
            if (auto* slot = dynamic_cast<HardcodedMasterFX*> (effects->getChildProcessor (i)))
                slots.push_back (slot);

        return slots;
    }
} // namespace

TEST (EffectSlotNetworks, ProductSlotsStartEmptyAndPassTheirAudio)
{
    auto fp = makeProcessor (readProductModuleTree());
    const auto slots = getSlots (*fp);
    ASSERT_EQ (slots.size(), 9u);

    for (auto* slot : slots)
    {
        EXPECT_EQ (slot->getCurrentEffectId(), "");
        EXPECT_FALSE (slot->hasLoadedNetwork());

        // Only the presence of the property is checked: a slot without a network must still write
        // it.
        const auto stored = slot->storeAsValueTree();
        EXPECT_TRUE (stored.hasProperty ("Network"));

        for (int i = 0; i < 9; ++i)
            EXPECT_TRUE (slot->getChildProcessor (i)->isBypassed()) << "P" << (i + 1) << " of " << slot->getId();
    }
}

TEST (EffectSlotNetworks, RestoredNetworksPlayANoteWithoutNonFiniteSamples)
{
    // Each slot gets another network, rotated so that every slot position meets each id once
    // over the three runs.
    const auto ids = project::Factory::getNetworkIds();

    for (int rotation : { 0, 4, 8 })
    {
        SCOPED_TRACE ("rotation " + juce::String (rotation));

        auto tree = readProductModuleTree();
        int slotIndex = 0;

        // A std::function, since the lambda calls itself by name. ValueTree copies share their
        // data, so setting a property on the by-value argument changes the caller's tree.
        std::function<void (juce::ValueTree)> assign = [&] (juce::ValueTree v)
        {
            if (v.getProperty ("Type").toString() == "Hardcoded Master FX")
            {
                // The post-increment numbers slots in the depth-first order of the walk, which
                // must match the order of getSlots. With rotation 4, slot 3 takes ids[7 %
                // ids.size()].
                v.setProperty ("Network", ids[(slotIndex++ + rotation) % ids.size()], nullptr);
                return;
            }

            for (auto child : v)
                assign (child);
        };

        assign (tree);
        // Fails here if the walk met a different number of slots, before the id comparisons could
        // mislead.
        ASSERT_EQ (slotIndex, 9);

        auto fp = makeProcessor (tree);
        const auto slots = getSlots (*fp);
        ASSERT_EQ (slots.size(), 9u);

        for (int i = 0; i < 9; ++i)
            EXPECT_EQ (slots[(size_t) i]->getCurrentEffectId(), ids[(i + rotation) % ids.size()]);

        // Both passes use the same instance, so the second one prepares it again after it has
        // played. At 22050 Hz, 4410 / 7 gives 630 blocks; at 96000 Hz, 19200 / 512 gives 37 whole
        // blocks.
        for (const auto& [rate, blockSize] : { std::pair { 22050.0, 7 }, std::pair { 96000.0, 512 } })
        {
            fp->prepareToPlay (rate, blockSize);

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const int numBlocks = (int) (0.2 * rate) / blockSize;

            for (int block = 0; block < numBlocks; ++block)
            {
                // The buffer is reused between blocks; without clearing, the note-on could be sent
                // again with a later block.
                midi.clear();

                // Block 0 runs before the note, so silence is checked too. No note-off follows.
                if (block == 1)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);

                // Otherwise the output of the previous block would be handed back as input.
                buffer.clear();
                fp->processBlock (buffer, midi);

                // The assertion ends the whole test at the first NaN or infinity, including the
                // remaining rotations.
                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < blockSize; ++s)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (c, s))) << rate << " Hz, block " << block;
            }
        }

        // The module tree as stored names each slot's network.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ (slots[(size_t) i]->storeAsValueTree().getProperty ("Network").toString(), ids[(i + rotation) % ids.size()]);
    }
}

TEST (EffectSlotNetworks, RestoredTreeBringsBackEachSlotsParameterValues)
{
    // A first instance saves its slots with their first parameter moved to a quarter of its
    // range; a second instance made from those slot trees shows the same values.
    const auto ids = project::Factory::getNetworkIds();
    auto tree = readProductModuleTree();
    int slotIndex = 0;

    std::function<void (juce::ValueTree)> assign = [&] (juce::ValueTree v)
    {
        if (v.getProperty ("Type").toString() == "Hardcoded Master FX")
        {
            v.setProperty ("Network", ids[slotIndex++ % ids.size()], nullptr);
            return;
        }

        for (auto child : v)
            assign (child);
    };

    assign (tree);

    auto first = makeProcessor (tree);
    const auto firstSlots = getSlots (*first);
    ASSERT_EQ (firstSlots.size(), 9u);

    juce::Array<float> expected;

    for (auto* slot : firstSlots)
    {
        // Parameter 0 is read from the range list next, so an empty list has to stop the test
        // here.
        ASSERT_GT (slot->getNumNetworkParameters(), 0) << slot->getCurrentEffectId();
        const auto r = slot->getParameterRanges().getReference (0).range;
        // A quarter of the linear span, without any skew: a range of -100 to 0 gives -75.
        const auto value = (float) (r.start + 0.25 * (r.end - r.start));
        slot->setAttribute (0, value, dispatch::dontDispatch);
        // The value is read back from the slot, so the later exact comparison is against what the
        // slot reports, not the number passed in.
        expected.add (slot->getAttribute (0));
    }

    // The saved slot trees replace those of the product's tree, in order.
    int replaced = 0;

    std::function<void (juce::ValueTree)> replace = [&] (juce::ValueTree v)
    {
        // Indexed because children are swapped during the loop: a removal and an insertion at the
        // same index leave the count and the order unchanged.
        for (int i = 0; i < v.getNumChildren(); ++i)
        {
            auto child = v.getChild (i);

            if (child.getProperty ("Type").toString() == "Hardcoded Master FX")
            {
                v.removeChild (i, nullptr);
                // The new subtree isn't walked, so its contents can't advance the counter. Slot k
                // of the walk receives the state of firstSlots[k].
                v.addChild (firstSlots[(size_t) replaced++]->storeAsValueTree(), i, nullptr);
            }
            else
            {
                replace (child);
            }
        }
    };

    // A deep copy, so the swaps leave the first tree as it was.
    auto savedTree = tree.createCopy();
    replace (savedTree);
    ASSERT_EQ (replaced, 9);

    // The first instance must stay alive, since its slots are still read below.
    auto second = makeProcessor (savedTree);
    const auto secondSlots = getSlots (*second);
    ASSERT_EQ (secondSlots.size(), 9u);

    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (secondSlots[(size_t) i]->getCurrentEffectId(), firstSlots[(size_t) i]->getCurrentEffectId());
        EXPECT_EQ (secondSlots[(size_t) i]->getAttribute (0), expected[i]) << secondSlots[(size_t) i]->getCurrentEffectId();
    }
}

} // namespace kobu::test
