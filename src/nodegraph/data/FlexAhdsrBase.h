#pragma once

#include "complexdata/SimpleRingBuffer.h"

namespace kobu
{

/** The writer side of a flexible AHDSR display buffer, shared by the flexible AHDSR node and
    the flexible AHDSR modulator: the display reads the envelope's ten values through
    getDisplayState() and sends the values the user drags on the graph back through
    setParameterFromDisplay().

    The ten display values are: attack ms, hold ms, decay ms, sustain, release ms, mode,
    attack level, attack curve, decay curve, release curve.
*/
class flex_ahdsr_base : public SimpleRingBuffer::WriterBase
{
public:
    /** The property-object kind of a flexible AHDSR display buffer. */
    static constexpr int displayPropertyType = 2003;
    static constexpr int numDisplayValues = 10;

    /** Applies a value dragged on the graph to the owner's parameter (an undoable edit of a
        node parameter, or a module attribute). Message thread.
    */
    class DragHandlerBase
    {
    public:
        virtual ~DragHandlerBase() = default;

        /** Sets parameter `index` to `value`; false when it could not (no owner, no such
            parameter).
        */
        virtual bool setParameterValue (int index, double value) = 0;
    };

    ~flex_ahdsr_base() override = default;

    /** Writes the ten display values. */
    virtual void getDisplayState (float* values) const = 0;

    /** A value the user dragged on the display, for the parameter index. */
    virtual void setParameterFromDisplay (int index, double value) = 0;
};

} // namespace kobu
