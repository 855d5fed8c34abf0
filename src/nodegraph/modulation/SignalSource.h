#pragma once

#include "nodegraph/network/RuntimeTarget.h"

#include <array>
#include <cstdint>

namespace kobu { class KobuEvent; }

namespace vantra::modulation
{

/** What one slot reader of a runtime source answers: no signal (kind 0), a constant, or a
    buffer of the current host block's values.

    A source whose slots follow voices may also give its table of 256 voice states, indexed by
    the low 8 bits of the event id that started the voice: 3 marks a voice it has finished.
*/
struct SlotValue
{
    static constexpr uint8_t voiceFinished = 3;

    int kind = 0;
    const float* data = nullptr;
    float constant = 0.0f;
    const int* numValues = nullptr;
    const uint8_t* voiceStates = nullptr;

    /** A signal with a buffer of values (a count that is there and not 0, and data). */
    bool isBuffer() const noexcept  { return kind != 0 && numValues != nullptr && *numValues != 0 && data != nullptr; }
    bool isConstant() const noexcept { return kind != 0 && ! isBuffer(); }
    bool isNone() const noexcept    { return kind == 0; }
};

/** The table of 64 slot readers that a runtime source of the module tree hands to the
    modulation nodes of a network, with the rate and the number per block of the values the
    readers give. A slot whose reader data is null is empty.

    The reader is called with the result to fill, its data, the event that starts a voice (or
    null) and whether the query is for a single voice.
*/
struct SignalSource
{
    static constexpr int numSlots = 64;

    using ReaderFunction = void (*) (SlotValue& result, void* readerData, const kobu::KobuEvent* event, bool polyphonic);

    struct Slot
    {
        ReaderFunction reader = nullptr;
        void* readerData = nullptr;
    };

    /** What the slot gives now: kind 0 for an index outside 0 ... 63 or an empty slot. */
    SlotValue read (int index, const kobu::KobuEvent* event, bool polyphonic) const noexcept
    {
        SlotValue v;

        if (index >= 0 && index < numSlots && slots[(size_t) index].reader != nullptr
            && slots[(size_t) index].readerData != nullptr)
            slots[(size_t) index].reader (v, slots[(size_t) index].readerData, event, polyphonic);

        return v;
    }

    std::array<Slot, numSlots> slots {};
    double sampleRate = -1.0;
    int count = 0;
};

/** The modulation output of a pickup: the latest value and whether it waits to be sent. */
struct PendingModulationValue
{
    void set (float newValue) noexcept      { value = newValue; changed = true; }

    /** True once after a new value, with that value. */
    bool handleModulation (double& v) noexcept
    {
        if (! changed)
            return false;

        changed = false;
        v = (double) value;
        return true;
    }

    float value = 0.0f;
    bool changed = false;
};

/** A runtime target that a source feeds with a SignalSource: the source's connect function
    calls onValue() (and calls it again whenever it rebuilds its table); a source that goes may
    hand over an empty table.
*/
struct signal_target : public kobu::runtime_target::target_base
{
    using target_base::target_base;

    virtual void onValue (const SignalSource& source) = 0;

protected:
    /** Tells a connected source that the target goes. Called by the destructor of the class
        that implements onValue(), while the source may still hand it an empty table.
    */
    void disconnectFromSource()
    {
        const auto& c = getCurrentConnection();

        if (c.source != nullptr && c.disconnectFunction != nullptr)
            c.disconnectFunction (c.source, this);
    }
};

} // namespace vantra::modulation
