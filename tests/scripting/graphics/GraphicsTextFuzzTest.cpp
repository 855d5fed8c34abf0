// The graphics text fuzz target over a corpus: damaged and hostile SVG documents, stored forms
// that claim too much, shader code with include lines, version lines and compiler messages,
// and a Lottie animation, cut at many lengths and with bytes changed.

#include "frontend/controller/RLottieManager.h"
#include "scripting/graphics/RLottieAnimation.h"
#include "scripting/graphics/SVGObject.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kobu::fuzz
{
int runGraphicsTextInput (const std::uint8_t* data, std::size_t size);
int runLottieTextInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu
{

namespace
{
    void runGraphicsInput (const juce::MemoryBlock& bytes)
    {
        EXPECT_EQ (fuzz::runGraphicsTextInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0);
    }

    void runGraphicsInput (const juce::String& text)
    {
        runGraphicsInput (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    const char* const validSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 40\" width=\"40\" height=\"40\">"
        "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/></linearGradient></defs>"
        "<g transform=\"rotate(30 20 20)\"><rect x=\"2\" y=\"2\" width=\"30\" height=\"20\" rx=\"3\" fill=\"url(#g)\"/>"
        "<path d=\"M 5 5 L 35 35 Q 20 5 5 35 Z\" stroke=\"black\" stroke-width=\"2\" fill=\"none\"/>"
        "<circle cx=\"20\" cy=\"20\" r=\"8\" opacity=\"0.5\"/><text x=\"4\" y=\"38\" font-size=\"6\">a</text></g></svg>";

    const char* const validShader =
        "#version 150\n"
        "#include \"other\"\n"
        "uniform float uValue;\n"
        "void main()\n{\n    fragColor = vec4(fragCoord / iResolution.xy, uValue, 1.0);\n}\n";
}

TEST (GraphicsTextFuzz, DamagedSvgAndShaderTextsAreHandled)
{
    for (auto* text : { "", "<", "<svg", "<svg>", "<svg viewBox=\"0 0 0 0\"><rect width=\"1e39\" height=\"nan\"/></svg>",
                        "<svg viewBox=\"-1e30 -1e30 1e-30 1e-30\"><path d=\"M 0 0 L 1e38 1e38 A 1e38 1e38 0 1 1 -1e38 0 Z\"/></svg>",
                        "<svg><path d=\"M nan nan L inf -inf C 1 2 3\"/></svg>",
                        "<svg><g transform=\"matrix(0 0 0 0 0 0)\"><circle r=\"5\"/></g></svg>",
                        "<svg><use href=\"#a\" id=\"a\"/></svg>",
                        "<svg><text font-size=\"1e30\">x</text></svg>",
                        "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">]><svg>&a;&a;</svg>",
                        "-1.abc", "3000000000.abc", "999999999.", "12.AAAA",
                        "#include \"main\"", "#include \"other\"\n#include \"other\"", "#include", "#version\n#version 150\n#version",
                        "0(12) : error C1008: undefined variable\n0:3(9): warning:\n(((\n)))\n:::", "0:99999999999(1): error: x",
                        "void main() { fragColor = vec4(1.0); }" })
        runGraphicsInput (juce::String (text));

    // Valid inputs, cut at many lengths and with single bytes changed.
    for (const auto* valid : { validSvg, validShader })
    {
        const juce::MemoryBlock bytes (valid, std::strlen (valid));
        runGraphicsInput (bytes);

        for (size_t n = 0; n < bytes.getSize(); n += 11)
            runGraphicsInput (juce::MemoryBlock (bytes.getData(), n));

        juce::Random r (80);

        for (int i = 0; i < 60; ++i)
        {
            auto mutated = bytes;
            mutated[(size_t) r.nextInt ((int) mutated.getSize())] = (char) r.nextInt (256);
            runGraphicsInput (mutated);
        }
    }

    // The valid document does reach the SVG reader (the corpus is not all refused early).
    const auto stored = ScriptingObjects::SVGObject::encodeSVGText (validSvg);
    ScriptingObjects::SVGObject parsed (nullptr, stored);
    parsed.parseIfNeeded();
    EXPECT_TRUE (parsed.hasDrawing());

    // A real animation (its Lottie part only: the whole target on it would be slow), cut and
    // changed, and texts that only look like either form.
    const auto lottie = test::getSourceTree().getChildFile ("tests/scripting/graphics/lottie/shapes.json").loadFileAsString();
    ASSERT_TRUE (RLottieAnimation (nullptr, lottie).isValid()) << "the valid animation loads";

    const auto runLottie = [] (const juce::MemoryBlock& bytes)
    {
        EXPECT_EQ (fuzz::runLottieTextInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0);
    };

    const juce::MemoryBlock lottieBytes (lottie.toRawUTF8(), lottie.getNumBytesAsUTF8());
    juce::Random r (81);

    for (size_t n = 0; n < lottieBytes.getSize(); n += 241)
        runLottie (juce::MemoryBlock (lottieBytes.getData(), n));

    for (int i = 0; i < 24; ++i)
    {
        auto mutated = lottieBytes;
        mutated[(size_t) r.nextInt ((int) mutated.getSize())] = (char) r.nextInt (256);
        runLottie (mutated);
    }

    for (auto* text : { "{", "{\"op\": 1e300, \"ip\": -1e300, \"fr\": 0, \"w\": 100000, \"h\": 100000, \"layers\": []}",
                        "{\"v\": \"5.7.4\", \"fr\": 30, \"ip\": 0, \"op\": 10, \"w\": 10, \"h\": 10, \"layers\": [{\"ty\": 4, \"shapes\": [{\"ty\": \"gr\", \"it\": [{}]}]}]}",
                        "-1.abc", "12.AAAA" })
        runLottie (juce::MemoryBlock (text, std::strlen (text)));

    // Half a stored form, and a deeply nested document.
    runGraphicsInput (stored);
    runGraphicsInput (stored.substring (0, stored.length() / 2));
    runGraphicsInput (juce::String ("<svg>") + juce::String::repeatedString ("<g>", 2000) + "<rect width=\"1\" height=\"1\"/></svg>");
}

} // namespace kobu
