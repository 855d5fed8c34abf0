#include "multipage/factory/ui/LambdaTask.h"

namespace kobu::multipage::factory
{

LambdaTask::LambdaTask (Dialog& d, int width, const juce::var& info)
    : BackgroundTask (d, width, info)
{
    if (auto* waitJob = dynamic_cast<WaitJob*> (job.get()))
        waitJob->jobFunction = performTaskStatic;
}

juce::Result LambdaTask::performTaskStatic (WaitJob& job)
{
    auto& state = job.state;
    const auto f = job.infoObject["Function"];
    juce::var::NativeFunction function;

    if (f.isMethod())
    {
        function = f.getNativeFunction();

        if (! function)
        {
            return job.simulateProgress ("Empty lambda, simulating...");
        }
    }
    else
    {
        const auto name = f.toString();

        // Called below, while the run holds the state.
        function = [&state, name] (const juce::var::NativeFunctionArgs& args)
        {
            juce::var result;
            state.callCustomCallback (name, args, &result);
            return result;
        };
    }

    const auto id = job.infoObject["ID"].toString();
    state.eventBroadcaster.sendMessage (juce::sendNotificationAsync, MessageType::ActionEvent, "Call lambda " + id);

    juce::var result;

    try
    {
        result = function (juce::var::NativeFunctionArgs (state.globalState, nullptr, 0));
    }
    catch (const juce::Result& r)
    {
        return r;
    }

    if (! result.isUndefined() && ! result.isVoid() && id.isNotEmpty())
        state.setGlobalProperty (juce::Identifier (id), result);

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
