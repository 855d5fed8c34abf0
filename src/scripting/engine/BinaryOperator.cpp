/*
 * Evaluates a two-operand node: evaluate fetches the operands left first, and combine picks one of
 * the virtual applyTo hooks from the types of both values. An operator type supplies the hooks it
 * supports; the defaults end in raiseTypeError. The buffer and DSP module helpers are not reached
 * from combine itself, but serve operators that accept such operands, and they change the data in
 * place.
 */
#include "scripting/engine/BinaryOperator.h"

#include "scripting/dsp/DspInstance.h"
#include "scripting/engine/NestingProbe.h"
#include "scripting/engine/Parser.h"
#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

bool RootObject::BinaryOperator::isNumberLike (const juce::var& v) noexcept
{
    // Integer literals are 64-bit values, so that kind is tested first.
    return v.isInt64() || v.isDouble() || v.isInt() || v.isBool() || v.isUndefined() || v.isVoid();
}

bool RootObject::BinaryOperator::processWithDspModule (const juce::var& module, const juce::var& data) const
{
    auto* instance = module.isObject() ? dynamic_cast<DspInstance*> (module.getObject()) : nullptr;

    // False tells the caller that nothing was processed, so it can still treat the operands in
    // another way.
    if (instance == nullptr || ! (data.isArray() || juce::VariantBuffer::isBuffer (data)))
        return false;

    try { instance->processBlock (data); }
    catch (const juce::String& message) { location.raiseError (message); }

    return true;
}

float RootObject::BinaryOperator::sanitisedFloat (const juce::var& v) noexcept
{
    // Narrowing comes before the check, because 1e-40 is a normal double but a denormal float, and
    // so has to end as 0.
    return juce::VariantBuffer::sanitise ((float) (double) v);
}

juce::var RootObject::BinaryOperator::evaluate (const Scope& s) const
{
    // Names and literals are read in place: when both operands are such, nothing runs between
    // the two reads, so neither value needs a copy.
    if (const auto* a = lhs->peek (s))
        if (const auto* b = rhs->peek (s))
            return combine (*a, *b);

    // This has to be an own copy: in `x + (x = 5)` the right side changes the variable after the
    // left was read.
    const auto a = lhs->evaluate (s);

    // The right operand is read last, so it can always be read in place.
    if (const auto* b = rhs->peek (s))
        return combine (a, *b);

    return combine (a, rhs->evaluate (s));
}

juce::var RootObject::BinaryOperator::combine (const juce::var& a, const juce::var& b) const
{
    // The common cases first: two values of the integer literals' kind, or doubles, told
    // apart by their types alone where that is possible.
    {
        // Both stay unset unless the read below succeeds, so they may be used only inside its
        // branch.
        juce::int64 x, y;

        if (NestingProbe::readInt64Pair (a, b, x, y))
            return applyToInts (x, y);

        double p, q;

        if (NestingProbe::readDoublePair (a, b, p, q))
            return applyToDoubles (p, q);
    }

    const auto aIsDouble = a.isDouble(), bIsDouble = b.isDouble();

    if (aIsDouble && bIsDouble)
        return applyToDoubles ((double) a, (double) b);

    if (! aIsDouble && ! bIsDouble && a.isInt64() && b.isInt64())
        return applyToInts ((juce::int64) a, (juce::int64) b);

    // Mixed kinds meet here: `true + 2` becomes applyToInts (1, 2), `1 + 2.5` becomes
    // applyToDoubles (1.0, 2.5), and undefined counts as 0.
    if (isNumberLike (a) && isNumberLike (b))
    {
        if (a.isDouble() || b.isDouble())
            return applyToDoubles ((double) a, (double) b);

        return applyToInts ((juce::int64) a, (juce::int64) b);
    }

    // Only the left operand is tested, so an array on the left of a text lands here, while a text
    // on the left of an array goes on to applyToStrings.
    if (a.isArray() || a.isObject())
        return applyToArrayOrObject (a, b);

    if (isNumberLike (a) && juce::VariantBuffer::isBuffer (b))
        return applyToArrayOrObject (a, b);

    return applyToStrings (a.toString(), b.toString());
}

juce::var RootObject::BinaryOperator::applyToArrayOrObject (const juce::var& a, const juce::var&) const
{
    raiseTypeError (a.isArray() ? "Array" : "Object");
}

juce::var RootObject::BinaryOperator::applyToBuffer (const juce::var& a, const juce::var& b, BufferOperation op) const
{
    auto* dest = juce::VariantBuffer::fromVar (a);

    if (dest == nullptr)
        raiseTypeError (a.isArray() ? "Array" : "Object");

    const auto n = dest->size();

    if (auto* source = juce::VariantBuffer::fromVar (b))
    {
        // Raised before the first write, so a mismatch leaves the left buffer unchanged.
        if (source->size() != n)
            location.raiseError ("Buffer size mismatch: " + juce::String (source->size()) + " vs. " + juce::String (n));

        if (n == 0)
            return a;

        auto* d = dest->getWritePointer();
        const auto* src = source->getReadPointer();

        switch (op)
        {
            case BufferOperation::add:       juce::FloatVectorOperations::add (d, src, n); break;
            case BufferOperation::subtract:  juce::FloatVectorOperations::subtract (d, src, n); break;
            case BufferOperation::multiply:  juce::FloatVectorOperations::multiply (d, src, n); break;
        }

        return a;
    }

    // Undefined is number-like and reads as 0, so multiplying by it silences the buffer. A text on
    // the right changes nothing and raises no error.
    if (isNumberLike (b) && n > 0)
    {
        const auto f = sanitisedFloat (b);
        auto* d = dest->getWritePointer();

        switch (op)
        {
            case BufferOperation::add:       juce::FloatVectorOperations::add (d, f, n); break;
            case BufferOperation::subtract:  juce::FloatVectorOperations::add (d, -f, n); break;
            case BufferOperation::multiply:  juce::FloatVectorOperations::multiply (d, f, n); break;
        }
    }

    return a;
}

void RootObject::BinaryOperator::raiseTypeError (const juce::String& typeName) const
{
    // Declared noreturn, so raiseError has to throw; hooks that end in this call return no value.
    location.raiseError (Parser::describeToken (operation) + " is not allowed on the " + typeName + " type");
}

} // namespace kobu
