#include "ui/widgets/TextEditorWithAutocompleteComponent.h"

#include "ui/widgets/TopLevelWindowWithOptionalOpenGL.h"

namespace kobu
{

namespace
{
    bool noModifier (const juce::KeyPress& k)
    {
        const auto m = k.getModifiers();
        return ! (m.isShiftDown() || m.isCtrlDown() || m.isAltDown() || m.isCommandDown());
    }
}

//==============================================================================
void TextEditorWithAutocompleteComponent::LookAndFeelMethods::drawAutocompleteList (juce::Graphics& g, juce::TextEditor& editor,
                                                                                     const juce::StringArray& rows, int selectedRowInView,
                                                                                     juce::Rectangle<float> area)
{
    auto inner = area.reduced (10.0f);

    juce::DropShadow (juce::Colour (0xb2000000), 10, {}).drawForRectangle (g, inner.toNearestInt());
    g.setColour (juce::Colour (0xff222222));
    g.fillRoundedRectangle (inner, 5.0f);
    g.setColour (juce::Colour (0x4cffffff));
    g.drawRoundedRectangle (inner, 5.0f, 2.0f);

    inner.removeFromLeft (juce::jmin (10.0f, inner.getWidth()));
    inner.removeFromTop (juce::jmin (2.5f, inner.getHeight()));
    g.setFont (editor.getFont());

    if (rows.isEmpty())
    {
        g.setColour (juce::Colour (0x1affffff));
        g.drawText ("No items found", inner, juce::Justification::centred, true);
        return;
    }

    auto* owner = editor.findParentComponentOfClass<juce::Component>();
    TextEditorWithAutocompleteComponent* autocomplete = nullptr;

    for (auto* c = owner; c != nullptr && autocomplete == nullptr; c = c->getParentComponent())
        autocomplete = dynamic_cast<TextEditorWithAutocompleteComponent*> (c);

    for (int i = 0; i < rows.size(); ++i)
        drawAutocompleteItem (g, autocomplete, rows[i], i == selectedRowInView, inner.removeFromTop (juce::jmin (28.0f, inner.getHeight())));
}

void TextEditorWithAutocompleteComponent::LookAndFeelMethods::drawAutocompleteItem (juce::Graphics& g, TextEditorWithAutocompleteComponent*,
                                                                                     const juce::String& text, bool selected,
                                                                                     juce::Rectangle<float> area)
{
    g.setColour (juce::Colour (0x99ffffff));

    if (selected)
    {
        g.fillRoundedRectangle (13.0f, area.getY() + 1.0f, juce::jmax (0.0f, area.getWidth() - 6.0f),
                                juce::jmax (0.0f, area.getHeight() - 2.0f), 3.0f);
        g.setColour (juce::Colour (0xcc000000));
    }

    g.drawText (text, area, juce::Justification::centredLeft, true);
}

//==============================================================================
bool TextEditorWithAutocompleteComponent::AutocompleteNavigator::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! noModifier (key))
        return false;

    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        owner.closePopup();
        owner.getEditor().moveKeyboardFocusToSibling (true);
        return true;
    }

    if (auto* p = owner.getPopup())
    {
        const auto delta = key.getKeyCode() == juce::KeyPress::downKey ? 1 : key.getKeyCode() == juce::KeyPress::upKey ? -1 : 0;

        if (delta != 0)
        {
            const auto row = p->getSelectedRow() + delta;

            if (juce::isPositiveAndBelow (row, p->getShownItems().size()))
            {
                p->selectRow (row);
                return true;
            }
        }
    }

    return false;
}

//==============================================================================
TextEditorWithAutocompleteComponent::Autocomplete::Autocomplete (TextEditorWithAutocompleteComponent& owner, int rows)
    : juce::ComponentMovementWatcher (owner.getOwnerComponent()),
      numVisibleRows (juce::jmax (1, rows)),
      ownerRef (&owner)
{
    scrollBar.setSingleStepSize (0.2);
    scrollBar.addListener (this);
    addAndMakeVisible (scrollBar);
    fader.addScrollBarToFade (scrollBar);

    allItems = owner.autocompleteItems;
    updateFilter (owner.getEditor().getText());

    auto& editor = owner.getEditor();
    setSize (juce::jmax (editor.getWidth(), 280) + 20, 28 * numVisibleRows + 25);
    setWantsKeyboardFocus (true);

    juce::Component* host = nullptr;
    auto* ownerComponent = owner.getOwnerComponent();

    for (auto* c = ownerComponent != nullptr ? ownerComponent->getParentComponent() : nullptr; c != nullptr; c = c->getParentComponent())
    {
        if (auto* p = dynamic_cast<Parent*> (c))
        {
            if (p->hostsPopup())
                host = c;

            break;
        }
    }

    if (host == nullptr && ownerComponent != nullptr)
    {
        host = ownerComponent->getTopLevelComponent();

        for (auto* c = ownerComponent->getParentComponent(); c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<TopLevelWindowWithOptionalOpenGL*> (c) != nullptr)
            {
                host = c;
                break;
            }
    }

    if (host != nullptr && host != ownerComponent)
    {
        host->addChildComponent (this);
        const auto editorArea = host->getLocalArea (&editor, editor.getLocalBounds());
        setTopLeftPosition (editorArea.getX() - 10, editorArea.getY() + editor.getHeight());
        juce::Desktop::getInstance().getAnimator().fadeIn (this, 150);
    }
}

TextEditorWithAutocompleteComponent::Autocomplete::~Autocomplete()
{
    scrollBar.removeListener (this);
}

void TextEditorWithAutocompleteComponent::Autocomplete::updateFilter (const juce::String& text)
{
    const auto word = text.fromLastOccurrenceOf (",", false, false).toLowerCase().trim();

    shownItems.clear();

    for (const auto& item : allItems)
        if (word.isEmpty() || item.toLowerCase().contains (word))
            shownItems.add (item);

    scrollBar.setRangeLimits (0.0, (double) shownItems.size());
    scrollBar.setCurrentRange (0.0, (double) juce::jmin (numVisibleRows, shownItems.size()));

    selectedRow = 0;
    scrollToShow (0);
    repaint();

    if (shownItems.isEmpty())
        if (auto* o = ownerRef.get())
            o->closePopupAsync();
}

void TextEditorWithAutocompleteComponent::Autocomplete::scrollToShow (int row)
{
    const auto r = scrollBar.getCurrentRange();

    if (row < r.getStart())
        scrollBar.setCurrentRangeStart ((double) row);
    else if (row >= r.getEnd())
        scrollBar.setCurrentRangeStart ((double) (row - (numVisibleRows - 1)));
}

void TextEditorWithAutocompleteComponent::Autocomplete::selectRow (int row)
{
    selectedRow = row;
    scrollToShow (row);

    if (auto* o = ownerRef.get())
        o->onRowSelected (row, juce::isPositiveAndBelow (row, shownItems.size()) ? shownItems[row] : juce::String());

    repaint();
}

void TextEditorWithAutocompleteComponent::Autocomplete::dismiss()
{
    auto* o = ownerRef.get();

    if (o == nullptr)
        return;

    const auto entry = juce::isPositiveAndBelow (selectedRow, shownItems.size()) ? shownItems[selectedRow] : juce::String();
    auto& editor = o->getEditor();
    const auto text = editor.getText();
    const auto newText = text.containsChar (',') ? text.upToLastOccurrenceOf (",", false, false) + ", " + entry : entry;

    editor.setText ({}, false);
    editor.setText (newText, true);
    o->closePopupAsync();
}

void TextEditorWithAutocompleteComponent::Autocomplete::mouseDown (const juce::MouseEvent& e)
{
    const auto row = (int) ((e.position.y - 15.0f) / 28.0f) + (int) scrollBar.getCurrentRangeStart();

    if (row >= 0 && row < shownItems.size())
        selectRow (row);
}

void TextEditorWithAutocompleteComponent::Autocomplete::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    scrollBar.mouseWheelMove (e.getEventRelativeTo (&scrollBar), wheel);
}

void TextEditorWithAutocompleteComponent::Autocomplete::paint (juce::Graphics& g)
{
    auto* o = ownerRef.get();

    if (o == nullptr)
        return;

    const auto first = juce::roundToInt (scrollBar.getCurrentRangeStart());
    juce::StringArray rows;

    if (! shownItems.isEmpty())
        for (int i = 0; i < numVisibleRows; ++i)
            rows.add (juce::isPositiveAndBelow (first + i, shownItems.size()) ? shownItems[first + i] : juce::String());

    LookAndFeelMethods* laf = &defaultLookAndFeel;

    if (auto* c = o->getOwnerComponent())
        if (auto* own = dynamic_cast<LookAndFeelMethods*> (&c->getLookAndFeel()))
            laf = own;

    laf->drawAutocompleteList (g, o->getEditor(), rows, selectedRow - first, getLocalBounds().toFloat());
}

bool TextEditorWithAutocompleteComponent::Autocomplete::keyPressed (const juce::KeyPress& key)
{
    if (! noModifier (key))
        return false;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::tabKey || code == juce::KeyPress::returnKey)
    {
        dismiss();
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        if (auto* o = ownerRef.get())
            o->closePopupAsync();

        return true;
    }

    const auto delta = code == juce::KeyPress::downKey ? 1 : code == juce::KeyPress::upKey ? -1 : 0;

    if (delta != 0 && juce::isPositiveAndBelow (selectedRow + delta, shownItems.size()))
    {
        selectRow (selectedRow + delta);
        return true;
    }

    return false;
}

void TextEditorWithAutocompleteComponent::Autocomplete::resized()
{
    auto area = getLocalBounds().reduced (10).removeFromRight (16).reduced (1);
    scrollBar.setBounds (area.withWidth (juce::jmax (0, area.getWidth())).withHeight (juce::jmax (0, area.getHeight())));
}

void TextEditorWithAutocompleteComponent::Autocomplete::componentMovedOrResized (bool, bool)
{
    if (auto* o = ownerRef.get())
        o->closePopupAsync();
}

void TextEditorWithAutocompleteComponent::Autocomplete::componentVisibilityChanged()
{
    if (auto* o = ownerRef.get())
        if (auto* c = o->getOwnerComponent(); c != nullptr && c->isShowing())
            o->closePopupAsync();
}

//==============================================================================
TextEditorWithAutocompleteComponent::TextEditorWithAutocompleteComponent() = default;

TextEditorWithAutocompleteComponent::~TextEditorWithAutocompleteComponent()
{
    stopTimer();
    masterReference.clear();
    popup = nullptr;
}

void TextEditorWithAutocompleteComponent::onRowSelected (int, const juce::String& text)
{
    if (previewSelection)
        getEditor().setText (text, false);
}

TextEditorWithAutocompleteComponent::Parent* TextEditorWithAutocompleteComponent::findParent()
{
    auto* c = getOwnerComponent();

    for (auto* p = c != nullptr ? c->getParentComponent() : nullptr; p != nullptr; p = p->getParentComponent())
        if (auto* parent = dynamic_cast<Parent*> (p))
            return parent;

    return nullptr;
}

void TextEditorWithAutocompleteComponent::refreshPopup (const juce::String& text)
{
    if (useDynamicItems)
    {
        if (auto* p = findParent())
            autocompleteItems = p->getItemsForKey (getItemsKey());
        else
            autocompleteItems.clear();
    }

    if (! autocompleteItems.isEmpty() && popup == nullptr)
        popup = std::make_unique<Autocomplete> (*this, numVisibleRows);
    else if (text.isNotEmpty() && popup != nullptr)
        getPopup()->updateFilter (text);
    else if (text.isEmpty() && popup != nullptr)
        popup = nullptr;
}

void TextEditorWithAutocompleteComponent::closePopup()
{
    stopTimer();

    if (popup != nullptr && popup->isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut (popup.get(), 150);

    popup = nullptr;
}

void TextEditorWithAutocompleteComponent::closePopupAsync()
{
    juce::WeakReference<TextEditorWithAutocompleteComponent> safe (this);

    juce::MessageManager::callAsync ([safe]
    {
        if (auto* o = safe.get())
        {
            o->closePopup();

            // Already a later turn of the message loop: the focus goes back to the editor.
            if (auto& editor = o->getEditor(); editor.isShowing())
                editor.grabKeyboardFocus();
        }
    });
}

void TextEditorWithAutocompleteComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (auto* p = getPopup())
        p->dismiss();
}

void TextEditorWithAutocompleteComponent::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (popup != nullptr)
        closePopup();
    else
        popup = std::make_unique<Autocomplete> (*this, numVisibleRows);
}

void TextEditorWithAutocompleteComponent::timerCallback()
{
    if (juce::Component::getCurrentlyFocusedComponent() == &getEditor())
        refreshPopup (getEditor().getText());

    stopTimer();
}

} // namespace kobu
