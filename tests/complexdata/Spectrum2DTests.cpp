// The spectrogram: its analysis windows and magnitude scaling, the named parameters with their
// ranges and stored form, the colour table, the holder's position maps, the frame layout of the
// spectrum buffer and the colouring of the image.

#include "complexdata/FFTHelpers.h"
#include "complexdata/Spectrum2D.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kobu
{

namespace spectrumtest
{
    using Window = juce::dsp::WindowingFunction<float>;

    /** Owns a parameter set; optionally maps output bin i straight onto input bin i. */
    struct TestHolder : public Spectrum2D::Holder
    {
        Spectrum2D::Parameters::Ptr getParameters() const override { return parameters; }

        // With 64 bins, output bin 8 arrives as x = 8/64 and leaves as 8/63; multiplied by 63 that
        // is position 8 exactly, so no interpolation blurs the expected values. With linearBins
        // off the call is passed to the base class and its curved map applies.
        float getFrequencyPosition (float x) const override
        {
            if (! linearBins)
                return Spectrum2D::Holder::getFrequencyPosition (x);

            // w[i] = i / (B - 1): bin position p = w[i] * (B - 1) is i itself.
            return x * (float) numBins / (float) (numBins - 1);
        }

        Spectrum2D::Parameters::Ptr parameters { new Spectrum2D::Parameters() };
        bool linearBins = false;
        // Has to equal half the frame size. 64 fits the 128-point frames of makeUnscaled(); with
        // another FFTSize the positions would fall between bins.
        int numBins = 64;
    };

    // Makes one channel that completes cyclesPerFrame periods in every frameSize samples. A whole
    // number of cycles puts a full frame's energy into the single bin of that number, without
    // leakage.
    juce::AudioSampleBuffer makeSine (int numSamples, int cyclesPerFrame, int frameSize, float amplitude)
    {
        juce::AudioSampleBuffer b (1, numSamples);

        for (int i = 0; i < numSamples; ++i)
            b.setSample (0, i, amplitude * std::sin (juce::MathConstants<float>::twoPi * (float) cyclesPerFrame * (float) i / (float) frameSize));

        return b;
    }

    /** A parameter set that leaves magnitudes as they are: rectangle window, no floor, gamma 1,
        no normalisation, 128-point frames.
    */
    void makeUnscaled (Spectrum2D::Parameters& p)
    {
        // FFTSize is an exponent: 2^7 = 128, the smallest size set() accepts.
        p.set ("FFTSize", 7);
        p.set ("WindowType", FFTHelpers::Rectangle);
        p.set ("DynamicRange", 140);
        // Gamma is given in hundredths, so 100 is an exponent of 1 and 50 a square root.
        p.set ("Gamma", 100);
        p.set ("GainFactor", 0);
    }

//==============================================================================
TEST (Spectrum2DWindows, EachTypeMultipliesByJucesTableOfItsShape)
{
    struct Case { int type; Window::WindowingMethod method; };

    const Case cases[] = {
        { FFTHelpers::Triangle,       Window::triangular },
        { FFTHelpers::Hamming,        Window::hamming },
        { FFTHelpers::Hann,           Window::hann },
        { FFTHelpers::BlackmanHarris, Window::blackmanHarris },
        { FFTHelpers::Kaiser,         Window::kaiser },
        { FFTHelpers::FlatTop,        Window::flatTop },
    };

    for (const auto& c : cases)
    {
        // Both settings are needed because the normalised table holds different factors, so a
        // window that ignored the flag would fail one of the two passes.
        for (const bool normalise : { false, true })
        {
            // One odd and one even length: an odd table has a single middle sample, an even one
            // has two, and 7 is not a power of two either.
            for (const int size : { 7, 64 })
            {
                SCOPED_TRACE (FFTHelpers::getWindowTypeName (c.type) + (normalise ? " normalised " : " ") + juce::String (size));

                std::vector<float> expected ((size_t) size);
                // The last argument is the beta that JUCE uses for the Kaiser shape; the other
                // shapes ignore it. The Kaiser row thus also pins the window code to a beta of 15.
                Window::fillWindowingTables (expected.data(), (size_t) size, c.method, normalise, 15.0f);

                // A ramp rather than ones, so that a table applied in the wrong order shows.
                std::vector<float> data ((size_t) size);
                // The ramp starts at 0.5 and not at 0, because a first sample of 0 would hide
                // whatever the table holds at its start.
                for (int i = 0; i < size; ++i)
                    data[(size_t) i] = 0.5f + (float) i;

                FFTHelpers::applyFFTWindow (c.type, data.data(), size, normalise);

                for (int i = 0; i < size; ++i)
                    EXPECT_NEAR (data[(size_t) i], expected[(size_t) i] * (0.5f + (float) i), 1.0e-5f) << "sample " << i;
            }
        }
    }
}

TEST (Spectrum2DWindows, HannHasItsOwnShapeNotJustAnyJuceTable)
{
    // Independent of JUCE: the symmetric Hann window 0.5 - 0.5 cos (2 pi i / (N - 1)).
    const int size = 9;
    // With ones as input the result is the window itself. For N = 9 it is 0 at both ends, 0.5 at
    // sample 2 and 1 at sample 4.
    std::vector<float> data ((size_t) size, 1.0f);
    FFTHelpers::applyFFTWindow (FFTHelpers::Hann, data.data(), size, false);

    for (int i = 0; i < size; ++i)
        EXPECT_NEAR (data[(size_t) i], 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (size - 1)), 1.0e-5f);
}

TEST (Spectrum2DWindows, RectangleKeepsAndUnknownTypesClear)
{
    struct Case { int type; float expected; };

    // Valid types run from 0 to 6, so 7, -1 and 100 lie outside and turn the data into zeros
    // instead of leaving it unwindowed. The rectangle returns 0.75 untouched even though
    // normalising is on.
    for (const auto& c : { Case { FFTHelpers::Rectangle, 0.75f }, Case { 7, 0.0f }, Case { -1, 0.0f }, Case { 100, 0.0f } })
    {
        std::vector<float> data (16, 0.75f);
        FFTHelpers::applyFFTWindow (c.type, data.data(), (int) data.size(), true);

        for (auto v : data)
            EXPECT_EQ (v, c.expected) << "type " << c.type;
    }
}

TEST (Spectrum2DWindows, NamesByIndexAndEmptyOutside)
{
    const char* expected[] = { "Rectangle", "Triangle", "Hamming", "Hann", "Blackman Harris", "Kaiser", "FlatTop" };

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (FFTHelpers::getWindowTypeName (i), juce::String (expected[i]));

    EXPECT_TRUE (FFTHelpers::getWindowTypeName (7).isEmpty());
    EXPECT_TRUE (FFTHelpers::getWindowTypeName (-1).isEmpty());
}

TEST (Spectrum2DWindows, MagnitudesScaleToAndFromDecibels)
{
    // In decibels, 0.2 x 0.5 = 0.1 becomes -20, while -1 has no logarithm and gets the floor of
    // -100. 2.0e-6 x 0.5 = 1.0e-6 would be -120 and is raised to -100 too. On the way back, -100
    // and anything below it become a gain of exactly 0, so silence survives the round trip.
    struct Case { bool decibels; bool inverse; std::vector<float> input, expected; };

    // Four samples: the forward factor is 2 / 4, the inverse one 4 / 4.
    const Case cases[] = {
        { false, false, { 0.0f, 2.0f, 0.2f, -1.0f },        { 0.0f, 1.0f, 0.1f, -0.5f } },
        { true,  false, { 0.0f, 2.0f, 0.2f, -1.0f },        { -100.0f, 0.0f, -20.0f, -100.0f } },
        { true,  false, { 2.0e-6f, 2.0f, 2.0f, 2.0f },      { -100.0f, 0.0f, 0.0f, 0.0f } },
        { true,  true,  { -100.0f, -150.0f, 0.0f, -20.0f }, { 0.0f, 0.0f, 1.0f, 0.1f } },
        { false, true,  { 1.0f, 2.0f, 0.0f, -3.0f },        { 1.0f, 2.0f, 0.0f, -3.0f } },
    };

    for (const auto& c : cases)
    {
        juce::AudioSampleBuffer b (2, 4);
        b.clear();
        b.copyFrom (0, 0, c.input.data(), 4);
        // A marker in the second channel, checked below, shows whether scaling strays beyond
        // channel 0.
        b.setSample (1, 0, 5.0f);

        FFTHelpers::scaleMagnitudes (b, c.decibels, c.inverse);

        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (b.getSample (0, i), c.expected[(size_t) i], 1.0e-4f) << "decibels " << c.decibels << " inverse " << c.inverse << " sample " << i;

        EXPECT_EQ (b.getSample (1, 0), 5.0f) << "only channel 0 is scaled";
    }

    // Here N is 0 and there is no channel 0, so neither the factor 2 / N nor a data pointer can be
    // used.
    juce::AudioSampleBuffer empty;
    FFTHelpers::scaleMagnitudes (empty, true, false);   // nothing to do, nothing to break
}

//==============================================================================
TEST (Spectrum2DParameters, DefaultsAsStoredObject)
{
    Spectrum2D::Parameters p;
    auto o = p.toObject();

    // Zero means that no size has been chosen. The range of 7 to 13 applies to values passed to
    // set(), not to this default, and createSpectrumBuffer() replaces it with order 11 when it
    // meets it.
    EXPECT_EQ ((int) o["FFTSize"], 0);
    EXPECT_EQ (p.fftSize, 0);
    EXPECT_EQ ((int) o["DynamicRange"], 110);
    EXPECT_EQ ((int) o["Oversampling"], 4);
    EXPECT_EQ ((int) o["ColourScheme"], 2);
    EXPECT_EQ ((int) o["GainFactor"], 1000);
    // The quality is held as an index but stored by name, so a saved object depends on the
    // spelling of the options and not on their order.
    EXPECT_EQ (o["ResamplingQuality"].toString(), "Low");
    EXPECT_EQ ((int) o["Gamma"], 60);
    // The type is checked as well as the value, since an integer 0 would pass the cast on the next
    // line but be written to JSON as a number.
    EXPECT_TRUE (o["Standardize"].isBool());
    EXPECT_FALSE ((bool) o["Standardize"]);
    EXPECT_EQ ((int) o["FrequencyGamma"], 100);
    EXPECT_EQ ((int) o["WindowType"], 4);

    // The stored object lists the ten names in their fixed order.
    auto ids = Spectrum2D::Parameters::getPropertyIds();
    const char* order[] = { "FFTSize", "DynamicRange", "Oversampling", "ColourScheme", "GainFactor",
                            "ResamplingQuality", "Gamma", "Standardize", "FrequencyGamma", "WindowType" };
    // The size checks are fatal because the loop below indexes both lists up to 9.
    ASSERT_EQ (ids.size(), 10);

    auto& props = o.getDynamicObject()->getProperties();
    ASSERT_EQ (props.size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (ids[i].toString(), juce::String (order[i]));
        EXPECT_EQ (props.getName (i).toString(), juce::String (order[i]));
    }
}

TEST (Spectrum2DParameters, SetByNameKeepsEachInItsRange)
{
    // readId differs from id only in the last row, where setting an unknown name must leave Gamma
    // at its default of 60.
    struct Case { const char* id; juce::var value; const char* readId; juce::var expected; };

    // Three numbers are limited: FFTSize to 7..13, Gamma to 0..150 and FrequencyGamma to 100..200.
    // Gamma 0.5 is cut to the integer 0. The others keep what they are given, even a WindowType of
    // 9 that names no window. ResamplingQuality takes names only, so the number 2 leaves it at Low
    // although 2 is a valid index.
    const Case cases[] = {
        { "FFTSize", 5, "FFTSize", 7 },
        { "FFTSize", 20, "FFTSize", 13 },
        { "FFTSize", 9, "FFTSize", 9 },
        { "Gamma", -3, "Gamma", 0 },
        { "Gamma", 0.5, "Gamma", 0 },
        { "Gamma", 200, "Gamma", 150 },
        { "FrequencyGamma", 50, "FrequencyGamma", 100 },
        { "FrequencyGamma", 250, "FrequencyGamma", 200 },
        { "FrequencyGamma", 150, "FrequencyGamma", 150 },
        { "DynamicRange", 60, "DynamicRange", 60 },
        { "Oversampling", 8, "Oversampling", 8 },
        { "GainFactor", -120, "GainFactor", -120 },
        { "WindowType", 9, "WindowType", 9 },
        { "Standardize", 1, "Standardize", true },
        { "ColourScheme", 3, "ColourScheme", 3 },
        { "ResamplingQuality", "High", "ResamplingQuality", "High" },
        { "ResamplingQuality", "Ultra", "ResamplingQuality", "Low" },
        { "ResamplingQuality", 2, "ResamplingQuality", "Low" },
        { "Unknown", 5, "Gamma", 60 },
    };

    for (const auto& c : cases)
    {
        // A fresh set for each row, so that a rejected value is compared with the default and not
        // with what an earlier row left.
        Spectrum2D::Parameters p;
        p.set (c.id, c.value);
        EXPECT_EQ (p.get (c.readId), c.expected) << c.id << " = " << c.value.toString();
    }

    Spectrum2D::Parameters p;
    // The derived sizes follow the limited order, not the number passed in: 5 becomes 7 and gives
    // 128, 20 becomes 13 and gives 8192.
    p.set ("FFTSize", 5);
    EXPECT_EQ (p.order, 7);
    EXPECT_EQ (p.fftSize, 128);
    p.set ("FFTSize", 20);
    EXPECT_EQ (p.fftSize, 8192);

    // Setting Mid first matters: its index 1 differs from the default Low, so keeping the previous
    // quality can be told apart from falling back to the default.
    p.set ("ResamplingQuality", "Mid");
    p.set ("ResamplingQuality", "Ultra");
    EXPECT_EQ (p.resamplingQuality, 1) << "a name outside the three keeps the previous quality";
    EXPECT_TRUE (p.get ("Unknown").isVoid());
}

TEST (Spectrum2DParameters, StoredObjectRestoresThroughJson)
{
    Spectrum2D::Parameters source;

    // Each value lies within its range and differs from its default. A property that was dropped
    // on the way through the text would therefore show up as a mismatch.
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, juce::var>> {
             { "FFTSize", 10 }, { "DynamicRange", 80 }, { "Oversampling", 2 }, { "ColourScheme", 1 },
             { "GainFactor", 5 }, { "ResamplingQuality", "High" }, { "Gamma", 120 }, { "Standardize", true },
             { "FrequencyGamma", 180 }, { "WindowType", 2 } })
        source.set (id, value);

    const auto text = juce::JSON::toString (source.toObject());

    Spectrum2D::Parameters restored;
    restored.restoreFromObject (juce::JSON::parse (text));

    for (const auto& id : Spectrum2D::Parameters::getPropertyIds())
        EXPECT_EQ (restored.get (id), source.get (id)) << id.toString();

    // Restoring also updates the derived size: order 10 gives 2^10 = 1024.
    EXPECT_EQ (restored.fftSize, 1024);

    // A partial object changes only what it names; a value that is no object changes nothing.
    Spectrum2D::Parameters partial;
    partial.restoreFromObject (juce::JSON::parse ("{\"Gamma\": 500, \"Bogus\": 1}"));
    partial.restoreFromObject (juce::var ("text"));
    partial.restoreFromObject ({});

    // Restored values pass the same limits as set(), so 500 ends at 150. The unknown name is
    // skipped without disturbing the rest, and fftSize stays at 0, still unchosen.
    EXPECT_EQ (partial.gamma, 150);
    EXPECT_EQ (partial.dynamicRange, 110);
    EXPECT_EQ (partial.fftSize, 0);
}

TEST (Spectrum2DParameters, ColourTableFillsOncePerSchemeFromItsGradient)
{
    // A new table reports scheme 0 but has not been filled yet; the first setColourScheme() call
    // does that. getNumFills() makes the saved work visible to the test.
    Spectrum2D::LookupTable table;
    EXPECT_EQ (table.getColourScheme(), 0);
    EXPECT_EQ (table.getNumFills(), 0);

    table.setColourScheme (1);
    // Asking for the current scheme again must not rebuild the table, so the fill count stays at
    // 1.
    table.setColourScheme (1);
    EXPECT_EQ (table.getNumFills(), 1);

    // Black at 0, white at 511, the first stop of scheme 1 (blue at 0.2) at round (0.2 * 511).
    EXPECT_EQ (table.getColour (0).getNativeARGB(), 0xff000000u);
    EXPECT_EQ (table.getColour (511).getNativeARGB(), 0xffffffffu);
    EXPECT_EQ (table.getColour (102).getNativeARGB(), 0xff0000ffu);
    // Indices outside 0 to 511 are limited to the nearest end, so callers may pass an unlimited
    // value.
    EXPECT_EQ (table.getColour (-5).getNativeARGB(), table.getColour (0).getNativeARGB());
    EXPECT_EQ (table.getColour (9999).getNativeARGB(), table.getColour (511).getNativeARGB());

    // Without stops the scheme runs from black to white.
    table.setColourScheme (17);
    EXPECT_EQ (table.getNumFills(), 2);
    const auto mid = table.getColour (256);
    // Entry 256 of 511 is 0.501 of the way, and 0.501 x 255 is about 127.7. The tolerance of 1
    // allows for the gradient's rounding.
    EXPECT_NEAR (mid.getRed(), 128, 1);
    EXPECT_EQ (mid.getRed(), mid.getGreen());
    EXPECT_EQ (mid.getRed(), mid.getBlue());

    Spectrum2D::Parameters p;
    // Constructing a parameter set already selects scheme 2 and fills its table once, so setting 2
    // by name afterwards costs no second fill.
    EXPECT_EQ (p.lookupTable->getColourScheme(), 2);
    EXPECT_EQ (p.lookupTable->getNumFills(), 1);
    p.set ("ColourScheme", 2);
    EXPECT_EQ (p.lookupTable->getNumFills(), 1);
}

//==============================================================================
TEST (Spectrum2DHolder, GainAndFrequencyPositions)
{
    TestHolder h;

    // The position is ((dB + range) / range) squared: -55 dB in a range of 110 gives 55 / 110 =
    // 0.5 and then 0.25. Gains above 1 are not cut off, so 4.0, about +12 dB, lands near 1.23.
    // 1.0e-9 is -180 dB, below the range, and gives 0; without that limit the square would turn it
    // positive.
    struct Case { float gain; int range; float expected; };

    const Case cases[] = {
        { 1.0f, 110, 1.0f },
        { 0.0f, 110, 0.0f },
        { -1.0f, 110, 0.0f },
        { juce::Decibels::decibelsToGain (-55.0f), 110, 0.25f },
        { 1.0e-9f, 110, 0.0f },
        { 4.0f, 110, std::pow ((20.0f * std::log10 (4.0f) + 110.0f) / 110.0f, 2.0f) },
        { 0.5f, 0, 0.0f },
        { 1.0f, 0, 1.0f },
        { 0.5f, -20, 0.0f },
    };

    for (const auto& c : cases)
    {
        h.parameters->set ("DynamicRange", c.range);
        const float position = h.getGainPosition (c.gain);
        // A range of 0 would divide by zero in the formula, so the rows with ranges of 0 and -20
        // depend on separate handling: below full scale gives 0, and gain 1 with range 0 gives 1.
        EXPECT_TRUE (std::isfinite (position)) << "gain " << c.gain << " range " << c.range;
        EXPECT_NEAR (position, c.expected, 1.0e-4f) << "gain " << c.gain << " range " << c.range;
    }

    // The map runs backwards, from 1 at input 0 down to 0 at input 1, which is why low bins end up
    // at the far end of a frame. It is also curved: halfway in yields 0.1294, not 0.5.
    EXPECT_FLOAT_EQ (h.getFrequencyPosition (1.0f), 0.0f);
    EXPECT_NEAR (h.getFrequencyPosition (0.5f), 0.1294f, 1.0e-4f);
    EXPECT_FLOAT_EQ (h.getFrequencyPosition (0.0f), 1.0f);
}

//==============================================================================
TEST (Spectrum2DBuffer, FramesOverlapByTheOversamplingFactor)
{
    TestHolder h;
    makeUnscaled (*h.parameters);

    // The division is an integer one: 300 / 128 = 2, times 2 is 4, less one leaves 3 frames. 100 /
    // 128 is 0, so a source shorter than a frame yields nothing. With the hop held at one sample
    // the factor is in effect 128, and 2 x 128 - 1 = 255.
    struct Case { int numSamples; int oversampling; int expectedFrames; };

    // 128-point frames: F = (N / 128) x O, of which F - 1 are computed; F of 1 is no spectrum.
    const Case cases[] = {
        { 100, 4, 0 },
        { 128, 1, 0 },
        { 256, 4, 7 },
        { 256, 1, 1 },
        { 300, 2, 3 },
        { 256, 0, 0 },
        { 256, -3, 0 },
        { 256, 1000000000, 255 },   // the hop cannot shrink below one sample
    };

    for (const auto& c : cases)
    {
        h.parameters->set ("Oversampling", c.oversampling);
        auto source = makeSine (c.numSamples, 8, 128, 1.0f);

        Spectrum2D spectrum (&h, source);
        // The spectrum now shares the holder's parameter set, including the oversampling just
        // written, while the frequency positions come through the holder itself.
        spectrum.parameters = h.parameters;
        auto result = spectrum.createSpectrumBuffer();

        EXPECT_EQ (result.getNumChannels(), c.expectedFrames) << c.numSamples << " samples, oversampling " << c.oversampling;
        // A channel is a frame and a sample is a bin: 128-point frames give 64 bins. When there
        // are no frames the buffer has no samples either, rather than 64 in no channels.
        EXPECT_EQ (result.getNumSamples(), c.expectedFrames > 0 ? 64 : 0);

        if (c.expectedFrames == 0)
        {
            // The empty buffer is passed on as it is, so drawing has to accept it and answer with
            // an image of no size.
            auto image = spectrum.createSpectrumImage (result);
            EXPECT_EQ (image.getWidth(), 0);
            EXPECT_EQ (image.getHeight(), 0);
        }
    }
}

TEST (Spectrum2DBuffer, ASineShowsAtItsBinCountedFromTheTop)
{
    TestHolder h;
    h.linearBins = true;
    makeUnscaled (*h.parameters);

    const int bin = 8;
    // Eight whole cycles fit into 128 samples, so even the rectangle window leaks nothing into
    // neighbouring bins.
    auto source = makeSine (256, bin, 128, 0.5f);

    Spectrum2D spectrum (&h, source);
    spectrum.parameters = h.parameters;
    auto result = spectrum.createSpectrumBuffer();

    // makeUnscaled() leaves Oversampling at its default of 4, so 256 / 128 x 4 - 1 = 7 frames,
    // each 128 / 4 = 32 samples after the one before. Frame 6 therefore starts at sample 192.
    ASSERT_EQ (result.getNumChannels(), 7);
    ASSERT_EQ (result.getNumSamples(), 64);

    // Frame 0 holds a whole frame of the sine: its magnitude (x 2 / S) is the amplitude, at
    // output position B - 1 - bin; every other bin is (nearly) empty.
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (result.getSample (0, i), i == 63 - bin ? 0.5f : 0.0f, 1.0e-3f) << "bin " << i;

    // The last frame starts at 1.5 x S: half a frame of sine, then zeros.
    EXPECT_NEAR (result.getSample (6, 63 - bin), 0.25f, 1.0e-3f);
}

TEST (Spectrum2DBuffer, FloorGammaAndGainShapeTheMagnitudes)
{
    // The source always has its sine in bin 8 with linear positions, so expectedPeak is the
    // amplitude after floor, gamma and gain alone.
    struct Case { const char* what; int range; int gamma; int gainFactor; float amplitude; int window; float expectedPeak; };

    // A 40 dB range puts the floor at 0.01. It is subtracted, not just compared: 0.5 becomes 0.49,
    // and 0.005 falls below and becomes 0. At 140 dB the floor is 1.0e-7 and vanishes in the
    // tolerance. Normalising divides by the peak, 0.25 / 0.25 = 1, and on silence has to avoid 0 /
    // 0.
    const Case cases[] = {
        { "no floor from 140 dB",        140, 100, 0,    0.005f, FFTHelpers::Rectangle, 0.005f },
        { "below a 40 dB floor",          40, 100, 0,    0.005f, FFTHelpers::Rectangle, 0.0f },
        { "above a 40 dB floor",          40, 100, 0,    0.5f,   FFTHelpers::Rectangle, 0.49f },
        { "gamma 50 takes the root",     140,  50, 0,    0.25f,  FFTHelpers::Rectangle, 0.5f },
        { "gain 1000 normalises",        140, 100, 1000, 0.25f,  FFTHelpers::Rectangle, 1.0f },
        { "gain below -99 normalises",   140, 100, -100, 0.25f,  FFTHelpers::Rectangle, 1.0f },
        { "gain 1000 on silence clears", 140, 100, 1000, 0.0f,   FFTHelpers::Rectangle, 0.0f },
        { "an unknown window clears",    140,  60, 0,    0.5f,   7,                     0.0f },
    };

    for (const auto& c : cases)
    {
        TestHolder h;
        h.linearBins = true;
        makeUnscaled (*h.parameters);
        h.parameters->set ("DynamicRange", c.range);
        h.parameters->set ("Gamma", c.gamma);
        h.parameters->set ("GainFactor", c.gainFactor);
        h.parameters->set ("WindowType", c.window);

        auto source = makeSine (256, 8, 128, c.amplitude);
        Spectrum2D spectrum (&h, source);
        spectrum.parameters = h.parameters;
        auto result = spectrum.createSpectrumBuffer();

        ASSERT_EQ (result.getNumChannels(), 7) << c.what;
        // getMagnitude() returns the largest absolute value of frame 0, wherever it lies, so this
        // checks the height of the peak and not its position.
        EXPECT_NEAR (result.getMagnitude (0, 0, 64), c.expectedPeak, 2.0e-3f) << c.what;

        // The peak check covers the first frame only; this goes through all frames, since dividing
        // by a silent peak or raising a negative number to a fractional power would leave NaN or
        // infinity.
        for (int f = 0; f < result.getNumChannels(); ++f)
            for (int i = 0; i < result.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (result.getSample (f, i))) << c.what;
    }
}

TEST (Spectrum2DBuffer, OnlyHighQualityResamplesCubically)
{
    auto source = makeSine (512, 11, 128, 0.5f);
    std::vector<float> firstFrame[3];

    for (int quality = 0; quality < 3; ++quality)
    {
        TestHolder h;     // the default warp: fractional bin positions
        makeUnscaled (*h.parameters);
        // The loop index doubles as the index into the option names, so firstFrame[0], [1] and [2]
        // hold Low, Mid and High.
        h.parameters->set ("ResamplingQuality", Spectrum2D::Parameters::getResamplingQualityOptions()[quality]);

        Spectrum2D spectrum (&h, source);
        spectrum.parameters = h.parameters;
        auto result = spectrum.createSpectrumBuffer();
        ASSERT_GT (result.getNumChannels(), 0);
        // Copies the samples out, because the result buffer is gone at the end of each pass.
        firstFrame[quality].assign (result.getReadPointer (0), result.getReadPointer (0) + result.getNumSamples());
    }

    // Exact equality is intended: Low and Mid must take the same path through the code, not just
    // come close. Warped positions are essential for the inequality below, since at whole bin
    // positions there is little left to interpolate.
    EXPECT_EQ (firstFrame[0], firstFrame[1]);
    EXPECT_NE (firstFrame[0], firstFrame[2]);
}

TEST (Spectrum2DBuffer, AnUnsetSizeBecomesOrderEleven)
{
    juce::AudioSampleBuffer source (1, 4096);
    source.clear();

    // Without a holder the spectrum works from its own default parameters, whose size is still 0.
    Spectrum2D spectrum (nullptr, source);
    auto result = spectrum.createSpectrumBuffer();

    // The chosen order is written back into the parameters, so they report the size actually used.
    // 4096 / 2048 x 4 - 1 gives the 7 frames, and half of 2048 the 1024 bins.
    EXPECT_EQ (spectrum.parameters->order, 11);
    EXPECT_EQ (spectrum.parameters->fftSize, 2048);
    EXPECT_EQ (result.getNumChannels(), 7);
    EXPECT_EQ (result.getNumSamples(), 1024);
}

//==============================================================================
TEST (Spectrum2DImage, PixelsComeFromTheColourTableDimmedByTheValue)
{
    // Two frames of four bins: rows are frames, columns bins.
    juce::AudioSampleBuffer spectrum (2, 4);
    // 2.0 and -1.0 lie outside the usual 0 to 1 on purpose, to reach the limits on both the table
    // index and the brightness.
    const float values[2][4] = { { 0.0f, 0.5f, 1.0f, 2.0f }, { -1.0f, 0.25f, 0.75f, 1.0f } };

    for (int f = 0; f < 2; ++f)
        for (int j = 0; j < 4; ++j)
            spectrum.setSample (f, j, values[f][j]);

    juce::AudioSampleBuffer source (1, 16);
    Spectrum2D s (nullptr, source);
    auto image = s.createSpectrumImage (spectrum);

    ASSERT_EQ (image.getWidth(), 4);
    ASSERT_EQ (image.getHeight(), 2);
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);

    for (int f = 0; f < 2; ++f)
    {
        for (int j = 0; j < 4; ++j)
        {
            const float v = values[f][j];
            // 0.25 x 512 reads entry 128. 1.0 gives 512, one past the last entry, and is limited
            // to 511; -1.0 is limited to 0.
            const auto c = s.parameters->lookupTable->getColour (juce::jlimit (0, 511, juce::roundToInt (v * 512.0f)));
            // The colour is dimmed on top of the table lookup: 0.25 x 0.7 + 0.3 = 0.475. Zero
            // still keeps 0.3 of its colour, while -1.0 gives -0.4, limited to 0 and so black in
            // any scheme.
            const float b = juce::jlimit (0.0f, 1.0f, v * 0.7f + 0.3f);

            // Bins run along x and frames along y, so the indices are swapped compared with the
            // buffer's (frame, bin) order.
            const auto pixel = image.getPixelAt (j, f);
            EXPECT_EQ (pixel.getAlpha(), 0xff);
            // The cast drops the fraction instead of rounding. The comparison is exact, so the
            // drawing code has to cut off in the same way.
            EXPECT_EQ (pixel.getRed(), (juce::uint8) ((float) c.getRed() * b)) << f << "/" << j;
            EXPECT_EQ (pixel.getGreen(), (juce::uint8) ((float) c.getGreen() * b)) << f << "/" << j;
            EXPECT_EQ (pixel.getBlue(), (juce::uint8) ((float) c.getBlue() * b)) << f << "/" << j;
        }
    }

    EXPECT_EQ (image.getPixelAt (3, 0).getARGB(), 0xffffffffu) << "the top of the table at full brightness";
    EXPECT_EQ (image.getPixelAt (0, 1).getARGB(), 0xff000000u);
}

TEST (Spectrum2DImage, AlphaStandardizingAndFrequencyGamma)
{
    juce::AudioSampleBuffer source (1, 16);

    // A constant spectrum standardises to 0 everywhere (the deviation is floored, not divided by 0).
    {
        juce::AudioSampleBuffer constant (3, 8);
        for (int f = 0; f < 3; ++f)
            juce::FloatVectorOperations::fill (constant.getWritePointer (f), 0.8f, 8);

        // Unstandardised, 0.8 would read table entry 410. Less the mean of 0.8 it is 0 and reads
        // entry 0, so black pixels show that the step ran.
        Spectrum2D s (nullptr, source);
        s.parameters->set ("Standardize", true);
        s.parameters->set ("ColourScheme", 9);
        auto image = s.createSpectrumImage (constant);

        for (int f = 0; f < 3; ++f)
            for (int j = 0; j < 8; ++j)
                EXPECT_EQ (image.getPixelAt (j, f).getARGB(), 0xff000000u);
    }

    // With the alpha channel, a dark pixel is transparent and a bright one opaque.
    {
        juce::AudioSampleBuffer two (1, 2);
        two.setSample (0, 0, 0.0f);
        two.setSample (0, 1, 1.0f);

        Spectrum2D s (nullptr, source);
        // Off by default: in the previous test a value of 0 is drawn with full alpha. It has to be
        // set before the image is made.
        s.useAlphaChannel = true;
        auto image = s.createSpectrumImage (two);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (1, 0).getAlpha(), 0xff);
    }

    // Frequency gamma 200 squares the bin axis: column 4 of 8 reads bin 2 (a quarter of the way up).
    {
        juce::AudioSampleBuffer ramp (1, 8);
        for (int j = 0; j < 8; ++j)
            ramp.setSample (0, j, (float) j / 8.0f);

        // The same ramp is drawn with and without the gamma, so the columns can be compared
        // directly without knowing the scheme's colours.
        Spectrum2D direct (nullptr, source);
        direct.parameters->set ("ColourScheme", 9);
        Spectrum2D squared (nullptr, source);
        squared.parameters->set ("ColourScheme", 9);
        squared.parameters->set ("FrequencyGamma", 200);

        auto a = direct.createSpectrumImage (ramp);
        auto b = squared.createSpectrumImage (ramp);

        // FrequencyGamma 200 is an exponent of 2: (4 / 8)^2 x 8 = 2. Column 0 stays where it is,
        // and column 7 moves to 49 / 64 x 8, about 6.1, so it no longer shows bin 7.
        EXPECT_EQ (b.getPixelAt (4, 0).getARGB(), a.getPixelAt (2, 0).getARGB());
        EXPECT_EQ (b.getPixelAt (0, 0).getARGB(), a.getPixelAt (0, 0).getARGB());
        EXPECT_NE (b.getPixelAt (7, 0).getARGB(), a.getPixelAt (7, 0).getARGB());
    }
}

TEST (Spectrum2DImage, NonFiniteValuesDrawAsSilence)
{
    juce::AudioSampleBuffer spectrum (1, 3);
    spectrum.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    // Limiting alone would send infinity to the brightest entry, so non-finite values have to be
    // caught before the table index is computed.
    spectrum.setSample (0, 1, std::numeric_limits<float>::infinity());
    spectrum.setSample (0, 2, 0.0f);

    juce::AudioSampleBuffer source (1, 16);
    Spectrum2D s (nullptr, source);
    auto image = s.createSpectrumImage (spectrum);

    // Column 2 holds a true 0 in the same image, so the comparison holds whatever colour the
    // scheme gives to silence.
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), image.getPixelAt (2, 0).getARGB());
    EXPECT_EQ (image.getPixelAt (1, 0).getARGB(), image.getPixelAt (2, 0).getARGB());
}

} // namespace spectrumtest

} // namespace kobu
