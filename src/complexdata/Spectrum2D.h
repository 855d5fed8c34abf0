#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include "update/LambdaBroadcaster.h"

namespace kobu
{

/** Turns channel 0 of an audio buffer into a spectrogram: a short-time Fourier analysis with
    overlapping windowed frames, whose magnitudes are remapped along a warped frequency axis
    (the holder's), floored by a dynamic range, shaped by a gamma and optionally normalised to
    their peak. createSpectrumImage() then colours that spectrum through the parameter set's
    colour table.

    A short-lived value object, used by one thread at a time (a thumbnail's loading thread, a
    script's thread). It reads its parameter set without a lock.

    @code
    Spectrum2D spectrum (this, buffer);
    spectrum.parameters = getParameters();
    auto image = spectrum.createSpectrumImage (spectrum.createSpectrumBuffer (false));
    @endcode
*/
class Spectrum2D
{
public:
    /** The 512 colours of a colour scheme; entry i colours the normalised value i / 511. */
    class LookupTable : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<LookupTable>;

        static constexpr int numColours = 512;

        /** A table without a scheme (all colours transparent black). */
        LookupTable();
        ~LookupTable() override;

        /** Fills the colours from the scheme's gradient (1 to 4; any other scheme runs from
            black to white). Nothing happens when the scheme is the current one.
        */
        void setColourScheme (int newScheme);

        /** The current scheme (0 before the first setColourScheme()). */
        int getColourScheme() const noexcept                { return colourScheme; }

        /** The colour at an index, limited to 0 ... 511. */
        juce::PixelARGB getColour (int index) const noexcept;

        /** How often the colours were filled (a scheme set twice fills them once). */
        int getNumFills() const noexcept                    { return numFills; }

    private:
        juce::HeapBlock<juce::PixelARGB> colours;
        int colourScheme = 0;
        int numFills = 0;

        JUCE_DECLARE_NON_COPYABLE (LookupTable)
    };

    /** The ten named properties that steer a spectrogram, shared by its owner, the scripts and
        the property panels that change them by name. Changes are announced by the owner through
        the broadcaster; set() itself sends nothing.
    */
    class Parameters : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Parameters>;

        static constexpr int minOrder = 7;
        static constexpr int maxOrder = 13;

        /** The order that the first computation uses when the owner set none. */
        static constexpr int defaultOrder = 11;

        /** 110 dB of range, no FFT size yet, 4 frames per FFT length, gain factor 1000 (peak
            normalised), gamma 60 %, no standardising, frequency gamma 100 %, low resampling
            quality, Blackman-Harris windows and colour scheme 2.
        */
        Parameters();
        ~Parameters() override;

        /** "FFTSize", "DynamicRange", "Oversampling", "ColourScheme", "GainFactor",
            "ResamplingQuality", "Gamma", "Standardize", "FrequencyGamma", "WindowType".
        */
        static juce::Array<juce::Identifier> getPropertyIds();

        /** "Low", "Mid", "High". */
        static juce::StringArray getResamplingQualityOptions();

        /** Sets one property by name, in its range: "FFTSize" takes the order (7 to 13) and
            sets the size to 2^order; "Gamma" is limited to 0 ... 150, "FrequencyGamma" to
            100 ... 200; "ResamplingQuality" takes one of the option names (another text
            changes nothing); "ColourScheme" refills the colour table; "Standardize" is a bool,
            the others are ints. Other names change nothing.
        */
        void set (const juce::Identifier& id, const juce::var& value);

        /** A property by name: "FFTSize" gives the order, "ResamplingQuality" its name,
            "Standardize" a bool, "ColourScheme" the table's scheme; void for other names.
        */
        juce::var get (const juce::Identifier& id) const;

        /** The ten properties as an object, in the order of getPropertyIds(). */
        juce::var toObject() const;

        /** Sets every property that the object has (see set()); other values are ignored. */
        void restoreFromObject (const juce::var& object);

        /** Announces changes as (property id, value). */
        LambdaBroadcaster<juce::Identifier, int> notifier;

        int dynamicRange = 110;
        int order = 0;
        int fftSize = 0;
        int oversamplingFactor = 4;
        int gainFactor = 1000;
        int gamma = 60;
        bool standardize = false;
        int frequencyGamma = 100;
        int resamplingQuality = 0;
        int windowType = 4;
        LookupTable::Ptr lookupTable;

    private:
        JUCE_DECLARE_NON_COPYABLE (Parameters)
    };

    /** An owner of spectrogram parameters: it hands them out and maps gains and frequencies to
        positions of its display.
    */
    class Holder
    {
    public:
        virtual ~Holder();

        virtual Parameters::Ptr getParameters() const = 0;

        /** A gain as a position from 0 (at minus the dynamic range, or silence) to 1 (0 dB):
            ((dB + range) / range)^2. Without a positive range: 1 from 0 dB up, else 0.
        */
        virtual float getGainPosition (float gain) const;

        /** The frequency warp of a normalised bin position x (0 to 1): one minus the fifth root of x. */
        virtual float getFrequencyPosition (float x) const;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
    };

    /** The spectrogram of the source with a new default parameter set (replace it by the
        owner's). The holder gives the frequency warp; it is held weakly, the source by
        reference.
    */
    Spectrum2D (Holder* holder, const juce::AudioSampleBuffer& source);

    /** The spectrum: one channel per frame (first frame first), FFT size / 2 samples per frame
        (lowest warped frequency first). A source shorter than two frames gives an empty buffer.
        An unset FFT size is set to 2^11 first. The flag would pick a portable FFT engine; JUCE's
        engine here is the same either way.
    */
    juce::AudioSampleBuffer createSpectrumBuffer (bool useFallbackEngine = false);

    /** An ARGB image with one row per frame and one column per bin, coloured through the
        parameter set's colour table; a null image (0 x 0) for an empty spectrum.
    */
    juce::Image createSpectrumImage (const juce::AudioSampleBuffer& spectrum) const;

    Parameters::Ptr parameters;
    juce::WeakReference<Holder> holder;
    const juce::AudioSampleBuffer& originalSource;

    /** With it, a pixel's alpha is its brightest colour component; without it every pixel is
        opaque.
    */
    bool useAlphaChannel = false;

private:
    JUCE_DECLARE_NON_COPYABLE (Spectrum2D)
};

} // namespace kobu
