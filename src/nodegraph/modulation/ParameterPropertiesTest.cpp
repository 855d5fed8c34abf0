/*
 * Checks the slot bookkeeping of ParameterProperties, its stream round trip and its refusal of
 * foreign data. Each block builds its own records, so no state passes between them.
 */
#include "nodegraph/modulation/ParameterPropertiesTest.h"

#include "nodegraph/modulation/ParameterProperties.h"

namespace vantra::modulation
{

void ParameterPropertiesTest::runTest()
{
    beginTest ("Slots in parameter order");
    {
        ParameterProperties p;
        expectEquals ((int) p.numSlots, 0);
        expectEquals (p.getSlot (0), -1);

        p.addModulatedParameter (3, TargetMode::Gain, true, 2);
        // A Disabled entry returns before numSlots advances, so parameter 9 gets slot 1, not 2.
        p.addModulatedParameter (7, TargetMode::Disabled, true, 1);
        p.addModulatedParameter (9, TargetMode::Pan, false, 5);

        expectEquals ((int) p.numSlots, 2);
        expectEquals (p.getSlot (3), 0);
        expectEquals (p.getSlot (7), -1);
        expectEquals (p.getSlot (9), 1);
        expectEquals (p.getParameter (1), 9);
        expect (p.getMode (9) == TargetMode::Pan);
        // 200 is past the 64 entries, so the range check answers without reading the array.
        expect (p.getMode (200) == TargetMode::Disabled);
    }

    beginTest ("Stream round trip");
    {
        ParameterProperties p;
        p.modulationBlockSize = 64;
        // Added in ascending order because the stream holds no slot numbers: reading hands them
        // out again by parameter index, so 1 gets slot 0 and 15 gets slot 1.
        p.addModulatedParameter (1, TargetMode::Offset, true, 4);
        p.addModulatedParameter (15, TargetMode::Combined, false, 9);

        juce::MemoryOutputStream out;
        p.writeToStream (out);

        ParameterProperties q;
        q.readFromStream (out.getData(), out.getDataSize());

        expectEquals ((int) q.modulationBlockSize, 64);
        expectEquals ((int) q.numSlots, 2);
        expect (q.getMode (1) == TargetMode::Offset);
        expect (q.getMode (15) == TargetMode::Combined);
        expectEquals (q.getSlot (15), 1);
        expect (q.slotConnected[0] && ! q.slotConnected[1]);
        // Colours are indexed by slot, so index 1 holds parameter 15's colour.
        expectEquals ((int) q.slotColour[1], 9);
    }

    beginTest ("A stream without the marker");
    {
        ParameterProperties p;
        p.addModulatedParameter (2, TargetMode::Gain, true, 1);

        const uint8_t notAStream[] = { 0x00, 0x01, 0x02 };
        // The first byte is not 0x3A, so reading returns before reset() and the earlier entry
        // survives.
        p.readFromStream (notAStream, sizeof (notAStream));

        expectEquals ((int) p.numSlots, 1);
        expectEquals (p.getSlot (2), 0);
    }
}

} // namespace vantra::modulation
