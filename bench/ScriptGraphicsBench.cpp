// The script graphics object: a paint routine of 1,000 actions recorded through the object's
// methods, flushed and replayed in software beside the same drawing made directly on a
// juce::Graphics; and the layers' stack blur beside JUCE's Gaussian convolution kernel of the
// same radius.

#include "scripting/graphics/GraphicsObject.h"
#include "scripting/graphics/ImageEffects.h"
#include "scripting/graphics/PathObject.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace kobu::bench
{

namespace scriptGraphicsBench
{
    using Clock = std::chrono::steady_clock;

    // Sizes are logical units. At scale 2 the images that both sides draw into are 1200 by 800
    // pixels.
    constexpr int width = 600, height = 400;
    constexpr float scale = 2.0f;
    constexpr int numPaths = 50;

    // Looks the method up by name on each call, so the measured recording time includes that
    // lookup. The by-value array keeps the arguments alive until callFunction returns.
    juce::var call (ApiClass& o, const char* name, juce::Array<juce::var> args)
    {
        const auto slot = o.findMethod (name);
        return o.callFunction (slot.index, args.getRawDataPointer(), args.size());
    }

    juce::var area (float x, float y, float w, float h)    { return juce::Array<juce::var> { x, y, w, h }; }

    // Spreads the shapes so that none leaves the 600 by 400 area: x stays below 560 and the width
    // is 30, y stays below 370 and the height is 20. For i = 20 this gives x = 740 % 560 = 180 and
    // y = 460 % 370 = 90.
    juce::Rectangle<float> rectOf (int i)   { return { (float) ((i * 37) % 560), (float) ((i * 23) % 370), 30.0f, 20.0f }; }
    // The product wraps modulo 2^32 in unsigned arithmetic, and the OR forces full alpha, so i = 1
    // gives 0xff3779b1.
    juce::uint32 colourOf (int i)           { return 0xff000000u | (juce::uint32) (i * 2654435761u); }

    /** 1,000 recorded actions: fills and lines, 50 paths, a layer with a blur and noise. */
    void record (ScriptingObjects::GraphicsObject& g, const juce::var& path)
    {
        // Counts towards the 1,000: the layer with its blur is 1, the paths are 50 * 2 = 100 and
        // the noise is 1, which leaves 898 for the last loop. The same sum sets the start of n in
        // drawDirectly, so both have to change together.
        int n = 0;
        call (g, "beginLayer", { false });
        call (g, "gaussianBlur", { 10 });
        n += 1;

        for (int i = 0; i < numPaths; ++i, n += 2)
        {
            const auto r = rectOf (i);
            // With full alpha the colour is above the largest 32-bit int, so it goes into the var
            // as a 64-bit value to stay positive.
            call (g, "setColour", { (juce::int64) colourOf (i) });
            call (g, "fillPath", { path, area (r.getX(), r.getY(), r.getWidth(), r.getHeight()) });
        }

        // Closed before the noise and the later shapes, which are not part of the blurred picture.
        call (g, "endLayer", {});

        // The object is reference counted. The var made for the addNoise call takes it over, so it
        // is not deleted here.
        auto* noise = new juce::DynamicObject();
        noise->setProperty ("alpha", 0.1);
        noise->setProperty ("area", area (0, 0, (float) width, (float) height));
        call (g, "addNoise", { juce::var (noise) });
        n += 1;

        // Runs 449 times, from n = 102 up to 1000. The rectangles go on from index 50 while the
        // colours start again at 0, as in drawDirectly.
        for (int i = 0; n < 1000; ++i, n += 2)
        {
            const auto r = rectOf (i + numPaths);
            call (g, "setColour", { (juce::int64) colourOf (i) });

            // Even steps fill and odd steps draw a line. The script call gets both x values and
            // then both y values, whereas juce::Graphics takes the line point by point.
            if ((i & 1) == 0)
                call (g, "fillRect", { area (r.getX(), r.getY(), r.getWidth(), r.getHeight()) });
            else
                call (g, "drawLine", { r.getX(), r.getRight(), r.getY(), r.getBottom(), 1.5 });
        }

        // Part of the recording time; the replay reads the handler's actions after this.
        g.drawActionHandler.flush();
    }

    /** The same picture drawn directly, the layer through an image blurred with the same
        stack blur, the noise from the same map.
    */
    void drawDirectly (juce::Graphics& g, const juce::Path& p, DrawActions::NoiseMapCache& noise)
    {
        // Allocated at the full pixel size and cleared to transparent, so the blur works on the
        // same resolution as the target.
        juce::Image layer (juce::Image::ARGB, (int) (width * scale), (int) (height * scale), true);

        {
            juce::Graphics lg (layer);
            lg.addTransform (juce::AffineTransform::scale (scale));

            for (int i = 0; i < numPaths; ++i)
            {
                lg.setColour (juce::Colour (colourOf (i)));
                // Passing false gives up the star's proportions and stretches it to the 30 by 20
                // rectangle.
                lg.fillPath (p, p.getTransformToScaleToFit (rectOf (i), false));
            }
        }

        // The context on the layer has gone out of scope here, so its drawing is complete before
        // the blur changes the pixels in place.
        ImageEffects::applyStackBlur (layer, 10);
        // The target context already scales by 2, so the factor 0.5 puts the layer's pixels one to
        // one on the target.
        g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / scale));

        {
            // Keeps the 10 percent white inside this block. Its alpha acts as the opacity of the
            // image drawn next and matches the "alpha" of 0.1 in the recorded noise.
            const juce::Graphics::ScopedSaveState ss (g);
            g.setColour (juce::Colours::white.withAlpha (0.1f));
            g.drawImageAt (noise.getNoiseMap (width, height, false), 0, 0);
        }

        // n starts at 102, the count that record() has reached at this point, so both loops make
        // 449 shapes.
        for (int i = 0, n = numPaths * 2 + 2; n < 1000; ++i, n += 2)
        {
            const auto r = rectOf (i + numPaths);
            g.setColour (juce::Colour (colourOf (i)));

            if ((i & 1) == 0)
                g.fillRect (r);
            else
                g.drawLine (r.getX(), r.getY(), r.getRight(), r.getBottom(), 1.5f);
        }
    }

    double nanoseconds (Clock::duration d)  { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count(); }
}

static void BM_ScriptGraphics_RoutineBesideDirectGraphics (benchmark::State& state)
{
    using namespace scriptGraphicsBench;

    ScriptingObjects::GraphicsObject g (nullptr, nullptr);
    const juce::var pathValue (new ScriptingObjects::PathObject (nullptr));
    // A reference into the object that pathValue holds, so the star added below reaches the
    // recorded and the direct drawing alike.
    auto& path = dynamic_cast<ScriptingObjects::PathObject*> (pathValue.getObject())->getPath();
    path.addStar ({ 50.0f, 50.0f }, 5, 20.0f, 50.0f, 0.0f);

    juce::Image target (juce::Image::ARGB, (int) (width * scale), (int) (height * scale), true);
    Clock::duration recordTime {}, replayTime {}, directTime {};
    int64_t allocations = 0, runs = 0;

    for (auto _ : state)
    {
        const auto start = Clock::now();

        {
            // Ends with this block, so the allocations of the replay and the direct drawing are
            // not counted.
            test::ScopedAllocationCounter counter;
            record (g, pathValue);
            allocations += counter.getCount();
        }

        const auto recorded = Clock::now();

        {
            // A new context for each pass, so the scale is not applied on top of an earlier one.
            // The target is not cleared between passes.
            juce::Graphics context (target);
            context.addTransform (juce::AffineTransform::scale (scale));
            DrawActions::Handler::Iterator it (&g.drawActionHandler);
            it.render (context, width, height, scale);
        }

        const auto replayed = Clock::now();

        {
            juce::Graphics context (target);
            context.addTransform (juce::AffineTransform::scale (scale));
            drawDirectly (context, path, g.drawActionHandler.getNoiseMapCache());
        }

        const auto end = Clock::now();
        // The three spans share their end points, so the time each block takes to destroy its
        // context is included.
        recordTime += recorded - start;
        replayTime += replayed - recorded;
        directTime += end - replayed;
        ++runs;
    }

    state.counters["recordUs"] = runs > 0 ? nanoseconds (recordTime) / (double) runs * 1.0e-3 : 0.0;
    state.counters["replayUs"] = runs > 0 ? nanoseconds (replayTime) / (double) runs * 1.0e-3 : 0.0;
    state.counters["directUs"] = runs > 0 ? nanoseconds (directTime) / (double) runs * 1.0e-3 : 0.0;
    // Recording and replay together over the direct drawing: 2 ms + 4 ms beside 3 ms gives 2.
    state.counters["ratio"] = directTime.count() > 0 ? (double) (recordTime + replayTime).count() / (double) directTime.count() : 0.0;
    state.counters["allocationsPerAction"] = runs > 0 ? (double) allocations / (double) (runs * 1000) : 0.0;
}

BENCHMARK (BM_ScriptGraphics_RoutineBesideDirectGraphics)->Unit (benchmark::kMillisecond)->Iterations (20);

static void BM_ScriptGraphics_StackBlurBesideJuceGaussian (benchmark::State& state)
{
    using namespace scriptGraphicsBench;

    constexpr int radius = 10;
    juce::Image source (juce::Image::ARGB, 600, 400, true);

    {
        juce::Graphics g (source);

        for (int i = 0; i < 200; ++i)
        {
            g.setColour (juce::Colour (colourOf (i)));
            g.fillEllipse (rectOf (i));
        }
    }

    Clock::duration oursTime {}, juceTime {};
    int64_t runs = 0;

    for (auto _ : state)
    {
        // The stack blur overwrites its image, so each run needs a fresh copy. Both copies are
        // made before the clock starts.
        auto ours = source.createCopy();
        auto juceResult = source.createCopy();

        const auto start = Clock::now();
        ImageEffects::applyStackBlur (ours, radius);
        const auto middle = Clock::now();

        // The kernel is 21 wide, the centre and 10 pixels on each side. Building it is part of
        // JUCE's time.
        juce::ImageConvolutionKernel k (2 * radius + 1);
        k.createGaussianBlur ((float) radius);
        k.applyToImage (juceResult, source, source.getBounds());
        const auto end = Clock::now();

        oursTime += middle - start;
        juceTime += end - middle;
        ++runs;
    }

    state.counters["oursUs"] = runs > 0 ? nanoseconds (oursTime) / (double) runs * 1.0e-3 : 0.0;
    state.counters["juceUs"] = runs > 0 ? nanoseconds (juceTime) / (double) runs * 1.0e-3 : 0.0;
    state.counters["ratio"] = juceTime.count() > 0 ? (double) oursTime.count() / (double) juceTime.count() : 0.0;
}

BENCHMARK (BM_ScriptGraphics_StackBlurBesideJuceGaussian)->Unit (benchmark::kMillisecond)->Iterations (10);

} // namespace kobu::bench
