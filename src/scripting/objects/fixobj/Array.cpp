#include "scripting/objects/fixobj/Array.h"

#include "scripting/api/LambdaValueInformation.h"

namespace kobu::fixobj
{

namespace
{
    Array* asArray (ApiClass* o) noexcept  { return dynamic_cast<Array*> (o); }

    ObjectReference* asRecord (const juce::var& v) noexcept
    {
        return dynamic_cast<ObjectReference*> (v.getObject());
    }
}

Array::Array (ProcessorWithScriptingContent* processor, int numElementsToUse)
    : ConstScriptingObject (processor, 1),
      numElements (juce::jmax (0, numElementsToUse))
{
    addConstant ("length", numElements);

    registerMethod1 ("indexOf", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        auto* a = asArray (o);
        return a != nullptr ? a->indexOf (v) : -1;
    });

    registerMethod1 ("contains", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        auto* a = asArray (o);
        return a != nullptr && a->indexOf (v) != -1;
    });

    registerMethod1 ("fill", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* a = asArray (o))
            a->fill (v);

        return juce::var::undefined();
    });

    registerMethod0 ("clear", [] (ApiClass* o) -> juce::var
    {
        if (auto* a = asArray (o))
            a->clear();

        return juce::var::undefined();
    });

    registerMethod0 ("size", [] (ApiClass* o) -> juce::var
    {
        auto* a = asArray (o);
        return a != nullptr ? a->size() : 0;
    });
}

Array::~Array()
{
    elements.clear();
}

void Array::init (LayoutBase* factory)
{
    if (factory != nullptr)
    {
        items = factory->items;
        allocator = factory->allocator;
    }

    layoutHash = computeLayoutHash (items);
    elementSize = getObjectSize();
    totalSize = elementSize * numElements;

    if (totalSize > 0 && allocator != nullptr)
        data = allocator->allocate ((int) totalSize);

    elements.ensureStorageAllocated (numElements);

    for (int i = 0; i < numElements; ++i)
    {
        auto* element = new ObjectReference();
        element->init (this, data != nullptr ? data + i * elementSize : nullptr);
        elements.add (element);
    }
}

void Array::fill (const juce::var& value)
{
    auto* source = asRecord (value);

    for (auto* element : elements)
    {
        if (source != nullptr)
            element->copyFrom (*source);
        else if (element->isValid())
            element->resetToDefaults();
    }
}

void Array::clear()
{
    fill ({});
}

int Array::size() const
{
    return numElements;
}

int Array::indexOf (const juce::var& value) const
{
    auto* record = asRecord (value);

    if (record == nullptr || ! compareFunction)
        return -1;

    const auto n = juce::jmin (size(), elements.size());

    for (int i = 0; i < n; ++i)
        if (compareFunction (elements.getObjectPointerUnchecked (i), record) == 0)
            return i;

    return -1;
}

void Array::assign (int index, juce::var newValue)
{
    if (auto* source = asRecord (newValue))
        if (auto* element = elements[index].get())
            element->copyFrom (*source);
}

juce::var Array::getAssignedValue (int index) const
{
    if (auto* element = elements[index].get())
        return juce::var (element);

    return {};
}

int Array::getCachedIndex (const juce::var& indexExpression) const
{
    return (int) indexExpression;
}

void Array::writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces)
{
    const juce::String lineBreak = allOnOneLine ? juce::String (" ") : juce::String (out.getNewLineString());
    const juce::String indent = allOnOneLine ? juce::String() : juce::String::repeatedString (" ", juce::jmax (0, indentLevel));

    out << indent << "[" << lineBreak;

    const auto n = juce::jmin (getNumElementsToWrite(), elements.size());

    for (int i = 0; i < n; ++i)
    {
        elements.getObjectPointerUnchecked (i)->writeAsJSON (out, indentLevel + 1, allOnOneLine, maximumDecimalPlaces);

        if (i < n - 1)
            out << ",";
    }

    out << indent << "]" << lineBreak;
}

juce::Identifier Array::getObjectName() const
{
    static const juce::Identifier name ("FixObjectArray");
    return name;
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> Array::getChildElement (int index)
{
    if (! juce::isPositiveAndBelow (index, numElements))
        return nullptr;

    return new LambdaValueInformation (AssignableObject::IndexedValue (*this, index),
                                       juce::Identifier ("%PARENT%[" + juce::String (index) + "]"),
                                       {}, 4, getLocation());
}

} // namespace kobu::fixobj
