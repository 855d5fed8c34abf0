#pragma once

#include "complexdata/ExternalData.h"

#include <atomic>

namespace vantra::data
{

/** The single-precision values of a data block that a control node looks its outputs up in:
    a table's curve, a slider pack's sliders, the first channel of an audio file or display
    buffer.

    setFrom() follows the rule every such node shares: no view for an empty block, a block
    without object and data, no channels or no samples; the first channel for audio files and
    display buffers; the data pointer itself for every other kind. The pointer and the count
    are atomics, so a reader on another thread sees either the old view or the new one; the
    values themselves are read under the read side of the data object's lock (see get()).
*/
class LookupView
{
public:
    LookupView() noexcept = default;

    /** Points the view at the values of the block (or at nothing; see the class comment). */
    void setFrom (const brel::ExternalData& d) noexcept;

    /** Empties the view. */
    void clear() noexcept;

    /** The number of values (0 for an empty view). */
    int size() const noexcept                       { return count.load (std::memory_order_acquire); }

    bool isEmpty() const noexcept                   { return size() <= 0 || values.load() == nullptr; }

    /** Value i (0 when the view is empty or i lies outside it). The stored values may be
        written by another reader of the object at the same time, so each is read atomically.
    */
    float get (int i) const noexcept;

private:
    std::atomic<float*> values { nullptr };
    std::atomic<int> count { 0 };

    JUCE_DECLARE_NON_COPYABLE (LookupView)
};

} // namespace vantra::data
