/*
 * Turns the first channel of a sample buffer into a spectrogram image in two stages.
 * createSpectrumBuffer() cuts the audio into overlapping windowed frames, transforms each one and
 * resamples its bins along a curved frequency axis, giving one channel per frame.
 * createSpectrumImage() then maps those levels through a colour table, one pixel row per frame.
 * Both stages read the same Parameters object, whose settings are reached by identifier and saved
 * to or restored from a plain object. The holder supplies the frequency curve while it exists;
 * without it an equal built-in formula is used.
 */
#include "complexdata/Spectrum2D.h"

#include "complexdata/FFTHelpers.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace kobu
{

namespace spectrumIds
{
    // These names are the keys of the saved object. Renaming one makes restoreFromObject() pass
    // over the values stored under the old name.
    const juce::Identifier FFTSize ("FFTSize");
    const juce::Identifier DynamicRange ("DynamicRange");
    const juce::Identifier Oversampling ("Oversampling");
    const juce::Identifier ColourScheme ("ColourScheme");
    const juce::Identifier GainFactor ("GainFactor");
    const juce::Identifier ResamplingQuality ("ResamplingQuality");
    const juce::Identifier Gamma ("Gamma");
    const juce::Identifier Standardize ("Standardize");
    const juce::Identifier FrequencyGamma ("FrequencyGamma");
    const juce::Identifier WindowType ("WindowType");
} // namespace spectrumIds

//==============================================================================
Spectrum2D::LookupTable::LookupTable()
    : colours ((size_t) numColours, true)
{
}

Spectrum2D::LookupTable::~LookupTable()
{
    colours.free();
}

void Spectrum2D::LookupTable::setColourScheme (int newScheme)
{
    // Filling the table is skipped when the scheme stays the same, so setting it repeatedly costs
    // nothing.
    if (newScheme == colourScheme)
        return;

    colourScheme = newScheme;

    // Black at 0 and white at 1 are the fixed ends, and the schemes add stops between them. A
    // number without a case below keeps the plain grey ramp.
    juce::ColourGradient gradient (juce::Colour (0xff000000), 0.0f, 0.0f,
                                   juce::Colour (0xffffffff), 1.0f, 0.0f, false);

    switch (newScheme)
    {
        case 1:
            gradient.addColour (0.2, juce::Colour (0xff0000ff));
            gradient.addColour (0.4, juce::Colour (0xff008000));
            gradient.addColour (0.6, juce::Colour (0xffffff00));
            gradient.addColour (0.8, juce::Colour (0xffffa500));
            gradient.addColour (0.9, juce::Colour (0xffff0000));
            break;
        case 2:
            gradient.addColour (0.2, juce::Colour (0xff537374).withMultipliedSaturation (0.5f));
            gradient.addColour (0.4, juce::Colour (0xff57339d).withMultipliedSaturation (0.8f));
            gradient.addColour (0.6, juce::Colour (0xffb35259).withMultipliedSaturation (0.9f));
            gradient.addColour (0.8, juce::Colour (0xffff8c00));
            gradient.addColour (0.9, juce::Colour (0xffc0a252));
            break;
        case 3:
            gradient.addColour (0.33, juce::Colour (0xff3a6666));
            gradient.addColour (0.66, juce::Colour (0xff90ffb1));
            break;
        case 4:
            gradient.addColour (0.33, juce::Colour (0xff666666));
            gradient.addColour (0.66, juce::Colour (0xff9d629a));
            break;
        default:
            break;
    }

    gradient.createLookupTable (colours.get(), numColours);
    ++numFills;
}

juce::PixelARGB Spectrum2D::LookupTable::getColour (int index) const noexcept
{
    // A level of 1.0 scales to numColours, one past the end, and negative levels fall below 0;
    // both land on the nearest end of the table.
    return colours[juce::jlimit (0, numColours - 1, index)];
}

//==============================================================================
Spectrum2D::Parameters::Parameters()
    : lookupTable (new LookupTable())
{
    // The table's memory starts zeroed, so a scheme has to be set before its colours can be used.
    lookupTable->setColourScheme (2);
}

Spectrum2D::Parameters::~Parameters() = default;

juce::Array<juce::Identifier> Spectrum2D::Parameters::getPropertyIds()
{
    using namespace spectrumIds;
    // Saving and restoring both walk this list, so a new setting needs an entry here as well as a
    // branch in set() and in get().
    static const juce::Array<juce::Identifier> ids { FFTSize, DynamicRange, Oversampling, ColourScheme, GainFactor,
                                                     ResamplingQuality, Gamma, Standardize, FrequencyGamma, WindowType };
    return ids;
}

juce::StringArray Spectrum2D::Parameters::getResamplingQualityOptions()
{
    // The position in this list is the stored quality. Index 2 is the one that
    // createSpectrumBuffer() tests for cubic interpolation.
    return { "Low", "Mid", "High" };
}

// Some settings are clamped here, while the dynamic range, oversampling, gain factor and window
// type are kept as given, so code that uses those must cope with odd values.
void Spectrum2D::Parameters::set (const juce::Identifier& id, const juce::var& value)
{
    using namespace spectrumIds;

    if (id == FFTSize)
    {
        // The value is the exponent and not the size: 11, if within the limits, gives 2048
        // samples. Order and size are set together and must stay in step, since the transform uses
        // one and the buffers the other.
        order = juce::jlimit (minOrder, maxOrder, (int) value);
        fftSize = 1 << order;
    }
    else if (id == DynamicRange)      dynamicRange = (int) value;
    else if (id == Oversampling)      oversamplingFactor = (int) value;
    else if (id == Gamma)             gamma = juce::jlimit (0, 150, (int) value);
    else if (id == ColourScheme)      lookupTable->setColourScheme ((int) value);
    else if (id == WindowType)        windowType = (int) value;
    else if (id == FrequencyGamma)    frequencyGamma = juce::jlimit (100, 200, (int) value);
    else if (id == Standardize)       standardize = (bool) value;
    else if (id == GainFactor)        gainFactor = (int) value;
    else if (id == ResamplingQuality)
    {
        // The quality is matched by name, so an unknown name, or the number 2 (which reads as
        // "2"), keeps the current one.
        const int index = getResamplingQualityOptions().indexOf (value.toString());

        if (index != -1)
            resamplingQuality = index;
    }
}

juce::var Spectrum2D::Parameters::get (const juce::Identifier& id) const
{
    using namespace spectrumIds;

    // Returns the exponent, the same form that set() expects, so a saved object restores the same
    // size.
    if (id == FFTSize)            return order;
    if (id == DynamicRange)       return dynamicRange;
    if (id == Oversampling)       return oversamplingFactor;
    if (id == ColourScheme)       return lookupTable->getColourScheme();
    if (id == GainFactor)         return gainFactor;
    if (id == ResamplingQuality)  return getResamplingQualityOptions()[resamplingQuality];
    if (id == Gamma)              return gamma;
    if (id == Standardize)        return standardize;
    if (id == FrequencyGamma)     return frequencyGamma;
    if (id == WindowType)         return windowType;

    return {};
}

juce::var Spectrum2D::Parameters::toObject() const
{
    auto* object = new juce::DynamicObject();

    for (const auto& id : getPropertyIds())
        object->setProperty (id, get (id));

    // The var takes a counted reference to the object and with it the ownership.
    return juce::var (object);
}

void Spectrum2D::Parameters::restoreFromObject (const juce::var& object)
{
    // A value that is no object changes nothing, and a missing key keeps the current setting, so a
    // partial object is accepted.
    if (auto* o = object.getDynamicObject())
        for (const auto& id : getPropertyIds())
            if (o->hasProperty (id))
                set (id, o->getProperty (id));
}

//==============================================================================
Spectrum2D::Holder::~Holder()
{
    // Clears the weak references, so a spectrum that outlives its holder finds null and uses the
    // built-in curve.
    masterReference.clear();
}

float Spectrum2D::Holder::getGainPosition (float gain) const
{
    auto p = getParameters();
    const float range = p != nullptr ? (float) p->dynamicRange : 110.0f;

    // A range of 0 or less would divide by it: every level is then either full or nothing.
    if (! (range > 0.0f))
        return gain >= 1.0f ? 1.0f : 0.0f;

    // A gain of 0 or less goes straight to the bottom of the range, which avoids the logarithm of
    // 0.
    const float db = gain > 0.0f ? juce::jmax (-range, 20.0f * std::log10 (gain)) : -range;
    // With a range of 100, a gain of 0.1 is -20 dB, giving 0.8 here and 0.64 once squared. Gains
    // above 1 are not limited and give positions above 1.
    const float position = (db + range) / range;
    return position * position;
}

float Spectrum2D::Holder::getFrequencyPosition (float x) const
{
    // This is 1 minus the fifth root of x, so it falls from 1 at x = 0 to 0 at x = 1. For x = 1/32
    // the root is 0.5 and so is the result.
    return 1.0f - std::exp (0.2f * std::log (x));
}

//==============================================================================
Spectrum2D::Spectrum2D (Holder* h, const juce::AudioSampleBuffer& source)
    : parameters (new Parameters()),
      holder (h),
      originalSource (source)
{
}

juce::AudioSampleBuffer Spectrum2D::createSpectrumBuffer (bool /*useFallbackEngine*/)
{
    if (parameters == nullptr)
        parameters = new Parameters();

    // Goes through set() so that the order is filled in along with the size.
    if (parameters->fftSize == 0)
        parameters->set (spectrumIds::FFTSize, Parameters::defaultOrder);

    const int order = parameters->order;
    const int S = parameters->fftSize;
    const int B = S / 2;
    // A source without channels counts as having no samples, so the method returns before it asks
    // for channel 0.
    const int N = originalSource.getNumChannels() > 0 ? originalSource.getNumSamples() : 0;

    // The hop is S / O samples: more frames than samples per FFT length would only repeat
    // frames (and allocate without bound for a damaged value). O below 1 gives no frames.
    const int O = juce::jmin (S, parameters->oversamplingFactor);

    // Whole FFT lengths are counted first: 10000 samples with S = 2048 and O = 4 give 4 * 4 = 16
    // frames. The product is formed in 64 bits so that a long source cannot overflow it.
    const int64_t numFrames = juce::jmax ((int64_t) 1, (int64_t) (N / S) * O);

    // The result holds one frame fewer than counted, so at least two are needed. A source shorter
    // than one FFT length ends here with an empty buffer.
    if (numFrames <= 1)
        return {};

    const int F = (int) numFrames;
    juce::AudioSampleBuffer result (F - 1, B);
    result.clear();

    juce::dsp::FFT fft (order);

    juce::HeapBlock<float> window ((size_t) S);
    // The window is worked out once on a buffer of ones and then multiplied into each frame.
    juce::FloatVectorOperations::fill (window.get(), 1.0f, S);
    FFTHelpers::applyFFTWindow (parameters->windowType, window.get(), S, true);

    juce::HeapBlock<float> warp ((size_t) B);
    auto* h = holder.get();

    // The curve depends on the bin alone, so it is tabulated before the frame loop. At i = 0 the
    // logarithm is minus infinity, the exponential 0 and the built-in result 1.
    for (int i = 0; i < B; ++i)
    {
        const float x = (float) i / (float) B;
        warp[i] = h != nullptr ? h->getFrequencyPosition (x) : 1.0f - std::exp (0.2f * std::log (x));
    }

    const int range = parameters->dynamicRange;
    // The range in dB becomes a linear floor: 60 gives 0.001. Above 139 no floor is subtracted.
    const float floorValue = range <= 139 ? std::pow (10.0f, (float) -range / 20.0f) : 0.0f;
    const float gammaExponent = (float) parameters->gamma / 100.0f;
    const bool cubic = parameters->resamplingQuality == 2;

    // The real-only transform works in place and needs twice the FFT length: S samples go in, and
    // pairs of real and imaginary parts come out.
    juce::HeapBlock<float> work ((size_t) (2 * S));
    juce::HeapBlock<float> magnitudes ((size_t) S);
    const auto* input = originalSource.getReadPointer (0);
    // B is a power of two, so the mask wraps an index into 0 to B - 1.
    const int mask = B - 1;

    for (int f = 0; f < F - 1; ++f)
    {
        // Multiplying before dividing keeps uneven hops from drifting: S = 2048 and O = 3 give
        // 682, 1365 and then exactly 2048. The product is 64-bit because it can exceed an int
        // before the division.
        const int offset = (int) (((int64_t) S * f) / O);
        // Late frames can reach past the end. With 4096 samples, S = 2048 and O = 4, frame 6
        // starts at 3072 and has 1024 samples left; the rest stays zero.
        const int n = juce::jmin (N - offset, S);

        // The previous frame's spectrum is still in this buffer and would otherwise leak into the
        // padding.
        juce::FloatVectorOperations::clear (work.get(), 2 * S);

        if (n > 0)
        {
            juce::FloatVectorOperations::copy (work.get(), input + offset, n);
            juce::FloatVectorOperations::multiply (work.get(), window.get(), n);
        }

        fft.performRealOnlyForwardTransform (work.get());

        // With a flat window, a full-scale sine that fits a whole number of periods has a
        // magnitude of S / 2, which this brings to 1.
        const float scale = 2.0f / (float) S;

        for (int k = 0; k < S; ++k)
        {
            const float re = work[2 * k];
            const float im = work[2 * k + 1];
            magnitudes[k] = std::sqrt (re * re + im * im) * scale;
        }

        auto* out = result.getWritePointer (f);

        for (int i = 0; i < B; ++i)
        {
            // With B = 1024 and a warp of 0.5, p is 511.5: the value lies halfway between bins 511
            // and 512. At p = B - 1 the next index wraps to 0, but t is 0 there, so the wrapped
            // bin adds nothing.
            const float p = warp[i] * (float) (B - 1);
            const int truncated = (int) p;
            const int j = truncated & mask;
            const float t = p - (float) j;
            const int j1 = (j + 1) & mask;
            const int j2 = (j + 2) & mask;

            float v;

            if (cubic)
            {
                // Bin 0 has no lower neighbour and stands in for it.
                const float y0 = magnitudes[juce::jmax (j, 1) - 1];
                const float y1 = magnitudes[j];
                const float y2 = magnitudes[j1];
                const float y3 = magnitudes[j2];

                // A Catmull-Rom cubic: it passes through y1 at t = 0 and y2 at t = 1. It can
                // overshoot below its neighbours, even below zero, which the floor further down
                // catches.
                v = y1 + t * (0.5f * (y2 - y0)
                              + t * ((y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3)
                                     + t * 0.5f * (3.0f * (y1 - y2) + y3 - y0)));
            }
            else
            {
                v = (1.0f - t) * magnitudes[j] + t * magnitudes[j1];
            }

            // The warp falls as i rises, so writing backwards puts low frequencies first. Levels
            // at or below the floor become 0, which also keeps a negative base out of pow(). With
            // a floor of 0.001 and an exponent of 0.5, a level of 0.251 gives 0.5.
            out[B - 1 - i] = std::pow (juce::jmax (floorValue, v) - floorValue, gammaExponent);
        }
    }

    // Zero serves as a marker here: it asks for the normalising step below and is not yet a gain.
    float gain = (parameters->gainFactor < -99 || parameters->gainFactor == 1000) ? 0.0f : 1.0f;

    if (gain == 0.0f)
    {
        // The peak is taken over the frames together, so their relative levels survive: a peak of
        // 0.25 gives a gain of 4. A silent result keeps the gain at 0 and is cleared, with no
        // division by zero.
        const float peak = result.getMagnitude (0, result.getNumSamples());
        gain = peak > 0.0f ? 1.0f / peak : 0.0f;
    }

    if (gain != 1.0f)
    {
        if (gain == 0.0f)
            result.clear();
        else
            result.applyGain (gain);
    }

    return result;
}

juce::Image Spectrum2D::createSpectrumImage (const juce::AudioSampleBuffer& spectrum) const
{
    const int F = spectrum.getNumChannels();
    const int B = spectrum.getNumSamples();

    if (F == 0 || B == 0)
        return {};

    // Holding counted pointers keeps the settings and the table alive while the image is drawn,
    // including the temporary defaults.
    auto p = parameters != nullptr ? parameters : Parameters::Ptr (new Parameters());
    auto table = p->lookupTable;

    // Frequency runs along x and time down y, one row per frame.
    juce::Image image (juce::Image::ARGB, B, F, true);

    float mean = 0.0f, deviation = 1.0f;

    if (p->standardize)
    {
        // Summed as doubles, because a float total over a large spectrum would lose the small
        // contributions.
        double sum = 0.0;

        for (int f = 0; f < F; ++f)
            for (int j = 0; j < B; ++j)
                sum += spectrum.getSample (f, j);

        const double count = (double) F * (double) B;
        mean = (float) (sum / count);

        double squares = 0.0;

        for (int f = 0; f < F; ++f)
            for (int j = 0; j < B; ++j)
            {
                const double d = spectrum.getSample (f, j) - mean;
                squares += d * d;
            }

        // A spectrum of equal values has a deviation of 0; the lower limit keeps the division
        // below finite.
        deviation = juce::jmax (1.0e-6f, (float) std::sqrt (squares / count));
    }

    // A setting of 100 is an exponent of 1, which maps each bin to itself, so the resampling is
    // skipped.
    const bool warpBins = p->frequencyGamma != 100;
    const float binGamma = (float) p->frequencyGamma / 100.0f;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int f = 0; f < F; ++f)
    {
        const auto* row = spectrum.getReadPointer (f);

        for (int j = 0; j < B; ++j)
        {
            float v;

            if (! warpBins)
            {
                v = row[j];
            }
            else
            {
                // With B = 1024 and a setting of 200, column 512 gives 0.5 squared, or 0.25, and
                // reads bin 256. Low bins are therefore spread over more of the width.
                const float q = std::pow ((float) j / (float) B, binGamma);
                const float x = q * (float) B;
                const int index = juce::jlimit (0, B - 1, (int) x);
                const float t = x - (float) index;

                // The upper neighbour of the last bin is the last bin itself, never past the frame.
                v = (1.0f - t) * row[index] + t * row[juce::jmin (index + 1, B - 1)];
            }

            // The mean maps to 0 and one deviation above it to 1, the last colour of the table.
            if (p->standardize)
                v = (v - mean) / deviation;

            // Must come before the rounding, since infinities and NaN have no meaningful integer
            // form.
            if (! std::isfinite (v))
                v = 0.0f;

            auto c = table != nullptr ? table->getColour (juce::roundToInt (v * (float) LookupTable::numColours))
                                      : juce::PixelARGB (0xff, 0, 0, 0);

            // A level of 0 keeps 30 percent of the table's colour and 1 the full colour.
            // Standardised levels can be negative: -0.5 gives -0.05, which is limited to black.
            const float brightness = juce::jlimit (0.0f, 1.0f, v * 0.7f + 0.3f);
            const auto r = (juce::uint8) ((float) c.getRed() * brightness);
            const auto g = (juce::uint8) ((float) c.getGreen() * brightness);
            const auto b = (juce::uint8) ((float) c.getBlue() * brightness);
            // PixelARGB holds premultiplied colour, so no component may exceed the alpha. The
            // largest component is the smallest alpha that allows this, and black becomes fully
            // transparent.
            const auto a = useAlphaChannel ? juce::jmax (r, g, b) : (juce::uint8) 0xff;

            // The cast relies on the image having been created as ARGB, whose pixels have this
            // layout.
            reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (j, f))->setARGB (a, r, g, b);
        }
    }

    return image;
}

} // namespace kobu
