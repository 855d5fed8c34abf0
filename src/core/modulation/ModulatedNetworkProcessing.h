#pragma once

#include "update/events/KobuEvent.h"
#include "core/modulation/ModulationBuffers.h"
#include "core/modulation/ModulationQuery.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/modulation/ParameterProperties.h"

#include <algorithm>

namespace vantra { class DspNetwork; }

namespace kobu
{

/** Runs the root node of a network over a block while the hosting module's extra modulation
    chains drive the root parameters that the network marks as modulated.

    Without a connected modulation slot the root simply processes the block. Otherwise the
    chains' values are applied first: once at the block's start when the network asks for no
    modulation block size (or the block is not longer than it), else before every slice of
    that many samples. Each slice carries the block's events that fall into it, with their
    timestamps made relative to the slice while it runs (and restored afterwards).

    A slot k with a connected parameter r reads chain k of the source at control-rate index
    sample / 8 (its constant value when the chain has no value buffer) and sets parameter r
    from it through the caller's function, which maps the 0 ... 1 value into the parameter's
    range (mapToRange()).

    @code
    ModulatedNetworkProcessing::process (source, properties, rootNode, data, startSample,
                                         [&] (int parameterIndex, double value) { ... });
    @endcode

    Audio thread: nothing here allocates, locks or waits; the channel pointers of the slices
    live on the stack.
*/
class ModulatedNetworkProcessing
{
public:
    /** The range of a modulated parameter as the mapping reads it. */
    struct TargetRange
    {
        double start = 0.0, end = 1.0, interval = 0.0, skew = 1.0;

        /** A parameter that takes the 0 ... 1 value as it is. */
        bool passThrough = false;
    };

    /** A modulation value v (0 ... 1) in the range: start + (end - start) * v^(1 / skew) with
        a skew other than 1 (0 for v <= 0), else start + v * (end - start) snapped down to
        the interval.
    */
    static double mapToRange (double v, const TargetRange& range) noexcept;

    /** Processes the block (see the class description); setParameter (int, double) gets the
        index of a root parameter and the modulation value.
    */
    template <typename NodeType, typename SetParameterFunction>
    static void process (ModulatorChain::ExtraModulatorRuntimeTargetSource& source,
                         const vantra::modulation::ParameterProperties& properties,
                         NodeType& root, vantra::ProcessData& data, int startSample,
                         SetParameterFunction&& setParameter) noexcept
    {
        if (! properties.anyConnected)
        {
            root.process (data);
            return;
        }

        const int sliceLength = properties.modulationBlockSize;

        if (sliceLength <= 0 || sliceLength >= data.numSamples)
        {
            applyModulationValues (source, properties, startSample, setParameter);
            root.process (data);
            return;
        }

        float* channels[vantra::ProcessData::maxChannels] {};

        for (int offset = 0; offset < data.numSamples; offset += sliceLength)
        {
            const int length = std::min (sliceLength, data.numSamples - offset);
            auto slice = data.slice (offset, length, channels);

            const auto [first, end] = findSliceEvents (data.events, data.numEvents, offset, length);
            slice.events = end > first ? data.events + first : nullptr;
            slice.numEvents = end - first;

            shiftTimestamps (slice.events, slice.numEvents, -offset);
            applyModulationValues (source, properties, startSample + offset, setParameter);
            root.process (slice);
            shiftTimestamps (slice.events, slice.numEvents, offset);
        }
    }

    /** Whether process() can run a block of numSamples through a root prepared for
        preparedBlockSize samples: a block that fits, or any block when the properties slice it
        into pieces that fit (a network whose modulation block size is below the host's block
        size is prepared for that size).
    */
    static bool canProcess (const vantra::modulation::ParameterProperties& properties,
                            int numSamples, int preparedBlockSize) noexcept
    {
        if (numSamples <= preparedBlockSize)
            return true;

        return properties.anyConnected && properties.modulationBlockSize > 0
            && properties.modulationBlockSize <= preparedBlockSize;
    }

    /** Whether processNetwork() can run a block of numSamples through the network. */
    static bool canProcessNetwork (const vantra::DspNetwork& network, int numSamples) noexcept;

    /** process() over the root node of an interpreted network with its modulation
        properties; a modulated root parameter is sent through its dynamic parameter, mapped
        into the dynamic parameter's range (a unit range passes the value through). The caller
        holds the read side of the network lock and has checked the network's errors.
    */
    static void processNetwork (ModulatorChain::ExtraModulatorRuntimeTargetSource& source,
                                vantra::DspNetwork& network, vantra::ProcessData& data, int startSample) noexcept;

    /** Sets every connected slot's parameter from its chain's value at the sample position. */
    template <typename SetParameterFunction>
    static void applyModulationValues (ModulatorChain::ExtraModulatorRuntimeTargetSource& source,
                                       const vantra::modulation::ParameterProperties& properties,
                                       int samplePosition, SetParameterFunction&& setParameter) noexcept
    {
        const int numSlots = std::min (source.getNumChains(), (int) properties.numSlots);

        for (int slot = 0; slot < numSlots; ++slot)
        {
            const int parameterIndex = properties.getParameter (slot);

            if (! properties.slotConnected[slot] || parameterIndex < 0)
                continue;

            if (auto* record = source.getRecord (slot))
            {
                const float* values = record->getValues();
                const auto value = values != nullptr ? (double) values[samplePosition / 8] : (double) record->constantValue;
                setParameter (parameterIndex, value);
            }
        }
    }

    /** The events of a slice [offset, offset + length): after those stamped before the
        offset, up to the first stamped at or after its end. First and end index.
    */
    static std::pair<int, int> findSliceEvents (const KobuEvent* events, int numEvents, int offset, int length) noexcept;

    /** Moves the timestamps by delta samples (clamped, the flag bits kept). */
    static void shiftTimestamps (KobuEvent* events, int numEvents, int delta) noexcept;
};

} // namespace kobu
