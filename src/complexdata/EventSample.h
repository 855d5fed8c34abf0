#pragma once

namespace brel
{

/** The sample data that one note event plays from an audio-file slot, as
    ExternalData::getEventSample() finds it: the channels to read, the loop range within them
    and the note at which they sound at their own pitch.

    The channel views point into the slot's data and stay valid only as long as the caller's
    own protection of that data lasts (its data lock, or a node that drops its views when the
    slot changes).
*/
struct EventSample
{
    /** A read-only view of one channel: a sample count and the first sample. */
    struct Channel
    {
        int numSamples = 0;
        const float* data = nullptr;

        bool isEmpty() const noexcept                 { return numSamples <= 0 || data == nullptr; }
        float operator[] (int index) const noexcept   { return data[index]; }
    };

    /** 2^((note number - root note) / 12): the speed at which the sample plays the note. */
    double getPitchRatio() const noexcept;

    /** Empties both channels. */
    void clearChannels() noexcept                     { left = {}; right = {}; }

    double rootNote = -1.0;
    double noteNumber = 0.0;
    int loopStart = 0;
    int loopEnd = 0;
    int velocity = 0;
    int rrGroup = 1;
    Channel left, right;
};

} // namespace brel
