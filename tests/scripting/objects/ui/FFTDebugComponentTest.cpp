// The debugger window of a script FFT: the text while the spectrogram is off, the input over
// the whole window, and the input above the output with the inverse transform on; opened from
// the script's debug entry, found again after a recompile and left out while a compile holds
// the debug information.

#include "../../ScriptTestProcessor.h"
#include "../../processors/ScriptProcessorTestHelpers.h"

#include "identifiers/StaticTypefaces.h"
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
        /** The FFT after the set-up code, a process() of the expression (the sine buffer b)
            and the code afterwards.
        */
        explicit FFTWindow (const juce::String& setUp, const juce::String& processed = "b", const juce::String& afterwards = {})
        {
            p.compile ("");
            fft = new ScriptFFT (&p);
            auto* root = p.getScriptEngine()->getRootObject();
            root->setProperty ("fft", juce::var (fft.get()));
            root->setProperty ("Buffer", new juce::VariantBuffer::Factory());

            const auto r = p.getScriptEngine()->execute (
                setUp + "fft.setMagnitudeFunction(function(m, o) {}, false); fft.prepare(512, 1);"
                "var b = Buffer.create(22050); for (i = 0; i < 22050; i++) b[i] = Math.sin(i * 0.3);"
                "fft.process(" + processed + ");" + afterwards);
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
    struct Case { const char* setUp; const char* processed; const char* afterwards; bool lowerHalfPainted; };

    const Case cases[] = {
        { "fft.setEnableSpectrum2D(true);",                               "b",   "", true },   // the input fills it all
        { "fft.setEnableSpectrum2D(true); fft.setEnableInverseFFT(true);", "b",   "", true },   // the output below
        // An array without the inverse makes no output image: the inverse turned on after it
        // leaves the lower half empty.
        { "fft.setEnableSpectrum2D(true);", "[b]", "fft.setEnableInverseFFT(true);", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.setUp) + " " + c.processed + " " + c.afterwards);
        FFTWindow w (c.setUp, c.processed, c.afterwards);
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

class FFTDebugWindowTest : public ScriptProcessorTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        ScriptFFT::installDebugComponentCreator();
    }

    void TearDown() override
    {
        ScriptFFT::setDebugComponentCreator (nullptr);
        ScriptProcessorTest::TearDown();
    }

    /** Compiles onInit with an FFT "fft" fed with a sine, after the set-up code. */
    void compileWithFFT (const juce::String& setUp)
    {
        setCallback (Callback::onInit, "const var fft = Engine.createFFT();\n" + setUp +
                     "fft.setMagnitudeFunction(function(m, o) {}, false); fft.prepare(512, 1);\n"
                     "const var b = Buffer.create(22050); for (i = 0; i < 22050; i++) b[i] = Math.sin(i * 0.3);\n"
                     "fft.process(b);\n");
        const auto r = compile();
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    }

    /** The window of the script's debug entry for "fft", as the debugger opens it. */
    std::unique_ptr<juce::Component> openFromDebugEntry()
    {
        auto* engine = script->getScriptEngine();

        for (int i = 0; i < engine->getDebugEntryCount(); ++i)
        {
            auto entry = engine->getDebugEntry (i);

            if (entry != nullptr && entry->getExpression() == "fft")
            {
                const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                              &requester, &requester, juce::Time(), {}, juce::Time(), 1, false);
                return std::unique_ptr<juce::Component> (entry->createViewerComponent (click, &requester));
            }
        }

        return nullptr;
    }

    juce::Component requester;
};

TEST_F (FFTDebugWindowTest, TheDebugEntryOpensTheWindowWhichSaysSoInTheFrameworksFont)
{
    compileWithFFT ("");
    auto window = openFromDebugEntry();
    ASSERT_NE (dynamic_cast<ScriptFFT::FFTDebugComponent*> (window.get()), nullptr);
    EXPECT_EQ (window->getName(), "FFT Display");

    juce::Image expected (juce::Image::ARGB, 500, 500, true);

    {
        juce::Graphics g (expected);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
        g.setFont (StaticTypefaces::getDefaultFont (14.0f));
        g.drawText ("Spectrum is disabled", expected.getBounds(), juce::Justification::centred);
    }

    // Everything above the resizer corner.
    const auto painted = paintIntoImage (*window);
    const juce::Image::BitmapData a (painted, juce::Image::BitmapData::readOnly), b (expected, juce::Image::BitmapData::readOnly);
    int differing = 0;

    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 500; ++x)
            differing += a.getPixelColour (x, y) != b.getPixelColour (x, y) ? 1 : 0;

    EXPECT_GT (maxBrightness (painted, { 150, 240, 200, 20 }), 0.5f);
    EXPECT_EQ (differing, 0);

    if (auto* dir = std::getenv ("KOBU_FFT_WINDOW_PNG"))
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("disabled.png"));
        juce::PNGImageFormat().writeImageToStream (painted, out);
    }
}

TEST_F (FFTDebugWindowTest, AfterARecompileTheWindowShowsTheNewFFTOfItsExpression)
{
    compileWithFFT ("");
    auto window = openFromDebugEntry();
    ASSERT_NE (window, nullptr);

    // The new script's FFT of the same name draws its spectrogram.
    compileWithFFT ("fft.setEnableSpectrum2D(true);\n");
    const auto image = paintIntoImage (*window);
    EXPECT_TRUE (isPaintedIn (image, { 0, 0, 480, 240 }));
    EXPECT_TRUE (isPaintedIn (image, { 0, 260, 480, 220 }));
}

TEST_F (FFTDebugWindowTest, WhileACompileHoldsTheDebugInformationThePaintIsLeftOut)
{
    compileWithFFT ("fft.setEnableSpectrum2D(true);\n");
    auto window = openFromDebugEntry();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (isPaintedIn (paintIntoImage (*window), { 0, 0, 480, 480 }));

    std::atomic<bool> locked { false }, release { false }, unlocked { false };

    std::thread compiler ([this, &locked, &release, &unlocked]
    {
        {
            const juce::ScopedWriteLock sl (script->getDebugLock());
            locked = true;

            while (! release.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        unlocked = true;
    });

    const struct Release { std::atomic<bool>& release; std::thread& t; ~Release() { release = true; t.join(); } } guard { release, compiler };

    ASSERT_TRUE (waitUntil ("the other thread to hold the lock", [&locked] { return locked.load(); }));
    const auto whileLocked = paintIntoImage (*window);
    release = true;
    ASSERT_TRUE (waitUntil ("the other thread to let the lock go", [&unlocked] { return unlocked.load(); }));

    EXPECT_FALSE (isPaintedIn (whileLocked, { 0, 0, 480, 480 }));
    EXPECT_TRUE (isPaintedIn (paintIntoImage (*window), { 0, 0, 480, 480 }));
}

} // namespace kobu::test
