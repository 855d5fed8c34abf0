#include "scripting/api/ScriptingApiMessage.h"

#include "core/events/KobuEvent.h"

namespace kobu::ScriptingApi
{

namespace
{
    /** The current event of the object; a script error naming the method outside a callback. */
    KobuEvent& currentEvent (ApiClass* o, const char* method)
    {
        if (auto* m = dynamic_cast<Message*> (o))
            if (auto* e = m->getCurrentEvent())
                return *e;

        throw juce::String ("Message." + juce::String (method) + "() can only be called in a MIDI callback");
    }
} // namespace

Message::Message (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0)
{
    registerMethod0 ("getNoteNumber", [] (ApiClass* o) { return juce::var (currentEvent (o, "getNoteNumber").getNoteNumber()); });
    registerMethod0 ("getVelocity", [] (ApiClass* o) { return juce::var (currentEvent (o, "getVelocity").getVelocity()); });
    registerMethod0 ("getControllerNumber", [] (ApiClass* o) { return juce::var (currentEvent (o, "getControllerNumber").getControllerNumber()); });
    registerMethod0 ("getControllerValue", [] (ApiClass* o) { return juce::var (currentEvent (o, "getControllerValue").getControllerValue()); });
    registerMethod0 ("getChannel", [] (ApiClass* o) { return juce::var (currentEvent (o, "getChannel").getChannel()); });
    registerMethod0 ("isArtificial", [] (ApiClass* o) { return juce::var (currentEvent (o, "isArtificial").isArtificial()); });

    registerMethod1 ("ignoreEvent", [] (ApiClass* o, const juce::var& shouldBeIgnored)
    {
        currentEvent (o, "ignoreEvent").ignoreEvent ((bool) shouldBeIgnored);
        return juce::var();
    });
}

Message::~Message() = default;

juce::Identifier Message::getObjectName() const
{
    static const juce::Identifier name ("Message");
    return name;
}

} // namespace kobu::ScriptingApi
