#include "nodegraph/ScriptMethodTable.h"

namespace vantra
{

ScriptMethodTable::ScriptMethodTable (const juce::Identifier& name, int numConstants)
    : objectName (name),
      maxNumConstants (juce::jmax (0, numConstants))
{
}

bool ScriptMethodTable::addMethod (const juce::Identifier& name, int numArguments, Method method)
{
    if (! juce::isPositiveAndNotGreaterThan (numArguments, maxArguments) || ! method)
        return false;

    auto& table = tables[(size_t) numArguments];

    if (table.size() >= maxMethodsPerTable)
        return false;

    table.add ({ name, std::move (method) });
    return true;
}

bool ScriptMethodTable::addConstant (const juce::Identifier& name, const juce::var& value)
{
    if (constants.size() >= maxNumConstants || constants.contains (name))
        return false;

    constants.set (name, value);
    return true;
}

const ScriptMethodTable::Entry* ScriptMethodTable::find (const juce::Identifier& name, int numArguments) const
{
    if (! juce::isPositiveAndNotGreaterThan (numArguments, maxArguments))
        return nullptr;

    for (const auto& e : tables[(size_t) numArguments])
        if (e.name == name)
            return &e;

    return nullptr;
}

juce::var ScriptMethodTable::call (const juce::Identifier& name, std::initializer_list<juce::var> args) const
{
    return call (name, args.begin(), (int) args.size());
}

juce::var ScriptMethodTable::call (const juce::Identifier& name, const juce::var* args, int numArgs) const
{
    if (auto* e = find (name, numArgs))
        return e->method (args);

    return {};
}

int ScriptMethodTable::getNumArguments (const juce::Identifier& name) const
{
    for (int n = 0; n <= maxArguments; ++n)
        if (find (name, n) != nullptr)
            return n;

    return -1;
}

juce::StringArray ScriptMethodTable::getMethodNames() const
{
    juce::StringArray names;

    for (const auto& table : tables)
        for (const auto& e : table)
            names.add (e.name.toString());

    return names;
}

juce::var ScriptMethodTable::getConstant (const juce::Identifier& name) const
{
    if (auto* v = constants.getVarPointer (name))
        return *v;

    return {};
}

} // namespace vantra
