#include "scripting/processors/JavascriptMidiProcessor.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/presets/ModuleTreeWalk.h"
#include "frontend/controller/MainController.h"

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
}

JavascriptMidiProcessor::~JavascriptMidiProcessor()
{
    masterReference.clear();
}

juce::ValueTree JavascriptMidiProcessor::storeAsValueTree() const
{
    auto v = MidiProcessor::storeAsValueTree();

    if (auto* c = getScriptingContent())
        v.addChild (c->exportAsValueTree(), -1, nullptr);

    return v;
}

void JavascriptMidiProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    MidiProcessor::restoreFromValueTree (v);

    const auto contentTree = v.getChildWithName ("Content");

    auto* c = getScriptingContent();

    if (c == nullptr || ! contentTree.isValid())
        return;

    // Without a script engine to build the controls, the stored ones stand in for them.
    for (const auto& control : contentTree)
    {
        const auto id = control.getProperty ("id").toString();

        if (control.hasType ("Control") && id.isNotEmpty() && c->getComponent (id).id.isEmpty())
        {
            const auto type = control.getProperty ("type").toString();
            c->addComponent (juce::Identifier (type.isNotEmpty() ? type : juce::String ("ScriptSlider")), id,
                             control.getProperty ("value"));
        }
    }

    c->restoreControlValuesFromTree (contentTree);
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

JavascriptMidiProcessor* JavascriptMidiProcessor::findFirstInModuleTree (MainController* mc)
{
    if (mc == nullptr)
        return nullptr;

    for (auto& p : ModuleTreeWalk::collect (mc->getMainSynthChain()))
        if (auto* jmp = dynamic_cast<JavascriptMidiProcessor*> (p.get()))
            if (jmp->isFront())
                return jmp;

    return nullptr;
}

} // namespace kobu
