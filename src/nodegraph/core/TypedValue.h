#pragma once

#include "nodegraph/dsp/NoteEvent.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace brel::Types
{

/** A value of node data together with its type: a float, a double, an integer, a pointer, a
    block, nothing (void), or a whole KobuEvent.

    The type code of an event is its event type (1 "NoteOn" to 13 "ProgramChange"); the other
    kinds have the codes of TypeCode. The payload of a number is kept as raw bits and read
    according to the code, so a value made with an unassigned code still reads as an integer.

    @code
    getLiteralText (TypedValue::fromDouble (200.0));    // "200."
    getLiteralText (TypedValue::fromFloat (2.0f));      // "2.f"
    @endcode
*/
class TypedValue
{
public:
    enum TypeCode : uint8_t
    {
        Void = 0,
        Float = 16,
        Double = 32,
        Integer = 64,
        Block = 128,
        Pointer = 143
    };

    /** Void, with a zero payload. */
    TypedValue() noexcept = default;

    static TypedValue fromFloat (float value) noexcept;
    static TypedValue fromDouble (double value) noexcept;
    static TypedValue fromInteger (int32_t value) noexcept;
    static TypedValue fromPointer (uint64_t address) noexcept;
    static TypedValue block() noexcept;

    /** The event with its type as the type code. */
    static TypedValue fromEvent (const kobu::KobuEvent& event) noexcept;

    /** Any code with a raw payload (an event code gives an Empty event's fields). */
    static TypedValue withCode (uint8_t code, uint64_t rawPayload) noexcept;

    uint8_t getTypeCode() const noexcept                    { return code; }

    /** True for the codes 1 to 13. */
    bool isEvent() const noexcept                           { return code >= 1 && code <= 13; }

    float getFloat() const noexcept;
    double getDouble() const noexcept;
    int32_t getInteger() const noexcept;
    uint64_t getPointer() const noexcept                    { return payload; }

    /** The event of a value made with fromEvent(); an empty event otherwise. */
    const kobu::KobuEvent& getEvent() const noexcept;

private:
    uint8_t code = Void;
    uint64_t payload = 0;
    bool hasEvent = false;
    vantra::NoteEvent::Storage event {};
};

/** The value as a source-code literal:

    - an event: "KobuEvent(KobuEvent::TypeNoteOn,60,127,1)" (type, number, value, channel);
    - a float or a double: a whole number as its digits and a point ("200.", "2.f"), any
      other in the general format with six significant digits ("0.333333", "12.0004",
      "7.65432e+06"); a float ends in "f";
    - a block: "block()"; a pointer: "p0x" and its address in lower-case hexadecimal;
    - any other code (void and integers included): the payload as a 32-bit signed integer.
*/
juce::String getLiteralText (const TypedValue& value);

/** A number of node data as a source-code literal, by its type code: codes 16 (float) and 32
    (double) as decimals with a point and no trailing zeros ("5.", "0.25f", and "12." for
    12.0004: a fraction below a thousandth of a number above 10 is dropped; any other fraction
    in the general format with six significant digits, "0.333333", "1.5e-10"), any other code
    as a whole number ("7", "-3").
*/
juce::String formatValueAsLiteral (const juce::var& value, int typeCode);

} // namespace brel::Types
