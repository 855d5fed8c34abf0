#include "scripting/objects/ScriptAudioFile.h"

#include "scripting/processors/VariantBuffer.h"

namespace kobu::ScriptingObjects
{

namespace
{
    ScriptAudioFile* asAudioFileReference (ApiClass* o) noexcept   { return dynamic_cast<ScriptAudioFile*> (o); }

    MultiChannelAudioBuffer* audioFileOf (ApiClass* o) noexcept
    {
        auto* r = asAudioFileReference (o);
        return r != nullptr ? r->getAudioFile() : nullptr;
    }
}

ScriptAudioFile::ScriptAudioFile (ProcessorWithScriptingContent* processor, int index, brel::ExternalDataHolder* holder)
    : ScriptComplexDataReferenceBase (processor, index, DataType::AudioFile, holder)
{
    registerMethod0 ("getRange", [] (ApiClass* o) -> juce::var
    {
        auto* d = audioFileOf (o);

        if (d == nullptr)
            return {};

        const auto r = d->getCurrentRange();
        return juce::Array<juce::var> { r.getStart(), r.getEnd() };
    });

    registerMethod0 ("getTotalLengthInSamples", [] (ApiClass* o) -> juce::var
    {
        auto* d = audioFileOf (o);
        return d != nullptr ? juce::var (juce::jmax (0, d->getBuffer().getNumSamples())) : juce::var();
    });

    registerMethod2 ("setRange", [] (ApiClass* o, const juce::var& s, const juce::var& e) -> juce::var
    {
        if (auto* r = asAudioFileReference (o)) r->setRange ((int) s, (int) e);
        return juce::var::undefined();
    });

    registerMethod1 ("getLoopRange", [] (ApiClass* o, const juce::var& relative) -> juce::var
    {
        auto* r = asAudioFileReference (o);
        return r != nullptr ? r->getLoopRange ((bool) relative) : juce::var();
    });

    registerMethod1 ("loadFile", [] (ApiClass* o, const juce::var& reference) -> juce::var
    {
        if (auto* d = audioFileOf (o)) d->fromBase64String (reference.toString());
        return juce::var::undefined();
    });

    registerMethod0 ("getContent", [] (ApiClass* o) -> juce::var
    {
        auto* r = asAudioFileReference (o);
        return r != nullptr ? r->getContent() : juce::var (juce::Array<juce::var>());
    });

    registerMethod0 ("update", [] (ApiClass* o) -> juce::var
    {
        if (auto* d = audioFileOf (o))
            d->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationAsync);

        return juce::var::undefined();
    });

    registerMethod0 ("getNumSamples", [] (ApiClass* o) -> juce::var
    {
        auto* d = audioFileOf (o);
        return d != nullptr ? d->getCurrentRange().getLength() : 0;
    });

    registerMethod0 ("getSampleRate", [] (ApiClass* o) -> juce::var
    {
        auto* d = audioFileOf (o);
        return d != nullptr ? d->getSampleRate() : 0.0;
    });

    registerMethod0 ("getCurrentlyLoadedFile", [] (ApiClass* o) -> juce::var
    {
        auto* d = audioFileOf (o);
        return d != nullptr ? d->toBase64String() : juce::String();
    });

    registerSharedMethod (SharedMethod::getCurrentlyDisplayedIndex);
    registerSharedMethod (SharedMethod::setDisplayCallback);
    registerSharedMethod (SharedMethod::setContentCallback);
    registerSharedMethod (SharedMethod::linkTo);

    registerMethod3 ("loadBuffer", [] (ApiClass* o, const juce::var& data, const juce::var& rate, const juce::var& loop) -> juce::var
    {
        if (auto* r = asAudioFileReference (o)) r->loadBuffer (data, (double) rate, loop);
        return juce::var::undefined();
    });
}

juce::Identifier ScriptAudioFile::getObjectName() const
{
    static const juce::Identifier name ("AudioFile");
    return name;
}

void ScriptAudioFile::setRange (int start, int end)
{
    auto* d = getAudioFile();

    if (d == nullptr)
        return;

    if (d->getBuffer().getNumChannels() == 0 || d->getCurrentRange().isEmpty())
    {
        d->fromBase64String ({});
        return;
    }

    const auto s = juce::jmax (0, start);
    const auto e = juce::jmin (end, d->getBuffer().getNumSamples());

    if (e == s)
    {
        d->fromBase64String ({});
        return;
    }

    d->setRange ({ s, juce::jmax (e, s) });
}

juce::var ScriptAudioFile::getLoopRange (bool relative) const
{
    auto* d = getAudioFile();

    if (d == nullptr)
        return {};

    const auto range = d->getCurrentRange();
    const auto loop = d->getLoopRange();
    auto start = range.getStart(), end = range.getEnd();

    if (loop.getStart() != loop.getEnd() && loop.getStart() < range.getEnd())
    {
        start = juce::jmax (loop.getStart(), range.getStart());
        end = juce::jmax (start, juce::jmin (range.getEnd(), loop.getEnd()));
    }

    if (relative)
    {
        start -= range.getStart();
        end = juce::jmax (start, end - range.getStart());
    }

    return juce::Array<juce::var> { start, end };
}

juce::var ScriptAudioFile::getContent() const
{
    juce::Array<juce::var> channels;
    auto* d = getAudioFile();

    if (d == nullptr)
        return channels;

    MultiChannelAudioBuffer::SampleData::Ptr data;
    juce::Range<int> range;

    {
        // The samples and the range of one load: a load on another thread swaps both.
        ReadWriteSpinLock::ScopedReadLock sl (d->getDataLock());
        data = d->getSampleData();
        range = d->getCurrentRange().getIntersectionWith ({ 0, d->getBuffer().getNumSamples() });
    }

    if (data == nullptr)
        return channels;

    // Each channel keeps the loaded samples alive: a script that holds on to its content reads
    // what was loaded when it asked, whatever is loaded after.
    auto& buffer = data->buffer;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        channels.add (juce::var (new juce::VariantBuffer (range.isEmpty() ? nullptr : buffer.getWritePointer (c, range.getStart()),
                                                          range.getLength(), data.get())));

    return channels;
}

void ScriptAudioFile::loadBuffer (const juce::var& bufferData, double sampleRate, const juce::var& loopRangeValue)
{
    juce::Range<int> loop;

    if (auto* l = loopRangeValue.getArray(); l != nullptr && l->size() == 2)
    {
        const auto a = (int) l->getReference (0);
        loop = { a, juce::jmax ((int) l->getReference (1), a) };
    }

    auto* d = getAudioFile();

    if (d == nullptr)
        return;

    juce::Array<juce::VariantBuffer*> sources;

    if (auto* single = juce::VariantBuffer::fromVar (bufferData))
        sources.add (single);
    else if (auto* list = bufferData.getArray())
        for (int i = 0; i < juce::jmin (16, list->size()); ++i)
            if (auto* b = juce::VariantBuffer::fromVar (list->getReference (i)))
                sources.add (b);

    if (sources.isEmpty())
        return;

    // The channels share one length: the shortest buffer's, so that none is read past its end.
    int numSamples = std::numeric_limits<int>::max();

    for (auto* b : sources)
        numSamples = juce::jmin (numSamples, b->size());

    juce::AudioSampleBuffer source (sources.size(), numSamples);

    for (int c = 0; c < sources.size(); ++c)
        if (auto* b = sources.getUnchecked (c); b != nullptr && numSamples > 0)
            if (auto* samples = b->getReadPointer())
                source.copyFrom (c, 0, samples, numSamples);

    d->setFromAudioBuffer (source, sampleRate, loop);
}

} // namespace kobu::ScriptingObjects
