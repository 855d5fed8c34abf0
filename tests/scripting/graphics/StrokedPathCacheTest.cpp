/*
 * These tests compare outlines and pixels stroked through StrokedPathCache with what JUCE makes
 * from the same path, stroke type, transform and scale, so a wrong or stale kept outline shows as
 * a difference. The small helpers build shapes that are easy to confuse, such as different paths
 * with equal bounds. Tests that use forThisThread() share one cache with the rest of the thread,
 * so they clear it before they count entries or hits. The waveform test makes a cache of its own
 * instead.
 */
#include "scripting/graphics/ScriptedDrawActions.h"
#include "scripting/graphics/StrokedPathCache.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <functional>

namespace kobu::test
{

namespace
{
    /** The image of a drawing on a dark background, in one colour. */
    juce::Image paintWith (const std::function<void (juce::Graphics&)>& draw, float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, 120, 90, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff252525));
        // The scale is set before draw runs, so the stroke sees a context with that many physical
        // pixels per unit, as on a high-resolution display.
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (juce::Colour (0xff3ec7d9));
        draw (g);
        return image;
    }

    // The two empty sub-paths pin the bounds to the unit square, whatever part of the circle the
    // arc covers. Each proportion is therefore scaled by the same 40 and ends with the same
    // bounds: 1.0 ends at angle 2.4, 0.37 at -0.624, yet both fit (10, 8, 40, 40). Without them a
    // short arc would be stretched to fill the area.
    juce::Path ring (float proportion)
    {
        juce::Path p;
        p.startNewSubPath (0.0f, 0.0f);
        p.startNewSubPath (1.0f, 1.0f);
        p.addCentredArc (0.5f, 0.5f, 0.5f, 0.5f, 0.0f, -2.4f, -2.4f + 4.8f * proportion);
        p.applyTransform (p.getTransformToScaleToFit (10.0f, 8.0f, 40.0f, 40.0f, false));
        return p;
    }

    juce::Path roundedRect (juce::Rectangle<float> r, float corner)
    {
        juce::Path p;
        p.addRoundedRectangle (r, corner);
        return p;
    }

    /** The outline of a rectangle, or the same with a diagonal: the same bounds. */
    juce::Path frame (bool withDiagonal)
    {
        juce::Path p;
        p.addRectangle (20.0f, 20.0f, 60.0f, 40.0f);

        if (withDiagonal)
        {
            // The diagonal joins two corners of the rectangle, so the bounds stay at x 20 to 80
            // and y 20 to 60.
            p.startNewSubPath (20.0f, 20.0f);
            p.lineTo (80.0f, 60.0f);
        }

        return p;
    }

    // One stroke to compare; the name only labels a failure.
    struct Shape
    {
        const char* name;
        juce::Path path;
        juce::PathStrokeType type;
        juce::AffineTransform transform;
        float scale;
    };

    // No two entries agree in path, stroke type, transform and scale together, which is why the
    // test can expect one kept outline per entry. Several differ from "a value arc" in just one of
    // these.
    std::vector<Shape> shapes()
    {
        using T = juce::PathStrokeType;
        return { { "a knob's ring", ring (1.0f), T (3.0f), {}, 1.0f },
                 { "a value arc", ring (0.37f), T (3.0f), {}, 1.0f },
                 { "the same arc, thinner", ring (0.37f), T (1.5f), {}, 1.0f },
                 { "the same arc, round caps", ring (0.37f), T (3.0f, T::curved, T::rounded), {}, 1.0f },
                 { "the same arc, rotated", ring (0.37f), T (3.0f), juce::AffineTransform::rotation (0.3f, 30.0f, 28.0f), 1.0f },
                 { "the same arc, on a display of twice the pixels", ring (0.37f), T (3.0f), {}, 2.0f },
                 { "a panel's edge", roundedRect ({ 0.5f, 0.5f, 100.0f, 70.0f }, 6.0f), T (1.0f), {}, 1.0f },
                 { "a frame", frame (false), T (2.0f), {}, 1.0f },
                 { "the frame with a diagonal (the same bounds)", frame (true), T (2.0f), {}, 1.0f } };
    }
}

TEST (StrokedPathCache, EveryStrokeDrawsJucesPixelsFirstAndAgainAndNoShapeGetsAnothersOutline)
{
    StrokedPathCache::forThisThread().clear();
    const auto all = shapes();

    // Drawn in turn, twice, so that every shape meets the others' kept outlines.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& s : all)
        {
            const auto expected = paintWith ([&] (juce::Graphics& g) { g.strokePath (s.path, s.type, s.transform); }, s.scale);
            const auto drawn = paintWith ([&] (juce::Graphics& g) { StrokedPathCache::strokePath (g, s.path, s.type, s.transform); }, s.scale);
            EXPECT_TRUE (haveSamePixels (expected, drawn)) << s.name << ", round " << round;
        }
    }

    // Nine shapes make nine entries in the first round and nine hits in the second. A shape that
    // took another's outline would lower the first number and raise the second.
    EXPECT_EQ (StrokedPathCache::forThisThread().getNumEntries(), (int) all.size());
    EXPECT_EQ (StrokedPathCache::forThisThread().getNumHits(), (int64_t) all.size()) << "the second round draws kept outlines";
}

TEST (StrokedPathCache, APathRebuiltInPlaceAsAnotherShapeGetsItsOwnOutline)
{
    // As a script's path object that each knob's paint clears and fills with its own arc.
    auto& cache = StrokedPathCache::forThisThread();
    cache.clear();
    juce::Path reused;

    for (const auto proportion : { 0.2f, 0.9f, 0.2f, 0.5f })
    {
        // The object keeps its address while its content changes, so an outline looked up by the
        // object's identity would be stale here.
        reused = ring (proportion);
        juce::Path expected;
        juce::PathStrokeType (3.0f).createStrokedPath (expected, reused, {}, 1.0f);
        EXPECT_EQ (cache.getStroke (reused, juce::PathStrokeType (3.0f), {}, 1.0f), expected) << proportion;
    }

    // Of the four strokes, 0.2 comes twice: three outlines are made and the third stroke is the
    // one hit.
    EXPECT_EQ (cache.getNumEntries(), 3);
    EXPECT_EQ (cache.getNumHits(), 1);
}

TEST (StrokedPathCache, KeepsAtMostItsEntriesAndLeavesLongPathsOut)
{
    auto& cache = StrokedPathCache::forThisThread();
    cache.clear();
    const juce::PathStrokeType type (2.0f);

    // Each width differs, from 10 upwards, so each pass asks for a new outline and the last ten go
    // past the limit.
    for (int i = 0; i < StrokedPathCache::maxNumEntries + 10; ++i)
        cache.getStroke (roundedRect ({ 1.0f, 1.0f, 10.0f + (float) i, 20.0f }, 3.0f), type, {}, 1.0f);

    EXPECT_EQ (cache.getNumEntries(), StrokedPathCache::maxNumEntries);

    // The first shape went first; it is made again, the same.
    const auto first = roundedRect ({ 1.0f, 1.0f, 10.0f, 20.0f }, 3.0f);
    juce::Path expected;
    type.createStrokedPath (expected, first, {}, 1.0f);
    EXPECT_EQ (cache.getStroke (first, type, {}, 1.0f), expected);

    // A waveform's long path is stroked as JUCE strokes it and not kept.
    juce::Path wave;
    wave.startNewSubPath (0.0f, 40.0f);

    // With the starting point, the path has 101 elements more than the limit for one path.
    for (int x = 1; x <= StrokedPathCache::maxCachedElements + 100; ++x)
        wave.lineTo ((float) x * 0.2f, 40.0f + 30.0f * std::sin ((float) x * 0.05f));

    // Emptied first, so that zero entries afterwards can only mean that the long path was not
    // kept.
    cache.clear();
    juce::Path expectedWave;
    type.createStrokedPath (expectedWave, wave, {}, 1.0f);
    EXPECT_EQ (cache.getStroke (wave, type, {}, 1.0f), expectedWave);
    EXPECT_EQ (cache.getNumEntries(), 0);
}

TEST (StrokedPathCache, WaveformsAreKeptWithinTheBoundOfAllElementsAndStillStrokedAsJuceDoes)
{
    StrokedPathCache cache;
    const juce::PathStrokeType type (1.0f);

    // Gives a path of exactly numElements elements: the start and numElements - 1 lines. The phase
    // changes the heights but not the count, so waveforms of equal length still differ in content.
    const auto waveform = [] (int numElements, float phase)
    {
        juce::Path wave;
        wave.startNewSubPath (0.0f, 40.0f);

        for (int x = 1; x < numElements; ++x)
            wave.lineTo ((float) x * 0.5f, 40.0f + 30.0f * std::sin ((float) x * 0.05f + phase));

        return wave;
    };

    // A thumbnail's outline drawn again (the next editor of the same sound) is the kept one.
    const auto wave = waveform (1200, 0.0f);
    juce::Path expected;
    type.createStrokedPath (expected, wave, {}, 1.0f);
    EXPECT_EQ (cache.getStroke (wave, type, {}, 1.0f), expected);
    // The first call makes the outline; this one must find it, which the single hit below
    // confirms.
    EXPECT_EQ (cache.getStroke (wave, type, {}, 1.0f), expected);
    EXPECT_EQ (cache.getNumHits(), 1);

    // Waveforms that change with each paint: the kept ones stay within the bound, the newest
    // among them, and each stroke is JUCE's own.
    const auto small = waveform (3, 0.0f);
    // A path of three elements goes in before the large ones, so the total is also tested with
    // entries of very unequal size.
    cache.getStroke (small, type, {}, 1.0f);

    for (int i = 1; i <= 12; ++i)
    {
        SCOPED_TRACE (i);
        // One element below the limit for a single path, so the waveform may be kept and it is the
        // total that has to be held down.
        const auto changed = waveform (StrokedPathCache::maxCachedElements - 1, (float) i);
        juce::Path expectedChanged;
        type.createStrokedPath (expectedChanged, changed, {}, 1.0f);
        EXPECT_EQ (cache.getStroke (changed, type, {}, 1.0f), expectedChanged);
        EXPECT_LE (cache.getNumElementsKept(), StrokedPathCache::maxElementsInAll);
        EXPECT_GE (cache.getNumEntries(), 1);
    }

    const auto hitsBefore = cache.getNumHits();
    // Built with the phase of the loop's last pass, 12, so it equals that path in content though
    // it is a new object.
    const auto last = waveform (StrokedPathCache::maxCachedElements - 1, 12.0f);
    cache.getStroke (last, type, {}, 1.0f);
    EXPECT_EQ (cache.getNumHits(), hitsBefore + 1) << "the newest is kept";

    cache.clear();
    EXPECT_EQ (cache.getNumElementsKept(), 0);
}

TEST (StrokedPathCache, AScriptedRoundedEdgeDrawsAsJucesOwnRoundedRectangle)
{
    StrokedPathCache::forThisThread().clear();

    struct Case { juce::Rectangle<float> area; float corner, border; };

    // The cases cover whole and fractional sizes and a corner of zero, where the edge is a plain
    // rectangle.
    for (const auto& c : { Case { { 0.5f, 0.5f, 100.0f, 70.0f }, 6.0f, 1.0f },
                           Case { { 10.0f, 8.0f, 33.5f, 20.25f }, 4.0f, 2.5f },
                           Case { { 3.0f, 3.0f, 60.0f, 40.0f }, 0.0f, 1.0f } })
    {
        // The second round repeats the same edge, so both a first and a repeated drawing are
        // compared.
        for (int round = 0; round < 2; ++round)
        {
            const auto expected = paintWith ([&] (juce::Graphics& g) { g.drawRoundedRectangle (c.area, c.corner, c.border); });
            const auto drawn = paintWith ([&] (juce::Graphics& g)
            {
                ScriptedDrawActions::drawRoundedRectangle (c.area, c.corner, c.border, {}).perform (g);
            });

            EXPECT_TRUE (haveSamePixels (expected, drawn)) << c.area.toString() << ", round " << round;
        }
    }
}

} // namespace kobu::test
