#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace kobu
{

/** The outlines of recently stroked paths, kept for the next stroke of the same shape.

    A scripted paint strokes the same shapes over and over: every knob of a look-and-feel draws
    the same ring, every panel of one size the same edge, and each repaint draws them all again.
    JUCE's Graphics::strokePath() makes the outline of the stroke afresh for each call, although
    that outline depends only on the path, the stroke type, the transform and the context's
    physical pixel scale. The cache keeps the outlines of the last shapes it made (at most
    maxNumEntries, the least recently used one goes first) and hands back the kept one when all
    four are the same, compared exactly: the outline filled is then the one JUCE would have
    made, and the pixels drawn are the same.

    Paths of more than maxCachedElements elements are stroked as before and not kept. A
    waveform's outline (about two elements per pixel of its width) is kept: the next editor of
    the same sound draws the same one. The kept sources have at most maxElementsInAll elements
    together (a few MB with their outlines); a new one lets the least recently used ones go
    until it fits.

    Each thread has its own cache (forThisThread()), so that a paint never waits for another
    thread's.
*/
class StrokedPathCache
{
public:
    static constexpr int maxNumEntries = 64;
    static constexpr int maxCachedElements = 4096;
    static constexpr int maxElementsInAll = 4 * maxCachedElements;

    StrokedPathCache() = default;

    /** The outline of the path stroked with the type under the transform at the scale, as
        PathStrokeType::createStrokedPath() makes it. The reference is valid until the next
        call.
    */
    const juce::Path& getStroke (const juce::Path& path, const juce::PathStrokeType& type,
                                 const juce::AffineTransform& transform, float physicalPixelScale);

    /** Strokes the path into the graphics context as Graphics::strokePath() does, with the
        outline from the calling thread's cache.
    */
    static void strokePath (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type,
                            const juce::AffineTransform& transform = {});

    /** The cache of the calling thread. */
    static StrokedPathCache& forThisThread();

    int getNumEntries() const noexcept                          { return (int) entries.size(); }

    /** The elements of all kept source paths. */
    int getNumElementsKept() const noexcept                     { return numElementsKept; }

    /** How many getStroke() calls were answered from a kept outline. */
    int64_t getNumHits() const noexcept                         { return numHits; }

    void clear();

private:
    struct Entry
    {
        juce::Path source;
        juce::PathStrokeType type { 1.0f };
        juce::AffineTransform transform;
        float scale = 1.0f;
        juce::Path stroke;
        uint64_t lastUse = 0;
        int numElements = 0;
    };

    /** The path's number of elements, counted up to one more than maxElements. */
    static int countElementsUpTo (const juce::Path& path, int maxElements);

    std::vector<Entry> entries;
    juce::Path uncached;
    uint64_t useCounter = 0;
    int64_t numHits = 0;
    int numElementsKept = 0;

    JUCE_DECLARE_NON_COPYABLE (StrokedPathCache)
};

} // namespace kobu
