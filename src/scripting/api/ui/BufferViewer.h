#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kobu
{

/** The watch table's graph popup: a live line graph of a buffer or of a list of numbers.

    It reads the watched value through its source function every refreshIntervalMs and
    repaints: a buffer shows its samples; a list (of lists, of objects) shows its numbers in
    the order a depth-first walk meets them, at most maxSamples of them. A value that is gone
    (the source gives void) leaves the last graph in place.

    Message thread only.
*/
class BufferViewer : public juce::Component,
                     private juce::Timer
{
public:
    /** Reads the watched value; void when it is gone. */
    using ValueSource = std::function<juce::var()>;

    static constexpr int refreshIntervalMs = 30;
    static constexpr int maxSamples = 1 << 16;
    static constexpr int defaultWidth = 700;
    static constexpr int defaultHeight = 500;

    BufferViewer (const juce::String& name, ValueSource source);
    ~BufferViewer() override;

    /** Reads the value now and repaints when the graph changed. */
    void refresh();

    void paint (juce::Graphics& g) override;

    /** The numbers the graph shows. */
    const juce::Array<float>& getSamples() const noexcept   { return samples; }

    /** The numbers of a value as the graph shows them (the target is cleared first). */
    static void collectSamples (const juce::var& value, juce::Array<float>& target);

private:
    void timerCallback() override                           { refresh(); }

    ValueSource source;
    juce::Array<float> samples;

    JUCE_DECLARE_NON_COPYABLE (BufferViewer)
};

} // namespace kobu
