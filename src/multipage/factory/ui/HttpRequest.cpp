#include "multipage/factory/ui/HttpRequest.h"

namespace kobu::multipage::factory
{

HttpRequest::HttpRequest (Dialog& d, int width, const juce::var& info)
    : BackgroundTask (d, width, info)
{
    if (auto* o = infoObject.getDynamicObject())
    {
        if (infoObject["Parameters"].toString().isEmpty())
            o->setProperty ("Parameters", "{}");

        if (infoObject["Code"].toString().isEmpty())
            o->setProperty ("Code", getDefaultCode());
    }

    if (auto* waitJob = dynamic_cast<WaitJob*> (job.get()))
        waitJob->jobFunction = performTaskStatic;
}

juce::String HttpRequest::getDefaultCode()
{
    return "function onResponse(status, obj)\n{\n\tif(status == 200)\n\t\treturn \"\";\n\telse\n\t\treturn \"some error\";\n};";
}

juce::Result HttpRequest::expandHeaders (const juce::String& headers, const State& state, juce::String& result)
{
    juce::StringArray lines;
    lines.addLines (headers);
    lines.removeEmptyStrings();

    juce::StringArray expanded;

    for (auto& line : lines)
    {
        const auto e = expandStateVariables (line, &state);

        if (e.containsAnyOf ("\r\n"))
            return juce::Result::fail ("The header " + line.upToFirstOccurrenceOf (":", false, false).trim().quoted()
                                       + " holds a line break");

        expanded.add (e);
    }

    result = expanded.joinIntoString ("\r\n");
    return juce::Result::ok();
}

juce::Result HttpRequest::performTaskStatic (WaitJob& job)
{
    auto& state = job.state;
    const auto& info = job.infoObject;

    if (state.isSandboxed())
        return juce::Result::ok();

    const auto network = [&job] (const juce::String& text) { job.logNetwork (text); };

    {
        const juce::ScopedLock sl (state.getJavascriptLock());
        auto& engine = state.createJavascriptEngine();
        const auto r = engine.execute (info["Code"].toString());

        if (r.failed())
            return job.abort (r.getErrorMessage());

        if (! engine.getRootObjectProperties().contains ("onResponse"))
            return juce::Result::fail ("no `onResponse()` function found");
    }

    const auto source = expandStateVariables (info["Source"].toString(), &state);
    auto url = source.isNotEmpty() && juce::URL::isProbablyAWebsiteURL (source) ? juce::URL (source) : juce::URL();

    // Parsed as written; only then are the values expanded, so that a typed value can never
    // add parameters of its own.
    juce::var parameters;
    const auto parsed = juce::JSON::parse (info["Parameters"].toString(), parameters);

    if (parsed.failed())
        return job.abort (parsed.getErrorMessage());

    if (auto* o = parameters.getDynamicObject())
    {
        for (auto& p : o->getProperties())
        {
            const auto value = p.value.isString() ? expandStateVariables (p.value.toString(), &state) : p.value.toString();
            url = url.withParameter (p.name.toString(), value);
        }
    }

    network (juce::JSON::toString (parameters, true, 15));

    juce::String headers;

    if (auto r = expandHeaders (info["ExtraHeaders"].toString(), state, headers); r.failed())
        return job.abort (r.getErrorMessage());

    network ("Calling " + url.toString (true));

    const auto t0 = juce::Time::getMillisecondCounter();
    int status = 0;

    auto stream = url.createInputStream (juce::URL::InputStreamOptions ((bool) info["UsePost"] ? juce::URL::ParameterHandling::inPostData
                                                                                               : juce::URL::ParameterHandling::inAddress)
                                             .withExtraHeaders (headers)
                                             .withConnectionTimeoutMs (5000)
                                             .withStatusCode (&status));

    if (stream == nullptr)
        return juce::Result::fail ("No connection");

    const auto answer = stream->readEntireStreamAsString();
    const auto t1 = juce::Time::getMillisecondCounter();
    network ("HTTP Return code " + juce::String (status) + ": " + juce::String (answer.length()) + "bytes ("
             + juce::String ((int) (t1 - t0)) + "ms)");

    if (auto r = handleAnswer (state, status, answer, (bool) info["ParseJSON"]); r.failed())
        return job.abort (r.getErrorMessage());

    return juce::Result::ok();
}

juce::Result HttpRequest::handleAnswer (State& state, int status, const juce::String& answer, bool parseJSON)
{
    juce::var value (answer);

    if (parseJSON)
    {
        const auto r = juce::JSON::parse (answer, value);

        if (r.failed())
            return r;
    }

    juce::var returned;
    juce::Result scriptResult = juce::Result::ok();

    {
        const juce::ScopedLock sl (state.getJavascriptLock());
        auto& engine = state.createJavascriptEngine();
        juce::var args[] = { juce::var (status), value };
        returned = engine.callFunction ("onResponse", juce::var::NativeFunctionArgs (juce::var(), args, 2), &scriptResult);
    }

    if (scriptResult.failed())
        return scriptResult;

    if (! returned.isVoid() && ! returned.isUndefined() && returned.toString().isNotEmpty())
        return juce::Result::fail (returned.toString());

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
