#pragma once

#include "update/events/KobuEvent.h"

#include <cmath>

/*  The arithmetic that the parts of the MIDI player share: MidiPlayer.cpp, MidiPlayerPlayback.cpp
    and MidiPlayerEditing.cpp.
*/

namespace kobu::MidiPlayerHelpers
{
    inline double fractionalPart (double v) noexcept
    {
        return v - std::floor (v);
    }

    /** A time as a timestamp value: truncated and clamped to 0..0x3FFFFFFF (NaN gives 0). */
    inline int toTimestampValue (double time) noexcept
    {
        if (! (time > 0.0))
            return 0;

        if (time >= (double) KobuEvent::maxTimestampValue)
            return KobuEvent::maxTimestampValue;

        return (int) time;
    }
}
