#include "scripting/api/ScriptingApiMessage.h"

#include "core/events/KobuEvent.h"

namespace kobu::ScriptingApi
{

namespace
{
    juce::String describe (const char* method)
    {
        return "Message." + juce::String (method) + "()";
    }

    /** The event of the callback that runs now; a script error naming the method outside one. */
    const KobuEvent& readEvent (ApiClass* o, const char* method)
    {
        if (auto* m = dynamic_cast<Message*> (o))
            if (auto* e = m->getReadOnlyEvent())
                return *e;

        throw describe (method) + " can only be called in a MIDI callback";
    }

    /** The event that the script may change; a script error when it may not. */
    KobuEvent& changeEvent (ApiClass* o, const char* method)
    {
        if (auto* m = dynamic_cast<Message*> (o))
        {
            if (auto* e = m->getWritableEvent())
                return *e;

            if (m->getReadOnlyEvent() != nullptr)
                throw describe (method) + ": the event can't be changed in a deferred callback";
        }

        throw describe (method) + " can only be called in a MIDI callback";
    }
} // namespace

Message::Message (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0)
{
    registerMethod0 ("getNoteNumber", [] (ApiClass* o) { return juce::var (readEvent (o, "getNoteNumber").getNoteNumber()); });
    registerMethod0 ("getVelocity", [] (ApiClass* o) { return juce::var (readEvent (o, "getVelocity").getVelocity()); });
    registerMethod0 ("getControllerNumber", [] (ApiClass* o) { return juce::var (readEvent (o, "getControllerNumber").getControllerNumber()); });
    registerMethod0 ("getControllerValue", [] (ApiClass* o) { return juce::var (readEvent (o, "getControllerValue").getControllerValue()); });
    registerMethod0 ("getChannel", [] (ApiClass* o) { return juce::var (readEvent (o, "getChannel").getChannel()); });
    registerMethod0 ("isArtificial", [] (ApiClass* o) { return juce::var (readEvent (o, "isArtificial").isArtificial()); });

    registerMethod1 ("ignoreEvent", [] (ApiClass* o, const juce::var& shouldBeIgnored)
    {
        changeEvent (o, "ignoreEvent").ignoreEvent ((bool) shouldBeIgnored);
        return juce::var();
    });

    registerMethod1 ("setNoteNumber", [] (ApiClass* o, const juce::var& n)
    {
        changeEvent (o, "setNoteNumber").setNoteNumber (juce::jlimit (0, 127, (int) n));
        return juce::var();
    });

    registerMethod1 ("setVelocity", [] (ApiClass* o, const juce::var& v)
    {
        changeEvent (o, "setVelocity").setVelocity (juce::jlimit (0, 127, (int) v));
        return juce::var();
    });

    registerMethod1 ("setAllNotesOffCallback", [] (ApiClass* o, const juce::var& f)
    {
        if (auto* m = dynamic_cast<Message*> (o))
            m->setAllNotesOffCallback (f);

        return juce::var();
    });
}

Message::~Message() = default;

juce::Identifier Message::getObjectName() const
{
    static const juce::Identifier name ("Message");
    return name;
}

void Message::setAllNotesOffCallback (const juce::var& f)
{
    if (f.isVoid() || f.isUndefined())
    {
        allNotesOffCallback.reset();
        return;
    }

    auto holder = std::make_unique<WeakCallbackHolder> (getScriptProcessor(), this, f, 0);

    if (! holder->isValid())
        throw juce::String ("Message.setAllNotesOffCallback(): the argument is not a function");

    allNotesOffCallback = std::move (holder);
}

bool Message::callAllNotesOffCallback()
{
    if (allNotesOffCallback == nullptr || ! allNotesOffCallback->isValid() || allNotesOffCallback->getEngine() == nullptr)
        return false;

    allNotesOffCallback->callSync (nullptr, 0);
    return true;
}

} // namespace kobu::ScriptingApi
