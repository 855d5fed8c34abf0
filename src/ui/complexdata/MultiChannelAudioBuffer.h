#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "ui/complexdata/ComplexDataUIBase.h"

namespace kobu
{

/** An audio file loaded as a buffer, with the sample range and loop range that its owner
    plays.

    The buffer loads by a reference text (a pool reference, a file path) through its data
    provider, which the owner installs; loading the empty reference unloads it. Without a
    provider nothing can be loaded. The audio thread reads the data under the data lock.
*/
class MultiChannelAudioBuffer : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MultiChannelAudioBuffer>;

    /** What a data provider delivers for a reference. */
    struct LoadResult
    {
        juce::String reference;
        juce::AudioSampleBuffer buffer;
        double sampleRate = 0.0;
        juce::Range<int> loopRange;
        bool ok = false;
    };

    /** Turns reference texts into audio data. */
    class DataProvider : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<DataProvider>;

        ~DataProvider() override = default;

        /** Loads the data of a reference; a result with ok false when it cannot. */
        virtual LoadResult loadFile (const juce::String& reference) = 0;
    };

    /** The main controller's cache of samples that multi-sample providers have loaded, shared
        by every provider of one instance. It reads no files itself: a provider asks it first
        and, when the sample is not there, loads it through its own provider and adds it.
        Entries stay until the pool goes. Any thread.
    */
    class XYZPool : public DataProvider
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<XYZPool>;

        /** The pooled sample of the reference, or a result with ok false when there is none. */
        LoadResult loadFile (const juce::String& reference) override;

        /** Adds a loaded sample (results that are not ok, or whose reference is pooled
            already, are not added).
        */
        void addToPool (const LoadResult& loadedSample);

        int getNumEntries() const;

    private:
        mutable juce::CriticalSection lock;
        juce::Array<LoadResult> pool;
    };

    /** The process-wide registry of providers that turn one reference into several samples.
        Every buffer shares it; the first buffer of the process creates it.
    */
    class MultiSampleRegistry : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<MultiSampleRegistry>;

        /** The shared registry, created on first use under a spin lock. */
        static Ptr getInstance();

        void addProvider (DataProvider* p);
        int getNumProviders() const;

    private:
        mutable juce::CriticalSection lock;
        juce::ReferenceCountedArray<DataProvider> providers;
    };

    /** An empty buffer: no reference, no data, no provider. */
    MultiChannelAudioBuffer();
    ~MultiChannelAudioBuffer() override;

    void setProvider (DataProvider* newProvider)        { provider = newProvider; }
    DataProvider* getProvider() const noexcept          { return provider.get(); }

    /** Loads the reference through the provider; the empty reference unloads the buffer.
        Returns false (and keeps the current data) when the provider cannot load it.
    */
    bool fromBase64String (const juce::String& reference) override;

    /** The reference of the loaded data ("" when empty). */
    juce::String toBase64String() const override;

    /** The data; read it under the data lock. */
    const juce::AudioSampleBuffer& getBuffer() const noexcept { return buffer; }

    double getSampleRate() const noexcept               { return sampleRate; }

    juce::Range<int> getCurrentRange() const noexcept   { return currentRange; }
    void setRange (juce::Range<int> newRange);

    juce::Range<int> getLoopRange() const noexcept      { return loopRange; }
    void setLoopRange (juce::Range<int> newRange);

    const MultiSampleRegistry::Ptr& getMultiSampleRegistry() const noexcept { return registry; }

private:
    DataProvider::Ptr provider;
    MultiSampleRegistry::Ptr registry;
    juce::String reference;
    juce::AudioSampleBuffer buffer;
    double sampleRate = 0.0;
    juce::Range<int> currentRange, loopRange;

    JUCE_DECLARE_NON_COPYABLE (MultiChannelAudioBuffer)
};

} // namespace kobu
