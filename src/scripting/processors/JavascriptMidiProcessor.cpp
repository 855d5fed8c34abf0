#include "scripting/processors/JavascriptMidiProcessor.h"

#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/threading/ScopedBlockingByDesign.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/ScriptComponent.h"

namespace kobu
{

JavascriptMidiProcessor::JavascriptMidiProcessor (MainController* mc, const juce::String& id)
    : MidiProcessor (mc, id),
      JavascriptProcessor (mc),
      ProcessorWithScriptingContent (mc)
{
    addCallback ("onInit");
    addCallback ("onNoteOn");
    addCallback ("onNoteOff");
    addCallback ("onController");
    addCallback ("onTimer");
    addCallback ("onControl", "number value");

    createContent();

    messageObject = new ScriptingApi::Message (this);
    synthObject = new ScriptingApi::Synth (this);
}

JavascriptMidiProcessor::~JavascriptMidiProcessor()
{
    clearDispatchableReferences();
    releaseEngineAndContent();
    masterReference.clear();
}

float JavascriptMidiProcessor::getAttribute (int index) const
{
    if (auto* content = getScriptingContent())
        if (auto* c = content->getComponent (index))
            return (float) (double) c->getValue();

    return 1.0f;
}

float JavascriptMidiProcessor::getDefaultValue (int index) const
{
    if (auto* content = getScriptingContent())
        if (auto* c = content->getComponent (index))
            return (float) (double) c->getProperty ("defaultValue");

    return 0.0f;
}

void JavascriptMidiProcessor::setInternalAttribute (int index, float value)
{
    applyControlValue (index, value);
}

void JavascriptMidiProcessor::registerApiObjects()
{
    if (auto* engine = getScriptEngine())
    {
        engine->registerApiObject (messageObject.get());
        JavascriptProcessor::registerApiObjects();
        engine->registerApiObject (synthObject.get());
    }
}

void JavascriptMidiProcessor::processKobuEvent (KobuEvent& e)
{
    if (! e.isArtificial())
    {
        if (e.isNoteOn())
            synthObject->noteWasPressed (e.getNoteNumber());
        else if (e.isNoteOff())
            synthObject->noteWasReleased (e.getNoteNumber());
    }

    if (! isCompiledOK() || getScriptEngine() == nullptr)
        return;

    // The script thread runs code of this processor now: the event waits for the engine.
    if (isRunningScriptCode())
    {
        ++numBusyEvents;

        if (e.isNoteOnOrOff() || e.isController())
        {
            const auto scope = deferredFifo.write (1);

            if (scope.blockSize1 > 0)
                deferredEvents[(size_t) scope.startIndex1] = e;
            else
                ++numLostEvents;
        }

        return;
    }

    drainDeferredEvents();
    runEventCallback (e);
}

void JavascriptMidiProcessor::runEventCallback (KobuEvent& e) noexcept
{
    int index = -1;

    if (e.isNoteOn())
        index = onNoteOn;
    else if (e.isNoteOff())
        index = onNoteOff;
    else if (e.isController())
        index = onController;

    auto* engine = getScriptEngine();

    if (index < 0 || engine == nullptr)
        return;

    // The interpreter may allocate while it runs a callback: running the script's event
    // callbacks on the audio thread is what the script processor is for.
    const ScopedBlockingByDesign blocking ("script event callback");
    ++numEventCallbacks;
    messageObject->setCurrentEvent (&e);
    engine->runRootCallback (index, nullptr, 0, &getLastResultReference());
    messageObject->setCurrentEvent (nullptr);
}

void JavascriptMidiProcessor::drainDeferredEvents() noexcept
{
    while (deferredFifo.getNumReady() > 0)
    {
        KobuEvent waiting;

        {
            const auto scope = deferredFifo.read (1);
            waiting = deferredEvents[(size_t) scope.startIndex1];
        }

        runEventCallback (waiting);
    }

    if (const auto lost = numLostEvents.exchange (0); lost > 0)
    {
        const ScopedBlockingByDesign blocking ("console report of lost script events");

        if (auto* mc = getMainController())
        {
            mc->getConsoleHandler().addConsoleMessage (juce::String (lost) + " MIDI events met the busy script engine of "
                                                       + getId() + " and were lost: all notes are switched off",
                                                       MainController::CodeHandler::Error, this);
            mc->requestAllNotesOff();
        }
    }
}

juce::ValueTree JavascriptMidiProcessor::storeAsValueTree() const
{
    auto v = MidiProcessor::storeAsValueTree();
    saveScript (v);

    if (auto* c = getScriptingContent())
        v.addChild (c->exportAsValueTree(), -1, nullptr);

    return v;
}

void JavascriptMidiProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    restoreScript (v);
    MidiProcessor::restoreFromValueTree (v);
    restoreContent (v);
}

juce::ValueTree JavascriptMidiProcessor::exportInterfaceValues() const
{
    if (auto* c = getScriptingContent())
        return c->exportAsValueTree();

    return {};
}

void JavascriptMidiProcessor::restoreInterfaceValues (const juce::ValueTree& contentTree)
{
    if (auto* c = getScriptingContent())
        c->restoreControlValuesFromTree (contentTree);
}

JavascriptMidiProcessor* JavascriptMidiProcessor::findFrontInterfaceProcessor (MainController* mc)
{
    if (mc == nullptr)
        return nullptr;

    for (auto& p : ProcessorHelpers::collectUnderIteratorLock (mc->getMainSynthChain()))
        if (auto* jmp = dynamic_cast<JavascriptMidiProcessor*> (p.get()))
            if (jmp->isFront())
                return jmp;

    return nullptr;
}

} // namespace kobu
