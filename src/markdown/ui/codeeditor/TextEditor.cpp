#include "markdown/ui/codeeditor/TextEditor.h"

#include "markdown/ui/codeeditor/FullEditor.h"

namespace vesk
{

TextEditor::TextEditor (TextDocument& documentToUse)
    : document (documentToUse)
{
    setWantsKeyboardFocus (true);

    for (auto* c : std::initializer_list<juce::Component*> { &highlight, &caret, &gutter, &overlay })
        addAndMakeVisible (c);

    addAndMakeVisible (verticalScrollBar);
    addChildComponent (horizontalScrollBar);
    verticalScrollBar.addListener (this);
    horizontalScrollBar.addListener (this);
}

TextEditor::~TextEditor()
{
    completionPopup.reset();
    masterReference.clear();
}

void TextEditor::insert (const juce::String& text)
{
    const juce::ScopedValueSetter<bool> scope (inserting, true);
    const auto now = (double) juce::Time::getApproximateMillisecondCounter();

    if (currentParameter == nullptr)
        clearParameterSelections();

    if (now > lastInsertTime + 400.0)
        lastInsertTime = (double) juce::Time::getApproximateMillisecondCounter();

    for (int i = 0; i < document.getSelections().size(); ++i)
    {
        Transaction t;
        t.span = document.getSelection (i);
        t.text = text;

        Transaction::Undoable action (document, [this, i] (const Transaction& r)
        {
            if (r.reverse == 1)
                document.setSelection (i, TextSpan (r.span.to, r.span.to), true);
            else
                document.setSelection (i, r.span, true);

            if (r.dirtyArea.getWidth() > 0.0f && r.dirtyArea.getHeight() > 0.0f)
                repaint();
        }, t);

        action.perform();
    }

    if (text.isEmpty())
        stopTimer();

    // An editor without a size has no view to keep the caret in.
    if (getWidth() > 0 && getHeight() > 0 && ! document.getSelections().isEmpty())
    {
        document.layoutRows();
        refreshView();
        scrollToKeepVisible (document.getSelection (0).to);
    }
}

//==============================================================================
TextEditor::Action::Action (TextEditor& e, const ParameterList& previous, const ParameterList& next,
                            Autocomplete::ParameterSelection::Ptr previousCurrentToUse,
                            Autocomplete::ParameterSelection::Ptr nextCurrentToUse)
    : editor (&e), previousParameters (previous), nextParameters (next),
      previousCurrent (std::move (previousCurrentToUse)), nextCurrent (std::move (nextCurrentToUse))
{
}

bool TextEditor::Action::perform()
{
    auto* e = editor.get();

    if (e == nullptr)
        return false;

    e->setParameterSelections (nextParameters, nextCurrent, false);
    return true;
}

bool TextEditor::Action::undo()
{
    auto* e = editor.get();

    if (e == nullptr)
        return false;

    e->setParameterSelections (previousParameters, previousCurrent, false);
    return true;
}

void TextEditor::setParameterSelections (const ParameterList& list, Autocomplete::ParameterSelection::Ptr current, bool undoable)
{
    if (undoable)
    {
        document.getCodeDocument().getUndoManager().perform (new Action (*this, parameters, list, currentParameter, current));
        return;
    }

    parameters = list;
    currentParameter = current;

    if (current != nullptr)
    {
        const auto& a = current->startPosition;
        const auto& b = current->endPosition;
        document.replaceSelections ({ TextSpan ({ a.getLineNumber(), a.getIndexInLine() }, { b.getLineNumber(), b.getIndexInLine() }) });
    }

    if (isShowing())
        grabKeyboardFocus();

    repaint();
}

void TextEditor::showAutocomplete (const TextSpan& spanToComplete)
{
    completionSpan = spanToComplete;
    completionPopup = std::make_unique<Autocomplete>();
    addChildComponent (*completionPopup);
}

void TextEditor::closeAutocomplete (bool deferred, const juce::String& text, const juce::Array<juce::Range<int>>& ranges)
{
    if (completionPopup == nullptr)
        return;

    if (! deferred)
    {
        completeNow (text, ranges);
        return;
    }

    // The posted step may outlive the editor: it holds it weakly and does nothing then.
    juce::WeakReference<TextEditor> safeThis (this);

    juce::MessageManager::callAsync ([safeThis, text, ranges]
    {
        if (auto* e = safeThis.get())
            e->completeNow (text, ranges);
    });
}

void TextEditor::completeNow (const juce::String& text, const juce::Array<juce::Range<int>>& ranges)
{
    if (completionPopup != nullptr)
    {
        if (completionPopup->isShowing())
            juce::Desktop::getInstance().getAnimator().fadeOut (completionPopup.get(), 300);

        completionPopup->setVisible (false);

        if (auto* p = completionPopup->getParentComponent())
            p->removeChildComponent (completionPopup.get());

        completionPopup.reset();
    }

    if (text.isEmpty())
    {
        completionSpan = {};
        return;
    }

    auto t = text;
    auto r = ranges;
    auto& codeDoc = document.getCodeDocument();

    for (auto* range : document.foldRanges)
    {
        if (! range->containsRow (completionSpan.from.x))
            continue;

        auto prefix = codeDoc.getLine (range->start.getLineNumber()).substring (range->start.getIndexInLine())
                          .trimCharactersAtStart ("#").trim().replace ("namespace ", "")
                          .upToFirstOccurrenceOf ("(", false, false) + ".";

        if (t.startsWith (prefix))
        {
            const auto length = prefix.length();
            t = t.substring (length);

            for (auto& x : r)
                x = { x.getStart() - length, juce::jmax (x.getStart(), x.getEnd()) - length };
        }

        break;
    }

    if (t.containsChar ('\n'))
    {
        auto a = completionSpan.from, b = completionSpan.from;
        document.navigate (a, TextDocument::Target::rowStart, TextDocument::Direction::backwardCharacter);
        document.navigate (b, TextDocument::Target::firstNonBlank, TextDocument::Direction::backwardCharacter);
        const auto indent = document.selectedText ({ b, a });

        if (indent.isNotEmpty())
        {
            r.clearQuick();
            t = t.replace ("\n", "\n" + indent);
        }
    }

    const juce::ScopedValueSetter<bool> scope (completing, true);

    document.replaceSelections ({ completionSpan });
    insert (t);

    const auto first = document.getSelections().isEmpty() ? TextSpan() : document.getSelection (0);
    const auto caret = TextSpan::isBefore (first.from, first.to) ? first.to : first.from;
    const juce::CodeDocument::Position p (codeDoc, caret.x, caret.y);

    refreshLineWrapping();

    const auto n = t.length();

    if (parameters.isEmpty())
        setParameterSelections ({}, nullptr, true);

    if (currentParameter == nullptr)
    {
        clearParameterSelections();

        if (! r.isEmpty())
        {
            const auto start = p.getPosition() - n;
            ParameterList list;

            for (const auto& x : r)
                list.add (new Autocomplete::ParameterSelection (codeDoc, start + x.getStart(), start + x.getEnd()));

            setParameterSelections (list, list.getFirst(), true);
        }

        completionEndPosition = p;
        completionEndPosition.setPositionMaintained (true);
    }

    if (currentParameter != nullptr)
    {
        const auto& s = currentParameter->startPosition;
        const auto& e = currentParameter->endPosition;
        document.replaceSelections ({ TextSpan ({ s.getLineNumber(), s.getIndexInLine() }, { e.getLineNumber(), e.getIndexInLine() }) });
    }

    completionSpan = {};
}

void TextEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff262626));

    const auto& font = document.getFont();
    const auto visible = document.getVisibleRows();

    juce::Graphics::ScopedSaveState ss (g);
    g.addTransform (viewTransform);
    g.setFont (font);

    for (int row = visible.getStart(); row < visible.getEnd(); ++row)
    {
        if (document.isRowHidden (row))
            continue;

        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.drawSingleLineText (document.rowText (row), (int) TextDocument::leftMargin,
                              (int) (document.getRowPosition (row) + font.getAscent()));
    }

    g.setColour (juce::Colours::white);

    for (const auto& s : document.getSelections())
    {
        const auto boxes = document.glyphBoxes (s.to.x, { s.to.y, s.to.y + 1 }, 2);

        if (! boxes.isEmpty())
        {
            const auto b = boxes.getRectangle (0);
            g.fillRect (b.getX(), b.getY(), 1.5f, font.getHeight());
        }
    }
}

void TextEditor::InlineComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.setFont (font);
    g.drawText (text, getLocalBounds().reduced (4, 0), juce::Justification::centredLeft, true);

    if (! shape.isEmpty())
        g.fillPath (shape);
}

void TextEditor::Highlight::paint (juce::Graphics& g)
{
    g.addTransform (transform);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.fillPath (outline);
}

void TextEditor::resized()
{
    const auto thickness = 12;
    verticalScrollBar.setBounds (getWidth() - thickness, 0, thickness, getHeight());
    horizontalScrollBar.setBounds (0, getHeight() - thickness, getWidth() - thickness, thickness);

    for (auto* c : std::initializer_list<juce::Component*> { &highlight, &caret, &gutter, &overlay })
        c->setBounds (getLocalBounds());

    wrapWidthSource = getWidth();
    document.layoutRows();
    shiftView (0.0f);
}

void TextEditor::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (settingScrollBars)
        return;

    if (bar == &verticalScrollBar)
    {
        verticalOffset = -(float) newRangeStart * viewScale;
        shiftView (0.0f);
    }
    else if (bar == &horizontalScrollBar)
    {
        horizontalOffset = -(float) newRangeStart * viewScale;
        shiftView (0.0f);
    }
}

float TextEditor::getGutterWidth() const
{
    const auto numLines = document.getCodeDocument().getNumLines();
    const auto digits = numLines >= 1 ? (int) std::floor (std::log10 ((double) numLines)) + 4 : 4;
    const auto markers = showFoldMarkers ? document.getCharacterHeight() * 0.6f : 0.0f;
    return ((float) digits * document.getCharacterWidth() + markers) * gutterScale;
}

void TextEditor::refreshLineWrapping()
{
    if (wrapLines)
    {
        const auto w = (int) (((float) wrapWidthSource - getGutterWidth()) / viewScale);

        if (document.getWrapWidth() != w)
            document.setWrapWidth (w);
    }
    else if (document.getWrapWidth() != -1)
    {
        document.setWrapWidth (-1);
    }

    document.layoutRows();
    refreshView();
    shiftView (0.0f);
}

void TextEditor::collectScopeRows (const FoldableLineRange* entry, juce::Array<int>& rows, int row)
{
    if (entry == nullptr || ! entry->containsRow (row))
        return;

    rows.add (entry->start.getLineNumber());

    for (auto* child : entry->children)
        collectScopeRows (child, rows, row);
}

void TextEditor::refreshView()
{
    if (xTranslation > 0.0f)
        xTranslation = getGutterWidth();

    if (closeCompletionOnRefresh)
    {
        if (completionPopup != nullptr)
            closeAutocomplete (true, {}, {});

        repaint();
    }

    // The marker at the end of the marked row.
    if (rowEndMarker != nullptr)
    {
        if (auto* e = rowEndMarker->editor.get(); e != nullptr && e->markedRow >= 0)
        {
            const auto boxes = e->document.glyphBoxes (e->markedRow, { 10000, 10000 }, 2);
            const auto b = boxes.isEmpty() ? juce::Rectangle<float>() : boxes.getRectangle (0);
            const auto x = b.getX() + e->document.getCharacterWidth();
            rowEndMarker->setBounds (juce::Rectangle<float>::leftTopRightBottom (x, b.getY(), x + 50.0f, b.getBottom())
                                         .transformedBy (e->viewTransform).getSmallestIntegerContainer());
        }
    }

    viewTransform = juce::AffineTransform::scale (viewScale).translated (xTranslation, verticalOffset);

    // The selection outline.
    highlight.transform = viewTransform;
    highlight.outline.clear();

    for (const auto& s : document.getSelections())
    {
        if (s.from == s.to)
            continue;

        const auto top = document.selectionSegments (s, 0);
        const auto bottom = document.selectionSegments (s, 2);

        if (top.isEmpty())
            continue;

        juce::Path p;
        auto y = juce::jmax (top[0].getEndY() - 1.0f, 0.0f);
        p.startNewSubPath (top[0].getEndX(), y);

        for (int i = 0; i < top.size(); ++i)
        {
            if (i > 0)
            {
                y = juce::jmax (top[i].getEndY() - 1.0f, y);
                p.lineTo (top[i].getEndX(), y);
            }

            y = juce::jmax (bottom[i].getEndY() - 1.0f, y);
            p.lineTo (bottom[i].getEndX(), y);
        }

        // On the way back up the outline stays inside the document, as its first point does.
        for (int i = top.size(); --i >= 0;)
        {
            y = juce::jmax (0.0f, juce::jmin (bottom[i].getStartY() - 1.0f, y));
            p.lineTo (bottom[i].getStartX(), y);
            y = juce::jmax (0.0f, juce::jmin (top[i].getStartY() - 1.0f, y));
            p.lineTo (top[i].getStartX(), y);
        }

        p.closeSubPath();
        highlight.outline.addPath (p.createPathWithRoundedCorners (2.0f));
    }

    const auto dirty = highlight.outline.getBounds().transformedBy (viewTransform).getSmallestIntegerContainer()
                           .getIntersection (highlight.getLocalBounds());

    if (! dirty.isEmpty())
        highlight.repaint (dirty);

    caret.transform = viewTransform;
    caret.repaint();
    gutter.scale = (std::abs (viewTransform.mat00) + std::abs (viewTransform.mat11)) * 0.5f;
    gutterScale = gutter.scale;
    gutter.repaint();
    overlay.repaint();

    // The scroll bars.
    const auto content = document.contentBounds();
    const auto view = getLocalBounds().toFloat().transformedBy (viewTransform.inverted());

    {
        const juce::ScopedValueSetter<bool> scope (settingScrollBars, true);
        verticalScrollBar.setRangeLimits (content.getY(), content.getBottom());
        verticalScrollBar.setCurrentRange (view.getY(), view.getHeight());

        if (! wrapLines)
        {
            horizontalScrollBar.setRangeLimits (content.getX(), content.getRight());
            horizontalScrollBar.setCurrentRange (view.getX(), view.getWidth());
        }
    }

    // The visible rows.
    const juce::ScopedValueSetter<bool> scope (inserting, true);
    const auto numPositions = document.getNumRowPositions();
    const auto numRows = juce::jmax (0, numPositions - 1);
    const auto t = juce::jmax (0.0f, (float) (int) view.getY());
    const auto b = view.getBottom();

    int first = numRows;

    for (int i = 0; i < numRows; ++i)
    {
        if (document.getRowPosition (i) >= t)
        {
            first = i;
            break;
        }
    }

    int last = first - 1;

    for (int i = numRows; --i >= first;)
    {
        if (document.getRowPosition (i) < b)
        {
            last = i;
            break;
        }
    }

    const auto numLines = document.getCodeDocument().getNumLines();
    document.setVisibleRows ({ juce::jmax (first - 1, 0), juce::jmin (juce::jmax (first, last) + 1, numLines) });

    // The scopes around the top of the view.
    if (auto* full = dynamic_cast<FullEditor*> (getParentComponent()))
    {
        scopeRows.clearQuick();

        if (collectScopes)
            for (auto* entry : full->foldMap)
                collectScopeRows (entry, scopeRows, document.getVisibleRows().getStart() + 1);
    }

    // The components inside the text.
    for (auto* c : inlineComponents)
    {
        auto* e = c->editor.get();

        if (e == nullptr)
            continue;

        const auto boxes = e->document.glyphBoxes (c->anchor.x, { c->anchor.y, c->anchor.y + 1 }, 2);
        const auto b = boxes.isEmpty() ? juce::Rectangle<float>() : boxes.getRectangle (0);
        const auto& docFont = e->document.getFont();
        c->font = docFont.withHeight (docFont.getHeight() * e->viewScale * 0.7f);

        const auto x = b.getX() + e->document.getCharacterWidth();
        const auto mapped = juce::Rectangle<float>::leftTopRightBottom (x, b.getY(), x + b.getWidth(), b.getBottom())
                                .transformedBy (e->viewTransform);
        const auto hasShape = ! c->shape.isEmpty();
        const auto width = juce::jmax (0.0f, (float) c->text.length() * b.getWidth() + 20.0f + (hasShape ? b.getHeight() : 0.0f));
        c->setBounds (juce::roundToInt (mapped.getX()), juce::roundToInt (mapped.getY()), juce::roundToInt (width),
                      juce::roundToInt (mapped.getHeight()));

        if (hasShape)
        {
            const auto size = (float) juce::jmin (c->getWidth(), c->getHeight());
            const juce::Rectangle<float> area ((float) c->getWidth() - size + 3.0f, 3.0f,
                                               juce::jmax (size - 6.0f, 0.0f), juce::jmax ((float) c->getHeight() - 6.0f, 0.0f));

            if (! area.isEmpty() && ! c->shape.getBounds().isEmpty())
                c->shape.applyTransform (c->shape.getTransformToScaleToFit (area, true));
        }
    }

    repaint();
}

void TextEditor::shiftView (float dy)
{
    const auto h = document.contentBounds().getHeight();
    gutterScale = std::abs (viewScale);
    gutter.repaint();
    xTranslation = getGutterWidth() + horizontalOffset;
    verticalOffset = juce::jlimit (juce::jmin ((float) getHeight() - viewScale * h, 0.0f), 0.0f, verticalOffset + dy);
    refreshView();
}

void TextEditor::scrollToRow (int row)
{
    const auto clamped = juce::jlimit (0, juce::jmax (0, document.getCodeDocument().getNumLines() - 1), row);
    verticalOffset = -document.getRowPosition (clamped) * viewScale;
    shiftView (0.0f);
}

int TextEditor::getFirstRowOnScreen() const
{
    const auto view = getLocalBounds().toFloat().transformedBy (viewTransform.inverted());
    const auto numRows = juce::jmax (0, document.getNumRowPositions() - 1);
    int a = numRows;

    for (int i = 0; i < numRows; ++i)
    {
        if (document.getRowPosition (i) >= view.getY())
        {
            a = i;
            break;
        }
    }

    return juce::jmin (juce::jmax (a - 1, 0), document.getCodeDocument().getNumLines());
}

void TextEditor::scrollToKeepVisible (juce::Point<int> point)
{
    const auto scale = viewTransform.mat11;
    const auto dyView = viewTransform.mat12;
    const auto row = point.x;
    const auto pos = document.getRowPosition (row);
    const auto rowHeight = row < document.getCodeDocument().getNumLines() ? document.getRowHeight (row)
                                                                           : document.getCharacterHeight();
    const auto top = pos * scale + dyView;
    const auto bottom = (pos + document.getRowGap() + rowHeight) * scale + dyView;

    const auto boxes = document.glyphBoxes (row, { point.y, point.y + 1 }, 2);

    if (! boxes.isEmpty())
    {
        const auto box = boxes.getRectangle (0).transformedBy (viewTransform);
        const auto gutterWidth = getGutterWidth();

        if (box.getRight() > (float) getWidth())
        {
            horizontalOffset -= box.getRight() - (float) getWidth();
            shiftView (0.0f);
        }
        else if (gutterWidth > 0.0f && box.getX() < gutterWidth)
        {
            horizontalOffset -= box.getX() - gutterWidth;
            shiftView (0.0f);
        }
    }

    auto usable = (float) getHeight();

    if (bottomComponent != nullptr)
        usable -= 2.0f * (float) bottomComponent->getHeight();

    if (top < 0.0f)
        shiftView (-top);
    else if (bottom > usable)
        shiftView (usable - bottom);
}

} // namespace vesk
