/*
 * Gives a script access to the points and the lookup values of a table that belongs to a holder.
 * Numbers for points are forced into 0 to 1 before they reach the table, whether they come one by
 * one or as an array. Reading a value goes through the static lookUp(), which works on any table
 * pointer, moves the display position and then interpolates under the table's data lock.
 */
#include "scripting/objects/ScriptTableData.h"

namespace kobu::ScriptingObjects
{

namespace
{
    Table* tableOfReference (ApiClass* o) noexcept
    {
        auto* r = dynamic_cast<ScriptTableData*> (o);
        return r != nullptr ? r->getTable() : nullptr;
    }

    // Limits to 0 to 1, so 1.5 becomes 1 and -0.2 becomes 0. Infinity and NaN both become 0, since
    // no limit would make a usable coordinate of NaN.
    float unitValue (const juce::var& v) noexcept
    {
        const auto f = (float) (double) v;
        return std::isfinite (f) ? juce::jlimit (0.0f, 1.0f, f) : 0.0f;
    }
}

ScriptTableData::ScriptTableData (ProcessorWithScriptingContent* processor, int index, brel::ExternalDataHolder* holder)
    : ScriptComplexDataReferenceBase (processor, index, DataType::Table, holder)
{
    registerMethod0 ("reset", [] (ApiClass* o) -> juce::var
    {
        if (auto* t = tableOfReference (o)) t->reset();
        return juce::var::undefined();
    });

    registerMethod2 ("addTablePoint", [] (ApiClass* o, const juce::var& x, const juce::var& y) -> juce::var
    {
        if (auto* t = tableOfReference (o)) t->addTablePoint (unitValue (x), unitValue (y));
        return juce::var::undefined();
    });

    registerMethod4 ("setTablePoint", [] (ApiClass* o, const juce::var& i, const juce::var& x,
                                          const juce::var& y, const juce::var& c) -> juce::var
    {
        if (auto* t = tableOfReference (o)) t->setTablePoint ((int) i, unitValue (x), unitValue (y), unitValue (c));
        return juce::var::undefined();
    });

    registerMethod1 ("getTableValueNormalised", [] (ApiClass* o, const juce::var& input) -> juce::var
    {
        // Needs no check for a missing table here: lookUp() accepts null and answers 0.
        auto* r = dynamic_cast<ScriptTableData*> (o);
        return r != nullptr ? juce::var ((double) r->getTableValueNormalised ((double) input)) : juce::var (0);
    });

    registerSharedMethod (SharedMethod::getCurrentlyDisplayedIndex);
    registerSharedMethod (SharedMethod::setDisplayCallback);
    registerSharedMethod (SharedMethod::setContentCallback);

    registerMethod1 ("setTablePointsFromArray", [] (ApiClass* o, const juce::var& points) -> juce::var
    {
        if (auto* r = dynamic_cast<ScriptTableData*> (o)) r->setTablePointsFromArray (points);
        return juce::var::undefined();
    });

    registerMethod0 ("getTablePointsAsArray", [] (ApiClass* o) -> juce::var
    {
        auto* r = dynamic_cast<ScriptTableData*> (o);
        return r != nullptr ? r->getTablePointsAsArray() : juce::var();
    });

    registerSharedMethod (SharedMethod::linkTo);
}

juce::Identifier ScriptTableData::getObjectName() const
{
    static const juce::Identifier name ("Table");
    return name;
}

float ScriptTableData::getTableValueNormalised (double input)
{
    return lookUp (getTable(), input);
}

float ScriptTableData::lookUp (Table* table, double input) noexcept
{
    // The cast gives null for a null table as well as for one of another kind, so one test covers
    // both.
    auto* t = dynamic_cast<SampleLookupTable*> (table);

    if (t == nullptr)
        return 0.0f;

    const auto position = std::isfinite (input) ? (float) input : 0.0f;
    t->setDisplayedPosition (position);

    // Held until the return, so that the pointer, the size and the values read through them belong
    // together while another thread may be rebuilding the table.
    const ReadWriteSpinLock::ScopedReadLock sl (t->getDataLock());
    const auto* values = t->getReadPointer();
    const auto size = t->getTableSize();

    if (values == nullptr || size < 2)
        return 0.0f;

    // A negative position would index before the values: it reads the first one.
    const auto p = juce::jmax (0.0, (double) position * (double) size * t->getLookupScale());

    // With 512 values and a lookup scale of 1, input 0.3 gives p = 153.6, so the result is 0.4 of
    // value 153 plus 0.6 of value 154. Input 1 gives p = 512 and takes this branch; without it,
    // values[i + 1] would read past the end.
    if (p >= (double) (size - 1))
        return values[size - 1];

    const auto i = (int) p;
    const auto f = (float) (p - i);
    return (1.0f - f) * values[i] + f * values[i + 1];
}

void ScriptTableData::setTablePointsFromArray (const juce::var& points)
{
    auto* t = getTable();
    auto* list = points.getArray();

    if (t == nullptr || list == nullptr)
        return;

    juce::Array<Table::GraphPoint> newPoints;

    for (const auto& element : *list)
    {
        auto* e = element.getArray();

        // An element that is not an array is dropped without a message and does not count towards
        // the two points needed.
        if (e == nullptr)
            continue;

        // A point of another length takes what it has; the rest is 0.
        if (e->size() != 3)
            reportSilently ("Illegal table point array (must be 3 elements)");

        Table::GraphPoint p;
        p.x = e->size() > 0 ? unitValue (e->getReference (0)) : 0.0f;
        p.y = e->size() > 1 ? unitValue (e->getReference (1)) : 0.0f;
        p.curve = e->size() > 2 ? unitValue (e->getReference (2)) : 0.0f;
        newPoints.add (p);
    }

    // Checked before the table is touched, so a list that is too short leaves the old points in
    // place.
    if (newPoints.size() < 2)
    {
        reportSilently ("You need at least 2 table points");
        return;
    }

    // The outer points are pinned to the ends of the input range, while their y and curve stay: x
    // values 0.2, 0.5, 0.8 become 0, 0.5, 1. First and last mean the order of the array, which is
    // not sorted here.
    newPoints.getReference (0).x = 0.0f;
    newPoints.getReference (newPoints.size() - 1).x = 1.0f;
    t->setGraphPoints (newPoints, juce::sendNotificationAsync);
}

juce::var ScriptTableData::getTablePointsAsArray() const
{
    auto* t = getTable();

    if (t == nullptr)
        return {};

    juce::Array<juce::var> result;

    // Each point becomes [x, y, curve], the order that setTablePointsFromArray() reads, so a
    // script can edit the result and pass it back.
    for (const auto& p : t->getGraphPoints())
        result.add (juce::Array<juce::var> { (double) p.x, (double) p.y, (double) p.curve });

    return result;
}

} // namespace kobu::ScriptingObjects
