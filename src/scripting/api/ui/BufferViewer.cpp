/*
 * Turns script values into graphs in two stages that meet in the fields value and needsRebuild.
 * One stage supplies a value, either from a debug entry or from the value source, and marks it as
 * waiting. The other runs in refresh(), which checks the value's shape, unwraps a copy and passes
 * its parts to the data viewer. The recursive helpers share one depth limit, and their entry
 * points start counting at 0. A waiting value stays marked until it has been through the plotting
 * branches, so the timer can call refresh() at any point.
 */
#include "scripting/api/ui/BufferViewer.h"

#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

namespace
{
    // Script arrays and objects can contain themselves. Without this limit the recursive helpers
    // would run until the stack overflows.
    constexpr int bufferViewerMaxDepth = 64;

    // A number counts only as a direct element of an array: [1, 2] passes, while 5 alone or { a: 5
    // } does not. Empty arrays and objects pass, because no child rejects them.
    bool bufferViewerIsPlottable (const juce::var& value, bool elementOfArray, int depth)
    {
        if (depth > bufferViewerMaxDepth)
            return false;

        if (auto* a = value.getArray())
        {
            for (const auto& e : *a)
                if (! bufferViewerIsPlottable (e, true, depth + 1))
                    return false;

            return true;
        }

        if (juce::VariantBuffer::fromVar (value) != nullptr)
            return true;

        if (auto* o = value.getDynamicObject())
        {
            // Properties are checked with elementOfArray false even if the object itself sits in
            // an array, so [{ a: 1 }] is refused and [{ a: [1, 2] }] is accepted.
            for (const auto& p : o->getProperties())
                if (! bufferViewerIsPlottable (p.value, false, depth + 1))
                    return false;

            return true;
        }

        if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
            return elementOfArray;

        return false;
    }

    // A var that holds an array shares it with every copy, the script's own variable among
    // them: an array whose elements change is replaced by a new one, never changed in place.
    void bufferViewerSimplify (juce::var& value, int depth)
    {
        if (depth > bufferViewerMaxDepth)
            return;

        if (auto* a = value.getArray())
        {
            if (a->size() == 1)
            {
                // The element is copied out first, since assigning to value may release the array
                // that holds it.
                const auto first = a->getReference (0);
                value = first;
            }
            else
            {
                // Elements are unwrapped one by one into a new array: [[1], [2], [3]] becomes [1,
                // 2, 3] and is then plotted as one graph instead of three.
                juce::Array<juce::var> simplified;
                simplified.ensureStorageAllocated (a->size());

                for (const auto& e : *a)
                {
                    auto element = e;
                    bufferViewerSimplify (element, depth + 1);
                    simplified.add (std::move (element));
                }

                value = juce::var (std::move (simplified));
            }
        }

        // This tests the value as the array step left it, so [{ a: buffer }] loses both wrappers
        // in one call and ends as the buffer. The object is only read, never changed.
        if (auto* o = value.getDynamicObject(); o != nullptr && juce::VariantBuffer::fromVar (value) == nullptr
                                                  && o->getProperties().size() == 1)
        {
            const auto only = o->getProperties().getValueAt (0);
            value = only;
        }
    }

    // The samples a source value shows, to tell whether it changed.
    void bufferViewerCollect (const juce::var& v, juce::Array<float>& target, int depth)
    {
        // The size limit of 4194304 samples is tested before a value is added, so one large buffer
        // can still take the total past it.
        if (depth > bufferViewerMaxDepth || target.size() > (1 << 22))
            return;

        if (auto* b = juce::VariantBuffer::fromVar (v))
        {
            if (auto* d = b->getReadPointer())
                target.addArray (d, b->size());
        }
        else if (auto* a = v.getArray())
        {
            for (const auto& e : *a)
                bufferViewerCollect (e, target, depth + 1);
        }
        else if (auto* o = v.getDynamicObject())
        {
            for (const auto& p : o->getProperties())
                bufferViewerCollect (p.value, target, depth + 1);
        }
        else if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        {
            target.add ((float) (double) v);
        }
    }
}

//==============================================================================
BufferViewer::BufferViewer (DebugInformationBase* info, ApiProviderBase::Holder* holder)
    : ApiComponentBase (holder)
{
    // The viewer must exist before setSize(), which calls resized() and dereferences content. The
    // entry is read before setName(), which needs the name it fills in.
    content = std::make_unique<ZoomableDataViewer>();
    addAndMakeVisible (*content);
    addAndMakeVisible (corner);
    setFromDebugInformation (info);
    setName ("Graph Viewer: " + name);
    startTimer (refreshIntervalMs);
    setSize (defaultWidth, defaultHeight);
}

BufferViewer::BufferViewer (const juce::String& componentName, ValueSource valueSource, DebugInformationBase* entry,
                            ApiProviderBase::Holder* holder)
    : ApiComponentBase (holder),
      source (std::move (valueSource))
{
    content = std::make_unique<ZoomableDataViewer>();
    addAndMakeVisible (*content);
    addAndMakeVisible (corner);
    setName (componentName);
    // "Graph Viewer: x" gives "x". If an entry is passed, its own name replaces this below and
    // becomes the key for finding it again after a rebuild.
    name = componentName.fromFirstOccurrenceOf ("Graph Viewer: ", false, false);

    if (entry != nullptr)
    {
        setFromDebugInformation (entry);
        // Only the entry's name and child names are kept. A void value makes the refresh() below
        // accept the source's first value even when it holds no samples.
        value = juce::var();
    }

    setSize (defaultWidth, defaultHeight);
    refresh();
    startTimer (refreshIntervalMs);
}

BufferViewer::~BufferViewer()
{
    // Stopped first, because a timer callback runs refresh(), which uses content.
    stopTimer();
    content.reset();
}

void BufferViewer::setFromDebugInformation (DebugInformationBase* info)
{
    if (info == nullptr)
        return;

    name = info->getTextForName();
    value = info->getValue();
    childNames.clear();

    for (int i = 0; i < info->getNumChildElements(); ++i)
        if (auto child = info->getChildElement (i))
            childNames.add (child->getTextForName());
}

void BufferViewer::providerWasRebuilt()
{
    auto* holder = getHolder();
    auto* provider = holder != nullptr ? holder->getProviderBase() : nullptr;

    if (provider == nullptr)
        return;

    // Depth-first search by name. The std::function captures itself by reference to recurse, so it
    // must not outlive this call.
    std::function<bool (DebugInformationBase*)> search = [&] (DebugInformationBase* node)
    {
        if (node == nullptr)
            return false;

        if (node->getTextForName() == name)
        {
            setFromDebugInformation (node);
            needsRebuild = true;

            // A followed value is read from the new entry from now on: the old one shows
            // what the script held before it was compiled again.
            if (source)
            {
                // The lambda holds a counted reference, which keeps the new entry alive for as
                // long as the source is in use.
                source = [entry = DebugInformationBase::Ptr (node)] { return entry->getValue(); };
                lastSourceSamples.clear();
            }

            return true;
        }

        for (int i = 0; i < node->getNumChildElements(); ++i)
            if (search (node->getChildElement (i).get()))
                return true;

        return false;
    };

    for (int i = 0; i < provider->getDebugEntryCount(); ++i)
        search (provider->getDebugEntry (i).get());
}

void BufferViewer::providerCleared()
{
    // Drops the viewer's reference to the script value. The graphs already in content are left
    // alone, and without a source refresh() has nothing to plot until an entry is found again.
    value = juce::var();
}

//==============================================================================
bool BufferViewer::isPlottable (const juce::var& v, bool elementOfArray)
{
    return bufferViewerIsPlottable (v, elementOfArray, 0);
}

void BufferViewer::simplify (juce::var& v)
{
    bufferViewerSimplify (v, 0);
}

void BufferViewer::addGraph (int index, const juce::String& graphName, const juce::var& v)
{
    auto* description = new juce::DynamicObject();
    description->setProperty ("index", index);
    description->setProperty ("graph", graphName);
    // The var takes over the reference-counted object, which is released with its last reference.
    const juce::var d (description);

    if (auto* b = juce::VariantBuffer::fromVar (v))
    {
        content->setData (d, b->getReadPointer(), b->size());
    }
    else if (auto* a = v.getArray())
    {
        // At least one float is allocated, so an empty array still passes a valid pointer, with a
        // size of 0.
        juce::HeapBlock<float> samples ((size_t) juce::jmax (1, a->size()));

        for (int i = 0; i < a->size(); ++i)
            samples[i] = (float) (double) a->getReference (i);

        content->setData (d, samples.get(), a->size());
    }
}

void BufferViewer::refresh()
{
    if (source)
    {
        const auto next = source();

        if (! next.isVoid())
        {
            juce::Array<float> samples;
            bufferViewerCollect (next, samples, 0);

            // Comparing flattened samples detects changes made in place inside a shared array or
            // buffer, which comparing references would miss. The void test covers the first read
            // and the time after providerCleared().
            if (samples != lastSourceSamples || value.isVoid())
            {
                lastSourceSamples.swapWith (samples);
                value = next;
                needsRebuild = true;
            }
        }
    }

    // Leaving here keeps needsRebuild set, so a value that cannot be plotted yet is tested again
    // on the next tick. The check comes before simplify(), which may turn a valid one-element
    // array into a bare number.
    if (! needsRebuild || value.isUndefined() || value.isVoid() || ! isPlottable (value, false))
        return;

    // Simplified on a copy: the script's own value keeps its shape.
    auto v = value;
    simplify (v);

    if (juce::VariantBuffer::fromVar (v) != nullptr)
    {
        addGraph (0, name, v);
    }
    else if (auto* a = v.getArray())
    {
        if (a->isEmpty())
            addGraph (0, "empty", juce::var (juce::Array<juce::var>()));
        else if (a->size() == 1)
        {
            if (isPlottable (a->getReference (0), false))
                addGraph (0, childName (0), a->getReference (0));
        }
        else if (a->getReference (0).isArray() || juce::VariantBuffer::fromVar (a->getReference (0)) != nullptr)
        {
            // The first element decides for the whole array: [[1, 2], [3, 4]] gives graphs 0 and
            // 1, while [1, 2, 3] takes the branch below and gives one.
            for (int i = 0; i < a->size(); ++i)
                addGraph (i, childName (i), a->getReference (i));
        }
        else
        {
            addGraph (0, name, v);
        }
    }
    else if (auto* o = v.getDynamicObject())
    {
        const auto& props = o->getProperties();

        // Child names are matched by position. An index past their end gives an empty label, as
        // StringArray returns an empty string there.
        for (int i = 0; i < props.size(); ++i)
            addGraph (i, childName (i), props.getValueAt (i));
    }

    needsRebuild = false;
}

juce::Array<float> BufferViewer::getSamples() const
{
    juce::Array<float> result;

    // With no graph plotted yet, the result is an empty array.
    if (auto* g = content->getGraph (0))
        result.addArray (g->data.get(), (int) g->numSamples);

    return result;
}

void BufferViewer::resized()
{
    // Reserves a strip 20 pixels high at the bottom for the resize corner: at 700 x 500 the viewer
    // gets 700 x 480 and the corner starts at (680, 480). The jmin calls stop sizes and positions
    // going negative in a smaller window.
    const auto w = getWidth(), h = getHeight();
    corner.setBounds (w - juce::jmin (20, w), h - juce::jmin (20, h), juce::jmin (20, w), juce::jmin (20, h));
    content->setBounds (0, 0, w, h - juce::jmin (h, 20));
}

} // namespace kobu
