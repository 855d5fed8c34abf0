/*
 * Looks up the outline of a stroke among the kept entries and makes it on a miss. strokePath()
 * asks the calling thread's cache for the outline and fills it. A miss either goes to the single
 * uncached path, when the source is too long, or evicts old entries until the source fits.
 * numElementsKept must change with every entry added, replaced or erased, as the eviction relies
 * on it.
 */
#include "scripting/graphics/StrokedPathCache.h"

namespace kobu
{

// Stopping at maxElements + 1 is enough to tell that a path is too long: with a limit of 4096, a
// path of 100000 elements costs 4097 steps.
int StrokedPathCache::countElementsUpTo (const juce::Path& path, int maxElements)
{
    juce::Path::Iterator it (path);
    int n = 0;

    while (n <= maxElements && it.next())
        ++n;

    return n;
}

const juce::Path& StrokedPathCache::getStroke (const juce::Path& path, const juce::PathStrokeType& type,
                                               const juce::AffineTransform& transform, float physicalPixelScale)
{
    ++useCounter;

    // The bounds are kept by the path itself: a cheap first test before the elements.
    const auto bounds = path.getBounds();

    for (auto& e : entries)
    {
        // Cheap comparisons come first; the element by element one runs only when all others
        // match.
        if (e.scale == physicalPixelScale && e.type == type && e.transform == transform
             && e.source.getBounds() == bounds && e.source == path)
        {
            e.lastUse = useCounter;
            ++numHits;
            return e.stroke;
        }
    }

    const auto numElements = countElementsUpTo (path, maxCachedElements);

    if (numElements > maxCachedElements)
    {
        // Returned before any eviction, so a long path pushes no kept outline out.
        uncached.clear();
        type.createStrokedPath (uncached, path, transform, physicalPixelScale);
        return uncached;
    }

    // Needs at least one entry, since it dereferences begin(); both callers make sure of that.
    const auto leastRecentlyUsed = [this]
    {
        auto oldest = entries.begin();

        for (auto e = entries.begin(); e != entries.end(); ++e)
            if (e->lastUse < oldest->lastUse)
                oldest = e;

        return oldest;
    };

    // Room for the new source within the bound, the least recently used ones going first.
    while (! entries.empty() && numElementsKept + numElements > maxElementsInAll)
    {
        const auto oldest = leastRecentlyUsed();
        numElementsKept -= oldest->numElements;
        entries.erase (oldest);
    }

    Entry* target = nullptr;

    if ((int) entries.size() < maxNumEntries)
    {
        target = &entries.emplace_back();
    }
    else
    {
        target = &*leastRecentlyUsed();
        numElementsKept -= target->numElements;
    }

    target->numElements = numElements;
    numElementsKept += numElements;
    target->source = path;
    target->type = type;
    target->transform = transform;
    target->scale = physicalPixelScale;
    target->lastUse = useCounter;
    target->stroke.clear();
    type.createStrokedPath (target->stroke, path, transform, physicalPixelScale);
    return target->stroke;
}

void StrokedPathCache::strokePath (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type,
                                   const juce::AffineTransform& transform)
{
    auto& cache = forThisThread();
    // The outline already includes the transform, so fillPath() gets none.
    g.fillPath (cache.getStroke (path, type, transform, g.getInternalContext().getPhysicalPixelScaleFactor()));
}

StrokedPathCache& StrokedPathCache::forThisThread()
{
    static thread_local StrokedPathCache cache;
    return cache;
}

void StrokedPathCache::clear()
{
    entries.clear();
    uncached.clear();
    numHits = 0;
    numElementsKept = 0;
}

} // namespace kobu
