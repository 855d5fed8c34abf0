/*
 * Forwards each call to the owned source and answers as an empty, exhausted stream when there is
 * none; only read() adds something, a flag that stays set once raised.
 */
#include "ReadCheckingInputStream.h"

namespace mavo::tool
{

ReadCheckingInputStream::ReadCheckingInputStream (std::unique_ptr<juce::InputStream> s) : source (std::move (s)) {}

ReadCheckingInputStream::~ReadCheckingInputStream() = default;

juce::int64 ReadCheckingInputStream::getTotalLength()
{
    return source != nullptr ? source->getTotalLength() : 0;
}

bool ReadCheckingInputStream::isExhausted()
{
    return source == nullptr || source->isExhausted();
}

int ReadCheckingInputStream::read (void* destBuffer, int maxBytesToRead)
{
    const int numRead = source != nullptr ? source->read (destBuffer, maxBytesToRead) : 0;

    // Without a source numRead is 0, so a watched request for one byte or more counts as short
    // too.
    if (watching && numRead < maxBytesToRead)
        readShort = true;

    return numRead;
}

juce::int64 ReadCheckingInputStream::getPosition()
{
    return source != nullptr ? source->getPosition() : 0;
}

bool ReadCheckingInputStream::setPosition (juce::int64 newPosition)
{
    return source != nullptr && source->setPosition (newPosition);
}

} // namespace mavo::tool
