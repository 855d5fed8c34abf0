/*
 * Carries a message from one broadcaster to another. callSync runs the arguments through the
 * optional script function and hands the outcome to the receiver. Both ends are weak references:
 * without the receiver the call fails, while a missing sender merely leaves the function with a
 * void "this".
 */
#include "scripting/api/broadcaster/OtherBroadcasterTarget.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::OtherBroadcasterTarget::OtherBroadcasterTarget (ScriptBroadcaster& senderToUse, ScriptBroadcaster& receiverToUse,
                                                                   const juce::var& transformFunction, bool shouldBeSync,
                                                                   const juce::var& metadataValue)
    : TargetBase ({}, transformFunction, metadataValue),
      sync (shouldBeSync), sender (&senderToUse), receiver (&receiverToUse),
      transform (senderToUse.getScriptProcessor(), &senderToUse, transformFunction, senderToUse.getNumArguments())
{
    // An inline function written in the attach call may have no other owner, so the holder is told
    // to keep it alive.
    if (transform.isValid())
        transform.holdFunctionStrongly();
}

juce::Array<juce::var> ScriptBroadcaster::OtherBroadcasterTarget::createChildArray() const
{
    if (auto* r = receiver.get())
        return { juce::var (static_cast<ApiClass*> (r)) };

    return {};
}

juce::Result ScriptBroadcaster::OtherBroadcasterTarget::callSync (const juce::Array<juce::var>& arguments)
{
    auto* r = receiver.get();

    if (r == nullptr)
        return juce::Result::fail ("no broadcaster");

    if (transform.isValid() && transform.getEngine() != nullptr)
    {
        auto* s = sender.get();
        const juce::var thisValue = s != nullptr ? juce::var (static_cast<ApiClass*> (s)) : juce::var();
        // NativeFunctionArgs refers to the "this" value and points at the arguments without
        // copying them, so both must outlive the call below.
        const juce::var::NativeFunctionArgs args (thisValue, arguments.begin(), arguments.size());
        juce::var returned;

        const auto result = transform.callSyncWithArgs (args, &returned);

        // A failing function stops the message here: the receiver gets nothing and the sender sees
        // the error.
        if (result.failed())
            return result;

        // For the message (3, 4), a returned [7] is sent as [7], while a returned 7 or no return
        // value sends [3, 4]. The length of a returned array is not checked here.
        r->sendMessageInternal (returned.isArray() ? returned : juce::var (arguments), sync);
    }
    else
    {
        r->sendMessageInternal (juce::var (arguments), sync);
    }

    return r->getLastResult();
}

} // namespace kobu::ScriptingObjects
