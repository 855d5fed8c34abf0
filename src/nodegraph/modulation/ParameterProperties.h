#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace vantra::modulation
{

/** How a parameter takes modulation from outside its network (0: it does not). */
enum class TargetMode : uint8_t
{
    Disabled = 0,
    Combined,
    Gain,
    Offset,
    Pan,
    numTargetModes
};

/** Which parameters of a network's root node take modulation from outside the network (a
    hosting module's extra modulation chains), in which mode, and the slot each occupies.

    Slots are numbered in ascending parameter order; only parameters 0 to 15 take part. The
    record is built from a network tree ("ExternalModulation", "ModColour" and the connections
    of each parameter, "ModulationBlockSize" of the network) or read from the compact stream
    that compiled networks carry:

    marker 0x3A, the block size as a compressed integer, then 16 bytes each of the modes of
    parameters 0 to 15, the connected flags of slots 0 to 15 and their colours.

    It is a plain value: consumers read it without changing it.
*/
struct ParameterProperties
{
    static constexpr int maxNumParameters = 64;
    static constexpr int numStreamedParameters = 16;
    static constexpr uint8_t streamMarker = 0x3A;

    ParameterProperties() noexcept     { reset(); }

    /** No parameter modulated, every map -1, block size 0. */
    void reset() noexcept;

    /** The text names of the modes, as "ExternalModulation" stores them. */
    static const juce::StringArray& getTargetModeNames();

    /** Rebuilds the record from a network tree. */
    void fromNetworkTree (const juce::ValueTree& networkTree);

    /** Rebuilds the record from a stream; a stream that does not start with the marker leaves
        it as it was. Bytes missing at the end read as 0.
    */
    void readFromStream (juce::InputStream& input);
    void readFromStream (const void* data, size_t numBytes);

    void writeToStream (juce::OutputStream& output) const;

    /** The mode of a parameter (Disabled for an index out of range). */
    TargetMode getMode (int parameterIndex) const noexcept;

    /** The slot of a parameter, or -1. */
    int getSlot (int parameterIndex) const noexcept;

    /** The parameter in a slot, or -1. */
    int getParameter (int slot) const noexcept;

    /** Enters a modulated parameter into the next slot (mode Disabled does nothing). */
    void addModulatedParameter (int parameterIndex, TargetMode mode, bool connected, uint8_t colour) noexcept;

    uint8_t modes[maxNumParameters];
    int8_t slotOfParameter[maxNumParameters];
    int8_t parameterOfSlot[maxNumParameters];
    bool slotConnected[maxNumParameters];
    uint8_t slotColour[maxNumParameters];
    bool anyConnected = false;
    int8_t numSlots = 0;
    int32_t modulationBlockSize = 0;
};

} // namespace vantra::modulation
