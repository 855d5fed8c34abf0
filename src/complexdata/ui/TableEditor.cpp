#include "complexdata/ui/TableEditor.h"

#include "complexdata/ui/PathYAtX.h"
#include "complexdata/ui/TableEditorDragPoint.h"
#include "complexdata/ui/TableEditorRuler.h"
#include "complexdata/ui/TableEditorTableAction.h"
#include "identifiers/StaticTypefaces.h"
#include "update/SafeAsyncCall.h"

#include <cmath>

namespace kobu
{

//==============================================================================
void TableEditor::EditSettings::applyJSON (const juce::var& json, juce::Array<float>& snap)
{
    auto take = [&json] (const char* key, auto& field)
    {
        if (json.hasProperty (key))
            field = static_cast<std::decay_t<decltype (field)>> (json[key]);
    };

    take ("useMouseWheelForCurve", useMouseWheelForCurve);
    take ("snapWidth", snapWidth);
    take ("syncStartEnd", syncStartEnd);
    take ("allowSwap", allowSwap);
    take ("fixLeftEdge", fixLeftEdge);
    take ("fixRightEdge", fixRightEdge);
    take ("midPointSize", midPointSize);
    take ("dragPointSize", dragPointSize);
    take ("endPointSize", endPointSize);
    take ("margin", margin);
    take ("closePath", closePath);

    take ("numSteps", numSteps);

    // The stored step count, whether this object named it or an earlier one, gives the grid
    // again: a later snap list from elsewhere lasts until the next settings arrive.
    if (numSteps != -1)
    {
        snap.clearQuick();

        // Bounded: a stored count may be damaged.
        if (numSteps >= 1)
            for (int i = 0; i <= juce::jmin (numSteps, 4096); ++i)
                snap.add ((float) i / (float) juce::jmin (numSteps, 4096));
    }
}

//==============================================================================
TableEditor::TableEditor()
    : TableEditor (nullptr)
{
}

TableEditor::TableEditor (juce::UndoManager* undoManager, Table* table)
    : ComplexDataEditorComponent (Registration::ownListener),
      ownTable (new SampleLookupTable())
{
    font = StaticTypefaces::getDefaultFont (14.0f);
    setColour (backgroundColourId, juce::Colour (0x00000000));
    setColour (lineColourId, juce::Colour (0xffffffff));
    setColour (fillColourId, juce::Colour (0x33ffffff));
    setColour (rulerColourId, juce::Colour (0xffffffff));
    setColour (labelTextColourId, juce::Colour (0xdd000000));
    setColour (labelBackgroundColourId, juce::Colour (0xbbffffff));
    popupTextFunction = [this] (float x, float y) { return getPointValueText (x, y); };

    // Always on top: the points that come later stay below it.
    ruler = std::make_unique<Ruler> (*this);
    addAndMakeVisible (*ruler);

    takeCopyAndPasteKeys (*this);
    setSize (defaultWidth, defaultHeight);

    // The first weak references of the ruler and of the editor are made here, on the message
    // thread: a table event on another thread only copies them.
    const juce::WeakReference<Ruler> firstReference (ruler.get());
    const juce::WeakReference<ComplexDataEditorComponent> firstEditorReference (this);
    juce::ignoreUnused (firstReference, firstEditorReference);

    // Without a table of its owner's the editor is still usable: it edits its own.
    if (table == nullptr)
        table = ownTable.get();

    // A new editor's ruler starts at 0 and moves with the table's first display event.
    attachTable (table);

    if (undoManager != nullptr)
        table->setUndoManager (undoManager);
}

TableEditor::~TableEditor()
{
    setEditedTable (nullptr);
    currentPoint = nullptr;
    dragPoints.clear();
    discardedPoints.clear();
    ruler.reset();
}

void TableEditor::setEditedTable (Table* t)
{
    attachTable (t);

    // The ruler shows where the new table was looked up last.
    if (t != nullptr)
        moveRuler();
}

void TableEditor::attachTable (Table* t)
{
    contentDirty = true;
    currentPoint = nullptr;
    stopListeningTo (getEditedTable());
    listenTo (t);
    ComplexDataEditorComponent::setComplexDataUIBase (t);

    if (t != nullptr)
        displayIndex = t->getLastDisplayIndex();
}

Table* TableEditor::getEditedTable() const noexcept
{
    return getDataAs<Table>();
}

void TableEditor::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    // Only a table changes what the editor edits; an owner lets go of it with setEditedTable().
    if (auto* t = dynamic_cast<Table*> (newData))
        setEditedTable (t);
}

void TableEditor::addEditListener (EditListener* l)
{
    if (l != nullptr && ! editListeners.contains (l))
        editListeners.add (l);
}

void TableEditor::removeEditListener (EditListener* l)
{
    editListeners.removeAllInstancesOf (l);
}

template <typename Fn>
void TableEditor::callEditListeners (Fn&& fn)
{
    // A copy: a listener may remove itself (or another) while it is told.
    const auto listeners = editListeners;

    for (const auto& l : listeners)
        if (auto* listener = l.get())
            fn (*listener);
}

juce::String TableEditor::getPointValueText (float x, float y) const
{
    if (auto* t = getEditedTable())
        return t->getXValueText (x) + " | " + t->getYValueText (y);

    return juce::String (x, 2) + " | " + juce::String (y, 2);
}

//==============================================================================
void TableEditor::indexChanged (float position)
{
    displayIndex = position;

    // At once on the message thread; from another thread one posted move, which shows the
    // latest position.
    SafeAsyncCall::callOnMessageThread (*ruler, &Ruler::movePosted, [] (Ruler& r) { r.editor.moveRuler(); });
}

float TableEditor::getRulerPosition() const noexcept
{
    return ruler->value;
}

void TableEditor::moveRuler()
{
    const float position = displayIndex.load();

    if (position == ruler->value || ! std::isfinite (position))
        return;

    // Only the ruler moves: the pixels it leaves and the pixels it reaches are repainted, not
    // the curve and the points around it. The ruler covers the editor, so its pixels are the
    // editor's.
    const auto area = getMethods().getTableRulerRepaintArea (*this, getDrawingArea(), lineThickness, (double) ruler->value, (double) position);
    ruler->value = position;

    for (const auto& r : area)
        ruler->repaint (r);
}

void TableEditor::graphHasChanged (int)
{
    // Every change posts its own rebuild, also on the message thread: the editor that wrote
    // the change (a drag, a click, a paste) has finished with its points when the rebuild runs,
    // and a drag that is still going on keeps its points.
    juce::WeakReference<ComplexDataEditorComponent> safeEditor (this);

    juce::MessageManager::callAsync ([safeEditor]
    {
        if (auto* e = dynamic_cast<TableEditor*> (safeEditor.get()); e != nullptr && e->currentPoint == nullptr)
        {
            e->rebuildDragPoints();
            e->rebuildCurve();
        }
    });
}

void TableEditor::refreshContent()
{
    // Never while a point is dragged (the table's own change events of the drag) nor for the
    // change that the editor itself writes.
    if (currentPoint != nullptr || updatingTable || ! contentDirty.exchange (false))
        return;

    rebuildDragPoints();
    rebuildCurve();
}

TableEditor::LookAndFeelMethods& TableEditor::getMethods()
{
    return findMethods<LookAndFeelMethods> (ownLookAndFeel);
}

//==============================================================================
juce::Rectangle<float> TableEditor::getDrawingArea() const
{
    const float m = settings.margin;
    return { m, m, juce::jmax (0.0f, (float) getWidth() - 2.0f * m), juce::jmax (0.0f, (float) getHeight() - 2.0f * m) };
}

juce::Point<float> TableEditor::toPixels (float nx, float ny) const
{
    const auto a = getDrawingArea();
    return { nx * a.getWidth() + a.getX(), (1.0f - ny) * a.getHeight() + a.getY() };
}

juce::Rectangle<float> TableEditor::getDragPointBounds (int index) const
{
    auto* p = dragPoints[index];
    return p != nullptr ? p->getBounds().toFloat() : juce::Rectangle<float>();
}

int TableEditor::findDragPointAt (juce::Point<int> p)
{
    // The child that a click there reaches, from the top: the ruler lets clicks through, and
    // a point made later lies over the earlier ones.
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* child = getChildComponent (i);

        if (auto* hit = child->getComponentAt (p - child->getPosition()))
            return dragPoints.indexOf (dynamic_cast<DragPoint*> (hit));
    }

    return -1;
}

int TableEditor::findMidPointAt (juce::Point<int> p) const
{
    for (const auto& m : midPointAreas)
    {
        const auto& r = m.area;

        if ((float) p.x >= r.getX() && (float) p.y >= r.getY() && (float) p.x < r.getRight() && (float) p.y < r.getBottom())
            return m.index;
    }

    return -1;
}

int TableEditor::findSegmentAt (int x) const
{
    for (int i = 0; i + 1 < dragPoints.size(); ++i)
        if (dragPoints.getUnchecked (i)->getX() <= x && x <= dragPoints.getUnchecked (i + 1)->getX())
            return i;

    return -1;
}

int TableEditor::snapX (int x) const
{
    const auto a = getDrawingArea();

    if (snapValues.isEmpty() || a.getWidth() <= 0.0f)
        return x;

    const float u = ((float) x - a.getX()) / a.getWidth();
    const float t = settings.snapWidth / a.getWidth();

    for (auto v : snapValues)
        if (u >= v - t && u < juce::jmax (v + t, v - t))
            return (int) (a.getX() + (float) (int) (a.getWidth() * v));

    return x;
}

//==============================================================================
void TableEditor::rebuildDragPoints()
{
    currentPoint = nullptr;

    for (int i = dragPoints.size(); --i >= 0;)
        discardDragPoint (i);

    auto* t = getEditedTable();

    if (t == nullptr)
        return;

    // The points keep the table's values as they are (not moved onto whole pixels), so an
    // edit of one point writes the others back unchanged.
    const auto points = t->getGraphPoints();
    const auto a = getDrawingArea();

    for (int i = 0; i < points.size(); ++i)
        addDragPoint (new DragPoint (*this, a, i == 0, i == points.size() - 1 && i != 0, points[i].x, points[i].y,
                                     juce::jlimit (0.0f, 1.0f, points[i].curve)), dragPoints.size());
}

void TableEditor::discardDragPoint (int index)
{
    std::unique_ptr<DragPoint> p (dragPoints.removeAndReturn (index));

    if (p == nullptr)
        return;

    if (currentPoint == p.get())
        currentPoint = nullptr;

    if (! p->isMouseButtonDown())
        return;

    // Deleted, it would take the release with it: the editor would never hear the end of the
    // gesture (and its edit listeners no pointDragEnded).
    p->setInterceptsMouseClicks (false, false);
    p->repaint();
    discardedPoints.add (p.release());
}

void TableEditor::deleteReleasedPointsLater()
{
    if (discardedPoints.isEmpty())
        return;

    juce::WeakReference<ComplexDataEditorComponent> safeEditor (this);

    juce::MessageManager::callAsync ([safeEditor]
    {
        if (auto* e = dynamic_cast<TableEditor*> (safeEditor.get()))
            for (int i = e->discardedPoints.size(); --i >= 0;)
                if (! e->discardedPoints.getUnchecked (i)->isMouseButtonDown())
                    e->discardedPoints.remove (i);
    });
}

TableEditor::DragPoint* TableEditor::addDragPoint (DragPoint* p, int index)
{
    dragPoints.insert (index, p);
    addAndMakeVisible (p);
    p->addMouseListener (this, false);
    return p;
}

void TableEditor::createDragPoint (int x, int y, bool isStart, bool isEnd, bool undoable, float curve)
{
    if (auto* um = getUndoManagerOfTable(); undoable && um != nullptr)
    {
        um->perform (new TableAction (*this, TableAction::Add, -1, x, y, -1, -1, curve, -1.0f));
        return;
    }

    const auto a = getDrawingArea();

    if (a.isEmpty())
        return;

    // A press in the margin makes a point on the edge of the area, never outside 0 ... 1.
    auto* p = new DragPoint (*this, a, isStart, isEnd,
                             juce::jlimit (0.0f, 1.0f, ((float) x - a.getX()) / a.getWidth()),
                             juce::jlimit (0.0f, 1.0f, 1.0f - ((float) y - a.getY()) / a.getHeight()),
                             juce::jlimit (0.0f, 1.0f, curve));

    int insertAt = 0;

    while (insertAt < dragPoints.size() && dragPoints.getUnchecked (insertAt)->normalisedX <= p->normalisedX)
        ++insertAt;

    // Between the edge points.
    if (! isStart && ! isEnd && dragPoints.size() >= 2)
        insertAt = juce::jlimit (1, dragPoints.size() - 1, insertAt);

    if (! isStart && ! isEnd)
        currentPoint = nullptr;

    addDragPoint (p, insertAt);
}

void TableEditor::removeDragPoint (int index)
{
    auto* p = dragPoints[index];

    if (p == nullptr || p->isStart || p->isEnd)
        return;

    discardDragPoint (index);
    updateTable (true);
    rebuildCurve();
}

void TableEditor::moveDragPoint (int index, int x, int y, bool undoable)
{
    auto* p = dragPoints[index];

    if (p == nullptr || p->area.isEmpty())
        return;

    if (auto* um = getUndoManagerOfTable(); undoable && um != nullptr)
    {
        const auto c = p->getPixelCentre();
        um->perform (new TableAction (*this, TableAction::Drag, index, x, y, c.x, c.y, 0.0f, 0.0f));
        return;
    }

    const auto a = p->area;

    if (! p->isStart && ! p->isEnd)
        p->normalisedX = ((float) x - a.getX()) / a.getWidth();

    p->normalisedY = 1.0f - ((float) y - a.getY()) / a.getHeight();
    p->updatePosition();
    updateTable (false);
    rebuildCurve();
}

void TableEditor::changeCurve (int x, int y, bool undoable, float delta)
{
    if (dragPoints.size() < 2 || ! std::isfinite (delta))
        return;

    const int i = findSegmentAt (x);

    if (i < 0)
        return;

    if (auto* um = getUndoManagerOfTable(); undoable && um != nullptr)
    {
        um->perform (new TableAction (*this, TableAction::Curve, -1, x, y, x, y, delta, -delta));
        return;
    }

    auto* left = dragPoints.getUnchecked (i);
    auto* right = dragPoints.getUnchecked (i + 1);

    // Dragging up bends rising and falling segments the same way.
    if (left->normalisedY > right->normalisedY)
        delta = -delta;

    right->curve = juce::jlimit (0.0f, 1.0f, right->curve + 0.1f * delta);
    updateTable (true);
    rebuildCurve();
}

void TableEditor::updateTable (bool refill)
{
    std::stable_sort (dragPoints.begin(), dragPoints.end(),
                      [] (const DragPoint* a, const DragPoint* b) { return a->normalisedX < b->normalisedX; });

    for (int i = 0; i < dragPoints.size(); ++i)
    {
        auto* p = dragPoints.getUnchecked (i);
        const bool start = i == 0;
        const bool end = i == dragPoints.size() - 1 && i != 0;

        // A point that becomes an edge (or stops being one) takes the other size.
        if (p->isStart != start || p->isEnd != end)
        {
            p->isStart = start;
            p->isEnd = end;
            p->updatePosition();
        }
    }

    auto* t = getEditedTable();

    if (t == nullptr)
        return;

    juce::Array<Table::GraphPoint> points;

    for (auto* p : dragPoints)
        points.add ({ p->normalisedX, p->normalisedY, p->curve });

    const juce::ScopedValueSetter<bool> svs (updatingTable, true);
    t->setGraphPoints (points, -1, juce::sendNotificationSync, refill);
    contentDirty = false;
}

void TableEditor::rebuildCurve()
{
    path.clear();
    midPointAreas.clear();

    auto* t = getEditedTable();
    const auto a = getDrawingArea();

    if (t == nullptr || a.isEmpty())
    {
        repaint();
        return;
    }

    // The table's own curve, in the unit square; its bounds are always the whole square (the
    // table adds the four corners), so the mapping puts the square onto the area and the
    // default drawing frames and shades the area, not the part the curve covers.
    t->createPath (path, getMethods().shouldClosePath() && settings.closePath, settings.closePath);

    const auto bounds = path.getBounds();

    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        path.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                                 .scaled (a.getWidth() / bounds.getWidth(), a.getHeight() / bounds.getHeight())
                                 .translated (a.getX(), a.getY()));

    if (settings.midPointSize > 0)
    {
        const float s = (float) settings.midPointSize;

        for (int i = 0; i + 1 < dragPoints.size(); ++i)
        {
            const float d = dragPoints.getUnchecked (i + 1)->normalisedX - dragPoints.getUnchecked (i)->normalisedX;

            if (juce::roundToInt (a.getWidth() * d) < settings.midPointSize)
                continue;

            const float mx = a.getX() + (dragPoints.getUnchecked (i)->normalisedX + d * 0.5f) * a.getWidth();
            const float my = getPathYAtX (path, mx);
            midPointAreas.push_back ({ i, { mx - s * 0.5f, my - s * 0.5f, s, s } });
        }
    }

    repaint();
}

//==============================================================================
juce::UndoManager* TableEditor::getUndoManagerOfTable() const
{
    auto* t = getEditedTable();
    return t != nullptr ? t->getUndoManager() : nullptr;
}

//==============================================================================
void TableEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto pos = e.getEventRelativeTo (this).getPosition();
    hoveredMidPoint = findMidPointAt (pos);

    const int segment = findSegmentAt (pos.x);
    hoveredSegment = segment != -1 ? juce::Range<int> ((int) toPixels (dragPoints.getUnchecked (segment)->normalisedX, 0.0f).x,
                                                       (int) toPixels (dragPoints.getUnchecked (segment + 1)->normalisedX, 0.0f).x)
                                   : juce::Range<int>();

    setMouseCursor (hoveredMidPoint != -1 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void TableEditor::mouseExit (const juce::MouseEvent&)
{
    // The points note for themselves whether the mouse is over them.
    hoveredMidPoint = -1;
    hoveredSegment = {};
    repaint();
}

void TableEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || e.mods.isAltDown())
        return;

    const auto pos = e.getEventRelativeTo (this).position;
    const int handle = findMidPointAt (pos.toInt());

    if (handle != -1)
    {
        lastDragY = pos.y;
        draggedMidPoint = handle;
        repaint();
        return;
    }

    draggedMidPoint = -1;
    const int x = snapX (juce::roundToInt (pos.x));
    const int y = juce::roundToInt (pos.y);
    const int hit = findDragPointAt ({ x, y });

    if (e.mods.isRightButtonDown() || e.mods.isCommandDown())
    {
        if (hit != -1)
        {
            // Not undoable.
            removeDragPoint (hit);

            if (auto* t = getEditedTable())
                t->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationAsync, true);
        }

        lastDragY = pos.y;
    }
    else if (hit != -1)
    {
        auto* p = dragPoints.getUnchecked (hit);
        currentPoint = p;
        const auto b = p->getPosition();
        callEditListeners ([&] (EditListener& l) { l.pointDragStarted (b, p->normalisedX, p->normalisedY); });
    }
    else
    {
        // The press adds a point; a later press drags it.
        createDragPoint (x, y, false, false, true, 0.5f);
    }

    updateTable (false);
    rebuildCurve();
}

void TableEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || e.mods.isAltDown())
        return;

    const auto ev = e.getEventRelativeTo (this);
    const auto down = ev.mouseDownPosition;
    const int dx = juce::roundToInt (down.x);
    const int dy = juce::roundToInt (down.y);
    int x = dx + juce::roundToInt (ev.position.x - down.x);
    int y = dy + juce::roundToInt (ev.position.y - down.y);
    const auto a = getDrawingArea();
    const float h = (float) juce::jmax (1, getHeight());

    if (draggedMidPoint != -1)
    {
        const float v = (float) (int) ev.position.y;
        const float delta = v - lastDragY;
        lastDragY = v;

        auto* left = dragPoints[draggedMidPoint];
        auto* right = dragPoints[draggedMidPoint + 1];

        if (left == nullptr || right == nullptr)
            return;

        // A flat segment has no height to bend against: its curve stays.
        const float span = std::abs (right->normalisedY - left->normalisedY);

        if (span < 1.0e-4f)
            return;

        changeCurve (dx, y, true, delta / span / h * -6.0f);
        return;
    }

    if (currentPoint != nullptr)
    {
        const int index = dragPoints.indexOf (currentPoint);

        if ((currentPoint->isStart && settings.fixLeftEdge >= -0.5f)
            || (currentPoint->isEnd && settings.fixRightEdge >= -0.5f))
            return;

        if (e.mods.isShiftDown())
            x = dx;

        if (settings.allowSwap)
        {
            x = juce::jlimit ((int) a.getX() + 1, juce::jmax ((int) a.getX() + 1, (int) a.getRight() - 1), x);
        }
        else
        {
            const int last = dragPoints.size() - 1;
            const int lower = index <= 1 ? (int) a.getX() : dragPoints.getUnchecked (index - 1)->getPixelCentre().x;
            const int upper = index >= last - 1 ? (int) a.getRight() : dragPoints.getUnchecked (index + 1)->getPixelCentre().x;
            x = x < lower ? lower : juce::jmin (x, upper);
        }

        y = y < (int) a.getY() ? (int) a.getY() : juce::jmin (y, (int) a.getBottom());
        x = snapX (x);

        moveDragPoint (index, x, y, true);

        DragPoint* other = nullptr;

        if ((currentPoint->isStart || currentPoint->isEnd) && settings.syncStartEnd && dragPoints.size() > 1)
        {
            const int otherIndex = currentPoint->isStart ? dragPoints.size() - 1 : 0;
            other = dragPoints.getUnchecked (otherIndex);
            moveDragPoint (otherIndex, other->getPixelCentre().x, y, true);
        }

        callEditListeners ([&] (EditListener& l)
        {
            if (other != nullptr)
                l.pointDragged (other->getPosition(), other->normalisedX, other->normalisedY);

            l.pointDragged (currentPoint->getPosition(), currentPoint->normalisedX, currentPoint->normalisedY);
        });

        return;
    }

    if (e.mods.isRightButtonDown())
    {
        const float v = (float) (int) ev.position.y;
        const float delta = v - lastDragY;
        lastDragY = v;
        changeCurve (x, y, true, delta / h * -4.0f);
    }
}

void TableEditor::mouseUp (const juce::MouseEvent& e)
{
    deleteReleasedPointsLater();

    if (! isEnabled() || e.mods.isAltDown())
        return;

    draggedMidPoint = -1;
    currentPoint = nullptr;
    updateTable (true);
    rebuildCurve();
    callEditListeners ([] (EditListener& l) { l.pointDragEnded(); });
}

void TableEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const auto pos = e.getEventRelativeTo (this);
    const int handle = findMidPointAt (pos.getPosition());

    const bool straightens = handle != -1 && handle + 1 < dragPoints.size();

    if (straightens)
    {
        dragPoints.getUnchecked (handle + 1)->curve = 0.5f;
    }
    else
    {
        const int hit = findDragPointAt (pos.mouseDownPosition.roundToInt());

        if (hit != -1)
            removeDragPoint (hit);
    }

    // Neither the straightened segment nor the deleted point is undoable. Both reach the
    // lookup values at once (a deletion has refilled them already): the double click comes
    // after the release that ends the gesture, so nothing after it would refill them.
    updateTable (straightens);
    rebuildCurve();
}

void TableEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto passOn = [&]
    {
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
    };

    if (! settings.useMouseWheelForCurve)
    {
        passOn();
        return;
    }

    const int x = juce::roundToInt (e.getEventRelativeTo (this).position.x);
    const int segment = findSegmentAt (x);

    if (segment < 0 || ! takesWheelWith (e.mods))
    {
        passOn();
        return;
    }

    changeCurve (x, juce::roundToInt (e.getEventRelativeTo (this).position.y), true, wheel.deltaY);

    // The owner shows the new curve between the segment's two points.
    auto* left = dragPoints[segment];
    auto* right = dragPoints[segment + 1];

    if (left == nullptr || right == nullptr)
        return;

    const auto l = left->getPixelCentre();
    const auto r = right->getPixelCentre();
    const juce::Point<int> centre (juce::jmin (l.x, r.x) + std::abs (r.x - l.x) / 2,
                                   juce::jmin (l.y, r.y) + std::abs (r.y - l.y) / 2);
    const float newCurve = right->curve;
    callEditListeners ([&] (EditListener& el) { el.curveChanged (centre, newCurve); });
}

void TableEditor::resized()
{
    ruler->setBounds (getLocalBounds());

    if (getEditedTable() == nullptr)
        return;

    if (getWidth() > 0 && getHeight() > 0)
    {
        currentPoint = nullptr;
        rebuildDragPoints();
        rebuildCurve();
    }
}

//==============================================================================
void TableEditor::copyToSystemClipboard()
{
    if (auto* t = getEditedTable())
        clipboard->copyText (t->exportData());
}

void TableEditor::pasteFromSystemClipboard()
{
    auto* t = getEditedTable();

    if (t == nullptr)
        return;

    // A text that is no table changes nothing.
    if (t->restoreData (clipboard->getText()))
    {
        contentDirty = true;
        refreshContent();
    }
}

//==============================================================================
juce::Rectangle<int> TableEditor::getValueLabelBox() const
{
    if (currentPoint == nullptr || popupTextFunction == nullptr)
        return {};

    const auto a = getDrawingArea();
    const auto text = popupTextFunction (currentPoint->normalisedX, currentPoint->normalisedY);
    const int w = (int) std::ceil (font.getStringWidthFloat (text)) + 10;

    if (! (a.getWidth() > (float) w))
        return {};

    const int h = (int) font.getHeight() + 10;
    const auto c = currentPoint->getPixelCentre();
    const int m = (int) settings.margin;
    juce::Rectangle<int> box (c.x - w / 2, c.y - 20, w, h);

    auto limit = [m] (int v, int upper) { return v < m ? m : juce::jmin (v, upper); };
    box.setX (limit (box.getX(), (int) (settings.margin + a.getWidth() - (float) w)));
    box.setY (limit (box.getY(), (int) (settings.margin + a.getHeight() - (float) h)));
    return box;
}

void TableEditor::paint (juce::Graphics& g)
{
    if (getEditedTable() == nullptr)
    {
        g.setColour (juce::Colour (0x80ffffff));
        g.setFont (StaticTypefaces::getDefaultFont (14.0f));
        g.drawText ("No table", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    auto& m = getMethods();
    const auto a = getDrawingArea();
    const double rulerPosition = (double) ruler->value;

    m.drawTableBackground (g, *this, a, rulerPosition);
    m.drawTablePath (g, *this, path, a, lineThickness);

    for (const auto& mp : midPointAreas)
        m.drawTableMidPoint (g, *this, mp.area, mp.index == hoveredMidPoint, mp.index == draggedMidPoint);

    const auto box = getValueLabelBox();

    if (! box.isEmpty())
        m.drawTableValueLabel (g, *this, font, popupTextFunction (currentPoint->normalisedX, currentPoint->normalisedY), box);

    // The points and then the ruler draw themselves over this.
}

} // namespace kobu
