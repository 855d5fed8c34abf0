#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/data/DataBase.h"
#include "nodegraph/data/ScopedDataReadLock.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "complexdata/ExternalData.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace vantra::core
{

/** A granular synthesiser over its audio-file slot, for one voice.

    While a note is held it starts a grain every "spacing" samples (jittered by up to +-15 %):
    a slice of the file of "GrainSize" ms from near "Position", with its own speed (the note of
    one held note picked at random, "Pitch" and a random "Detune"), panorama ("Spread") and a
    squared fade in and out over a quarter of its length each. Up to 128 grains sound; their sum,
    lowered as the grains crowd, is added to the stereo signal. A multi-sample slot gives each
    grain the sample of its note.

    A grain starts at gain 1. A "Pitch" change reaches the sounding grains at once: their speed
    follows it as the ratio of the new pitch to the old one (a grain keeps its note, detune and
    the ratio of the rates) and their level by that ratio^0.3; the same value sent again
    changes nothing. A grain always lies inside its sample: a sample shorter than a grain gives
    grains of its own length, and the start is kept inside it.

    Blocks and frames read the slot under its data lock unless another thread writes it; a
    block or frame that meets a writer passes unchanged. Only stereo blocks sound. The node has its own random generator
    (seeded from the system's), never shared with another thread.
*/
class granulator : public data::base
{
public:
    static constexpr int numGrains = 128;
    static constexpr int maxNotes = 7;

    granulator()
    {
        clearEvents (heldNotes, numHeldNotes);
        clearEvents (sustainedNoteOffs, numSustainedNoteOffs);
    }

    static juce::String getDescription()            { return "A granular synthesiser"; }

    /** One grain: where it reads, how fast, at which level. */
    struct Grain
    {
        /** Adds the grain's next sample to the frame and advances it. */
        void render (std::array<float, 2>& sum) noexcept
        {
            const float g = envelope * envelope * gain;
            const int k = (int) position;
            const auto frac = (float) (position - (double) k);

            auto read = [&] (const brel::EventSample::Channel& c)
            {
                const int last = c.numSamples >= 2 ? c.numSamples - 1 : 0;
                const int i0 = k < 0 ? 0 : std::min (k, last);
                const int i1 = k < -1 ? 0 : std::min (k + 1, last);
                return (float) ((double) c[i0] + (double) frac * ((double) c[i1] - (double) c[i0]));
            };

            sum[0] += read (left) * g * leftGain;
            sum[1] += read (right) * g * rightGain;

            position += increment;
            const int p = (int) position;
            const int n = left.numSamples;
            state = (p >= fadeLength ? 1 : 0) + (p >= n - fadeLength ? 1 : 0) + (p >= n ? 1 : 0);

            if (state == 0)
                envelope = (float) ((double) envelope + increment * (double) envelopeStep);
            else if (state == 1)
                envelope = 1.0f;
            else if (state == 2)
                envelope = (float) ((double) envelope - increment * (double) envelopeStep);
        }

        bool isActive() const noexcept      { return state != 3; }

        double position = 0.0;
        double increment = 1.0;
        int fadeLength = 0;
        float envelopeStep = 1.0f;
        float envelope = 0.0f;
        int state = 3;
        float gain = 1.0f;
        float leftGain = 1.0f;
        float rightGain = 1.0f;
        brel::EventSample::Channel left, right;
    };

    //==============================================================================
    void prepare (PrepareSpecs specs)
    {
        sampleRate = specs.sampleRate;
        updateTiming();
    }

    void reset() noexcept
    {
        clearEvents (heldNotes, numHeldNotes);
    }

    void setExternalData (const brel::ExternalData& d, int slotIndex) override
    {
        data::base::setExternalData (d, slotIndex);
        dataObject.store (d.obj);

        if (d.sampleRate != 0.0)
            sourceSampleRate = d.sampleRate;

        for (auto& g : grains)
            g.state = 3;

        clearEvents (heldNotes, numHeldNotes);
        updateTiming();
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if (NoteEvent::isController (e))
        {
            if (NoteEvent::getControllerNumber (e) == 64)
            {
                sustain = NoteEvent::getControllerValue (e) >= 65;

                if (! sustain)
                {
                    // The stored note-offs now release their notes, in stored order.
                    const auto stored = sustainedNoteOffs;
                    const auto numStored = numSustainedNoteOffs;
                    clearEvents (sustainedNoteOffs, numSustainedNoteOffs);

                    for (int i = 0; i < numStored; ++i)
                    {
                        NoteEvent::Storage copy;
                        handleKobuEvent (NoteEvent::copyInto (NoteEvent::get (stored[(size_t) i]), copy));
                    }
                }
            }
        }
        else if (NoteEvent::isAllNotesOff (e))
        {
            numHeldNotes = 0;
            clearEvents (sustainedNoteOffs, numSustainedNoteOffs);
        }
        else if (NoteEvent::isNoteOff (e))
        {
            for (int i = 0; i < numHeldNotes; ++i)
            {
                if (NoteEvent::getEventId (NoteEvent::get (heldNotes[(size_t) i])) != NoteEvent::getEventId (e))
                    continue;

                if (! sustain)
                {
                    numHeldNotes = std::max (0, numHeldNotes - 1);
                    heldNotes[(size_t) i] = heldNotes[(size_t) numHeldNotes];
                    NoteEvent::clear (heldNotes[(size_t) numHeldNotes]);
                    --i;
                }
                else
                {
                    bool known = false;

                    for (int j = 0; j < numSustainedNoteOffs; ++j)
                        known = known || NoteEvent::equals (NoteEvent::get (sustainedNoteOffs[(size_t) j]), e);

                    if (! known)
                    {
                        NoteEvent::copyInto (e, sustainedNoteOffs[(size_t) numSustainedNoteOffs]);
                        numSustainedNoteOffs = std::min (numSustainedNoteOffs + 1, maxNotes);
                    }
                }
            }
        }
        else if (NoteEvent::isNoteOn (e))
        {
            NoteEvent::copyInto (e, heldNotes[(size_t) numHeldNotes]);
            numHeldNotes = std::min (numHeldNotes + 1, maxNotes);
        }
    }

    //==============================================================================
    template <typename PD>
    void process (PD& d) noexcept
    {
        if (d.numChannels != 2)
            return;

        data::ScopedDataReadLock sl (dataObject.load());

        if (! sl.isLocked() || ! externalData.isCurrent() || ! hasSource())
            return;

        for (int i = 0; i < d.numSamples; ++i)
        {
            std::array<float, 2> frame { d.channels[0][i], d.channels[1][i] };
            renderFrame (frame);
            d.channels[0][i] = frame[0];
            d.channels[1][i] = frame[1];
        }
    }

    /** Stereo frames only, with the same checks and data lock as a block. */
    template <typename FD>
    void processFrame (FD& frame) noexcept
    {
        if constexpr (std::tuple_size_v<FD> == 2)
        {
            data::ScopedDataReadLock sl (dataObject.load());

            if (! sl.isLocked() || ! externalData.isCurrent() || ! hasSource())
                return;

            std::array<float, 2> f { frame[0], frame[1] };
            renderFrame (f);
            frame[0] = f[0];
            frame[1] = f[1];
        }
    }

    //==============================================================================
    void setPosition (double v) noexcept
    {
        position = std::clamp (v, 0.0, 1.0);

        if (! externalData.isXYZ && externalData.obj != nullptr)
            externalData.obj->setDisplayIndex ((double) externalData.numSamples * position - grainLength);
    }

    void setPitch (double v) noexcept
    {
        // A pitch that is 0 or not a finite number (a damaged network file) gives no ratio.
        if (pitch > 0.0 && v > 0.0 && std::isfinite (pitch) && std::isfinite (v))
        {
            const auto ratio = v / pitch;
            const auto f = std::pow ((float) ratio, 0.3f);

            for (auto& g : grains)
            {
                g.increment *= ratio;
                g.gain *= f;
            }
        }

        pitch = v;
        updateTiming();
    }

    void setGrainSize (double v) noexcept
    {
        grainSize = (int) std::clamp (v, 20.0, 800.0);
        updateTiming();
    }

    void setDensity (double v) noexcept
    {
        density = std::clamp (v, 0.0, 0.99);
        updateTiming();
    }

    void setSpread (double v) noexcept      { spread = (float) v; }
    void setDetune (double v) noexcept      { detune = std::clamp (v, 0.0, 1.0); }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      setPosition (v);
        else if constexpr (P == 1) setPitch (v);
        else if constexpr (P == 2) setGrainSize (v);
        else if constexpr (P == 3) setDensity (v);
        else if constexpr (P == 4) setSpread (v);
        else if constexpr (P == 5) setDetune (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<granulator> b (*this, list);
        b.template add<0> ("Position", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<1> ("Pitch", 0.5f, 2.0f, 0.0f, (float) (std::log (0.5) / std::log ((1.0 - 0.5) / (2.0 - 0.5))), 1.0f);
        b.template add<2> ("GrainSize", 20.0f, 800.0f, 0.0f, 1.0f, 80.0f, "Time");
        b.template add<3> ("Density", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<4> ("Spread", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<5> ("Detune", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    //==============================================================================
    double getGrainLength() const noexcept          { return grainLength; }
    int getSpacing() const noexcept                 { return spacing; }
    float getGainCompensation() const noexcept      { return gainCompensation; }
    int getNumHeldNotes() const noexcept            { return numHeldNotes; }
    const Grain& getGrain (int index) const noexcept { return grains[(size_t) index]; }

    int getNumActiveGrains() const noexcept
    {
        return (int) std::count_if (grains.begin(), grains.end(), [] (const Grain& g) { return g.isActive(); });
    }

    /** Reseeds the node's own generator (for reproducible runs). */
    void setRandomSeed (juce::int64 seed) noexcept  { random.setSeed (seed); }

private:
    bool hasSource() const noexcept
    {
        return externalData.dataType != brel::ExternalData::DataType::numDataTypes
            && externalData.numSamples != 0
            && externalData.numChannels != 0
            && externalData.data != nullptr;
    }

    void updateTiming() noexcept
    {
        grainLength = (double) grainSize * 0.001 * sampleRate;

        // A pitch of 0 or a non-finite one (a damaged network file) makes g infinite or NaN,
        // which no int holds: an infinite spacing is capped, NaN gives the shortest.
        const auto g = (1.0 - density) * ((1.0 / pitch) * grainLength);
        spacing = g > 0.0 ? std::max (400, (int) std::min (g, 1.0e9) / 2) : 400;
        gainCompensation = std::pow ((float) spacing / (float) grainLength, 0.3f);
    }

    void renderFrame (std::array<float, 2>& frame) noexcept
    {
        if (numHeldNotes != 0)
            startGrain();

        std::array<float, 2> sum { 0.0f, 0.0f };

        for (auto& g : grains)
            if (g.isActive())
                g.render (sum);

        frame[0] += sum[0] * gainCompensation;
        frame[1] += sum[1] * gainCompensation;
    }

    void startGrain() noexcept
    {
        ++sampleCounter;

        if (sampleCounter - nextReference <= spacing)
            return;

        const auto r = random.nextDouble() - 0.5;
        nextReference = (int) ((double) sampleCounter + (double) spacing * r * 0.3);

        const auto baseIncrement = pitch * sourceSampleRate / sampleRate;

        if (numHeldNotes <= 0)
            return;

        const auto& note = NoteEvent::get (heldNotes[(size_t) (notePick % numHeldNotes)]);
        brel::EventSample s;
        s.rrGroup = 1;
        externalData.getEventSample (s, (double) NoteEvent::getTransposedNoteNumber (note), NoteEvent::getVelocity (note));

        const auto root = externalData.isXYZ ? s.rootNote : 64.0;
        const auto noteRatio = std::pow (2.0, (s.noteNumber - root) / 12.0);

        notePick = (int) (random.nextFloat() * 190.0f);

        if (s.left.numSamples == 0)
            return;

        // A sample shorter than a grain gives grains of its length; the start stays inside it.
        const int sourceLength = s.left.numSamples;
        const int n = std::min ((int) grainLength, sourceLength);

        if (n <= 0)
            return;

        const auto start = (int) (((double) sourceLength - 2.0 * grainLength) * position);
        auto offset = (int) ((double) start + random.nextDouble() * (double) spread * grainLength);
        offset = std::clamp (offset, 0, sourceLength - n);
        offset = offset / 4 * 4;

        auto* grain = std::find_if (grains.begin(), grains.end(), [] (const Grain& g) { return ! g.isActive(); });

        if (grain == grains.end())
            return;

        grain->state = 0;
        grain->envelope = 0.0f;
        grain->position = 0.0;
        grain->left = { n, s.left.data + offset };
        grain->right = { n, s.right.data + offset };

        const int fadeLength = n / 4;

        if (fadeLength != grain->fadeLength)
        {
            grain->fadeLength = fadeLength;
            grain->envelopeStep = fadeLength != 0 ? 1.0f / (float) fadeLength : 1.0f;
        }

        grain->increment = baseIncrement * noteRatio;
        grain->gain = 1.0f;

        const auto t = (random.nextFloat() - 0.5f) * 2.0f;
        const auto pan = spread * t;
        grain->leftGain = 1.0f + pan;
        grain->rightGain = 1.0f - pan;

        grain->increment *= std::pow (2.0, detune * (2.0 * random.nextDouble() - 1.0));
    }

    std::array<Grain, (size_t) numGrains> grains {};
    float gainCompensation = 1.0f;
    int sampleCounter = 0;
    int nextReference = 0;
    int spacing = 20;
    int grainSize = 9000;
    double grainLength = 2000.0;
    double pitch = 1.0;
    double sampleRate = 44100.0;
    double sourceSampleRate = 44100.0;
    double density = 1.0;
    double detune = 0.0;
    float spread = 0.0f;
    double position = 0.0;
    bool sustain = false;
    using EventSlots = std::array<NoteEvent::Storage, (size_t) maxNotes + 1>;

    static void clearEvents (EventSlots& slots, int& count) noexcept
    {
        for (auto& s : slots)
            NoteEvent::clear (s);

        count = 0;
    }

    EventSlots heldNotes;
    int numHeldNotes = 0;
    EventSlots sustainedNoteOffs;
    int numSustainedNoteOffs = 0;
    int notePick = 0;
    juce::Random random { juce::Random::getSystemRandom().nextInt64() };
    /** The slot's data object, for finding its lock before anything else is read. */
    std::atomic<kobu::ComplexDataUIBase*> dataObject { nullptr };
};

} // namespace vantra::core
