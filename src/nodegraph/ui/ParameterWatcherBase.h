#pragma once

#include <vector>

namespace vantra
{

/** The watched parameter values of an editor that shows several parameters of its node (the
    multi-parameter control editors): a second base of such an editor, after its component
    base.

    At the start of every tick the editor polls (checkWatchedParameters) and repaints only
    when a watched value changed. The values are read through the nearest ParameterSourceObject
    among the editor's parents and stored and compared as floats; a NaN always counts as a
    change.

    @code
    struct blend_editor : public VantraExtraComponent<mothernode>, public ParameterWatcherBase
    {
        blend_editor (mothernode* o, kobu::PooledUIUpdater* u) : VantraExtraComponent (o, u)
        {
            const int watched[] = { 0, 1, 2 };
            setWatchedParameters (watched, 3);
        }

        void timerCallback() override { if (checkWatchedParameters()) repaint(); }
    };
    @endcode

    Message thread only.
*/
class ParameterWatcherBase
{
public:
    struct Entry
    {
        int parameterIndex = 0;
        int changed = 0;        // 1 once a poll stored a new value; never reset
        float value = 0.0f;
    };

    ParameterWatcherBase() = default;
    virtual ~ParameterWatcherBase() = default;

    /** Watches these parameter indexes, in order (repeats kept), each at 0; not ready. */
    void setWatchedParameters (const int* indexes, int numIndexes);

    /** Reads every watched value from the editor's parameter source (the object must also be
        a juce::Component); true when any changed. Without a source, or with nothing watched,
        nothing changes. Marks the watcher ready.
    */
    bool checkWatchedParameters();

    /** The value of the first entry for the index; 0 before the first poll or when the index
        is not watched.
    */
    float getWatchedValue (int parameterIndex) const;

    bool isReady() const noexcept                           { return ready; }
    const std::vector<Entry>& getEntries() const noexcept   { return entries; }

private:
    bool ready = false;
    std::vector<Entry> entries;
};

} // namespace vantra
