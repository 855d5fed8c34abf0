/*
 * Turns a pointer into a program text into a byte offset, a line number or a thrown error.
 */
#include "scripting/engine/ScriptLocation.h"

#include "scripting/engine/Error.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::ScriptLocation::ScriptLocation (const juce::String& programText, const juce::String& file)
    : program (programText), externalFile (file), position (program.getCharPointer())
{
}

void RootObject::ScriptLocation::raiseError (const juce::String& message) const
{
    throw Error::fromLocation (*this, message);
}

int RootObject::ScriptLocation::getByteOffset() const noexcept
{
    // A default-constructed location has no position and reports -1.
    if (position.getAddress() == nullptr)
        return -1;

    return (int) (position.getAddress() - program.getCharPointer().getAddress());
}

int RootObject::ScriptLocation::getLine() const noexcept
{
    int line = 1;

    for (auto* p = program.getCharPointer().getAddress(); p < position.getAddress() && *p != 0; ++p)
        if (*p == '\n')
            ++line;

    return line;
}

} // namespace kobu
