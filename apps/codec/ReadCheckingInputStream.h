#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace mavo::tool
{

/** An input stream that passes everything on to the stream it owns and notes a read that
    delivers fewer bytes than were asked for, once watching is switched on.

    JUCE's WAV and AIFF readers fill a short read with silence and report success, so a file
    cut off inside its sample data (or a header that promises more data than the file holds)
    reads as a shorter sound followed by silence. Within the sample data a sound file is read
    in whole frames that the header promises, so any short read there is damage.

    @code
    auto* checked = new ReadCheckingInputStream (file.createInputStream());
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (checked, true));
    checked->startWatching();        // the header has been read
    reader->read (&buffer, 0, n, 0, true, true);
    if (checked->hasReadShort()) ...  // the file ended early
    @endcode
*/
class ReadCheckingInputStream : public juce::InputStream
{
public:
    explicit ReadCheckingInputStream (std::unique_ptr<juce::InputStream> source);
    ~ReadCheckingInputStream() override;

    /** From now on a short read is noted. */
    void startWatching() noexcept                   { watching = true; }

    /** True once a read while watching delivered fewer bytes than were asked for. */
    bool hasReadShort() const noexcept              { return readShort; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<juce::InputStream> source;
    bool watching = false;
    bool readShort = false;

    JUCE_DECLARE_NON_COPYABLE (ReadCheckingInputStream)
};

} // namespace mavo::tool
