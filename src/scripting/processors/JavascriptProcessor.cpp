#include "scripting/processors/JavascriptProcessor.h"

#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/SnippetDocument.h"

namespace kobu
{

JavascriptProcessor::JavascriptProcessor (MainController* mc)
    : scriptController (mc)
{
    juce::ignoreUnused (scriptController);
}

JavascriptProcessor::~JavascriptProcessor() = default;

KobuJavascriptEngine& JavascriptProcessor::createScriptEngine()
{
    scriptEngine.reset();
    scriptEngine = std::make_unique<KobuJavascriptEngine> (this, scriptController);
    return *scriptEngine;
}

JavascriptProcessor::SnippetDocument* JavascriptProcessor::getSnippet (const juce::Identifier& callbackId) const
{
    for (auto* d : callbacks)
        if (d->getCallbackName() == callbackId)
            return d;

    return nullptr;
}

juce::Result JavascriptProcessor::compileScript (const std::function<void (const juce::Result&)>& onCompiled)
{
    ++numCompilations;

    const auto result = juce::Result::ok();

    if (onCompiled)
        onCompiled (result);

    return result;
}

void JavascriptProcessor::addCallback (const juce::Identifier& callbackId, const juce::String& parameterNames)
{
    callbacks.add (new SnippetDocument (callbackId, parameterNames));
}

//==============================================================================
ProcessorWithScriptingContent::ProcessorWithScriptingContent (MainController* mc)
    : contentController (mc)
{
    juce::ignoreUnused (contentController);
}

ProcessorWithScriptingContent::~ProcessorWithScriptingContent()
{
    masterReference.clear();
}

void ProcessorWithScriptingContent::createContent()
{
    content = std::make_unique<Content>();
}

//==============================================================================
namespace scriptContentIds
{
    const juce::Identifier Content ("Content");
    const juce::Identifier Control ("Control");
    const juce::Identifier type ("type");
    const juce::Identifier id ("id");
    const juce::Identifier value ("value");
} // namespace scriptContentIds

int ProcessorWithScriptingContent::Content::getNumComponents() const
{
    const juce::ScopedLock sl (lock);
    return components.size();
}

void ProcessorWithScriptingContent::Content::addComponent (const juce::Identifier& type, const juce::String& id,
                                                           const juce::var& value, bool saveInPreset)
{
    const juce::ScopedLock sl (lock);

    for (auto& c : components)
    {
        if (c.id == id)
        {
            c = { type, id, value, saveInPreset };
            return;
        }
    }

    components.add ({ type, id, value, saveInPreset });
}

ProcessorWithScriptingContent::Content::Component ProcessorWithScriptingContent::Content::getComponent (const juce::String& id) const
{
    const juce::ScopedLock sl (lock);

    for (const auto& c : components)
        if (c.id == id)
            return c;

    return {};
}

bool ProcessorWithScriptingContent::Content::setComponentValue (const juce::String& id, const juce::var& value)
{
    const juce::ScopedLock sl (lock);

    for (auto& c : components)
    {
        if (c.id == id)
        {
            c.value = value;
            return true;
        }
    }

    return false;
}

juce::var ProcessorWithScriptingContent::Content::getComponentValue (const juce::String& id) const
{
    return getComponent (id).value;
}

juce::ValueTree ProcessorWithScriptingContent::Content::exportAsValueTree() const
{
    using namespace scriptContentIds;

    juce::ValueTree v (scriptContentIds::Content);
    const juce::ScopedLock sl (lock);

    for (const auto& c : components)
    {
        if (! c.saveInPreset)
            continue;

        juce::ValueTree child (Control);
        child.setProperty (type, c.type.toString(), nullptr);
        child.setProperty (scriptContentIds::id, c.id, nullptr);
        child.setProperty (value, c.value, nullptr);
        v.addChild (child, -1, nullptr);
    }

    return v;
}

void ProcessorWithScriptingContent::Content::restoreControlValuesFromTree (const juce::ValueTree& contentTree)
{
    using namespace scriptContentIds;

    const juce::ScopedLock sl (lock);

    for (auto& c : components)
    {
        if (! c.saveInPreset)
            continue;

        for (const auto& child : contentTree)
        {
            if (child.hasType (Control) && child.getProperty (scriptContentIds::id).toString() == c.id)
            {
                if (child.hasProperty (value))
                    c.value = child.getProperty (value);

                break;
            }
        }
    }
}

} // namespace kobu
