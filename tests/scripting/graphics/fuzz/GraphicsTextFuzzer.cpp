// The fuzz target of the texts that script graphics read from outside: SVG documents and
// their stored form, shader code with its stored form, include lines and compiler messages,
// and Lottie animations in either text form.
//
// runGraphicsTextInput() gives the bytes to an SVG object (as the document inside a valid
// stored form, and as the stored text itself), parses and draws what loads through a graphics
// object into a small image; it compiles the bytes as shader code, reads them as a shader's
// stored form, as a shader file whose include lines name itself and a second file made of the
// same bytes, and as a driver's compiler messages, and paints the shader in software; it loads
// the bytes as a Lottie animation (as JSON and in the compressed form) and renders its first,
// middle and last frames. The test
// run calls it over a corpus (GraphicsTextFuzzTest.cpp); compiled with KOBU_GRAPHICS_TEXT_FUZZER,
// this file also provides the entry point of a libFuzzer binary.

#include "scripting/graphics/GraphicsObject.h"
#include "frontend/controller/RLottieManager.h"
#include "scripting/graphics/RLottieAnimation.h"
#include "scripting/graphics/SVGObject.h"
#include "scripting/graphics/ScriptShader.h"
#include "scripting/graphics/ui/ScriptGraphicsToolkit.h"
#include "support/FuzzInputText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

namespace GraphicsTextFuzzing
{
    juce::var call (ApiClass& o, const char* name, juce::Array<juce::var> args)
    {
        const auto slot = o.findMethod (name);
        return o.callFunction (slot.index, args.getRawDataPointer(), args.size());
    }

    void paint (ScriptingObjects::GraphicsObject& g)
    {
        g.drawActionHandler.flush();
        juce::Image image (juce::Image::ARGB, 48, 48, true);
        juce::Graphics context (image);
        DrawActions::Handler::Iterator it (&g.drawActionHandler);
        it.render (context, 48, 48, 1.0f);
    }

    void drawSvg (const juce::String& storedForm)
    {
        const juce::var svg (new ScriptingObjects::SVGObject (nullptr, storedForm));
        dynamic_cast<ScriptingObjects::SVGObject*> (svg.getObject())->parseIfNeeded();

        ScriptingObjects::GraphicsObject g (nullptr, nullptr);
        call (g, "drawSVG", { svg, juce::Array<juce::var> { 0, 0, 48, 48 }, 1.0 });
        call (g, "drawSVG", { svg, juce::Array<juce::var> { 4, 4, 1, 40 }, 0.5 });
        paint (g);
    }

    void useShader (const juce::String& text)
    {
        juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptShader> shader (new ScriptingObjects::ScriptShader (nullptr));

        shader->setFileProvider ([text] (const juce::String& name) -> ExternalScriptFile::Ptr
        {
            // The file includes itself and the other file: cycles must be refused.
            if (name == "main.glsl")
                return new ExternalScriptFile (name, "#include \"main\"\n" + text);

            if (name == "other.glsl")
                return new ExternalScriptFile (name, text);

            return nullptr;
        });

        shader->compileRawCode (text);
        shader->setPreprocessor ("N", text.substring (0, 16));
        juce::ignoreUnused (shader->getFinalSource(), shader->getCodeForGraphicsContext(), shader->toBase64());
        shader->fromBase64 (text);
        shader->setFragmentShader ("other");
        shader->setFragmentShader ("main");
        shader->setCompileResult (text);
        juce::ignoreUnused (ScriptingObjects::ScriptShader::parseCompilerMessages (text));

        shader->compileRawCode (text);
        ScriptingObjects::GraphicsObject g (nullptr, nullptr);
        call (g, "applyShader", { juce::var (shader.get()), juce::Array<juce::var> { 0, 0, 48, 48 } });
        paint (g);
    }

    void playLottie (const juce::String& text)
    {
        RLottieAnimation animation (nullptr, text);
        animation.setDoubleScale();
        animation.setSize (24, 16);

        juce::Image image (juce::Image::ARGB, 24, 16, true);
        juce::Graphics g (image);

        for (const auto frame : { 0, animation.getNumFrames() / 2, animation.getNumFrames() })
        {
            animation.setFrame (frame);
            animation.render (g);
        }
    }

    juce::String toText (const std::uint8_t* data, std::size_t size)
    {
        return kobu::test::fuzzInputAsText (data, juce::jmin (size, (std::size_t) 8192));
    }
}

/** The Lottie part of runGraphicsTextInput() alone. */
int runLottieTextInput (const std::uint8_t* data, std::size_t size)
{
    using namespace GraphicsTextFuzzing;

    const auto text = toText (data, size);
    playLottie (text);
    playLottie (text.startsWithChar ('{') ? RLottieAnimation::compressLottieJson (text) : "{" + text);
    return 0;
}

/** Runs one input; always returns 0 (a crash or a sanitizer report is the failure). */
int runGraphicsTextInput (const std::uint8_t* data, std::size_t size)
{
    using namespace GraphicsTextFuzzing;

    ScriptGraphicsToolkit::install();

    const auto text = toText (data, size);
    drawSvg (ScriptingObjects::SVGObject::encodeSVGText (text));
    drawSvg (text);
    useShader (text);
    return runLottieTextInput (data, size);
}

} // namespace kobu::fuzz

#if defined (KOBU_GRAPHICS_TEXT_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // SVG drawings are components: they want the GUI's message manager.
    static juce::ScopedJuceInitialiser_GUI gui;
    return kobu::fuzz::runGraphicsTextInput (data, size);
}
#endif
