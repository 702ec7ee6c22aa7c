/*
 * Forwards length, position and read calls to the wrapped source and adds up the bytes its reads
 * return. Seeking leaves the sum alone, so a caller takes the difference of two counts around a
 * read.
 */
#include "smartops/CountingInputStream.h"

CountingInputStream::CountingInputStream (std::unique_ptr<juce::InputStream> sourceStream)
    : source (std::move (sourceStream))
{
}

juce::int64 CountingInputStream::getTotalLength()
{
    return source->getTotalLength();
}

bool CountingInputStream::isExhausted()
{
    return source->isExhausted();
}

int CountingInputStream::read (void* destination, int maximumBytes)
{
    const int got = source->read (destination, maximumBytes);

    // A result of 0 or a negative error code leaves the count as it was.
    if (got > 0)
        delivered += got;

    return got;
}

juce::int64 CountingInputStream::getPosition()
{
    return source->getPosition();
}

bool CountingInputStream::setPosition (juce::int64 newPosition)
{
    return source->setPosition (newPosition);
}
