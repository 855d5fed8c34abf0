#include "scripting/objects/ScriptDisplayBufferSource.h"

#include "scripting/objects/ScriptRingBuffer.h"

namespace kobu::ScriptingObjects
{

ScriptDisplayBufferSource::ScriptDisplayBufferSource (ProcessorWithScriptingContent* processor, brel::ExternalDataHolder* h)
    : ConstScriptingObject (processor, 0),
      holder (h)
{
    registerMethod1 ("getDisplayBuffer", [] (ApiClass* o, const juce::var& index) -> juce::var
    {
        auto* s = dynamic_cast<ScriptDisplayBufferSource*> (o);
        return s != nullptr ? s->getDisplayBuffer ((int) index) : juce::var();
    });
}

ScriptDisplayBufferSource::~ScriptDisplayBufferSource() = default;

juce::var ScriptDisplayBufferSource::getDisplayBuffer (int index)
{
    auto* h = holder.get();

    // Compared unsigned: a negative index is outside too.
    if (h == nullptr || (unsigned) index >= (unsigned) h->getNumDataObjects (brel::ExternalData::DataType::DisplayBuffer))
        return {};

    return juce::var (new ScriptRingBuffer (getScriptProcessor(), index, h));
}

} // namespace kobu::ScriptingObjects
