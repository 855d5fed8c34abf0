// The creation body of the factory of the built-in script processors, beside their classes
// (the factory itself is declared with the MIDI processor factory, which includes none of them).

#include "core/midi/MidiProcessorFactoryType.h"

#include "frontend/controller/MainController.h"
#include "scripting/hardcoded/Arpeggiator.h"
#include "scripting/hardcoded/CCSwapper.h"
#include "scripting/hardcoded/CCToNoteProcessor.h"
#include "scripting/hardcoded/ChannelFilterScriptProcessor.h"
#include "scripting/hardcoded/ChannelSetterScriptProcessor.h"
#include "scripting/hardcoded/LegatoProcessor.h"
#include "scripting/hardcoded/MuteAllScriptProcessor.h"
#include "scripting/hardcoded/ReleaseTriggerScriptProcessor.h"

#include <memory>

namespace kobu
{

namespace
{
    /** The processor of a row of the list, constructed (null for a row without a class). */
    std::unique_ptr<HardcodedScriptProcessor> constructProcessor (const juce::Identifier& type, MainController* mc,
                                                                  const juce::String& id, Processor* ownerSynth)
    {
        const auto is = [&type] (const char* name) { return type.toString() == name; };

        if (is ("LegatoWithRetrigger"))   return std::make_unique<LegatoProcessor> (mc, id, ownerSynth);
        if (is ("CCSwapper"))             return std::make_unique<CCSwapper> (mc, id, ownerSynth);
        if (is ("CC2Note"))               return std::make_unique<CCToNoteProcessor> (mc, id, ownerSynth);
        if (is ("ReleaseTrigger"))        return std::make_unique<ReleaseTriggerScriptProcessor> (mc, id, ownerSynth);
        if (is ("ChannelFilter"))         return std::make_unique<ChannelFilterScriptProcessor> (mc, id, ownerSynth);
        if (is ("ChannelSetter"))         return std::make_unique<ChannelSetterScriptProcessor> (mc, id, ownerSynth);
        if (is ("MidiMuter"))             return std::make_unique<MuteAllScriptProcessor> (mc, id, ownerSynth);
        if (is ("Arpeggiator"))           return std::make_unique<Arpeggiator> (mc, id, ownerSynth);

        return nullptr;
    }

    void addAsMpeListener (MainController* mc, HardcodedScriptProcessor& p)
    {
        if (auto* l = dynamic_cast<MidiControllerAutomationHandler::MPEData::Listener*> (&p))
            mc->getMidiControllerAutomationHandler().getMPEData().addListener (l);
    }
}

Processor* HardcodedScriptFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    const int position = typeIndex - firstOuterIndex;
    auto* owner = getOwnerProcessor();

    // The processors need their owner's main controller.
    if (! juce::isPositiveAndBelow (position, typeNames.size()) || owner == nullptr || owner->getMainController() == nullptr)
        return nullptr;

    auto* mc = owner->getMainController();
    const auto& entry = typeNames.getReference (position);
    auto p = constructProcessor (entry.type, mc, id, owner);

    if (p == nullptr)
    {
        mc->getConsoleHandler().addConsoleMessage ("The MIDI processor " + id + " can't be created: the type "
                                                       + entry.type.toString() + " is not part of this build.",
                                                   MainController::CodeHandler::Error, owner);
        return nullptr;
    }

    const auto type = entry.type.toString();

    {
        // The interface's watcher holds its notifications back while the module sets up.
        auto* content = p->getScriptingContent();
        const ValueTreeUpdateWatcher::ScopedDelay delay (content != nullptr ? content->getUpdateWatcher() : nullptr);

        // The legato processor builds no components: its onInit() only sets its note state.
        p->onInit();

        // The arpeggiator registers its own 16 parameter ids.
        if (type != "Arpeggiator")
            p->registerComponentsAsParameters();

        if (type == "ChannelFilter" || type == "ReleaseTrigger" || type == "Arpeggiator")
            addAsMpeListener (mc, *p);
    }

    p->setOwnerSynth (owner);
    return p.release();
}

} // namespace kobu
