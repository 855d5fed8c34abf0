// The analyser displays: the spectrum's axes and its outline, the oscilloscope's strides and
// envelope, the goniometer's placement, and what each draws of the ring it shows.

#include "nodegraph/analyse/analyse_base.h"
#include "complexdata/ui/simple_fft_display.h"
#include "complexdata/ui/simple_gon_display.h"
#include "complexdata/ui/simple_osc_display.h"
#include "support/ComponentImage.h"
#include "support/PathLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vantra::analyse_tests
{

using namespace vantra::analyse;

namespace
{
    /** Whether two colours differ by at most the tolerance in every channel. */
    bool coloursMatch (juce::Colour a, juce::Colour b, int tolerance)
    {
        const auto near = [tolerance] (juce::uint8 x, juce::uint8 y) { return std::abs ((int) x - (int) y) <= tolerance; };
        return near (a.getAlpha(), b.getAlpha()) && near (a.getRed(), b.getRed())
            && near (a.getGreen(), b.getGreen()) && near (a.getBlue(), b.getBlue());
    }
} // namespace

TEST (AnalyserDisplay, TheSpectrumMapsDecibelsAndFrequenciesOntoItsArea)
{
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    Helpers::FFT p (ring.get());

    EXPECT_FLOAT_EQ (ui::simple_fft_display::getYForValue (p, 1.0f, 256.0f), 0.0f) << "0 dB at the top";
    EXPECT_FLOAT_EQ (ui::simple_fft_display::getYForValue (p, 1.0e-5f, 256.0f), 256.0f) << "-100 dB at the bottom";
    EXPECT_FLOAT_EQ (ui::simple_fft_display::getYForValue (p, 0.0f, 256.0f), 256.0f);
    EXPECT_NEAR (ui::simple_fft_display::getYForValue (p, 0.1f, 256.0f), 0.2f * 256.0f, 1e-3f) << "-20 dB";

    // Equal limits: raw magnitudes.
    p.setProperty ("DecibelRange", juce::Array<juce::var> { 0.0, -60.0 });
    EXPECT_FLOAT_EQ (ui::simple_fft_display::getYForValue (p, 0.25f, 100.0f), 75.0f);

    EXPECT_NEAR (ui::simple_fft_display::getXForFrequency (20.0, 0.0f, 512.0f), 2.5f, 1e-4f);
    EXPECT_NEAR (ui::simple_fft_display::getXForFrequency (20000.0, 0.0f, 512.0f), 509.5f, 1e-3f);
}

TEST (AnalyserDisplay, TheSpectrumOutlineIsClosedAlongTheBottomAndRisesAtAPeak)
{
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    Helpers::FFT p (ring.get());
    const juce::Rectangle<float> area (0.0f, 0.0f, 512.0f, 256.0f);

    std::vector<float> values (8192, 0.0f);
    auto flat = ui::simple_fft_display::buildPath (p, values.data(), (int) values.size(), 44100.0, area);
    EXPECT_EQ (flat.getBounds(), area) << "two empty sub-paths at the left edge keep the area's height in the bounds";
    EXPECT_FALSE (flat.contains (256.0f, 250.0f)) << "silence lies on the bottom edge";

    // Below the area's top the bounds still start at its top.
    const juce::Rectangle<float> lower (10.0f, 40.0f, 512.0f, 256.0f);
    EXPECT_FLOAT_EQ (ui::simple_fft_display::buildPath (p, values.data(), (int) values.size(), 44100.0, lower).getBounds().getY(), 40.0f);

    // A full-scale peak at 1 kHz (bin 186 of 8192 at 44.1 kHz).
    values[186] = 1.0f;
    auto peak = ui::simple_fft_display::buildPath (p, values.data(), (int) values.size(), 44100.0, area);
    EXPECT_FALSE (peak.contains (ui::simple_fft_display::getXForFrequency (100.0, 0.0f, 512.0f), 128.0f));
    EXPECT_TRUE (peak.contains (ui::simple_fft_display::getXForFrequency (1000.0, 0.0f, 512.0f), 250.0f));

    // The outline itself (not the empty sub-paths) rises to the top at the peak.
    float highest = 256.0f;

    for (juce::Path::Iterator it (peak); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::quadraticTo)
            highest = juce::jmin (highest, it.elementType == juce::Path::Iterator::lineTo ? it.y1 : it.y2);

    EXPECT_LT (highest, 10.0f) << "up towards the top";
}

TEST (AnalyserDisplay, TheOscilloscopeDrawsLongBuffersAsAnEnvelope)
{
    EXPECT_EQ (ui::simple_osc_display::getStride (65536, 508.0f), 258);
    EXPECT_EQ (ui::simple_osc_display::getStride (8192, 508.0f), 32);
    EXPECT_EQ (ui::simple_osc_display::getStride (10, 508.0f), 1);

    EXPECT_TRUE (ui::simple_osc_display::buildWaveform (nullptr, 0, { 0.0f, 0.0f, 100.0f, 50.0f }).isEmpty());

    std::vector<float> sine (65536);

    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * std::sin (0.3f * (float) i);

    const juce::Rectangle<float> area (2.0f, 2.0f, 508.0f, 196.0f);
    const auto envelope = ui::simple_osc_display::buildWaveform (sine.data(), (int) sine.size(), area);
    EXPECT_EQ (envelope.getBounds(), area) << "+1 to -1 over the whole area";

    // The envelope is filled: the centre line lies inside, at a quarter height it does not.
    EXPECT_TRUE (envelope.contains (area.getCentreX(), area.getCentreY() + 1.0f));
    EXPECT_FALSE (envelope.contains (area.getCentreX(), area.getY() + area.getHeight() * 0.1f));
}

TEST (AnalyserDisplay, TheGoniometerPutsMonoUprightAndOppositePhasesFlat)
{
    // In a square of side 1, on a square-root scale.
    struct Case { float l, r; juce::Point<float> expected; };
    for (const auto& c : { Case { 0.0f, 0.0f, { 0.5f, 0.5f } }, Case { 1.0f, 1.0f, { 0.5f, 0.0f } },
                           Case { 1.0f, -1.0f, { 0.0f, 0.5f } }, Case { -1.0f, 1.0f, { 1.0f, 0.5f } },
                           Case { 0.25f, 0.25f, { 0.5f, 0.25f } }, Case { -0.25f, -0.25f, { 0.5f, 0.75f } } })
    {
        const auto p = ui::simple_gon_display::getDotPosition (c.l, c.r);
        EXPECT_FLOAT_EQ (p.x, c.expected.x) << c.l << " " << c.r;
        EXPECT_FLOAT_EQ (p.y, c.expected.y) << c.l << " " << c.r;
    }
}

TEST (AnalyserDisplay, TheGoniometerNodeDraws128PairsInItsSquareAndKeepsSixGenerations)
{
    analyse_base<Helpers::GonioMeter> gon;
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    gon.setExternalData (brel::ExternalData (ring.get()), 0);
    gon.prepare ({ 44100.0, 8192, 2, nullptr });

    // Opposite phases at full scale: every dot at the left centre of the square.
    std::vector<float> left (8192, 1.0f), right (8192, -1.0f);
    float* channels[] = { left.data(), right.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 2;
    d.numSamples = 8192;
    gon.process (d);

    ui::simple_gon_display display;
    display.setComplexDataUIBase (ring.get());
    display.refresh();
    ASSERT_GE (display.getShownValues().getNumSamples(), 128);

    const auto image = kobu::test::paintIntoImage (display);
    const auto& newest = display.getGeneration (0);
    ASSERT_EQ (newest.getNumRectangles(), 128);
    EXPECT_EQ (newest.getRectangle (0), juce::Rectangle<float> (0.0f, 128.0f, 2.0f, 2.0f));

    const juce::Colour background (0xff333333);
    EXPECT_GT (kobu::test::maxBrightness (image, { 0, 127, 3, 4 }), 0.9f) << "the dots at the left centre";
    EXPECT_FLOAT_EQ (kobu::test::maxBrightness (image, { 240, 120, 16, 16 }), background.getBrightness()) << "not mirrored to the right";
    EXPECT_EQ (image.getPixelAt (160, 30), background) << "the display's background";

    // Five more paints fill the ring of six generations; the seventh replaces the oldest.
    for (int i = 0; i < 5; ++i)
        kobu::test::paintIntoImage (display);

    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (display.getGeneration (k).getNumRectangles(), 128) << k;

    // A display not square: the dots use the largest centred square (x0 = 22 in 300 x 256).
    display.setSize (300, 256);
    kobu::test::paintIntoImage (display);
    EXPECT_EQ (display.getGeneration (0).getRectangle (0), juce::Rectangle<float> (22.0f, 128.0f, 2.0f, 2.0f));

    gon.setExternalData ({}, 0);
}

TEST (AnalyserDisplay, TheGoniometerNodeWithoutARingDrawsItsBackgroundOnly)
{
    // Not the diagonals either: a display of 256 x 256 without a ring paints its background
    // and nothing on it, and one whose ring goes stops drawing.
    const auto background = juce::Colour (0xff333333).getBrightness();
    ui::simple_gon_display display;
    EXPECT_FLOAT_EQ (kobu::test::maxBrightness (kobu::test::paintIntoImage (display)), background);

    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    ring->setRingBufferSize (2, 1024);
    display.setComplexDataUIBase (ring.get());
    display.refresh();
    EXPECT_GT (kobu::test::maxBrightness (kobu::test::paintIntoImage (display)), 0.9f) << "the diagonals of a silent ring";

    display.setComplexDataUIBase (nullptr);
    EXPECT_FLOAT_EQ (kobu::test::maxBrightness (kobu::test::paintIntoImage (display)), background);
}

// The three displays draw in the same colours of their own: 0xff333333 for the background
// (12), white at 0xb2 for the values (13) and white for the grid (14), transparent for any other
// id. Colours given to the spectrum's or the oscilloscope's component change nothing; the
// goniometer takes a colour that its component was given instead.
TEST (AnalyserDisplay, TheDisplaysAnswerTheirOwnColours)
{
    ui::simple_fft_display fft;
    ui::simple_osc_display osc;
    ui::simple_gon_display gon;
    kobu::RingBufferComponentBase* displays[] = { &fft, &osc, &gon };
    juce::Component* components[] = { &fft, &osc, &gon };

    const std::pair<int, juce::uint32> colours[] = { { 12, 0xff333333 }, { 13, 0xb2ffffff }, { 14, 0xffffffff },
                                                     { 15, 0x00000000 }, { 0, 0x00000000 } };

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);

        for (const auto& [id, argb] : colours)
            EXPECT_EQ (displays[i]->getColourForAnalyserBase (id), juce::Colour (argb)) << id;

        components[i]->setColour (13, juce::Colour (0xff20d020));
        const auto given = i == 2 ? juce::Colour (0xff20d020) : juce::Colour (0xb2ffffff);
        EXPECT_EQ (displays[i]->getColourForAnalyserBase (13), given);
        EXPECT_EQ (displays[i]->getColourForAnalyserBase (12), juce::Colour (0xff333333)) << "a colour not given";
    }
}

// The spectrum's frame (1 pixel in 0xff717171 round the display) is drawn first: the drawing
// of the spectrum lies over it. With a look-and-feel whose background is half transparent, the
// frame shows through it.
TEST (AnalyserDisplay, TheSpectrumsFrameLiesUnderItsDrawing)
{
    struct HalfVeil : public kobu::RingBufferComponentBase::DefaultLookAndFeel
    {
        void drawAnalyserBackground (juce::Graphics& g, kobu::RingBufferComponentBase&, juce::Rectangle<float> area) override
        {
            g.setColour (juce::Colour (0x80d02020));
            g.fillRect (area);
        }
    };

    ui::simple_fft_display display;
    display.setEditorLookAndFeel (new HalfVeil(), true);

    const auto image = kobu::test::paintIntoImage (display);
    const auto veiled = juce::Colour (0xff717171).overlaidWith (juce::Colour (0x80d02020));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (0, 100), veiled, 2)) << image.getPixelAt (0, 100).toDisplayString (true);
    EXPECT_TRUE (coloursMatch (image.getPixelAt (511, 100), veiled, 2));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (200, 0), veiled, 2));
}

// A waveform drawn as the filled envelope of maxima and minima needs the whole of the copy: of
// a synchronised ring, which delivers only its cycle, the maxima are drawn alone however long
// the stride.
TEST (AnalyserDisplay, OnlyAWholeCopyIsDrawnAsAnEnvelope)
{
    juce::AudioSampleBuffer values (1, 65536);

    for (int i = 0; i < values.getNumSamples(); ++i)
        values.setSample (0, i, 0.5f * std::sin (0.3f * (float) i));

    const juce::Rectangle<float> bounds (0.0f, 0.0f, 512.0f, 200.0f);   // waveform width 508
    const auto whole = ui::simple_osc_display::createWaveformPath (values, 65536, bounds);
    const auto cycle = ui::simple_osc_display::createWaveformPath (values, 30000, bounds);   // stride 118

    EXPECT_TRUE (whole.contains (256.0f, 140.0f)) << "the envelope reaches below the centre line";
    EXPECT_FALSE (cycle.contains (256.0f, 140.0f)) << "the maxima alone stay above it";
    EXPECT_TRUE (cycle.contains (256.0f, 80.0f));
}

TEST (AnalyserDisplay, TheGridsLieWhereTheirAxesPutThem)
{
    const auto linesOf = [] (const juce::Path& p) { return kobu::test::getLinesOf (p); };

    // The spectrum of a display 105 wide: 100 Hz, 1 kHz and 10 kHz, top to bottom.
    const auto spectrum = linesOf (ui::simple_fft_display::createGrid (105.0f, 80.0f));
    const float xs[] = { 25.799f, 59.132f, 92.466f };
    ASSERT_EQ (spectrum.size(), 3u);

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR (spectrum[i].getStartX(), xs[i], 0.0005f) << i;
        EXPECT_EQ (spectrum[i].getStartX(), spectrum[i].getEndX());
        EXPECT_EQ (spectrum[i].getStartY(), 0.0f);
        EXPECT_EQ (spectrum[i].getEndY(), 80.0f);
    }

    // The oscilloscope of a display 100 high: the centres of the halves and the line between.
    const auto waveform = linesOf (ui::simple_osc_display::createGrid ({ 0.0f, 0.0f, 300.0f, 100.0f }));
    const float ys[] = { 25.0f, 75.0f, 50.0f };
    ASSERT_EQ (waveform.size(), 3u);

    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (waveform[i], juce::Line<float> (2.0f, ys[i], 298.0f, ys[i])) << i;

    // Without a ring the oscilloscope draws nothing either.
    ui::simple_osc_display oscilloscope;
    EXPECT_FALSE (kobu::test::isPaintedIn (kobu::test::paintIntoImage (oscilloscope)));
}

TEST (AnalyserDisplay, EachDisplayDrawsTheRingItShows)
{
    // Analysers on their rings, fed a sine.
    analyse_base<Helpers::FFT> fft;
    analyse_base<Helpers::Oscilloscope> osc;
    analyse_base<Helpers::GonioMeter> gon;
    kobu::SimpleRingBuffer::Ptr rings[] = { new kobu::SimpleRingBuffer(), new kobu::SimpleRingBuffer(), new kobu::SimpleRingBuffer() };
    data::display_buffer_base<true>* analysers[] = { &fft, &osc, &gon };

    std::vector<float> left (8192), right (8192);

    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.8f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 64.0f);
        right[i] = 0.3f * left[i];
    }

    float* channels[] = { left.data(), right.data() };

    for (int i = 0; i < 3; ++i)
    {
        analysers[i]->setExternalData (brel::ExternalData (rings[i].get()), 0);
        analysers[i]->prepare ({ 44100.0, 8192, 2, nullptr });
    }

    ProcessData d;
    d.channels = channels;
    d.numChannels = 2;
    d.numSamples = 8192;
    fft.process (d);
    osc.process (d);
    gon.process (d);

    ui::simple_fft_display fftDisplay;
    ui::simple_osc_display oscDisplay;
    ui::simple_gon_display gonDisplay;
    {
        kobu::RingBufferComponentBase* displays[] = { &fftDisplay, &oscDisplay, &gonDisplay };
        juce::Component* components[] = { &fftDisplay, &oscDisplay, &gonDisplay };

        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE (i);
            displays[i]->setComplexDataUIBase (rings[i].get());
            displays[i]->refresh();
            EXPECT_GT (displays[i]->getShownValues().getNumSamples(), 0);

            const auto image = kobu::test::paintIntoImage (*components[i]);
            // The white lines (the line colour is white at 0xe6); the spectrum's grid lines lie
            // between pixel columns and spread over two, the oscilloscope's lie on the borders
            // of pixel rows (at 50, 100 and 150) and spread over two rows each.
            const float brightest[] = { 0.7f, 0.44f, 0.85f };
            EXPECT_GT (kobu::test::maxBrightness (image, components[i]->getLocalBounds().reduced (4)), brightest[i]) << "the white lines";
        }
    }

    EXPECT_EQ (fftDisplay.getFixedBounds(), juce::Rectangle<int> (0, 0, 512, 256));
    EXPECT_EQ (oscDisplay.getFixedBounds(), juce::Rectangle<int> (0, 0, 512, 200));
    EXPECT_EQ (gonDisplay.getFixedBounds(), juce::Rectangle<int> (0, 0, 256, 256));
    EXPECT_EQ (fftDisplay.getSamplerate(), 44100.0);

    for (auto* a : analysers)
        a->setExternalData ({}, 0);
}

TEST (AnalyserDisplay, TheOscilloscopeFillsItsWaveformDownToTheCentreLineInTheFillColour)
{
    // A ring of one channel holding 0.5: the waveform runs at a quarter of the height (y = 51
    // in the area 2, 2, 508, 196), and the area between it and the centre line (y = 100) is
    // filled in the fill colour, white at 0xb2, over the background 0xff333333, with no line
    // around it (the line colour is the grid's). Colours given to the component change none of
    // them: the display draws in its own.
    analyse_base<Helpers::Oscilloscope> osc;
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    osc.setExternalData (brel::ExternalData (ring.get()), 0);
    osc.prepare ({ 44100.0, 8192, 1, nullptr });

    std::vector<float> level (8192, 0.5f);
    float* channels[] = { level.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 1;
    d.numSamples = 8192;
    osc.process (d);

    const juce::Colour background (0xff333333);
    const auto fill = background.overlaidWith (juce::Colour (0xb2ffffff));
    ui::simple_osc_display display;
    display.setColour (kobu::RingBufferComponentBase::bgColour, juce::Colour (0xffd02020));
    display.setColour (kobu::RingBufferComponentBase::itemColour1, juce::Colour (0xff20d020));
    display.setComplexDataUIBase (ring.get());
    display.refresh();

    const auto image = kobu::test::paintIntoImage (display);
    EXPECT_TRUE (coloursMatch (image.getPixelAt (256, 75), fill, 2)) << "between the waveform and the centre line";
    EXPECT_TRUE (coloursMatch (image.getPixelAt (20, 60), fill, 2));
    EXPECT_EQ (image.getPixelAt (256, 30), background) << "above the waveform";
    EXPECT_EQ (image.getPixelAt (256, 120), background) << "below the centre line";

    osc.setExternalData ({}, 0);
}

TEST (AnalyserDisplay, TheOscilloscopeOfASynchronisedRingDrawsTheOneCycleAcrossItsWidth)
{
    analyse_base<Helpers::Oscilloscope> osc;
    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    osc.setExternalData (brel::ExternalData (ring.get()), 0);
    osc.prepare ({ 44100.0, 8192, 1, nullptr });

    // A sine of 100 samples per cycle.
    std::vector<float> sine (8192);

    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.9f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 100.0f);

    float* channels[] = { sine.data() };
    ProcessData d;
    d.channels = channels;
    d.numChannels = 1;
    d.numSamples = 8192;

    // The waveform is filled in the fill colour, white at 0xb2 over the dark background.
    ui::simple_osc_display display;
    display.setComplexDataUIBase (ring.get());

    // The peaks' band at the top: on the left, where the cycle rises, and on the right.
    const juce::Rectangle<int> topLeft (100, 5, 60, 30), topRight (300, 5, 200, 30);

    struct Case { double period; bool peakOnTheRight; };

    // Free running, the 82 cycles of the ring peak everywhere; locked to the cycle, the
    // display shows its rising half on the left and its falling half on the right.
    for (const auto& c : { Case { -1.0, true }, Case { 100.0, false } })
    {
        SCOPED_TRACE (c.period);
        ring->setSyncPeriod (c.period);
        ring->resetSyncPositions();
        osc.process (d);
        display.refresh();

        const auto image = kobu::test::paintIntoImage (display);
        EXPECT_GT (kobu::test::maxBrightness (image, topLeft), 0.5f);
        EXPECT_EQ (kobu::test::maxBrightness (image, topRight) > 0.5f, c.peakOnTheRight);
    }

    osc.setExternalData ({}, 0);
}

} // namespace vantra::analyse_tests
