/*
 * Collects console messages from any thread in a bounded queue and hands them to a consumer, with
 * a separate counter deciding when an old one is dropped.
 */
#include "frontend/controller/CodeHandler.h"

#include "core/modules/Processor.h"

namespace kobu
{

CodeHandler::CodeHandler (MainController& o)
    : owner (o)
{
    juce::ignoreUnused (owner);
}

CodeHandler::~CodeHandler()
{
    clearDispatchableReferences();
}

void CodeHandler::addConsoleMessage (const juce::String& text, int level, const Processor* p)
{
    ConsoleMessage m;
    m.level = level;
    m.processor = const_cast<Processor*> (p);
    m.text = text;

    // A failed push leaves the counter alone. With 8192 waiting, a successful one raises it to
    // 8193, and dropping one message brings it back to 8192.
    if (! messages.push (std::move (m)))
        return;

    // Nobody may ever read the console: beyond the bound an old message makes room.
    if (numMessages.fetch_add (1) >= maxNumMessages && messages.dropOne())
        numMessages.fetch_sub (1);
}

void CodeHandler::takeMessages (const std::function<void (const ConsoleMessage&)>& f)
{
    messages.callForEachElement ([this, &f] (ConsoleMessage& m)
    {
        numMessages.fetch_sub (1);

        if (f)
            f (m);

        return MultithreadedQueueHelpers::ReturnStatus::ok;
    });
}

} // namespace kobu
