/*
 * Shows a live broadcaster and lets the user act on it. The constructor builds one row per target;
 * from then on timerCallback() looks the broadcaster up again, rebuilds the rows if needed and
 * refreshes the value text. Clicks and typed values take the debug lock for reading before they
 * touch the broadcaster or a target, while the paint methods merely try for it, so that drawing
 * never waits for a compile. Broadcaster and targets are held by weak references, so each use
 * checks for null first.
 */
#include "scripting/api/broadcaster/ui/ScriptBroadcasterDisplay.h"

#include "update/json/JSONWriter.h"
#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "scripting/api/broadcaster/DelayedItem.h"
#include "scripting/api/broadcaster/ui/BroadcasterItemMap.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "ui/tiles/FloatingTile.h"
#include "update/PresetHandler.h"

namespace kobu::ScriptingObjects
{

namespace
{
    const juce::Colour broadcasterMapHighlight (0xFF90FFB1);
}

//==============================================================================
void ScriptBroadcaster::installViewerCreator()
{
    setViewerCreator ([] (ScriptBroadcaster& b) -> juce::Component* { return new Display (&b); });
}

//==============================================================================
ScriptBroadcaster::Display::Row::Row (TargetBase* t, Display& d)
    : display (d),
      workspaceButton ("workspace", nullptr, d),
      enableButton ("enable", nullptr, d),
      target (t)
{
    enableButton.enableSelfToggle();
    enableButton.setToggleStateAndRefreshShape (t != nullptr && t->enabled);

    // The target is looked up at the click, under the lock, since it may have gone since the row
    // was built; the click then changes no target.
    enableButton.onClick = [this]
    {
        const juce::ScopedReadLock sl (display.getDebugLock());

        if (auto* item = target.get())
            item->enabled = enableButton.getToggleState();
    };

    // For other kinds of target the icon stays empty, which paint() takes as the sign to give its
    // space to the text.
    if (dynamic_cast<DelayedItem*> (t) != nullptr)
        icon = display.createPath ("delay");

    addAndMakeVisible (enableButton);
    addAndMakeVisible (workspaceButton);
}

juce::String ScriptBroadcaster::Display::Row::getText() const
{
    auto* t = target.get();

    if (t == nullptr)
        return "Dangling";

    // Text is tested first, then plain objects, then script objects, so an object that is both of
    // the latter shows its JSON and not its name. Numbers, arrays and undefined values fall
    // through to the empty text.
    const auto& o = t->obj;

    if (o.isString())
        return o.toString();

    if (o.getDynamicObject() != nullptr)
        return JSONWriter::toString (o, true, 15);

    if (auto* d = dynamic_cast<DebugableObjectBase*> (o.getObject()))
        return d->getDisplayName();

    return {};
}

void ScriptBroadcaster::Display::Row::resized()
{
    // In a row of 400 by 28 both buttons are 22 by 22, the switch at x = 3 and the workspace
    // button at x = 375. The clamps to 0 keep the sizes from going negative in a tiny row.
    const auto s = juce::jmin (getWidth(), rowHeight);
    const auto size = juce::jmax (0, s - 6);
    enableButton.setBounds (3, 3, size, juce::jmax (0, getHeight() - 6));
    workspaceButton.setBounds (getWidth() - s + 3, 3, size, juce::jmax (0, getHeight() - 6));
}

void ScriptBroadcaster::Display::Row::paint (juce::Graphics& g)
{
    const auto box = juce::Rectangle<float> (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
    g.fillRoundedRectangle (box, 3.0f);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    // A compile that replaces the broadcaster holds the lock: the frame waits for the next paint.
    const juce::ScopedTryReadLock sl (display.getDebugLock());

    if (! sl.isLocked())
        return;

    g.setFont (getMonospacedFont());
    // The first 28 pixels belong to the switch. An icon takes the next 28 and a gap of 10, so the
    // text of a delayed target starts further right.
    auto content = box.withTrimmedLeft (28.0f);

    if (! icon.isEmpty())
    {
        auto iconArea = content.removeFromLeft (28.0f);
        // Scaling works on a copy, so the stored icon keeps its original shape for the next paint
        // at whatever size the row has then.
        auto p = icon;
        PathFactory::scalePath (p, iconArea.reduced (3.0f));

        auto* delayed = dynamic_cast<DelayedItem*> (target.get());
        // The icon is highlighted while a delayed call is pending. The target can be gone and a
        // delayed target can have no current call, hence the null checks before isWaiting().
        const auto waiting = delayed != nullptr && delayed->currentCall != nullptr && delayed->currentCall->isWaiting();
        g.setColour (waiting ? broadcasterMapHighlight : juce::Colours::white.withAlpha ((juce::uint8) 0x4C));
        g.fillPath (p);
        content.removeFromLeft (10.0f);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
    g.drawText (getText(), content.reduced (10.0f, 0.0f), juce::Justification::centredLeft, true);
}

//==============================================================================
PooledUIUpdater* ScriptBroadcaster::Display::getUpdaterOf (ScriptBroadcaster* b)
{
    // A missing broadcaster, or one without a main controller, gives null instead of an updater.
    // The method is static because it runs while the base classes are still being constructed.
    auto* processor = b != nullptr ? b->getScriptProcessor() : nullptr;
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);
    return mc != nullptr ? mc->getGlobalUIUpdater() : nullptr;
}

juce::Font ScriptBroadcaster::Display::getMonospacedFont()
{
    return juce::Font (StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (14.0f);
}

ScriptBroadcaster::Display::Display (ScriptBroadcaster* b)
    : ComponentForDebugInformation (b, b != nullptr ? dynamic_cast<ApiProviderBase::Holder*> (b->getScriptProcessor()) : nullptr),
      SimpleTimer (getUpdaterOf (b)),
      broadcaster (b),
      resetButton ("reset", nullptr, *this),
      breakpointButton ("breakpoint", nullptr, *this)
{
    if (b != nullptr)
        setName (b->getDisplayName() + ": " + getSearchExpression());

    {
        // rebuildRows() reads the targets and takes no lock itself, so its caller must hold the
        // debug lock, here as in timerCallback().
        const juce::ScopedReadLock sl (getDebugLock());
        rebuildRows();
    }

    resetButton.onClick = [this]
    {
        const juce::ScopedReadLock sl (getDebugLock());

        // The broadcaster is searched again at the click: after a compile the reference from the
        // last tick may be empty or point to the replaced object.
        if (auto* bc = findBroadcaster())
            bc->dispatchToTargets (bc->defaultValues);
    };

    breakpointButton.enableSelfToggle();
    breakpointButton.onClick = [this]
    {
        const juce::ScopedReadLock sl (getDebugLock());

        if (auto* bc = findBroadcaster())
            bc->breakpointEnabled = breakpointButton.getToggleState();
    };

    resetButton.setTooltip ("Reset to initial value");
    breakpointButton.setTooltip ("Set a breakpoint when a message is sent");
    addAndMakeVisible (resetButton);
    addAndMakeVisible (breakpointButton);

    valueEditor.setColour (juce::Label::textColourId, juce::Colours::black);
    valueEditor.setColour (juce::Label::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x59));
    valueEditor.setColour (juce::Label::outlineWhenEditingColourId, broadcasterMapHighlight);
    valueEditor.setColour (juce::TextEditor::focusedOutlineColourId, broadcasterMapHighlight);
    valueEditor.setColour (juce::TextEditor::highlightColourId, broadcasterMapHighlight);
    valueEditor.setColour (juce::Label::outlineColourId, juce::Colours::black.withAlpha ((juce::uint8) 0xCC));
    valueEditor.setFont (getMonospacedFont());
    // One click starts editing, and the last argument makes a loss of focus commit the typed text
    // instead of discarding it, so leaving the field can send a message too.
    valueEditor.setEditable (true, true, false);
    valueEditor.addListener (this);
    addAndMakeVisible (valueEditor);
}

ScriptBroadcaster::Display::~Display()
{
    valueEditor.removeListener (this);
}

void ScriptBroadcaster::Display::rebuildRows()
{
    // The old rows are deleted before new ones are made. Without a broadcaster none follow, and
    // the display shrinks to the extra 60 pixels.
    rows.clear();

    if (auto* b = broadcaster.get())
    {
        for (int i = 0; i < b->getNumTargets(); ++i)
        {
            auto* row = rows.add (new Row (b->getTarget (i), *this));
            addAndMakeVisible (row);
        }
    }

    // Three targets give 28 * 3 + 60 = 144 pixels of height. setSize() calls resized() only when
    // the size really changes, so the explicit call is needed to place new rows that replace an
    // equal number of old ones.
    setSize (width, rowHeight * rows.size() + extraHeight);
    resized();
}

ScriptBroadcaster* ScriptBroadcaster::Display::findBroadcaster()
{
    search();
    // The cast gives null when the search ends at nothing or at an object of another type, and the
    // stored reference is then cleared as well.
    broadcaster = dynamic_cast<ScriptBroadcaster*> (getObject());
    return broadcaster.get();
}

void ScriptBroadcaster::Display::timerCallback()
{
    // The lock before the search: a compile that replaces the broadcaster is either done or
    // has not begun.
    const juce::ScopedReadLock sl (getDebugLock());
    // The old pointer must be read before findBroadcaster() overwrites the member. Read
    // afterwards, the two would always be equal, and a new broadcaster with the same number of
    // targets would keep the rows of the old one.
    auto* shown = broadcaster.get();
    auto* b = findBroadcaster();

    if (b == nullptr)
    {
        if (! rows.isEmpty())
            rebuildRows();

        return;
    }

    if (b != shown || rows.size() != b->getNumTargets())
        rebuildRows();

    if (! valueEditor.isBeingEdited())
    {
        // The outer brackets of the list are cut off at the first "[" and the last "]", so inner
        // arrays survive: "[1, [2, 3]]" shows as "1, [2, 3]". labelTextChanged() puts them back.
        const auto text = JSONWriter::toString (juce::var (b->getLastValues()), true, 15);
        // Without this flag each changed text would reach labelTextChanged() and be sent back to
        // the broadcaster as a message.
        valueEditor.setText (text.fromFirstOccurrenceOf ("[", false, false).upToLastOccurrenceOf ("]", false, false),
                             juce::dontSendNotification);
    }

    repaint();
}

void ScriptBroadcaster::Display::labelTextChanged (juce::Label*)
{
    const juce::ScopedReadLock sl (getDebugLock());
    auto* b = findBroadcaster();

    if (b == nullptr)
        return;

    juce::var parsed;
    // The added brackets make a list of arguments out of the text: "1, 2" becomes an array of two
    // values, and an empty field becomes an empty array.
    auto r = juce::JSON::parse ("[" + valueEditor.getText() + "]", parsed);

    if (r.wasOk())
    {
        // A string thrown while the message is sent becomes a failed result, so that it ends in
        // the same error window as a parse failure.
        try
        {
            b->sendMessageInternal (parsed, false);
        }
        catch (const juce::String& message)
        {
            r = juce::Result::fail (message);
        }
    }

    if (r.failed())
        PresetHandler::showMessageWindow ("Error at evaluating input", r.getErrorMessage(), 3);
}

void ScriptBroadcaster::Display::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawText ("Current Value: ", captionArea, juce::Justification::centredRight, true);

    // A compile that replaces the broadcaster holds the lock: its lines wait for the next paint.
    const juce::ScopedTryReadLock sl (getDebugLock());

    if (! sl.isLocked())
        return;

    // Painting uses the reference that the last tick left and does not search, so it changes no
    // state.
    if (auto* b = broadcaster.get(); b != nullptr && b->getNumSources() > 0)
        if (auto* s = b->getSource (0))
            g.drawText ("Source: " + s->getItemTypeId().toString(), 0, 0, getWidth(), juce::jmin (getHeight(), rowHeight),
                        juce::Justification::centred, true);
}

void ScriptBroadcaster::Display::resized()
{
    auto area = getLocalBounds();
    auto top = area.removeFromTop (juce::jmin (area.getHeight(), rowHeight));
    const auto s = juce::jmin (top.getWidth(), rowHeight);

    resetButton.setBounds (4, 4, juce::jmax (0, s - 8), juce::jmax (0, top.getHeight() - 8));
    const auto left = top.getWidth() - s;
    // The button is 20 wide unless less than one row height is left beside the reset button: at a
    // total width of 40, 12 pixels remain and the button gets 4.
    breakpointButton.setBounds (s + 4, 4, juce::jmax (0, left < rowHeight ? left - 8 : 20), juce::jmax (0, top.getHeight() - 8));

    for (auto* row : rows)
        row->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), rowHeight)));

    // What the rows leave over holds the caption and the editor. At 400 by 144 with three rows
    // that is the strip from y = 112: the caption starts at y = 117 and is 95 wide, the editor
    // starts at x = 100 and is 300 wide.
    captionArea = juce::Rectangle<int> (0, area.getY() + 5, juce::jmin (area.getWidth(), 95), juce::jmax (0, area.getHeight() - 5)).toFloat();
    valueEditor.setBounds ((int) captionArea.getRight() + 5, (int) captionArea.getY(),
                           juce::jmax (0, area.getWidth() - (int) captionArea.getRight() - 5), (int) captionArea.getHeight());
}

// Presses on the two buttons in the strip go to the buttons themselves and do not arrive here.
void ScriptBroadcaster::Display::mouseDown (const juce::MouseEvent& e)
{
    if (e.getPosition().y < juce::jmin (getHeight(), rowHeight))
        showItemMap();
}

bool ScriptBroadcaster::Display::showItemMap()
{
    // The lock stays held while the map is built, since its constructor is handed the broadcaster
    // by reference.
    const juce::ScopedReadLock sl (getDebugLock());
    auto* b = findBroadcaster();
    auto* tile = findParentComponentOfClass<FloatingTile>();

    if (b == nullptr || tile == nullptr)
        return false;

    auto* processor = b->getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);
    auto map = std::make_unique<BroadcasterItemMap> (mc, *b);
    map->setName (getName());
    tile->showComponentInPopup (std::move (map), this, { getWidth() / 2, juce::jmin (getHeight(), rowHeight) });
    return true;
}

juce::Path ScriptBroadcaster::Display::createPath (const juce::String& id) const
{
    // The id is noted even when no shape below matches it; such an id yields an empty path.
    iconIds.addIfNotAlreadyThere (id);
    juce::Path p;

    if (id == "workspace")
    {
        p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
        p.addRectangle (2.0f, 2.0f, 6.0f, 2.0f);
    }
    else if (id == "reset")
    {
        // Angles run clockwise from the top in radians, so the arc from 0.5 to 5.5 leaves a gap
        // around the top, where the triangle forms the arrow head.
        p.addCentredArc (5.0f, 5.0f, 5.0f, 5.0f, 0.0f, 0.5f, 5.5f, true);
        p.addTriangle (5.0f, -1.0f, 8.0f, 1.0f, 5.0f, 3.0f);
    }
    else if (id == "breakpoint")
    {
        p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
    }
    else if (id == "enable")
    {
        p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
        p.addRectangle (4.0f, -1.0f, 2.0f, 6.0f);
    }
    else if (id == "delay")
    {
        p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
        p.addRectangle (4.5f, 2.0f, 1.0f, 3.5f);
        p.addRectangle (4.5f, 4.5f, 3.0f, 1.0f);
    }

    return p;
}

} // namespace kobu::ScriptingObjects
