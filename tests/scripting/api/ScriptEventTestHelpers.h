#pragma once

// The script processor test with the tree prepared at 44.1 kHz, a note callback that runs a
// function the test sets ("action"), and helpers that run code inside that callback, point
// the "Message" object at an event of the test and take the events that the script added
// to the root's MIDI processor chain.

#include "ScriptApiTestHelpers.h"

#include <vector>

namespace kobu::test
{

class ScriptEventTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        mc.prepareToPlay (44100.0, 512);

        setCallback (Callback::onInit, "var result;\nvar action = function() {};\n" + extraInitCode());
        setCallback (Callback::onNoteOn, "function onNoteOn()\n{\n\tresult = action();\n}\n");
        ASSERT_TRUE (compile().r.wasOk());
    }

    /** Further onInit code of a derived test. */
    virtual juce::String extraInitCode() const                  { return {}; }

    /** Runs the body as the script's note callback of the event; the value it returns. */
    juce::var runInNoteOn (const juce::String& body, KobuEvent e)
    {
        run ("action = function()\n{\n" + body + "\n};");
        script->processKobuEvent (e);
        return get ("result");
    }

    /** A note-on of channel 1 at the timestamp. */
    static KobuEvent noteOnAt (int timestamp, int noteNumber = 64)
    {
        KobuEvent e (KobuEvent::Type::NoteOn, 1, (uint8_t) noteNumber, 100);
        e.setTimestamp (timestamp);
        return e;
    }

    /** Takes every event that scripts added to the root's MIDI chain, in timestamp order. */
    std::vector<KobuEvent> takeAddedEvents()
    {
        KobuEventBuffer sink;
        root->getMidiProcessorChain()->moveFutureEvents (sink, KobuEvent::maxTimestampValue + 1);
        return { sink.begin(), sink.end() };
    }

    /** Evaluates the expression with the Message object pointed at the events. */
    juce::var evalWithEvent (const juce::String& expression, KobuEvent* writable, const KobuEvent* readOnly,
                             juce::String* error = nullptr)
    {
        auto& m = *script->getMessageObject();
        m.setEvents (writable, readOnly);
        auto v = eval (expression, error);
        m.setEvents (nullptr, nullptr);
        return v;
    }

    /** Runs the statements with the Message object pointed at the events. */
    void runWithEvent (const juce::String& code, KobuEvent* writable, const KobuEvent* readOnly)
    {
        auto& m = *script->getMessageObject();
        m.setEvents (writable, readOnly);
        run (code);
        m.setEvents (nullptr, nullptr);
    }

    ScriptingApi::Synth& synth()                                { return *script->getSynthObject(); }
    ScriptingApi::Message& message()                            { return *script->getMessageObject(); }
    EventIdHandler& ids()                                       { return mc.getEventIdHandler(); }
};

} // namespace kobu::test
