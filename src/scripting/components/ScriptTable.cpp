#include "scripting/components/ScriptTable.h"

#include "complexdata/ExternalDataHolder.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingApi
{

Content::ScriptTable::ScriptTable (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName),
      table (new SampleLookupTable())
{
    setDefaultValue ("x", px);
    setDefaultValue ("y", py);
    setDefaultValue ("width", 200);
    setDefaultValue ("height", 50);
}

Content::ScriptTable::~ScriptTable()
{
    masterReference.clear();
}

bool Content::ScriptTable::registerAtParent (int index)
{
    auto* holder = dynamic_cast<brel::ExternalDataHolder*> (getScriptProcessor());
    auto* t = holder != nullptr && index >= 0 ? holder->getTable (index) : nullptr;

    if (t == nullptr)
        return false;

    table = t;
    return true;
}

float Content::ScriptTable::getTableValue (double position) const noexcept
{
    const auto x = std::isfinite (position) ? juce::jlimit (0.0, 1.0, position) : 1.0;
    table->setDisplayedPosition ((float) x);

    if (auto* lookup = dynamic_cast<SampleLookupTable*> (table.get()))
        return lookup->interpolatedLookup (x);

    return table->getInterpolatedValue ((float) x);
}

juce::ValueTree Content::ScriptTable::exportAsValueTree() const
{
    juce::ValueTree v ("Control");
    v.setProperty ("type", getObjectName().toString(), nullptr);
    v.setProperty ("id", getName().toString(), nullptr);
    v.setProperty ("value", table->exportData(), nullptr);
    return v;
}

void Content::ScriptTable::restoreFromValueTree (const juce::ValueTree& v)
{
    const auto text = v.getProperty ("value").toString();

    if (text.isEmpty() || ! table->restoreData (text))
        resetValueToDefault();
}

void Content::ScriptTable::resetValueToDefault()
{
    table->reset();
}

} // namespace kobu::ScriptingApi
