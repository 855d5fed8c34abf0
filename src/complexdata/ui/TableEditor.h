#pragma once

#include "complexdata/Table.h"
#include "complexdata/ui/ComplexDataEditorComponent.h"
#include "complexdata/ui/TextClipboard.h"
#include "update/ui/CopyPasteTarget.h"
#include "update/ui/DummyProfiledComponent.h"

#include <functional>
#include <memory>
#include <vector>

namespace kobu
{

/** Shows a table as a curve through draggable points and edits it with the mouse.

    A left click on an empty place adds a point (snapped to the snap values when it lies
    within the snap width of one); dragging a point moves it (the first and last points only
    vertically, shift keeps any point's x); a right click, a command click or a double click
    deletes a middle point; the curve of a segment is bent by dragging its handle (when the
    handles are shown), by right-dragging on the segment or, when asked for, with the mouse
    wheel. A double click on a handle makes its segment straight again.

    Each edit reaches the table at once. While a point is dragged only the table's points are
    replaced; its look-up values are refilled when the gesture ends. When the table has an
    undo manager, every addition, every drag step of a point and every change of a curve is
    an undoable action of its own (grouping them into transactions is the business of the
    undo manager's owner); an action whose editor is gone does nothing. Deletions (right
    click, command click, double click), a double click that straightens a segment and a
    paste are not undoable.

    The points (TableEditor::DragPoint) and the ruler (TableEditor::Ruler) are child components:
    the editor draws its background, the curve, the curve handles and the value label, the
    points draw themselves over it and the ruler over them. The editor hears the mouse events
    of its points as their mouse listener.

    A click gives the editor the keyboard focus; while it has it, command+C copies the table's
    text form to the clipboard and command+V pastes one (CopyPasteTarget).

    The editor draws through TableEditor::LookAndFeelMethods: those of the look-and-feel given
    with setEditorLookAndFeel() or of the component's look-and-feel, else its own defaults
    (two styles, chosen by customColours). The position that the audio side looked up last is
    drawn as a vertical ruler.

    An editor made without a table edits a table of its own (a SampleLookupTable with the two
    default points), so it is usable as soon as it exists; it keeps that table for its whole
    life. When the table it shows is destroyed it draws "No table". Message thread only; events
    that the table sends from other threads are handed to the message thread.
*/
class TableEditor : public ComplexDataEditorComponent,
                    public juce::SettableTooltipClient,
                    public CopyPasteTarget,
                    public Table::Listener,
                    public dummy::DummyProfiledComponent
{
public:
    /** The editor starts at this size; owners lay it out as they need. */
    static constexpr int defaultWidth = 256;
    static constexpr int defaultHeight = 128;

    enum ColourIds
    {
        backgroundColourId = 0x400,
        lineColourId,
        fillColourId,
        rulerColourId,
        labelTextColourId,
        labelBackgroundColourId
    };

    /** Told about the gestures on the points and curves, so that an owner can show values. */
    class EditListener
    {
    public:
        virtual ~EditListener() = default;

        /** The position is the point's top-left corner in editor pixels, x and y its value. */
        virtual void pointDragStarted (juce::Point<int>, float, float) {}
        virtual void pointDragEnded() {}
        virtual void pointDragged (juce::Point<int>, float, float) {}

        /** The position lies between the segment's two points; the value is its new curve. */
        virtual void curveChanged (juce::Point<int>, float) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (EditListener)
    };

    /** The drawing of the editor; the defaults are the editor's own look. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        virtual bool shouldClosePath()                      { return true; }
        virtual void drawTableBackground (juce::Graphics&, TableEditor&, juce::Rectangle<float> area, double rulerPosition);
        virtual void drawTablePath (juce::Graphics&, TableEditor&, juce::Path& p, juce::Rectangle<float> area, float lineThickness);
        virtual void drawTablePoint (juce::Graphics&, TableEditor&, juce::Rectangle<float> point, bool isEdge, bool isHover, bool isDragged);
        virtual void drawTableMidPoint (juce::Graphics&, TableEditor&, juce::Rectangle<float> handle, bool isHover, bool isDragged);
        virtual void drawTableRuler (juce::Graphics&, TableEditor&, juce::Rectangle<float> area, float lineThickness, double rulerPosition);
        virtual void drawTableValueLabel (juce::Graphics&, TableEditor&, juce::Font f, const juce::String& text, juce::Rectangle<int> box);

        /** The pixels (editor coordinates) that change when the ruler moves from one position
            to another: the editor repaints these and nothing else. The default holds the
            default ruler at both positions; a drawing that reaches further, or that draws
            other parts by the position, names its own.
        */
        virtual juce::RectangleList<int> getTableRulerRepaintArea (TableEditor&, juce::Rectangle<float> area, float lineThickness,
                                                                   double oldPosition, double newPosition);
    };

    /** The editor's own look-and-feel: the default methods. */
    class KobuTableLookAndFeel : public juce::LookAndFeel_V3,
                                 public LookAndFeelMethods
    {
    };

    /** How the editor edits; owners set the fields directly or from a JSON object. */
    struct EditSettings
    {
        bool useMouseWheelForCurve = false;
        float snapWidth = 10.0f;          ///< catch distance of the snap values, in pixels
        bool syncStartEnd = false;        ///< dragging an edge point gives the other edge the same height
        bool allowSwap = false;           ///< a point may pass its neighbours
        float fixLeftEdge = -1.0f;        ///< from -0.5 on the first point does not move
        float fixRightEdge = -1.0f;       ///< from -0.5 on the last point does not move
        int numSteps = -1;                ///< the grid of the snap values (see applyJSON()); -1 none
        int midPointSize = 0;             ///< side of the curve handles; 0: none
        int dragPointSize = 14;
        int endPointSize = 20;
        float margin = 0.0f;
        bool closePath = true;

        /** Takes the keys present in the object ("snapWidth", ...) and keeps the rest. Then,
            while the step count (taken now or before) is not -1, the snap values are replaced:
            n >= 1 gives 0, 1/n ... 1, any other count clears them.
        */
        void applyJSON (const juce::var& settings, juce::Array<float>& snapValues);
    };

    /** One point as the editor shows it (normalised, y up): a child component
        (complexdata/ui/TableEditorDragPoint.h).
    */
    class DragPoint;

    /** The position line over the points (complexdata/ui/TableEditorRuler.h). */
    class Ruler;

    /** Edits a table of its own until it is given another one. */
    TableEditor();

    /** Edits the table, or a table of its own when none is given; the undo manager (when
        given) becomes the edited table's.
    */
    explicit TableEditor (juce::UndoManager* undoManager, Table* table = nullptr);
    ~TableEditor() override;

    /** Edits another table (null: none); the ruler moves to where that table was looked up
        last.
    */
    void setEditedTable (Table* t);
    Table* getEditedTable() const noexcept;

    /** Edits the object when it is a table; null or an object of another kind changes nothing. */
    void setComplexDataUIBase (ComplexDataUIBase* newData) override;

    void addEditListener (EditListener* l);
    void removeEditListener (EditListener* l);

    //==============================================================================
    EditSettings settings;
    juce::Array<float> snapValues;
    bool customColours = false;
    bool showValueLabel = true;
    float lineThickness = 2.0f;

    /** The value label's text for a point; defaults to getPointValueText(). */
    std::function<juce::String (float, float)> popupTextFunction;

    /** The table's two value texts joined by " | ". */
    juce::String getPointValueText (float x, float y) const;

    /** The exact modifier flags (juce::ModifierKeys raw flags) with which the wheel bends a
        curve while useMouseWheelForCurve is set; without them the wheel goes to the parent.
    */
    void setWheelModifiers (int modifierFlags) noexcept     { curveWheelModifiers = modifierFlags; }
    int getWheelModifiers() const noexcept                  { return curveWheelModifiers; }
    bool takesWheelWith (const juce::ModifierKeys& mods) const noexcept
    {
        return mods.getRawFlags() == curveWheelModifiers;
    }

    /** The clipboard of copy and paste (the desktop's unless set). */
    void setClipboard (TextClipboard& c) noexcept           { clipboard = &c; }

    /** "Table Data". */
    juce::String getCopyTypeName() const override           { return "Table Data"; }

    /** The table's text form onto the clipboard (nothing without a table). */
    void copyToSystemClipboard() override;

    /** The table from the clipboard's text; a text that is no table changes nothing. */
    void pasteFromSystemClipboard() override;

    //==============================================================================
    /** The drawing area: the bounds inset by the margin. */
    juce::Rectangle<float> getDrawingArea() const;

    int getNumDragPoints() const noexcept                   { return dragPoints.size(); }
    const DragPoint& getDragPoint (int index) const         { return *dragPoints.getUnchecked (index); }

    /** The square of a point in editor pixels: the bounds of its component. */
    juce::Rectangle<float> getDragPointBounds (int index) const;

    /** The curve handles (segment index and area), rebuilt with the curve. */
    struct MidPointArea { int index; juce::Rectangle<float> area; };
    const std::vector<MidPointArea>& getMidPointAreas() const noexcept  { return midPointAreas; }

    /** The curve as drawn (editor pixels): the table's own path mapped onto the area. */
    const juce::Path& getCurvePath() const noexcept         { return path; }

    /** The columns (editor pixels) between the two points around the mouse while it moves
        over the editor; empty otherwise.
    */
    juce::Range<int> getHoveredSegment() const noexcept     { return hoveredSegment; }

    /** The value label's box for the point being dragged, or empty. */
    juce::Rectangle<int> getValueLabelBox() const;
    juce::Font getLabelFont() const                         { return font; }

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The ruler follows the table's looked-up position: only the columns it leaves and
        reaches are repainted.
    */
    void indexChanged (float position) override;

    /** The position the ruler is drawn at. */
    float getRulerPosition() const noexcept;
    const Ruler& getRuler() const noexcept                  { return *ruler; }

    /** Posts a rebuild of the points from the table to the message thread (from any thread,
        the message thread too); it is skipped when the editor is gone or a point is being
        dragged by then.
    */
    void graphHasChanged (int index) override;

private:
    struct TableAction;

    void refreshContent() override;
    LookAndFeelMethods& getMethods();

    /** Follows the table and shows it; the ruler stays where it is. */
    void attachTable (Table* t);

    juce::Point<float> toPixels (float nx, float ny) const;

    /** The index of the point whose component the child at this position is, or -1. */
    int findDragPointAt (juce::Point<int> p);
    int findMidPointAt (juce::Point<int> p) const;
    int findSegmentAt (int x) const;
    int snapX (int x) const;

    void rebuildDragPoints();

    /** Takes the point out of the editor. A point that a mouse button holds down stays a
        child, drawing nothing and taking no clicks, until that button is let go: the mouse
        sends the rest of its gesture (the drags and the release) to the component it pressed,
        and the editor hears them as that point's listener.
    */
    void discardDragPoint (int index);

    /** Deletes the discarded points that no button holds down any more (posted, so never
        from inside one of their own mouse callbacks).
    */
    void deleteReleasedPointsLater();

    /** Shows the point as a child, hears its mouse events and puts it at this index. */
    DragPoint* addDragPoint (DragPoint* p, int index);
    /** With undoable set and an undo manager on the table, these perform a TableAction,
        which calls them again, not undoable.
    */
    void createDragPoint (int x, int y, bool isStart, bool isEnd, bool undoable, float curve);
    void removeDragPoint (int index);
    void moveDragPoint (int index, int x, int y, bool undoable);
    void changeCurve (int x, int y, bool undoable, float delta);
    void updateTable (bool refill);
    void rebuildCurve();
    void moveRuler();

    juce::UndoManager* getUndoManagerOfTable() const;

    template <typename Fn> void callEditListeners (Fn&& fn);

    Table::Ptr ownTable;
    KobuTableLookAndFeel ownLookAndFeel;
    TextClipboard* clipboard = &TextClipboard::getSystemClipboard();

    int curveWheelModifiers = 0;
    std::atomic<bool> contentDirty { true };
    std::atomic<float> displayIndex { 0.0f };
    std::unique_ptr<Ruler> ruler;
    bool updatingTable = false;

    juce::Array<juce::WeakReference<EditListener>> editListeners;
    juce::Range<int> hoveredSegment;
    juce::Font font;
    juce::Path path;
    std::vector<MidPointArea> midPointAreas;
    juce::OwnedArray<DragPoint> dragPoints;
    juce::OwnedArray<DragPoint> discardedPoints;
    DragPoint* currentPoint = nullptr;
    int hoveredMidPoint = -1;
    int draggedMidPoint = -1;
    float lastDragY = 0.0f;


    JUCE_DECLARE_NON_COPYABLE (TableEditor)
};

} // namespace kobu
