#pragma once

// Small effects of the three kinds that record what the chain asks of them, and a stand-in for
// a sound generator that owns an effect chain.

#include "../modulation/ModulationTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/effects/EffectProcessorChainFactoryType.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kobu::test
{

/** The record of calls that the test effects append to (may be shared by several effects).

    The effects record on the audio path, which is a real-time context: adding never allocates.
    Each entry is "<id>:<what>", cut at 47 characters, in storage reserved up front; entries
    beyond the capacity are counted but not kept.
*/
class CallLog
{
public:
    static constexpr int capacity = 4096;
    static constexpr int entryLength = 48;

    CallLog() : texts ((size_t) capacity), views ((size_t) capacity) {}

    void add (const juce::String& id, const char* what) noexcept
    {
        if (numEntries >= capacity)
        {
            ++numDropped;
            return;
        }

        auto& text = texts[(size_t) numEntries];
        size_t length = 0;

        auto append = [&text, &length] (const char* s)
        {
            while (*s != 0 && length < text.size() - 1)
                text[length++] = *s++;
        };

        append (id.toRawUTF8());
        append (":");
        append (what);
        text[length] = 0;

        views[(size_t) numEntries++] = std::string_view (text.data(), length);
    }

    void clear() noexcept                       { numEntries = numDropped = 0; }

    auto begin() const noexcept                 { return views.begin(); }
    auto end() const noexcept                   { return views.begin() + numEntries; }
    int size() const noexcept                   { return numEntries; }
    int getNumDropped() const noexcept          { return numDropped; }

    friend bool operator== (const CallLog& log, const std::vector<std::string>& expected)
    {
        return log.numDropped == 0 && std::equal (log.begin(), log.end(), expected.begin(), expected.end());
    }

    friend void PrintTo (const CallLog& log, std::ostream* os)
    {
        *os << "{";

        for (auto e : log)
            *os << " \"" << e << "\"";

        *os << " }";
    }

private:
    std::vector<std::array<char, entryLength>> texts;
    std::vector<std::string_view> views;
    int numEntries = 0, numDropped = 0;
};

//==============================================================================
/** An effect of any kind that records the preparation and the events it gets in a log (which
    may be null), under its id.
*/
template <typename EffectBase>
class RecordingEffect : public EffectBase
{
public:
    template <typename... Args>
    explicit RecordingEffect (CallLog* callLog, Args&&... args)
        : EffectBase (std::forward<Args> (args)...), log (callLog)
    {
    }

    void prepareToPlay (double sampleRate, int blockSize) override
    {
        EffectBase::prepareToPlay (sampleRate, blockSize);
        record ("prepare");
    }

    void handleKobuEvent (const KobuEvent& e) override
    {
        EffectBase::handleKobuEvent (e);
        record ("event");
    }

    void record (const char* what)
    {
        if (log != nullptr)
            log->add (this->getId(), what);
    }

    CallLog* log;
};

/** A whole-buffer effect (master or monophonic) that also records its spans and the start, stop
    and reset of its one voice.
*/
template <typename EffectBase>
class RecordingMonophonicEffect : public RecordingEffect<EffectBase>
{
public:
    using RecordingEffect<EffectBase>::RecordingEffect;

    void renderNextBlock (juce::AudioBuffer<float>& b, int start, int n) override
    {
        EffectBase::renderNextBlock (b, start, n);
        this->record ("span");
    }

    void startMonophonicVoice() override                    { EffectBase::startMonophonicVoice(); this->record ("start"); }
    void stopMonophonicVoice() override                     { EffectBase::stopMonophonicVoice(); this->record ("stop"); }
    void resetMonophonicVoice() override                    { EffectBase::resetMonophonicVoice(); this->record ("reset"); }
};

//==============================================================================
/** A whole-buffer effect that adds a constant to every sample it processes (0 adds nothing, so
    it can also stand for a silent effect) and then multiplies by a factor.
*/
class TestMasterEffect : public RecordingMonophonicEffect<MasterEffectProcessor>
{
public:
    /** With a gain chain, the effect declares one modulation chain "Gain Modulation". */
    TestMasterEffect (MainController* mc, const juce::String& id, CallLog* callLog = nullptr, bool withGainChain = false)
        : RecordingMonophonicEffect<MasterEffectProcessor> (callLog, mc, id)
    {
        if (withGainChain)
            modChains.addDeclaration (this, "Gain Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);

        modChains.createChains();
    }

    juce::Identifier getType() const override               { return "TestMasterEffect"; }
    juce::String getDescription() const override            { return "a test whole-buffer effect"; }
    float getAttribute (int) const override                 { return 0.0f; }
    void setInternalAttribute (int, float) override         {}

    bool hasTail() const override                           { return tail; }
    bool canBeSuspended() const override                    { return suspendable; }
    void resetTail() override                               { ++numTailResets; record ("resetTail"); }

    void applyEffect (juce::AudioBuffer<float>& b, int start, int n) override
    {
        ++numApplyCalls;
        lastNumChannels = b.getNumChannels();
        lastChannel0 = b.getReadPointer (0);

        for (int c = 0; c < b.getNumChannels(); ++c)
        {
            // Aliased channels (one buffer channel seen twice) are processed once.
            if (c == 1 && b.getReadPointer (1) == b.getReadPointer (0))
                continue;

            auto* d = b.getWritePointer (c, start);

            for (int i = 0; i < n; ++i)
                d[i] = (d[i] + offset) * factor;
        }

        record ("apply");
    }

    bool tail = false;
    bool suspendable = false;
    float offset = 0.0f;
    float factor = 1.0f;
    int numApplyCalls = 0;
    int numTailResets = 0;
    int lastNumChannels = 0;
    const float* lastChannel0 = nullptr;
};

//==============================================================================
/** A monophonic effect that records the pieces it is called with. */
class TestMonoEffect : public RecordingMonophonicEffect<MonophonicEffectProcessor>
{
public:
    TestMonoEffect (MainController* mc, const juce::String& id, CallLog* callLog = nullptr)
        : RecordingMonophonicEffect<MonophonicEffectProcessor> (callLog, mc, id)
    {
    }

    juce::Identifier getType() const override               { return "TestMonoEffect"; }
    juce::String getDescription() const override            { return "a test monophonic effect"; }
    float getAttribute (int) const override                 { return 0.0f; }
    void setInternalAttribute (int, float) override         {}
    bool hasTail() const override                           { return false; }

    void applyEffect (juce::AudioBuffer<float>& b, int start, int n) override
    {
        if (numPieces < (int) std::size (pieces))
            pieces[numPieces++] = { start, n };

        for (int c = 0; c < b.getNumChannels(); ++c)
            juce::FloatVectorOperations::multiply (b.getWritePointer (c, start), factor, n);
    }

    float factor = 1.0f;
    std::pair<int, int> pieces[32] {};
    int numPieces = 0;
};

//==============================================================================
/** A polyphonic effect that records the calls of the chain and scales each voice's buffer. */
class TestVoiceEffect : public RecordingEffect<VoiceEffectProcessor>
{
public:
    TestVoiceEffect (MainController* mc, const juce::String& id, int numVoices, CallLog* callLog = nullptr)
        : RecordingEffect<VoiceEffectProcessor> (callLog, mc, id, numVoices)
    {
    }

    juce::Identifier getType() const override               { return "TestVoiceEffect"; }
    juce::String getDescription() const override            { return "a test polyphonic effect"; }
    float getAttribute (int) const override                 { return 0.0f; }
    void setInternalAttribute (int, float) override         {}
    bool hasTail() const override                           { return tail; }
    bool canBeSuspended() const override                    { return suspendable; }

    void renderModulationSpan (int start, int n) override
    {
        VoiceEffectProcessor::renderModulationSpan (start, n);
        record ("modulation");
    }

    void renderNextBlock (juce::AudioBuffer<float>& b, int start, int n) override
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            juce::FloatVectorOperations::multiply (b.getWritePointer (c, start), factor, n);

        record ("span");
    }

    void applyEffect (int, juce::AudioBuffer<float>& b, int start, int n) override
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            juce::FloatVectorOperations::multiply (b.getWritePointer (c, start), factor, n);
    }

    void renderVoice (int v, juce::AudioBuffer<float>& b, int start, int n) override
    {
        VoiceEffectProcessor::renderVoice (v, b, start, n);
        record ("voice");
    }

    void startVoice (int v, const KobuEvent& e) override    { VoiceEffectProcessor::startVoice (v, e); record ("start"); }
    void stopVoice (int v) override                         { VoiceEffectProcessor::stopVoice (v); record ("stop"); }
    void resetVoice (int v) override                        { VoiceEffectProcessor::resetVoice (v); record ("reset"); }

    using VoiceEffectProcessor::resetVoice;

    bool tail = false;
    bool suspendable = false;
    float factor = 1.0f;
};

//==============================================================================
/** A routable module that owns an effect chain, as a sound generator does (child 0). */
class TestEffectOwner : public Processor,
                        public RoutableProcessor
{
public:
    TestEffectOwner (MainController* mc, const juce::String& id, int numVoices = 8)
        : Processor (mc, id, numVoices),
          chain (std::make_unique<EffectProcessorChain> (this, "FX", numVoices))
    {
        getMatrix().resetMatrixToDefault();
        chain->setParentProcessor (this);
    }

    ~TestEffectOwner() override
    {
        chain.reset();
    }

    juce::Identifier getType() const override                   { return type; }
    juce::String getDescription() const override                { return "a stand-in sound generator"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    Processor* getChildProcessor (int index) override           { return index == 0 ? chain.get() : nullptr; }
    const Processor* getChildProcessor (int index) const override { return index == 0 ? chain.get() : nullptr; }
    int getNumChildProcessors() const override                  { return 1; }

    void prepareToPlay (double sampleRate, int blockSize) override
    {
        Processor::prepareToPlay (sampleRate, blockSize);
        chain->prepareToPlay (sampleRate, blockSize);
    }

    void numSourceChannelsChanged() override                    {}
    void numDestinationChannelsChanged() override               {}

    EffectProcessorChain& fx()                                  { return *chain; }

    /** Adds an effect through the chain's handler and returns it. */
    template <typename EffectType>
    EffectType* add (EffectType* effect, Processor* sibling = nullptr)
    {
        chain->getHandler()->add (effect, sibling);
        return effect;
    }

    juce::Identifier type { "TestEffectOwner" };

private:
    std::unique_ptr<EffectProcessorChain> chain;
};

//==============================================================================
/** Fills every channel of a buffer with one value. */
inline void fillBuffer (juce::AudioBuffer<float>& b, float value)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, b.getNumSamples());
}

/** The entries of a log that end with the suffix, in order. */
inline std::vector<std::string> entriesEndingWith (const CallLog& log, const std::string& suffix)
{
    std::vector<std::string> result;

    for (const auto& e : log)
        if (e.size() >= suffix.size() && e.compare (e.size() - suffix.size(), suffix.size(), suffix) == 0)
            result.emplace_back (e);

    return result;
}

/** A fixture with a main controller and an owner of an effect chain. */
class EffectTest : public ModuleTreeTest
{
protected:
    void TearDown() override
    {
        owner.reset();
        ModuleTreeTest::TearDown();
    }

    std::unique_ptr<TestEffectOwner> owner { std::make_unique<TestEffectOwner> (&mc, "Owner") };
    CallLog log;
};

} // namespace kobu::test
