// The uniforms, statistics, kept pixels and the screenshot flag of a script shader, changed by the script thread while
// the drawing side reads them (run under ThreadSanitizer in the stress leg).

#include "scripting/graphics/ScriptShader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu
{

TEST (ScriptShaderStress, UniformsAndTheScreenshotFlagAreSharedSafely)
{
    juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptShader> shader (new ScriptingObjects::ScriptShader (nullptr));
    shader->compileRawCode ("void main() {}");
    shader->setCompileResult ({});
    shader->setBlendFunc (false, 770, 771);

    // Cached buffers on: a screenshot waits for the drawing side to take its capture.
    const auto slot = shader->findMethod ("setEnableCachedBuffer");
    juce::var on (true);
    shader->callFunction (slot.index, &on, 1);

    constexpr int rounds = 5000;
    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 };

    // The drawing side: reads the uniforms for every fill and answers a pending screenshot.
    std::thread drawing ([&]
    {
        while (! done.load())
        {
            const auto s = shader->getUniformSnapshot();
            juce::ignoreUnused (s);
            juce::ignoreUnused (shader->getFinalSource(), shader->getShaderName(), shader->getCodeForGraphicsContext());

            // A compile replaces the statistics; a fill hands its pixels over or drops them.
            auto* stats = new juce::DynamicObject();
            stats->setProperty ("Major", reads.load());
            shader->setStatistics (juce::var (stats));

            if (shader->isScreenshotPending())
            {
                shader->setCachedImage (new ScreenshotListener::CachedImageBuffer (juce::Image (juce::Image::ARGB, 2, 2, true)));
                shader->screenshotCaptured();
            }
            else
            {
                shader->setCachedImage (nullptr);
            }

            reads.fetch_add (1);
            std::this_thread::yield();
        }
    });

    // The script side changes everything the drawing side reads.
    for (int i = 0; i < rounds; ++i)
    {
        shader->setUniformData ("value", i);
        shader->setBlendFunc ((i & 1) != 0, i, i + 1);
        shader->setDrawingInputs ({ 0, 0, (float) i, 1 }, { 0, 0, 1, 1 }, 1.0f);

        if (i % 500 == 0)
            shader->setPreprocessor ("N", i);

        // The script reads the statistics; a screenshot's render reads the kept pixels.
        const auto statistics = shader->callFunction (shader->findMethod ("getOpenGLStatistics").index, nullptr, 0);
        const auto kept = shader->getCachedImage();
        juce::ignoreUnused (statistics["Major"], kept != nullptr && kept->data.isValid());
    }

    // The screenshot thread waits until the drawing side has answered.
    shader->prepareForScreenshot();
    EXPECT_TRUE (shader->isScreenshotPending() || reads.load() > 0);
    const auto waited = shader->waitForScreenshotCapture();
    EXPECT_LE (waited, ScriptingObjects::ScriptShader::screenshotWaitLimitMs);
    EXPECT_FALSE (shader->isScreenshotPending());

    done.store (true);
    drawing.join();

    const auto last = shader->getUniformSnapshot();
    EXPECT_EQ ((int) last.uniforms["value"], rounds - 1);
    EXPECT_EQ (last.sourceFactor, rounds - 1);
    EXPECT_GT (reads.load(), 0);
}

} // namespace kobu
