/*
 * Lets scripts read and change the audio file of a module and the part of it that is played. The
 * constructor binds script names to functions; those specific to this class cast the ApiClass
 * pointer back, call a member, and the member reaches the audio data through getBuffer() or, for
 * getAudioFile, through the module itself. Range and length reads hold the buffer's read lock
 * while they copy plain values out, so no reference into guarded data leaves a method. Without a
 * buffer the getters return 0, an empty string or a void var, and the setters do nothing.
 */
#include "scripting/objects/ScriptingAudioSampleProcessor.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "core/modulation/ExternalDataOwners.h"
#include "core/modules/Processor.h"
#include "update/ReadWriteSpinLock.h"
#include "scripting/objects/ScriptAudioFile.h"

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    // The pointer form of dynamic_cast gives null for an object of another type instead of
    // throwing, which keeps noexcept true and gives the lambdas below their null branch.
    ScriptingAudioSampleProcessor* asSampleHandle (ApiClass* o) noexcept
    {
        return dynamic_cast<ScriptingAudioSampleProcessor*> (o);
    }

    // Scripts get a two-element array [start, end] with an exclusive end: [100, 500] covers 400
    // samples, and an empty range has two equal numbers.
    juce::var sampleRangeArray (juce::Range<int> r)
    {
        return juce::Array<juce::var> { r.getStart(), juce::jmax (r.getStart(), r.getEnd()) };
    }
} // namespace

ScriptingAudioSampleProcessor::ScriptingAudioSampleProcessor (ProcessorWithScriptingContent* processor, Processor* m)
    : ScriptingModuleHandle (processor, m, "Invalid Processor", false)
{
    using namespace ModuleHandleMethods;

    registerMethod2 ("setAttribute", setAttribute);
    registerMethod1 ("getAttribute", getAttribute);
    registerMethod1 ("getAttributeId", getAttributeId);
    registerMethod1 ("getAttributeIndex", getAttributeIndex);
    registerMethod0 ("getNumAttributes", getNumAttributes);
    registerMethod1 ("setBypassed", setBypassed);
    registerMethod0 ("isBypassed", isBypassed);

    registerMethod0 ("getSampleLength", [] (ApiClass* o) -> juce::var
    {
        auto* h = asSampleHandle (o);
        return h != nullptr ? h->getSampleLength() : 0;
    });

    // Both arguments are cast to int, so a fractional position loses its fraction: 10.7 becomes
    // 10.
    registerMethod2 ("setSampleRange", [] (ApiClass* o, V start, V end) -> juce::var
    {
        if (auto* h = asSampleHandle (o)) h->setSampleRange ((int) start, (int) end);
        return juce::var::undefined();
    });

    registerMethod0 ("getSampleRange", [] (ApiClass* o) -> juce::var
    {
        auto* h = asSampleHandle (o);
        return h != nullptr ? h->getSampleRange() : juce::var();
    });

    registerMethod0 ("getTotalLengthInSamples", [] (ApiClass* o) -> juce::var
    {
        auto* h = asSampleHandle (o);
        return h != nullptr ? h->getTotalLengthInSamples() : juce::var();
    });

    registerMethod1 ("getLoopRange", [] (ApiClass* o, V relative) -> juce::var
    {
        auto* h = asSampleHandle (o);
        return h != nullptr ? h->getLoopRange ((bool) relative) : juce::var();
    });

    registerMethod1 ("setFile", [] (ApiClass* o, V reference) -> juce::var
    {
        if (auto* h = asSampleHandle (o)) h->setFile (reference.toString());
        return juce::var::undefined();
    });

    registerMethod1 ("getAudioFile", [] (ApiClass* o, V index) -> juce::var
    {
        auto* h = asSampleHandle (o);
        return h != nullptr ? h->getAudioFile ((int) index) : juce::var();
    });

    registerMethod0 ("getFilename", [] (ApiClass* o) -> juce::var
    {
        auto* h = asSampleHandle (o);
        return h != nullptr ? h->getFilename() : juce::String();
    });

    registerMethod0 ("getSampleStart", [] (ApiClass* o) -> juce::var
    {
        auto* h = asSampleHandle (o);
        return h != nullptr ? h->getSampleStart() : 0;
    });
}

ScriptingAudioSampleProcessor::~ScriptingAudioSampleProcessor() = default;

// The result may be null and is meant for the current call only, since the module can go away
// between two script calls. Existence is tested before getModule() is used.
MultiChannelAudioBuffer* ScriptingAudioSampleProcessor::getBuffer() const
{
    if (! ensureObjectExists())
        return nullptr;

    // The slot count is checked first, so slot 0 is requested only from a module that has an
    // audio-file slot.
    if (auto* holder = dynamic_cast<brel::ExternalDataHolder*> (getModule()))
        if (holder->getNumDataObjects (brel::ExternalData::DataType::AudioFile) > 0)
            return holder->getAudioFile (0);

    return nullptr;
}

// With a sample range of 100..500, a loop of 50..300 gives 100..300, or 0..200 when relative. A
// loop of 600..700 starts past the end and gives the whole range, 100..500. A loop of 10..50 lies
// before the range and gives the empty range 100..100.
juce::Range<int> ScriptingAudioSampleProcessor::getClippedLoop (juce::Range<int> sampleRange, juce::Range<int> loopRange,
                                                                 bool relative) noexcept
{
    const int rs = sampleRange.getStart(), re = sampleRange.getEnd();
    const int ls = loopRange.getStart(), le = loopRange.getEnd();
    int start = rs, end = re;

    if (ls != le && ls < re)
    {
        start = juce::jmax (ls, rs);
        // The outer jmax keeps the end from falling below the start when the loop ends before the
        // sample range begins.
        end = juce::jmax (start, juce::jmin (re, le));
    }

    if (relative)
    {
        start -= rs;
        end -= rs;
    }

    return { start, juce::jmax (start, end) };
}

// This is the length of the played range, not of the file: a range of 100..500 gives 400 however
// long the file is.
int ScriptingAudioSampleProcessor::getSampleLength() const
{
    if (auto* b = getBuffer())
    {
        ReadWriteSpinLock::ScopedReadLock sl (b->getDataLock());
        return b->getCurrentRange().getLength();
    }

    return 0;
}

void ScriptingAudioSampleProcessor::setSampleRange (int start, int end)
{
    if (auto* b = getBuffer())
    {
        // An end below the start collapses to an empty range at the start: (300, 100) becomes
        // 300..300.
        const juce::Range<int> r (start, juce::jmax (start, end));
        juce::Range<int> current;

        {
            // The read lock is confined to this block because setRange needs the write lock;
            // holding both on one thread could block it on itself.
            ReadWriteSpinLock::ScopedReadLock sl (b->getDataLock());
            current = b->getCurrentRange();
        }

        // The buffer clips the range to its length; an unchanged range takes no write lock.
        if (r != current)
            b->setRange (r);
    }
}

juce::var ScriptingAudioSampleProcessor::getSampleRange() const
{
    if (auto* b = getBuffer())
    {
        ReadWriteSpinLock::ScopedReadLock sl (b->getDataLock());
        return sampleRangeArray (b->getCurrentRange());
    }

    return {};
}

juce::var ScriptingAudioSampleProcessor::getTotalLengthInSamples() const
{
    if (auto* b = getBuffer())
    {
        ReadWriteSpinLock::ScopedReadLock sl (b->getDataLock());
        return juce::jmax (0, b->getBuffer().getNumSamples());
    }

    return {};
}

// Sample range and loop are read under one lock, so the loop is clipped to the range that was
// current at the same moment.
juce::var ScriptingAudioSampleProcessor::getLoopRange (bool relativeToRange) const
{
    if (auto* b = getBuffer())
    {
        ReadWriteSpinLock::ScopedReadLock sl (b->getDataLock());
        return sampleRangeArray (getClippedLoop (b->getCurrentRange(), b->getLoopRange(), relativeToRange));
    }

    return {};
}

void ScriptingAudioSampleProcessor::setFile (const juce::String& reference)
{
    if (auto* b = getBuffer())
        b->fromBase64String (reference);
}

// Each successful call makes a new script object, which the returned var keeps alive by reference
// count. The slot index is handed on as given, so this is not limited to the first slot that
// getBuffer() uses.
juce::var ScriptingAudioSampleProcessor::getAudioFile (int slotIndex)
{
    if (! ensureObjectExists())
        return {};

    if (auto* holder = dynamic_cast<ProcessorWithExternalData*> (getModule()))
        return juce::var (new ScriptAudioFile (getScriptProcessor(), slotIndex, holder));

    return {};
}

// Returns the reference in the form that setFile() takes; an empty string means there is no buffer
// or no reference.
juce::String ScriptingAudioSampleProcessor::getFilename() const
{
    if (auto* b = getBuffer())
        return b->toBase64String();

    return {};
}

int ScriptingAudioSampleProcessor::getSampleStart() const
{
    if (auto* b = getBuffer())
    {
        ReadWriteSpinLock::ScopedReadLock sl (b->getDataLock());
        return b->getCurrentRange().getStart();
    }

    return 0;
}

} // namespace kobu::ScriptingObjects
