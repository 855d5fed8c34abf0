/*
 * Lets a script read, draw and configure a ring of samples that it reaches through a holder. The
 * constructor binds script names to plain functions that cast the object back and call the
 * matching member. Members look the ring up again on each call and give up early when it is null,
 * so no ring pointer is kept between calls. Those that hand out or copy samples refresh the read
 * buffer before locking it, while drawing, properties and state text go through the ring's
 * property object.
 */
#include "scripting/objects/ScriptRingBuffer.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptRectangle.h"
#include "scripting/processors/VariantBuffer.h"

namespace kobu::ScriptingObjects
{

namespace
{
    // Gives null for an object of another class; the wrappers below test for that before they
    // call.
    ScriptRingBuffer* asRing (ApiClass* o) noexcept     { return dynamic_cast<ScriptRingBuffer*> (o); }
} // namespace

// The lambdas capture nothing and get the object as an argument. If the cast fails, methods with a
// result give void, except toBase64, which gives an empty string.
ScriptRingBuffer::ScriptRingBuffer (ProcessorWithScriptingContent* processor, int index, brel::ExternalDataHolder* holder)
    : ScriptComplexDataReferenceBase (processor, index, DataType::DisplayBuffer, holder)
{
    registerMethod0 ("getReadBuffer", [] (ApiClass* o) -> juce::var
    {
        auto* r = asRing (o);
        return r != nullptr ? r->getReadBuffer() : juce::var();
    });

    registerMethod3 ("createPath", [] (ApiClass* o, const juce::var& area, const juce::var& range, const juce::var& start) -> juce::var
    {
        auto* r = asRing (o);
        return r != nullptr ? r->createPath (area, range, start) : juce::var();
    });

    registerMethod2 ("getResizedBuffer", [] (ApiClass* o, const juce::var& n, const juce::var&) -> juce::var
    {
        // The resampling mode is read and not used.
        auto* r = asRing (o);
        return r != nullptr ? r->getResizedBuffer ((int) n) : juce::var();
    });

    registerMethod1 ("setRingBufferProperties", [] (ApiClass* o, const juce::var& p) -> juce::var
    {
        if (auto* r = asRing (o)) r->setRingBufferProperties (p);
        return juce::var::undefined();
    });

    registerMethod1 ("copyReadBuffer", [] (ApiClass* o, const juce::var& target) -> juce::var
    {
        if (auto* r = asRing (o)) r->copyReadBuffer (target);
        return juce::var::undefined();
    });

    registerMethod1 ("setActive", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* r = asRing (o)) r->setActive ((bool) v);
        return juce::var::undefined();
    });

    registerMethod0 ("toBase64", [] (ApiClass* o) -> juce::var
    {
        auto* r = asRing (o);
        return r != nullptr ? r->toBase64() : juce::String();
    });

    registerMethod2 ("fromBase64", [] (ApiClass* o, const juce::var& text, const juce::var& useUndo) -> juce::var
    {
        if (auto* r = asRing (o)) r->fromBase64 (text.toString(), (bool) useUndo);
        return juce::var::undefined();
    });
}

//==============================================================================
/** The undoable restore of a property object's state: it keeps the object alive while the
    undo manager holds the action.
*/
struct ScriptRingBuffer::B64Action : public juce::UndoableAction
{
    // The old state is exported here, before perform() runs; an action built after the restore
    // would undo to the new state.
    B64Action (SimpleRingBuffer::PropertyObject* object, const juce::String& newText)
        : properties (object),
          oldState (object != nullptr ? object->exportStateAsString() : juce::String()),
          newState (newText)
    {
    }

    bool perform() override     { return restore (newState); }
    bool undo() override        { return restore (oldState); }

    // Serves both directions. False tells the undo manager that the action failed, which happens
    // only without a property object.
    bool restore (const juce::String& text)
    {
        if (properties == nullptr)
            return false;

        properties->restoreStateFromString (text);
        return true;
    }

    SimpleRingBuffer::PropertyObject::Ptr properties;
    const juce::String oldState, newState;
};

juce::String ScriptRingBuffer::toBase64() const
{
    auto* ring = getRingBuffer();
    auto* properties = ring != nullptr ? ring->getPropertyObject() : nullptr;
    return properties != nullptr ? properties->exportStateAsString() : juce::String();
}

void ScriptRingBuffer::fromBase64 (const juce::String& text, bool useUndoManager)
{
    auto* ring = getRingBuffer();
    SimpleRingBuffer::PropertyObject::Ptr properties (ring != nullptr ? ring->getPropertyObject() : nullptr);

    if (properties == nullptr)
        return;

    // The undo manager stays null, and the text is restored directly, when it is not asked for,
    // the script processor is no Processor or there is no main controller.
    auto* module = dynamic_cast<Processor*> (getScriptProcessor());
    auto* mc = module != nullptr ? module->getMainController() : nullptr;
    auto* undoManager = useUndoManager && mc != nullptr ? mc->getControlUndoManager() : nullptr;

    if (undoManager == nullptr)
    {
        properties->restoreStateFromString (text);
        return;
    }

    // A fresh transaction keeps earlier edits out of this undo step. perform() takes ownership of
    // the action and runs it at once, so the state is restored on return.
    undoManager->beginNewTransaction();
    undoManager->perform (new B64Action (properties.get(), text));
}

juce::var ScriptRingBuffer::getReadBuffer() const
{
    auto* ring = getRingBuffer();

    if (ring == nullptr)
        return {};

    // Refresh first, then lock: the lock covers reading pointer, length and owner together, so the
    // view cannot mix two buffers.
    ring->bringReadBufferUpToDate();
    const juce::ScopedLock sl (ring->getReadLock());
    return viewOfFirstChannel (*ring);
}

juce::var ScriptRingBuffer::viewOfFirstChannel (const SimpleRingBuffer& ring)
{
    // Not a copy: the buffer shows the ring's read buffer as each display tick refreshes it,
    // and keeps its values alive when the ring is resized or goes.
    const auto& source = ring.getReadBuffer();
    auto* owner = ring.getReadBufferOwner (0);

    // Without an owner nothing would keep the memory alive for the script, so it gets an empty
    // buffer instead of a bare pointer.
    if (source.getNumChannels() == 0 || source.getNumSamples() == 0 || owner == nullptr)
        return juce::var (new juce::VariantBuffer (0));

    return juce::var (new juce::VariantBuffer (const_cast<float*> (source.getReadPointer (0)), source.getNumSamples(), owner));
}

juce::var ScriptRingBuffer::getResizedBuffer (int numValues) const
{
    auto* ring = getRingBuffer();

    if (ring == nullptr || numValues <= 0)
        return juce::var (new juce::VariantBuffer (0));

    ring->bringReadBufferUpToDate();
    const juce::ScopedLock sl (ring->getReadLock());
    const auto& source = ring->getReadBuffer();
    const auto length = source.getNumSamples();

    if (numValues == length && source.getNumChannels() > 0)
        return viewOfFirstChannel (*ring);

    // An empty ring still answers with numValues entries; going on would make the upper index
    // limit below, length - 1, equal to -1.
    if (source.getNumChannels() == 0 || length == 0)
        return juce::var (new juce::VariantBuffer (numValues));

    auto* result = new juce::VariantBuffer (numValues);
    const auto* data = source.getReadPointer (0);
    const auto ratio = (float) length / (float) numValues;

    if (ratio < 2.0f)
    {
        // Picks single samples without interpolation. 100 samples into 200 values give a ratio of
        // 0.5, so values 0 to 3 take samples 0, 0, 1 and 1.
        for (int i = 0; i < numValues; ++i)
            result->setSample (i, data[juce::jlimit (0, length - 1, (int) std::floor ((float) i * ratio))]);
    }
    else
    {
        // Whole samples per stretch, with ties going to even in the default rounding mode: 1000
        // samples into 400 values give 2.5 and a stride of 2, so value 1 covers samples 2 and 3.
        const auto stride = (int) std::nearbyint (ratio);

        for (int i = 0; i < numValues; ++i)
        {
            const auto start = juce::jlimit (0, length - 1, (int) std::floor ((float) i * ratio));
            // Cut at the end of the data. As start is at most length - 1, at least one sample is
            // left to scan.
            const auto num = std::min (stride, length - start);
            const auto range = juce::FloatVectorOperations::findMinAndMax (data + start, num);
            // Samples -0.2, 0.6 and 0.1 give (-0.2 + 0.6) * 0.5 = 0.2.
            result->setSample (i, (range.getStart() + range.getEnd()) * 0.5f);
        }
    }

    return juce::var (result);
}

juce::var ScriptRingBuffer::createPath (const juce::var& targetArea, const juce::var& sourceRange, const juce::var& startValue) const
{
    const auto area = getRectangleFromVar (targetArea);
    const auto range = getRectangleFromVar (sourceRange);
    // Put into a var at once, so the object has an owner on the early return too.
    auto* pathObject = new PathObject (getScriptProcessor());
    juce::var result (pathObject);

    auto* ring = getRingBuffer();

    if (ring == nullptr)
        return result;

    // Held until the path is finished, which keeps writers that take this lock out while the
    // property object draws.
    const ReadWriteSpinLock::ScopedReadLock sl (ring->getDataLock());

    // The property object draws: the ring's samples, or what its kind of display computes
    // (a module's wave).
    if (auto* properties = ring->getPropertyObject())
    {
        // The third number of the range arrives as the rectangle's width. In a ring of 1024
        // samples, 100 gives the span 100 to 1024; 2000 raises the end to 2000, an empty span.
        const auto firstSample = std::max (0, (int) range.getWidth());
        const auto endSample = std::max (firstSample, ring->getReadBuffer().getNumSamples());
        // The first two numbers arrive as x and y: 0 and 3 give 0 to 1, while 0.5 and -1 collapse
        // to 0.5 and 0.5, since high is not let below low.
        const auto low = std::max (range.getX(), -1.0f);
        const auto high = std::max (std::min (range.getY(), 1.0f), low);

        pathObject->getPath() = properties->createPath ({ firstSample, endSample }, { low, high }, area, (double) startValue);
    }

    return result;
}

void ScriptRingBuffer::setRingBufferProperties (const juce::var& properties)
{
    auto* ring = getRingBuffer();
    auto* object = properties.getDynamicObject();

    if (ring == nullptr || object == nullptr)
        return;

    if (auto* p = ring->getPropertyObject())
    {
        // A copy: a setter that resizes the ring must not change the list being walked.
        const auto values = object->getProperties();

        for (const auto& nv : values)
            p->setProperty (nv.name, nv.value);
    }
}

void ScriptRingBuffer::copyReadBuffer (const juce::var& target)
{
    // "You need to pass in a Buffer object" without a ring.
    auto* ring = getRingBuffer();

    if (ring == nullptr)
        return;

    ring->bringReadBufferUpToDate();
    // The data lock is held for the whole copy and the read lock is taken inside it. Code that
    // needs both must keep this order, or two threads can block each other.
    const ReadWriteSpinLock::ScopedReadLock sl (ring->getDataLock());
    const auto& source = ring->getReadBuffer();
    const auto length = source.getNumSamples();

    auto copyChannel = [&] (juce::VariantBuffer& dst, int channel)
    {
        // "size mismatch (" + size + "). Expected: " + length: skipped.
        auto* w = dst.getWritePointer();

        if (dst.size() == length && length > 0)
        {
            const juce::ScopedLock rl (ring->getReadLock());
            juce::FloatVectorOperations::copy (w, source.getReadPointer (channel), length);
        }
    };

    if (auto* b = juce::VariantBuffer::fromVar (target))
    {
        if (source.getNumChannels() > 0)
            copyChannel (*b, 0);

        return;
    }

    if (auto* a = target.getArray())
    {
        // "Illegal channel amount: " + size + ". Expected: " + channels.
        if (a->size() != source.getNumChannels())
            return;

        // Entries stand alone: a wrong length or a value that is no buffer is passed over, and the
        // other channels are still copied.
        for (int i = 0; i < a->size(); ++i)
            if (auto* b = juce::VariantBuffer::fromVar (a->getReference (i)))
                copyChannel (*b, i);    // "Channel " + (i + 1) + " is not a buffer" otherwise
    }
}

void ScriptRingBuffer::setActive (bool shouldBeActive)
{
    if (auto* ring = getRingBuffer())
        ring->setActive (shouldBeActive);
}

} // namespace kobu::ScriptingObjects
