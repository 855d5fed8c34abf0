#pragma once

#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/data/DataBase.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <array>
#include <atomic>
#include <cmath>

namespace vantra::control
{

/** "control.pack2_writer" ... "control.pack8_writer": writes the value of parameter k
    ("Value1" ... "ValueN") into slider k of a slider pack, the node's own or one of the host
    module's chosen through its data slot. The node sends nothing; it keeps the pack at N
    sliders: every pack its holder hands over (data::dynamic::sliderpack, also after a resize
    by anything else) is set to N sliders at once.

    A write takes the read side of the pack's data lock once and stores the value through
    SliderPackData::setValueWhileReading() inside it (no second lock, no undo; editors hear of
    it at the next pooled tick). It never waits for a writer of the pack: a write that meets
    one (a resize, a replacement) is kept and made at the handover that follows the resize, or
    at the next write. Other readers only make it wait while they count themselves in, so a
    write that meets them is made at once. So a parameter change on the audio thread never
    waits for more than a few instructions, never allocates and is never lost.

    A pack that cannot take N sliders (one of a fixed, shorter preallocated length) is asked
    once per handover, and not again while it answers the request with a handover of its own.
*/
template <int N>
class pack_writer : public data::base,
                    public pimpl::no_processing
{
public:
    static_assert (N >= 1 && N <= 32, "a pack writer writes up to 32 sliders");

    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("pack" + juce::String (N) + "_writer");
        return id;
    }

    pack_writer() : no_processing (getStaticId())
    {
        for (auto& v : pendingValues)
            v.store (0.0f, std::memory_order_relaxed);
    }

    static juce::String getDescription()            { return "Writes the values from the parameter sliders into a slider pack"; }
    static constexpr bool isNormalisedModulation()  { return true; }
    static constexpr bool isPolyphonic()            { return false; }

    template <int P>
    void setParameter (double v) noexcept
    {
        static_assert (P >= 0 && P < N, "no such parameter");

        auto* pack = boundPack.load();

        if (pack == nullptr)
            return;

        pendingValues[(size_t) P].store ((float) v, std::memory_order_relaxed);
        pendingMask.fetch_or (1u << P);

        kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (pack->getDataLock());

        if (sl.isLocked())
            writePending (*pack);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<pack_writer> b (*this, list);
        addParameters (b, std::make_integer_sequence<int, N>());
    }

    /** Takes the pack in use (under the write side of its data lock) and sets it to N
        sliders; then makes the writes that waited for it.
    */
    void setExternalData (const brel::ExternalData& d, int slotIndex) override
    {
        data::base::setExternalData (d, slotIndex);

        auto* pack = dynamic_cast<kobu::SliderPackData*> (d.obj);
        boundPack.store (pack);

        if (pack == nullptr)
            return;

        if (pack->getNumSliders() != getReachableCount (*pack) && ! resizing.exchange (true))
        {
            pack->setNumSliders (N);
            resizing.store (false);
        }

        kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (pack->getDataLock());

        if (sl.isLocked())
            writePending (*pack);
    }

    /** The number of sliders that the pack can take of N. */
    static int getReachableCount (const kobu::SliderPackData& pack) noexcept
    {
        const int fixedLength = pack.getPreallocatedLength();
        return fixedLength > 0 ? juce::jmin (N, fixedLength) : N;
    }

    /** True while a write waits for the pack. */
    bool hasPendingWrites() const noexcept          { return pendingMask.load() != 0; }

private:
    template <int... P>
    static void addParameters (parameter::DefinitionBuilder<pack_writer>& b, std::integer_sequence<int, P...>)
    {
        (b.template add<P> ("Value" + juce::String (P + 1), 0.0f, 1.0f, 0.0f, 1.0f, 0.0f), ...);
    }

    /** Stores every waiting value; the caller holds the read side of the pack's lock. */
    void writePending (kobu::SliderPackData& pack) noexcept
    {
        auto mask = pendingMask.exchange (0u);

        for (int i = 0; mask != 0; ++i, mask >>= 1)
            if ((mask & 1u) != 0)
                pack.setValueWhileReading (i, pendingValues[(size_t) i].load (std::memory_order_relaxed));
    }

    std::atomic<kobu::SliderPackData*> boundPack { nullptr };
    std::array<std::atomic<float>, (size_t) N> pendingValues;
    std::atomic<uint32_t> pendingMask { 0u };
    std::atomic<bool> resizing { false };
};

} // namespace vantra::control
