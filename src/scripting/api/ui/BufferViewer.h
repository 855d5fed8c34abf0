#pragma once

#include "tools/debug/ApiProviderBase.h"
#include "ui/viewers/ZoomableDataViewer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kobu
{

/** The graph popup of a script value: a buffer, an array of numbers, nested arrays or an
    object whose properties are such values, plotted in a zoomable data viewer.

    Nested values are split into graphs: an array of arrays (or of buffers) and an object give
    one graph per element or property, labelled by the entry's child names; other arrays give
    one graph. One-element arrays and one-property objects are unwrapped first. Values that
    cannot be plotted (a number alone, a string, an array holding a string) wait, drawn as
    nothing.

    Made from a debug entry and the holder of its provider, the viewer plots the entry's value
    once and finds the entry again by its expression whenever the holder's entries are rebuilt
    (after a recompile). Made from a value source, it reads the source every 30 ms and plots
    again when the samples changed; a source that gives void leaves the last plot.

    Message thread only.
*/
class BufferViewer : public juce::Component,
                     public ApiProviderBase::ApiComponentBase,
                     private juce::Timer
{
public:
    /** Reads the watched value; void when it is gone. */
    using ValueSource = std::function<juce::var()>;

    static constexpr int refreshIntervalMs = 30;
    static constexpr int defaultWidth = 700;
    static constexpr int defaultHeight = 500;

    /** A viewer of the debug entry, found again through the holder (which may be null). */
    BufferViewer (DebugInformationBase* info, ApiProviderBase::Holder* holder);

    /** A viewer that follows a value source. Given the debug entry that the source reads
        and the holder of its provider, it also takes the entry's child names, and after the
        holder's entries were rebuilt it reads the entry of the same expression instead.
    */
    BufferViewer (const juce::String& name, ValueSource source, DebugInformationBase* entry = nullptr,
                  ApiProviderBase::Holder* holder = nullptr);

    ~BufferViewer() override;

    /** Takes the entry's expression, value and child names; does nothing for null. */
    void setFromDebugInformation (DebugInformationBase* info);

    void providerWasRebuilt() override;
    void providerCleared() override;

    /** One plotting step (the timer's): reads the source, if any, and plots a waiting value. */
    void refresh();

    void resized() override;

    ZoomableDataViewer& getDataViewer() noexcept                 { return *content; }

    /** The samples of the first graph. */
    juce::Array<float> getSamples() const;

    /** Whether the value can be plotted (elementOfArray: it is an element of an array). */
    static bool isPlottable (const juce::var& value, bool elementOfArray);

    /** Unwraps one-element arrays and one-property objects of the value. The arrays that it
        holds are shared with the script's own values: they are replaced, never changed.
    */
    static void simplify (juce::var& value);

private:
    void timerCallback() override                                { refresh(); }
    void addGraph (int index, const juce::String& graphName, const juce::var& v);
    juce::String childName (int i) const                         { return childNames[i]; }

    bool needsRebuild = true;
    juce::String name;
    juce::StringArray childNames;
    juce::var value;
    ValueSource source;
    juce::Array<float> lastSourceSamples;
    juce::ResizableCornerComponent corner { this, nullptr };
    std::unique_ptr<ZoomableDataViewer> content;

    JUCE_DECLARE_NON_COPYABLE (BufferViewer)
};

} // namespace kobu
