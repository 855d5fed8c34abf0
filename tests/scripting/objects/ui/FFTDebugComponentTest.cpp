// The debugger window of a script FFT: the text while the spectrogram is off, the input over
// the whole window, and the input above the output with the inverse transform on.

#include "../../ScriptTestProcessor.h"

#include "scripting/objects/ui/FFTDebugComponent.h"
#include "scripting/processors/VariantBufferFactory.h"
#include "support/ComponentImage.h"

namespace kobu::test
{

using ScriptingObjects::ScriptFFT;

namespace
{
    struct FFTWindow
    {
        explicit FFTWindow (const juce::String& setUp)
        {
            p.compile ("");
            fft = new ScriptFFT (&p);
            auto* root = p.getScriptEngine()->getRootObject();
            root->setProperty ("fft", juce::var (fft.get()));
            root->setProperty ("Buffer", new juce::VariantBuffer::Factory());

            const auto r = p.getScriptEngine()->execute (
                setUp + "fft.setMagnitudeFunction(function(m, o) {}, false); fft.prepare(512, 1);"
                "var b = Buffer.create(22050); for (i = 0; i < 22050; i++) b[i] = Math.sin(i * 0.3);"
                "fft.process(b);");
            EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();

            window = std::make_unique<ScriptFFT::FFTDebugComponent> (*fft, nullptr);
        }

        ScriptTestProcessor p;
        juce::ReferenceCountedObjectPtr<ScriptFFT> fft;
        std::unique_ptr<ScriptFFT::FFTDebugComponent> window;
    };
}

TEST (FFTDebugComponent, IsNamedAndStartsAt500By500)
{
    FFTWindow w ("");
    EXPECT_EQ (w.window->getName(), "FFT Display");
    EXPECT_EQ (w.window->getWidth(), 500);
    EXPECT_EQ (w.window->getHeight(), 500);
}

TEST (FFTDebugComponent, SaysSoWhileTheSpectrumIsOff)
{
    FFTWindow w ("");
    const auto image = paintIntoImage (*w.window);

    // The centred text, nothing in the corners but the resizer.
    EXPECT_GT (maxBrightness (image, { 150, 240, 200, 20 }), 0.5f);
    EXPECT_FALSE (isPaintedIn (image, { 0, 0, 100, 100 }));
}

TEST (FFTDebugComponent, ShowsTheInputAboveTheOutput)
{
    struct Case { const char* setUp; bool lowerHalfPainted; };

    const Case cases[] = {
        { "fft.setEnableSpectrum2D(true);",                               true },   // the input fills it all
        { "fft.setEnableSpectrum2D(true); fft.setEnableInverseFFT(true);", true },   // the output below
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setUp);
        FFTWindow w (c.setUp);
        ASSERT_TRUE (w.fft->getInputSpectrum().isValid());

        const auto image = paintIntoImage (*w.window);
        EXPECT_TRUE (isPaintedIn (image, { 0, 0, 480, 240 }));
        EXPECT_EQ (isPaintedIn (image, { 0, 260, 480, 220 }), c.lowerHalfPainted);

        if (auto* dir = std::getenv ("KOBU_FFT_WINDOW_PNG"))
        {
            juce::FileOutputStream out (juce::File (dir).getChildFile (juce::String (c.lowerHalfPainted ? "a" : "b") + juce::String ((int) w.fft->isInverseEnabled()) + ".png"));
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
}

} // namespace kobu::test
