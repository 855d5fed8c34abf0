/*
 * Feeds script events to the offline render and reports back to a script function. addEvents()
 * fills the base class's event chunks, which have to be in place before the render consumes them;
 * callUpdateCallback() then wraps the channel buffers and the progress in an object for the
 * function.
 */
#include "scripting/api/engine/AudioRenderer.h"

#include "frontend/controller/MainController.h"
#include "scripting/objects/ScriptingMessageHolder.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <algorithm>
#include <vector>

namespace kobu
{

AudioRenderer::AudioRenderer (ProcessorWithScriptingContent* processor, const juce::var& function)
    : AudioRendererBase (ProcessorWithScriptingContent::getMainControllerOf (processor)),
      finishCallback (processor, nullptr, function, 1)
{
    // The strong hold keeps the function alive for the length of the render, even if the script
    // itself keeps no other reference to it.
    finishCallback.holdFunctionStrongly();
    finishCallback.setHighPriority (true);
    setPaced (true);
}

AudioRenderer::~AudioRenderer()
{
    // The thread calls this object's callUpdateCallback(): it must end before this part goes.
    signalThreadShouldExit();
    // The exit flag is set before the wake-up, so a waiting thread sees it at once; -1 waits
    // without a time limit.
    notify();
    waitForThreadToExit (-1);
}

void AudioRenderer::addEvents (const juce::var& eventList)
{
    std::vector<KobuEvent> events;

    if (auto* list = eventList.getArray())
    {
        events.reserve ((size_t) list->size());

        for (const auto& v : *list)
            if (auto* holder = dynamic_cast<ScriptingObjects::ScriptingMessageHolder*> (v.getObject()))
                events.push_back (holder->getMessage());
    }

    std::stable_sort (events.begin(), events.end(), [] (const KobuEvent& a, const KobuEvent& b)
    {
        return a.getTimestamp() < b.getTimestamp();
    });

    // Sorting covers one call only: a second call appends its events behind the earlier ones, so
    // events that must be in order belong in one list.
    auto& chunks = getEventBuffers();

    for (const auto& e : events)
    {
        auto* last = chunks.getLast();

        // A new chunk starts when none exists or the last is full, so bufferSize + 1 events fill
        // one chunk and put a single event in the next.
        if (last == nullptr || last->getNumUsed() >= KobuEventBuffer::bufferSize)
            last = chunks.add (new KobuEventBuffer());

        last->addEvent (e);
    }
}

void AudioRenderer::callUpdateCallback (bool isFinished, double progress)
{
    if (! finishCallback.isValid() || finishCallback.getEngine() == nullptr)
        return;

    juce::Array<juce::var> channels;

    for (auto* b : getChannelBuffers())
        channels.add (juce::var (b));

    auto* result = new juce::DynamicObject();
    result->setProperty ("channels", channels);
    result->setProperty ("finished", isFinished);
    result->setProperty ("progress", progress);

    // The var takes a counted reference to the new object, which is freed once the last reference
    // goes.
    juce::var argument (result);
    finishCallback.call (&argument, 1);
}

} // namespace kobu
