#pragma once

#include "complexdata/Table.h"
#include "ui/midi/SimpleMidiViewer.h"

#include <memory>
#include <vector>

namespace kobu
{

class TableEditor;

/** The "CC Viewer" overlay: the note strip of the player's current track with lanes of MIDI
    controller curves laid over it.

    Every controller met in the sequence gets a table (a flat line at 0 with one point per
    controller event); a click opens a menu of the controllers that shows or hides their
    lanes. The lanes share the height equally, right of a label strip 30 pixels wide that
    names their controllers. The tables are the viewer's own: editing a lane does not change
    the sequence.
*/
class SimpleCCViewer : public juce::Component,
                       public MidiPlayerBaseType
{
public:
    /** The curve of one controller. */
    struct CCTable : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<CCTable>;

        int controllerNumber = -1;
        SampleLookupTable table;
    };

    explicit SimpleCCViewer (MidiPlayer* player);
    ~SimpleCCViewer() override;

    int getOverlayHeight() const override                   { return 200; }

    void sequenceLoaded (KobuMidiSequence::Ptr) override    { rebuildControllerTables(); }
    void sequencesCleared() override                        { rebuildControllerTables(); }

    /** Reads the controllers of the current sequence into the tables (a table is made for
        each new controller; the others are reset to a flat line first).
    */
    void rebuildControllerTables();

    /** Shows or hides the lane of the table at the index of getControllerTables(). */
    void toggleLane (int tableIndex);

    const juce::ReferenceCountedArray<CCTable>& getControllerTables() const noexcept { return controllerTables; }
    int getNumLanes() const noexcept                        { return (int) laneEditors.size(); }
    TableEditor* getLaneEditor (int index) const;
    SimpleMidiViewer& getNoteViewer() noexcept              { return noteViewer; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    int getControllerOfLane (int laneIndex) const;
    int getLaneOfTable (const CCTable& t) const;

    SimpleMidiViewer noteViewer;
    juce::ReferenceCountedArray<CCTable> controllerTables;
    std::vector<std::unique_ptr<TableEditor>> laneEditors;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SimpleCCViewer)
    JUCE_DECLARE_NON_COPYABLE (SimpleCCViewer)
};

} // namespace kobu
