// A GIF of 128 frames of 500 x 500 in the product's documentation browser: its pictures come
// from "images.dat" of the documentation folder, which keeps the GIF's own bytes. The page
// shows the still picture under the play overlay; a click on the overlay changes nothing on
// screen. Beside it, the frames decoded on the calling thread, which is what a click would
// cost the message thread if it decoded them there.
//
//   build/bench/kobu_benchmarks --benchmark_filter=MarkdownGif
//
// Counters (per click): "layoutMs" the page's layout on the message thread (the still
// picture); "clickMs" the message thread's time in the click; "messageThreadMs" the click and
// every message delivered after it; "inlineDecodeMs" the frames decoded on the message thread
// instead; "fileKB" the size of the GIF.

#include "markdown/ui/DatabaseCrawler.h"
#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "markdown/ui/ProjectDocDatabaseHolder.h"
#include "resources/handlers/FrontendHandler.h"
#include "support/TestGif.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kobu::bench
{

namespace markdownGifBench
{
    using Clock = std::chrono::steady_clock;

    constexpr int numFrames = 128, size = 500;

    double ms (Clock::duration d)
    {
        return (double) std::chrono::duration_cast<std::chrono::microseconds> (d).count() / 1000.0;
    }

    /** Rings of 16 colours that move outwards one step a frame, with a band of noise. */
    const juce::MemoryBlock& gif()
    {
        static const auto data = []
        {
            std::vector<juce::uint32> palette;

            for (int i = 0; i < 16; ++i)
                palette.push_back (juce::Colour::fromHSV ((float) i / 16.0f, 0.8f, 0.9f, 1.0f).getARGB() & 0xffffffu);

            std::vector<kobu::test::TestGifFrame> frames;

            for (int i = 0; i < numFrames; ++i)
                frames.push_back ({ { 0, 0, size, size }, [i] (int x, int y)
                {
                    const auto dx = x - size / 2, dy = y - size / 2;
                    const auto ring = (int) std::sqrt ((double) (dx * dx + dy * dy)) / 6;
                    const auto noise = (y / 50 == i % 10) ? ((x * 31 + y * 17 + i * 7) % 5) : 0;
                    return (ring - i + noise + 16 * numFrames) % 16;
                }, 4 });

            return kobu::test::writeTestGif (size, size, palette, frames);
        }();

        return data;
    }

    /** The product's documentation folder with "images.dat" holding the GIF. */
    juce::File documentationFolder()
    {
        static const auto folder = []
        {
            ProjectDocDatabaseHolder holder (nullptr);
            const auto f = holder.getCacheFolder();
            f.createDirectory();

            juce::ValueTree images ("Images");
            images.appendChild (juce::ValueTree ("Image").setProperty ("URL", "/images/anim.gif", nullptr)
                                                         .setProperty ("Data", gif(), nullptr), nullptr);
            DatabaseCrawler writer (holder);
            writer.contentTree = juce::ValueTree ("Content");
            writer.imageTree = images;
            writer.writeDataFiles (f);
            return f;
        }();

        return folder;
    }

    juce::MouseEvent clickOn (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier,
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { 10.0f, 10.0f }, now, 1, false);
    }
} // namespace markdownGifBench

static void MarkdownGifClickOnTheMessageThread (benchmark::State& state)
{
    using namespace markdownGifBench;
    const auto folder = documentationFolder();
    Clock::duration measure {}, click {}, messages {}, inlineDecode {};
    int clicks = 0;

    for (auto _ : state)
    {
        MarkdownRenderer renderer ("![anim](/images/anim.gif)\n");
        renderer.setImageProvider (new DatabaseCrawler::Provider (folder, &renderer));
        renderer.parse();

        // The layout: the still picture.
        const auto measureStart = Clock::now();
        renderer.getHeightForWidth (800.0f);
        measure += Clock::now() - measureStart;

        auto* element = dynamic_cast<MarkdownParser::ImageElement*> (renderer.getElement (0));
        auto* player = element != nullptr ? dynamic_cast<MarkdownParser::ImageElement::GifPlayer*> (element->createComponent (800)) : nullptr;

        if (player == nullptr)
        {
            state.SkipWithError ("the GIF has no player");
            return;
        }

        const auto start = Clock::now();
        player->mouseDown (clickOn (*player));
        const auto clicked = Clock::now();
        click += clicked - start;

        // Whatever the click posted.
        for (;;)
        {
            const auto before = Clock::now();

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                break;

            messages += Clock::now() - before;
        }

        // What a click would cost if the message thread decoded the frames itself.
        const auto inlineStart = Clock::now();
        juce::Array<ImageDecoder::GifFrame> frames;
        ImageDecoder::decodeGifFrames (gif().getData(), gif().getSize(), frames, ImageDecoder::defaultMaxPixels);
        inlineDecode += Clock::now() - inlineStart;

        if (frames.size() != numFrames)
        {
            state.SkipWithError ("not every frame decoded");
            return;
        }

        ++clicks;
    }

    const auto n = (double) juce::jmax (1, clicks);
    state.counters["layoutMs"] = ms (measure) / n;
    state.counters["clickMs"] = ms (click) / n;
    state.counters["messageThreadMs"] = (ms (click) + ms (messages)) / n;
    state.counters["inlineDecodeMs"] = ms (inlineDecode) / n;
    state.counters["fileKB"] = (double) gif().getSize() / 1024.0;
}

BENCHMARK (MarkdownGifClickOnTheMessageThread)->Unit (benchmark::kMillisecond)->Iterations (5);

} // namespace kobu::bench
