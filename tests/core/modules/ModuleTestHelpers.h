#pragma once

// Small modules, factories and listeners for the module-tree tests, and a test sound
// generator that owns a MIDI processor chain and drives it block by block.

#include "core/midi/MidiProcessorChain.h"
#include "core/modules/Chain.h"
#include "core/modules/FactoryType.h"
#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "identifiers/ProcessorIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kobu::test
{

//==============================================================================
/** A module without children and with a chosen number of attributes "A0", "A1", ... */
class TestModule : public Processor
{
public:
    TestModule (MainController* mc, const juce::String& id, int numAttributes = 2)
        : Processor (mc, id, 1)
    {
        for (int i = 0; i < numAttributes; ++i)
            addAttributeIds ({ juce::Identifier ("A" + juce::String (i)) });

        values.resize ((size_t) numAttributes);
    }

    juce::Identifier getType() const override           { return "TestModule"; }
    juce::String getDescription() const override        { return "a test module"; }
    float getAttribute (int index) const override       { return juce::isPositiveAndBelow (index, (int) values.size()) ? values[(size_t) index] : 0.0f; }

    void setInternalAttribute (int index, float value) override
    {
        if (juce::isPositiveAndBelow (index, (int) values.size()))
            values[(size_t) index] = value;
    }

    Processor* getChildProcessor (int) override                 { return nullptr; }
    const Processor* getChildProcessor (int) const override     { return nullptr; }
    int getNumChildProcessors() const override                  { return 0; }

private:
    std::vector<float> values;
};

//==============================================================================
/** A MIDI processor of a chosen type id that records the events it sees. A whole-buffer
    processor adds one event per block (when asked to).
*/
class TestMidiProcessor : public MidiProcessor
{
public:
    TestMidiProcessor (MainController* mc, const juce::String& id, const juce::Identifier& t, bool wholeBuffer = false)
        : MidiProcessor (mc, id), type (t), isWholeBuffer (wholeBuffer)
    {
        addAttributeIds ({ "Value" });
    }

    juce::Identifier getType() const override                   { return type; }
    juce::String getDescription() const override                { return "a test MIDI processor"; }
    float getAttribute (int) const override                     { return value; }
    void setInternalAttribute (int, float v) override           { value = v; }

    juce::ValueTree storeAsValueTree() const override
    {
        auto v = Processor::storeAsValueTree();
        v.setProperty ("Value", value, nullptr);
        return v;
    }

    void restoreFromValueTree (const juce::ValueTree& v) override
    {
        Processor::restoreFromValueTree (v);
        value = (float) v.getProperty ("Value", 0.0f);
    }

    bool isProcessingWholeBuffer() const override               { return isWholeBuffer; }

    void processKobuEvent (KobuEvent& e) override
    {
        if (numSeen < (int) std::size (seen))
            seen[numSeen++] = e;

        if (ignoreEverything)
            e.ignoreEvent (true);

        if (onEvent)
            onEvent (e);
    }

    void processWholeBuffer (KobuEventBuffer& buffer, int) override
    {
        ++numWholeBufferCalls;

        if (eventToAddPerBlock.has_value())
            buffer.addEvent (*eventToAddPerBlock);
    }

    const juce::Identifier type;
    const bool isWholeBuffer;
    float value = 0.0f;
    bool ignoreEverything = false;
    int numWholeBufferCalls = 0;
    std::optional<KobuEvent> eventToAddPerBlock;
    std::function<void (KobuEvent&)> onEvent;

    KobuEvent seen[64];
    int numSeen = 0;
};

//==============================================================================
/** A factory of three test MIDI processor types: "TestA", "TestB" and "TestWhole" (a
    whole-buffer processor), displayed as "Test A", "Test B", "Test Whole". It counts its
    instances.
*/
class TestMidiFactory : public FactoryType
{
public:
    explicit TestMidiFactory (Processor* owner, int* liveCounter = nullptr)
        : FactoryType (owner), counter (liveCounter)
    {
        types.add ({ "TestA", "Test A" });
        types.add ({ "TestB", "Test B" });
        types.add ({ "TestWhole", "Test Whole" });

        if (counter != nullptr)
            ++*counter;
    }

    ~TestMidiFactory() override
    {
        if (counter != nullptr)
            --*counter;
    }

    Processor* createProcessor (int typeIndex, const juce::String& id) override
    {
        auto* owner = getOwnerProcessor();

        if (owner == nullptr || ! juce::isPositiveAndBelow (typeIndex, types.size()))
            return nullptr;

        auto* p = new TestMidiProcessor (owner->getMainController(), id, types[typeIndex].type, typeIndex == 2);
        p->setOwnerSynth (owner);
        return p;
    }

    const juce::Array<ProcessorEntry>& getTypeNames() const override { return types; }

private:
    juce::Array<ProcessorEntry> types;
    int* counter;
};

//==============================================================================
/** A sound generator for the tests: its fixed children are its MIDI processor chain
    ("Midi Processor", child 0, with a TestMidiFactory) and a plain module ("Gain", child 1).
    renderBlock() runs the chain's block steps on a block's events.
*/
class TestSoundGenerator : public Processor
{
public:
    TestSoundGenerator (MainController* mc, const juce::String& id)
        : Processor (mc, id, 1),
          midiChain (std::make_unique<MidiProcessorChain> (mc, "Midi Processor", this)),
          gain (std::make_unique<TestModule> (mc, "Gain"))
    {
        midiChain->setOwnerSynth (this);
        midiChain->setFactoryType (new TestMidiFactory (this));
        setParentProcessor (nullptr);
    }

    ~TestSoundGenerator() override
    {
        midiChain.reset();
        gain.reset();
    }

    juce::Identifier getType() const override                   { return "TestSoundGenerator"; }
    juce::String getDescription() const override                { return "a test sound generator"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    Processor* getChildProcessor (int index) override
    {
        return index == 0 ? static_cast<Processor*> (midiChain.get()) : index == 1 ? gain.get() : nullptr;
    }

    const Processor* getChildProcessor (int index) const override
    {
        return index == 0 ? static_cast<const Processor*> (midiChain.get()) : index == 1 ? gain.get() : nullptr;
    }

    int getNumChildProcessors() const override                  { return 2; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override
    {
        Processor::prepareToPlay (sampleRate, samplesPerBlock);
        midiChain->prepareToPlay (sampleRate, samplesPerBlock);
    }

    /** The chain's steps for one block, as the sound generator drives them. */
    void renderBlock (KobuEventBuffer& events, int numSamples)
    {
        midiChain->renderNextEventBuffer (events, numSamples);
    }

    MidiProcessorChain& getMidiChain()                          { return *midiChain; }
    TestModule& getGain()                                       { return *gain; }

    /** Adds a processor of a test type through the chain's handler and returns it. */
    TestMidiProcessor* addMidiProcessor (const juce::Identifier& type, const juce::String& id)
    {
        auto* factory = midiChain->getFactoryType();
        auto* p = dynamic_cast<TestMidiProcessor*> (factory->createProcessor (factory->getProcessorTypeIndex (type), id));
        midiChain->getHandler()->add (p, nullptr);
        return p;
    }

private:
    std::unique_ptr<MidiProcessorChain> midiChain;
    std::unique_ptr<TestModule> gain;
};

//==============================================================================
/** Records the notifications of a chain handler with the child count at the time. */
class RecordingChainListener : public Chain::Handler::Listener
{
public:
    struct Record
    {
        EventType type;
        Processor* processor;
        int numChildrenAtTheTime;
    };

    explicit RecordingChainListener (Chain::Handler& h) : handler (h) {}

    void processorChanged (EventType type, Processor* p) override
    {
        records.push_back ({ type, p, handler.getNumProcessors() });
    }

    Chain::Handler& handler;
    std::vector<Record> records;
};

/** Records the notifications of a module's delete listener. */
class RecordingDeleteListener : public Processor::DeleteListener
{
public:
    void processorDeleted (Processor* p) override     { deleted.push_back (p->getId().toStdString()); }
    void rebuildRequested (bool force) override       { rebuilds.push_back (force); }

    std::vector<std::string> deleted;
    std::vector<bool> rebuilds;
};

/** Takes every message out of the main controller's console. */
inline std::vector<std::pair<int, std::string>> takeConsoleMessages (MainController& mc)
{
    std::vector<std::pair<int, std::string>> result;

    mc.getConsoleHandler().takeMessages ([&result] (const MainController::CodeHandler::ConsoleMessage& m)
    {
        result.emplace_back (m.level, m.text.toStdString());
    });

    return result;
}

/** The ids of a chain's children, in order. */
inline std::vector<std::string> childIds (const Processor& p)
{
    std::vector<std::string> ids;

    for (int i = 0; i < p.getNumChildProcessors(); ++i)
        ids.push_back (p.getChildProcessor (i)->getId().toStdString());

    return ids;
}

/** The XML text of a tree, for exact comparisons of property order and values. */
inline std::string toXml (const juce::ValueTree& v)
{
    return v.toXmlString().replace ("\r\n", "\n").toStdString();
}

/** Makes a timestamped event. */
inline KobuEvent makeEvent (KobuEvent::Type type, int channel, int number, int timestamp, uint16_t eventId = 0)
{
    KobuEvent e (type, (uint8_t) channel, (uint8_t) number, 100);
    e.setTimestamp (timestamp);
    e.setEventId (eventId);
    return e;
}

/** A fixture with a main controller; modules made by the tests are destroyed before it. */
class ModuleTreeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        mc.setMainSynthChain (nullptr);
    }

    MainController mc;
};

} // namespace kobu::test
