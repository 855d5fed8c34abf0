// The script FFT object: preparing, the frames and their offsets, the script functions that
// see and change the magnitudes and phases, the inverse transform, the channel limit, and the
// spectrogram images and parameters.

#include "../ScriptTestHelpers.h"
#include "../ScriptTestProcessor.h"

#include "scripting/objects/ScriptFFT.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/VariantBufferFactory.h"

#include <cmath>

namespace kobu::test
{

using ScriptingObjects::ScriptFFT;

class ScriptFFTTest : public ::testing::Test
{
protected:
    /** A script with the FFT as "fft" and a buffer factory, that has run the code. */
    void start (const juce::String& code)
    {
        p.compile ("");
        fft = new ScriptFFT (&p);
        auto* root = p.getScriptEngine()->getRootObject();
        root->setProperty ("fft", juce::var (fft.get()));
        root->setProperty ("Buffer", new juce::VariantBuffer::Factory());
        run (code);
    }

    void run (const juce::String& code)
    {
        const auto r = p.getScriptEngine()->execute (code);
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage() << "\nin: " << code;
    }

    juce::var get (const char* expression)   { return p.evaluate (expression); }

    ScriptTestProcessor p;
    juce::ReferenceCountedObjectPtr<ScriptFFT> fft;
};

TEST_F (ScriptFFTTest, OnlyAPositivePowerOfTwoPreparesIt)
{
    struct Case { int size; int expectedCalls; };

    // Unprepared, process() calls nothing and gives undefined; a size of 1 (2 to the 0) is a
    // transform of one value per frame, so each of the four samples is a frame.
    const Case cases[] = { { 1000, 0 }, { 0, 0 }, { -512, 0 }, { 1, 4 }, { 2, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        start ("var calls = 0; fft.setMagnitudeFunction(function(m, o) { calls++; }, false);"
               "fft.setEnableSpectrum2D(true); fft.setEnableInverseFFT(true);"
               "fft.prepare(" + juce::String (c.size) + ", 2); var b = Buffer.create(4); var r = fft.process(b);");

        EXPECT_EQ (fft->isPrepared(), c.expectedCalls > 0);
        EXPECT_EQ (get ("r").isUndefined(), c.expectedCalls == 0);
        EXPECT_EQ ((int) get ("calls"), c.expectedCalls);
    }
}

TEST_F (ScriptFFTTest, FramesStartAtMultiplesOfTheHop)
{
    struct Case { double overlap; int numSamples; const char* offsets; };

    const Case cases[] = {
        { 0.5,  1024, "[0, 256, 512, 768]" },
        { 0.0,  1024, "[0, 512]" },
        { 0.0,  1000, "[0, 512]" },          // the second frame copies 488 samples
        { 0.75, 512,  "[0, 128, 256, 384]" },
        { 0.99, 8,    "[0, 5]" },            // a hop of 5 for N = 512
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.overlap);
        start ("var offsets = []; fft.setMagnitudeFunction(function(m, o) { offsets.push(o); }, false);"
               "fft.prepare(512, 1); fft.setOverlap(" + juce::String (c.overlap) + ");"
               "fft.process(Buffer.create(" + juce::String (c.numSamples) + "));");

        EXPECT_EQ (juce::JSON::toString (get ("offsets"), true), juce::String (c.offsets));
    }
}

TEST_F (ScriptFFTTest, MagnitudesAndPhasesOfASine)
{
    // Bin 16 of 512 at 44100 Hz, with a rectangle window: one peak of the sine's amplitude.
    start ("var peakBin = -1; var peak = 0; var phase0 = 0;"
           "fft.setWindowType(fft.Rectangle);"
           "fft.setMagnitudeFunction(function(m, o) { if (o == 512) { peakBin = m.indexOfPeak(0, 256); peak = m[peakBin]; } }, false);"
           "fft.setPhaseFunction(function(p, o) { if (o == 512) phase0 = p[16]; });"
           "fft.prepare(512, 1);"
           "var b = Buffer.create(2048); for (i = 0; i < 2048; i++) b[i] = 0.5 * Math.cos(2 * Math.PI * 16 * i / 512);"
           "fft.process(b);");

    EXPECT_EQ ((int) get ("peakBin"), 16);
    EXPECT_NEAR ((double) get ("peak"), 0.5, 1.0e-3);
    EXPECT_NEAR ((double) get ("phase0"), 0.0, 1.0e-3);
}

TEST_F (ScriptFFTTest, AWindowSetAfterPrepareIsUsedFromTheNextProcess)
{
    // A sine on bin 16: the rectangle window leaves its neighbour bins empty, Hann gives them
    // half of the peak. Each window is chosen after prepare().
    struct Case { const char* window; double neighbourRatio; };
    const Case cases[] = { { "Rectangle", 0.0 }, { "Hann", 0.5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.window);
        start ("var ratio = -1;"
               "fft.setMagnitudeFunction(function(m, o) { if (o == 512) ratio = m[17] / m[16]; }, false);"
               "fft.prepare(512, 1);"
               + juce::String ("fft.setWindowType(fft.") + c.window + ");"
               "var b = Buffer.create(2048); for (i = 0; i < 2048; i++) b[i] = 0.5 * Math.cos(2 * Math.PI * 16 * i / 512);"
               "fft.process(b);");

        EXPECT_TRUE (fft->isPrepared());
        EXPECT_NEAR ((double) get ("ratio"), c.neighbourRatio, 0.02);
    }
}

TEST_F (ScriptFFTTest, TheInverseRebuildsTheSignalFromWhatTheFunctionsLeave)
{
    struct Case { const char* function; bool silent; };

    const Case cases[] = {
        { "function(m, o) { for (i = 0; i < m.length; i++) m[i] = 0; }", true },
        { "function(m, o) { }",                                            false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.function);
        start (juce::String ("fft.setMagnitudeFunction(") + c.function + ", false);"
               "fft.setEnableInverseFFT(true); fft.setWindowType(fft.Hann); fft.prepare(256, 1); fft.setOverlap(0.5);"
               "var b = Buffer.create(4096); for (i = 0; i < 4096; i++) b[i] = 0.5 * Math.sin(i * 0.1);"
               "var out = fft.process(b);");

        auto* out = juce::VariantBuffer::fromVar (get ("out"));
        ASSERT_NE (out, nullptr);
        ASSERT_EQ (out->size(), 4096);

        const auto peak = out->getBuffer().getMagnitude (0, 512, 3000);

        if (c.silent)
        {
            EXPECT_EQ (peak, 0.0f);
        }
        else
        {
            // Away from the ends the output follows the input at one gain.
            auto* in = juce::VariantBuffer::fromVar (get ("b"));
            ASSERT_NE (in, nullptr);
            const auto sampleOf = [] (juce::VariantBuffer* b, int i) { return (float) (double) b->getSample (i); };
            const auto gain = sampleOf (out, 1000) / sampleOf (in, 1000);

            for (int i = 512; i < 3500; i += 37)
                EXPECT_NEAR (sampleOf (out, i), gain * sampleOf (in, i), 0.02f) << i;

            EXPECT_GT (peak, 0.1f);
        }
    }
}

TEST_F (ScriptFFTTest, ChannelsBeyondSixteenAreNotProcessed)
{
    start ("var seen = 0; var calls = 0; fft.setMagnitudeFunction(function(m, o) { calls++; seen = m; }, false); fft.prepare(512, 40);"
           "var many = []; for (i = 0; i < 20; i++) many.push(Buffer.create(512));"
           "var two = [Buffer.create(512), Buffer.create(512)];");

    EXPECT_EQ (fft->getNumChannelRecords(), 16);

    run ("fft.process(many);");
    EXPECT_EQ ((int) get ("calls"), 1);
    EXPECT_TRUE (get ("seen").isUndefined()) << get ("seen").toString();

    run ("fft.process(two);");
    EXPECT_EQ (get ("seen").size(), 2);
}

TEST_F (ScriptFFTTest, FunctionsAreReplacedOnlyByFunctions)
{
    start ("var a = 0; fft.setMagnitudeFunction(function(m, o) { a++; }, false); fft.setMagnitudeFunction(5, false);"
           "fft.prepare(512, 1); fft.process(Buffer.create(512));");

    EXPECT_EQ ((int) get ("a"), 1);
}

TEST_F (ScriptFFTTest, APrepareFromInsideAFunctionIsIgnored)
{
    start ("var n = 0; fft.setMagnitudeFunction(function(m, o) { n++; fft.prepare(1024, 1); }, false);"
           "fft.prepare(512, 1); fft.process(Buffer.create(1024));");

    EXPECT_EQ ((int) get ("n"), 2);
    EXPECT_EQ (fft->getFFTSize(), 512);
}

TEST_F (ScriptFFTTest, SpectrogramParametersKeepTheirRanges)
{
    start ("fft.prepare(2048, 1); var defaults = fft.getSpectrum2DParameters();");

    EXPECT_EQ (juce::JSON::toString (get ("defaults"), true),
               "{\"FFTSize\": 11, \"DynamicRange\": 110, \"Oversampling\": 4, \"ColourScheme\": 2, \"GainFactor\": 1000, "
               "\"ResamplingQuality\": \"Low\", \"Gamma\": 60, \"Standardize\": false, \"FrequencyGamma\": 100, \"WindowType\": 4}");

    run ("fft.setSpectrum2DParameters({FFTSize: 20, Gamma: 0.5, FrequencyGamma: 50, ResamplingQuality: \"Best\"});"
         "fft.setOverlap(0.75); var p = fft.getSpectrum2DParameters();");

    EXPECT_EQ ((int) get ("p.FFTSize"), 13);
    EXPECT_EQ ((int) get ("p.Gamma"), 0);
    EXPECT_EQ ((int) get ("p.FrequencyGamma"), 100);
    EXPECT_EQ (get ("p.ResamplingQuality").toString(), "Low");
    EXPECT_EQ ((int) get ("p.Oversampling"), 4);
}

TEST_F (ScriptFFTTest, TheSpectrogramIsMadeAtThePreparedSize)
{
    struct Case { int size; int order; };

    // The spectrogram's transform is of the prepared size, also outside the 2^7 to 2^13 that a
    // script may set through FFTSize; its buffers are of the same size (an object once gave a
    // 64-value buffer to a 128-value transform). A transform of one value has no bins to show.
    const Case cases[] = { { 64, 6 }, { 2, 1 }, { 512, 9 }, { 16384, 14 }, { 1, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        start ("fft.setEnableSpectrum2D(true); fft.setMagnitudeFunction(function(m, o) {}, false);"
               "fft.prepare(" + juce::String (c.size) + ", 1);"
               "var b = Buffer.create(32768); for (i = 0; i < 32768; i++) b[i] = Math.sin(i * 0.1);"
               "fft.process(b); var p = fft.getSpectrum2DParameters();");

        EXPECT_EQ ((int) get ("p.FFTSize"), c.order);
        const auto image = fft->getInputSpectrum();
        const auto numBins = (1 << c.order) / 2;
        ASSERT_EQ (image.isValid(), numBins > 0);

        if (numBins > 0)
        {
            EXPECT_EQ (image.getWidth(), numBins) << "one column per bin of the spectrogram's transform";
        }
    }
}

TEST_F (ScriptFFTTest, SpectrogramsAreWrittenAsUprightImages)
{
    start ("fft.setEnableSpectrum2D(true); fft.setUseFallbackEngine(true);"
           "fft.setMagnitudeFunction(function(m, o) {}, false); fft.prepare(512, 1);"
           "var b = Buffer.create(44100); for (i = 0; i < 44100; i++) b[i] = Math.sin(i * 0.2 * (1 + i / 44100));"
           "fft.process(b);");

    ASSERT_TRUE (fft->getInputSpectrum().isValid());

    juce::TemporaryFile temp (".png");
    juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptFile> file (new ScriptingObjects::ScriptFile (&p, temp.getFile()));
    EXPECT_TRUE (fft->dumpSpectrum (juce::var (file.get()), 0, 128, 256));

    const auto png = juce::ImageFileFormat::loadFrom (temp.getFile());
    EXPECT_EQ (png.getWidth(), 256);
    EXPECT_EQ (png.getHeight(), 128);

    // Slots of the spectrum list take images; one outside the list takes nothing.
    fft->setUseSpectrumList (2);
    EXPECT_FALSE (fft->dumpSpectrum (1, 0, 64, 32));
    EXPECT_EQ (fft->getSpectrumList()[1].getWidth(), 32);
    EXPECT_FALSE (fft->dumpSpectrum (3, 0, 128, 256));
    EXPECT_EQ (fft->getSpectrumList().size(), 2);

    // Without a spectrogram there is nothing to write.
    EXPECT_FALSE (fft->dumpSpectrum (juce::var (file.get()), 1 - 2, 128, 256));
}

TEST_F (ScriptFFTTest, ASpectrogramShrunkForWritingAveragesWhatItCovers)
{
    // Frames that take turns between a tone and silence (frames of 512 samples, one after the
    // other), a strip of light and dark columns. Shrunk to a third of its frames, each column of
    // the written image covers about three of them: every column is about as bright as the
    // next. A resize that only samples between the nearest frames makes false bands of whole
    // light and whole dark columns instead, and loses frames altogether.
    start ("fft.setEnableSpectrum2D(true); fft.setMagnitudeFunction(function(m, o) {}, false); fft.prepare(512, 1);"
           "fft.setSpectrum2DParameters({Oversampling: 1});"
           "var b = Buffer.create(512 * 301);"
           "for (i = 0; i < 512 * 301; i++) b[i] = (Math.floor(i / 512) % 2 == 0) ? Math.sin(i * 2 * Math.PI / 32) : 0;"
           "fft.process(b); fft.setUseSpectrumList(1); fft.dumpSpectrum(0, 0, 64, 100);");

    ASSERT_EQ (fft->getInputSpectrum().getHeight(), 300) << "one row per frame";
    const auto image = fft->getSpectrumList()[0];
    ASSERT_EQ (image.getWidth(), 100);
    ASSERT_EQ (image.getHeight(), 64);

    // The brightness of each column, summed over its rows; the first and last few columns lie at
    // the image's edges, where the frames beyond are missing.
    juce::Array<double> columns;

    for (int x = 3; x < image.getWidth() - 3; ++x)
    {
        double sum = 0.0;

        for (int y = 0; y < image.getHeight(); ++y)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();

        columns.add (sum);
    }

    const auto range = juce::FloatVectorOperations::findMinAndMax (columns.getRawDataPointer(), columns.size());
    ASSERT_GT (range.getEnd(), 1.0) << "the tone shows";
    EXPECT_LT (range.getLength() / range.getEnd(), 0.1) << "columns from " << range.getStart() << " to " << range.getEnd();
}

} // namespace kobu::test
