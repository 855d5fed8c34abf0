#include "nodegraph/modulation/ParameterProperties.h"
#include "nodegraph/modulation/ParameterPropertiesTest.h"

#include <cstring>
#include <limits>

namespace vantra::modulation
{

namespace
{
    // Joins JUCE's list of tests when the library is loaded: every binary that uses the
    // record links this file.
    const ParameterPropertiesTest parameterPropertiesTestInstance;
}

void ParameterProperties::reset() noexcept
{
    std::memset (modes, 0, sizeof (modes));
    std::memset (slotOfParameter, -1, sizeof (slotOfParameter));
    std::memset (parameterOfSlot, -1, sizeof (parameterOfSlot));
    std::memset (slotConnected, 0, sizeof (slotConnected));
    std::memset (slotColour, 0, sizeof (slotColour));
    anyConnected = false;
    numSlots = 0;
    modulationBlockSize = 0;
}

const juce::StringArray& ParameterProperties::getTargetModeNames()
{
    static const juce::StringArray names { "Disabled", "Combined", "Gain", "Offset", "Pan" };
    return names;
}

TargetMode ParameterProperties::getMode (int p) const noexcept
{
    return juce::isPositiveAndBelow (p, maxNumParameters) ? (TargetMode) modes[p] : TargetMode::Disabled;
}

int ParameterProperties::getSlot (int p) const noexcept
{
    return juce::isPositiveAndBelow (p, maxNumParameters) ? slotOfParameter[p] : -1;
}

int ParameterProperties::getParameter (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, maxNumParameters) ? parameterOfSlot[slot] : -1;
}

void ParameterProperties::addModulatedParameter (int p, TargetMode mode, bool connected, uint8_t colour) noexcept
{
    if (mode == TargetMode::Disabled || ! juce::isPositiveAndBelow (p, numStreamedParameters))
        return;

    const int slot = numSlots;
    modes[p] = (uint8_t) mode;
    slotOfParameter[p] = (int8_t) slot;
    parameterOfSlot[slot] = (int8_t) p;
    ++numSlots;

    slotConnected[slot] = connected;
    slotColour[slot] = colour;
    anyConnected = anyConnected || connected;
}

void ParameterProperties::fromNetworkTree (const juce::ValueTree& networkTree)
{
    reset();

    // Limited before the rounding: a size past 2^30 has no power of two in an int.
    if (const int blockSize = networkTree.getProperty ("ModulationBlockSize", 0); blockSize != 0)
        modulationBlockSize = juce::nextPowerOfTwo (juce::jlimit (8, 1024, blockSize));

    const auto parameters = networkTree.getChildWithName ("Node").getChildWithName ("Parameters");

    for (int i = 0; i < juce::jmin (parameters.getNumChildren(), (int) numStreamedParameters); ++i)
    {
        const auto p = parameters.getChild (i);
        const int mode = juce::jmax (0, getTargetModeNames().indexOf (p.getProperty ("ExternalModulation").toString()));

        if (mode == 0)
            continue;

        const bool connected = p.getChildWithName ("Connections").getNumChildren() > 0;
        const auto colourValue = p.getProperty ("ModColour");
        const auto colour = (uint8_t) (colourValue.isVoid() ? 0 : (int) colourValue);

        addModulatedParameter (i, (TargetMode) mode, connected, colour);
    }
}

void ParameterProperties::readFromStream (const void* data, size_t numBytes)
{
    juce::MemoryInputStream in (data, numBytes, false);
    readFromStream (in);
}

void ParameterProperties::readFromStream (juce::InputStream& input)
{
    if ((uint8_t) input.readByte() != streamMarker)
        return;

    reset();

    // A compressed integer: a count byte (low 7 bits: the number of value bytes, at most 4;
    // bit 7: negative), then the magnitude, little-endian. A count above 4 is damaged: it
    // gives 0 and no value byte is read, so the arrays follow the count byte.
    const auto countByte = (uint8_t) input.readByte();
    const int numBytes = countByte & 0x7f;
    uint32_t magnitude = 0;

    if (numBytes <= 4)
        for (int i = 0; i < numBytes; ++i)
            magnitude |= (uint32_t) (uint8_t) input.readByte() << (8 * i);

    // A magnitude beyond the 32-bit range of either sign (only a damaged stream writes one)
    // gives the nearest value there: negating the most negative number would be undefined.
    const auto value = (countByte & 0x80) != 0 ? -(int64_t) magnitude : (int64_t) magnitude;
    modulationBlockSize = (int32_t) juce::jlimit ((int64_t) std::numeric_limits<int32_t>::min(),
                                                  (int64_t) std::numeric_limits<int32_t>::max(), value);

    // The modes are indexed by parameter, the connection flags and the colours by slot.
    uint8_t blocks[3][numStreamedParameters] {};

    for (auto& block : blocks)
        for (auto& b : block)
            b = (uint8_t) input.readByte();   // 0 past the end

    for (int i = 0; i < numStreamedParameters; ++i)
    {
        if (blocks[0][i] == 0)
            continue;

        const int slot = numSlots;
        addModulatedParameter (i, (TargetMode) blocks[0][i], blocks[1][slot] == 1, blocks[2][slot]);
    }
}

void ParameterProperties::writeToStream (juce::OutputStream& output) const
{
    output.writeByte ((char) streamMarker);
    output.writeCompressedInt (modulationBlockSize);
    output.write (modes, numStreamedParameters);

    uint8_t connected[numStreamedParameters];

    for (int i = 0; i < numStreamedParameters; ++i)
        connected[i] = slotConnected[i] ? 1 : 0;

    output.write (connected, numStreamedParameters);

    output.write (slotColour, numStreamedParameters);
}

} // namespace vantra::modulation
