/*
 * Shows the MPE switch, the list of connected modulators and, for the selected one, its curve
 * editor and a live plot. A click on the switch only requests the mode on another thread; the MPE
 * data then notifies the panel, which stores the state in atomics, and a timer applies it to the
 * components. Selection runs through selectModulator and clearSelection, which keep the plot and
 * the selected modulator in step: the plot has to be detached while the modulator is still known.
 * resized also serves as the refresh of what is visible, so it is called after each such change.
 */
#include "modules/modulators/ui/mpe/MPEPanel.h"

#include "complexdata/Table.h"
#include "complexdata/ui/TextClipboard.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "modules/modulators/MPEModulator.h"
#include "ui/tiles/FloatingTile.h"

#include <mutex>

namespace kobu
{

namespace mpePanelHelpers
{
    const juce::Identifier panelId ("MPEPanel");

    /** The column header's cell widths; the last cell takes the rest. */
    constexpr int headerWidths[] = { 100, 80, 100, 50, 100, 100, 100, 80 };
    // Runs parallel to headerWidths: a text added here needs a width there, and the loop in paint
    // counts the cells by number.
    const char* const headerTexts[] = { "Target", "Gesture", "Mode", "Curve", "Intensity", "Smoothing", "Default", "Meter" };

    // Cuts a strip off the top and shrinks the area passed in. With 20 pixels left, a request for
    // 30 returns 20 and leaves an empty area.
    juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
    {
        return area.removeFromTop (juce::jmin (height, area.getHeight()));
    }

    // The same from the left, so repeated calls lay cells side by side.
    juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width)
    {
        return area.removeFromLeft (juce::jmin (width, area.getWidth()));
    }

    /** Each side in by 2, width and height clamped at 0. */
    juce::Rectangle<int> reduced (juce::Rectangle<int> r)
    {
        return { r.getX() + 2, r.getY() + 2, juce::jmax (0, r.getWidth() - 4), juce::jmax (0, r.getHeight() - 4) };
    }

    // The clamp matters for factors above 1: an alpha of 255 times 1.05 is 268, which would wrap
    // in a byte, while 128 gives 134.
    juce::Colour withAlphaTimes (juce::Colour c, float k)
    {
        return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c.getAlpha() * k)));
    }
} // namespace mpePanelHelpers

//==============================================================================
MPEPanel::MPEPanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile),
      curveEditor (getMainController() != nullptr ? getMainController()->getControlUndoManager() : nullptr, nullptr),
      clipboard (&TextClipboard::getSystemClipboard())
{
    laf.font = StaticTypefaces::getDefaultFont (14.0f);
    laf.bgColour = juce::Colour (0x00000000);
    laf.textColour = juce::Colour (0xffffffff);
    laf.fillColour = juce::Colour (0x80ffffff);
    laf.lineColour = juce::Colour (0x1affffff);

    // Every 50 ms the notifier looks for a mode change that was reported since.
    notifier.startTimer (50);

    addAndMakeVisible (enableButton);
    enableButton.setLookAndFeel (&laf);
    // JUCE flips the state before it calls the listener, so buttonClicked reads the state the user
    // asked for.
    enableButton.setClickingTogglesState (true);
    enableButton.addListener (this);

    listbox.setWantsKeyboardFocus (true);
    listbox.setModel (&model);
    listbox.setRowHeight (36);
    listbox.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));

    setDefaultColour (ColourHolder::bgColour, juce::Colour (0x00000000));
    setDefaultColour (ColourHolder::textColour, juce::Colour (0xffffffff));
    setDefaultColour (ColourHolder::itemColour1, juce::Colour (0x80ffffff));
    setDefaultColour (ColourHolder::itemColour2, juce::Colour (0x1affffff));

    addAndMakeVisible (curveEditor);
    addAndMakeVisible (listbox);

    applyCurveEditorColours();

    // No notification is asked for: the switch starts off and follows the next mode change.
    if (auto* data = getMPEData())
        data->addListener (this);
}

MPEPanel::~MPEPanel()
{
    // Unregistered first, so that no mode change is reported to a panel that is being taken apart.
    if (auto* data = getMPEData())
        data->removeListener (this);

    notifier.stopTimer();
    // The modulator holds a bare pointer to the plot and has to lose it before the plot is
    // deleted.
    removePlotter();
    enableButton.removeListener (this);
    // The button refers to laf and the list to model, both members of this panel, so the links are
    // cut before the members are destroyed.
    enableButton.setLookAndFeel (nullptr);
    listbox.setModel (nullptr);
}

juce::Identifier MPEPanel::getPanelId()
{
    return mpePanelHelpers::panelId;
}

void MPEPanel::installCreator()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        FloatingTileContent::Factory::registerContentType (getPanelId(), [] (FloatingTile* tile)
        {
            return std::unique_ptr<juce::Component> (std::make_unique<MPEPanel> (tile));
        });
    });
}

MidiControllerAutomationHandler::MPEData* MPEPanel::getMPEData() const
{
    if (auto* mc = getMainController())
        return &mc->getMidiControllerAutomationHandler().getMPEData();

    return nullptr;
}

MPEModulator* MPEPanel::getSelectedModulator() const
{
    return dynamic_cast<MPEModulator*> (selectedModulator.get());
}

// Being off takes precedence over having no gestures. An empty text tells paint to draw the column
// header instead.
juce::String MPEPanel::getStatusText() const
{
    if (! enableButton.getToggleState())
        return getDisabledText();

    auto* data = getMPEData();

    if (data == nullptr || data->getNumGestures() == 0)
        return getNoModulationsText();

    return {};
}

const juce::String& MPEPanel::getDisabledText()
{
    static const juce::String text ("MPE is disabled");
    return text;
}

const juce::String& MPEPanel::getNoModulationsText()
{
    static const juce::String text ("No Active Modulations");
    return text;
}

void MPEPanel::applyCurveEditorColours()
{
    // The editor's background is the fill colour at alpha 13 of 255, so it follows the panel's
    // fill but stays faint.
    curveEditor.customColours = true;
    curveEditor.setColour (TableEditor::backgroundColourId, laf.fillColour.withAlpha ((juce::uint8) 0x0d));
    curveEditor.setColour (TableEditor::fillColourId, laf.fillColour);
    curveEditor.setColour (TableEditor::lineColourId, laf.lineColour);
    curveEditor.repaint();
    listbox.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, laf.fillColour);
}

//==============================================================================
void MPEPanel::fromDynamicObject (const juce::var& object)
{
    // The base goes first, since the colours and the font read below are the ones it loads.
    FloatingTileContent::fromDynamicObject (object);

    laf.bgColour = getColour (ColourHolder::bgColour);
    laf.textColour = getColour (ColourHolder::textColour);
    laf.fillColour = getColour (ColourHolder::itemColour2);
    laf.lineColour = getColour (ColourHolder::itemColour1);

    // A layout without its own "Font" gets the default font at 14, whatever "FontSize" says
    // (the base would fill in its default font name).
    const auto hasOwnFont = object.getProperty ("Font", {}).toString().isNotEmpty();
    laf.font = hasOwnFont ? getFont() : StaticTypefaces::getDefaultFont (14.0f);

    // A font height of 14 gives 30.8, rounded to rows of 31 pixels; the lower bound of 1 keeps a
    // tiny font from giving rows without height.
    const auto rowHeight = juce::jmax (1, juce::roundToInt (laf.font.getHeight() * 2.2f));
    listbox.setRowHeight (rowHeight);
    // One vertical scroll step moves the list by one row.
    listbox.getViewport()->setSingleStepSizes (20, rowHeight);
    listbox.updateContent();

    applyCurveEditorColours();
}

//==============================================================================
MPEPanel::Areas MPEPanel::getAreas() const
{
    using namespace mpePanelHelpers;

    // Cuts the panel from top to bottom. At a height of 400 the button strip takes 32 and each
    // half gets 184: above, 30 blank, 30 for the column header and 124 for the list; below, 30 for
    // the editor header and 154 for the editor.
    Areas a;

    auto* tile = getParentTile();
    // As the tile's current content, the panel keeps to the tile's content bounds; otherwise it
    // uses its whole area.
    auto area = tile != nullptr && tile->getCurrentPanelComponent() == this ? tile->getContentBounds() : getLocalBounds();
    a.contentWidth = area.getWidth();

    a.button = reduced (takeTop (area, 32));

    auto top = takeTop (area, area.getHeight() / 2);
    auto bottom = area;

    // This strip is cut off and left empty.
    takeTop (top, 30);
    a.columnHeader = takeTop (top, 30);
    a.list = top;

    a.editorHeader = takeTop (bottom, 30);
    a.editor = bottom;
    return a;
}

void MPEPanel::resized()
{
    const auto areas = getAreas();
    enableButton.setBounds (areas.button);

    const bool on = enableButton.getToggleState();

    // Shown or hidden by the switch first; the curve editor is hidden again below when no
    // modulator is selected.
    listbox.setVisible (on);
    curveEditor.setVisible (on);

    if (plotter != nullptr)
        plotter->setVisible (on);

    if (! on)
        return;

    if (getSelectedModulator() != nullptr)
    {
        const auto w = areas.contentWidth;
        const auto& e = areas.editor;

        curveEditor.setVisible (true);
        // The editor gets the rounded-down half and the plot the rest, each less 4 pixels of
        // margin: a width of 401 gives 196 and 197.
        curveEditor.setBounds (e.getX() + 2, e.getY() + 2, juce::jmax (0, w / 2 - 4), juce::jmax (0, e.getHeight() - 4));

        if (plotter != nullptr)
            plotter->setBounds (e.getX() + 2 + w / 2, e.getY() + 2, juce::jmax (0, w - w / 2 - 4), juce::jmax (0, e.getHeight() - 4));
    }
    else
    {
        curveEditor.setVisible (false);
    }

    listbox.setBounds (mpePanelHelpers::reduced (areas.list));
}

void MPEPanel::paint (juce::Graphics& g)
{
    using namespace mpePanelHelpers;

    const auto areas = getAreas();
    const bool on = enableButton.getToggleState();
    const auto status = getStatusText();

    g.setFont (laf.font);

    if (status.isNotEmpty())
    {
        g.setColour (withAlphaTimes (laf.textColour, 0.4f));
        g.drawText (status, areas.columnHeader, juce::Justification::centred, true);

        // When switched off, nothing but the status is drawn. With MPE on and no gestures,
        // painting goes on to the editor header.
        if (! on)
            return;
    }
    else
    {
        auto header = areas.columnHeader;

        // The eight fixed cells take 710 pixels, so a width of 800 leaves 90 for the ninth, which
        // has no text. At 700 the eighth shrinks to 70 and the ninth is empty.
        for (int i = 0; i < 9; ++i)
        {
            const auto cell = i < 8 ? takeLeft (header, headerWidths[i]) : header;

            g.setColour (laf.fillColour.withAlpha ((juce::uint8) 0x1a));
            g.fillRect (cell.reduced (1));

            if (i < 8)
            {
                g.setColour (laf.textColour);
                g.drawText (headerTexts[i], cell, juce::Justification::centred, true);
            }
        }
    }

    if (getSelectedModulator() != nullptr)
    {
        auto header = areas.editorHeader;
        g.setColour (laf.textColour);
        g.drawText ("Curve", takeLeft (header, getWidth() / 2), juce::Justification::centred, true);
        g.drawText ("Plot", takeLeft (header, getWidth() / 2), juce::Justification::centred, true);
    }
}

bool MPEPanel::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        clearSelection();
        return true;
    }

    // Keys that are not handled are reported as such, so JUCE offers them to the parent
    // components.
    return false;
}

void MPEPanel::buttonClicked (juce::Button* b)
{
    auto* data = getMPEData();

    if (b != &enableButton || data == nullptr)
        return;

    const bool shouldBeOn = b->getToggleState();
    // Not null here, since getMPEData returns data only when there is a main controller.
    auto* mc = getMainController();

    // The switch waits for the MPE data's notification; the change itself stops the voices.
    auto setMode = [shouldBeOn] (Processor* p)
    {
        // Reaches the data through the processor and captures only the wanted state, so the job
        // does not depend on the panel still existing when it runs.
        p->getMainController()->getMidiControllerAutomationHandler().getMPEData().enableMpe (shouldBeOn);
        return SafeFunctionCall::succeeded;
    };

    // The job needs a processor to run on; without a main chain the mode is set directly.
    if (auto* chain = mc->getMainSynthChain())
        mc->getKillStateHandler().deferToThread (chain, setMode, TargetThread::SampleLoadingThread);
    else
        data->enableMpe (shouldBeOn);
}

//==============================================================================
void MPEPanel::onMpeEnabledChanged (bool isEnabled)
{
    // The state is stored before the flag, so a timer call that sees the flag also sees this
    // state. No component is touched here; that is left to the timer.
    notifier.mpeEnabled.store (isEnabled);
    notifier.dirty.store (true);
}

void MPEPanel::Notifier::timerCallback()
{
    if (dirty.load())
        panel.applyPendingUpdate();
}

void MPEPanel::applyPendingUpdate()
{
    // Without a notification, as this follows a mode already set; a click message would request it
    // again.
    enableButton.setToggleState (notifier.mpeEnabled.load(), juce::dontSendNotification);

    // Has to come before the selection is cleared, because removePlotter finds the modulator to
    // detach through it.
    removePlotter();
    selectedModulator = nullptr;
    repaint();
    resized();

    listbox.deselectAllRows();
    listbox.updateContent();

    repaint();
    resized();
    notifier.dirty.store (false);
}

// Detaches the plot only if the modulator still feeds this very one, so a plot set by someone else
// stays connected. Calling it without a plot does nothing.
void MPEPanel::removePlotter()
{
    if (plotter == nullptr)
        return;

    // The modulator stops feeding the plot before it goes.
    if (auto* m = getSelectedModulator(); m != nullptr && m->getPlotter() == dynamic_cast<PlotterSink*> (plotter.get()))
        m->setPlotter (nullptr);

    plotter.reset();
}

void MPEPanel::clearSelection()
{
    removePlotter();
    selectedModulator = nullptr;
    repaint();
    resized();
    listbox.deselectAllRows();
}

// Selecting the same modulator again keeps its running plot. Null gets past that check and clears
// the selection, leaving no plot.
void MPEPanel::selectModulator (MPEModulator* m)
{
    if (m != nullptr && m == getSelectedModulator())
        return;

    // Runs while selectedModulator is still the previous one, which has to let go of its plot.
    removePlotter();
    selectedModulator = m;

    if (m != nullptr)
    {
        if (auto* t = m->getTable (0))
            curveEditor.setEditedTable (t);

        auto* mc = getMainController();
        auto newPlotter = std::make_unique<Plotter> (Plotter::defaultNumValues, mc != nullptr ? mc->getGlobalUIUpdater() : nullptr);
        addAndMakeVisible (*newPlotter);
        m->setPlotter (newPlotter.get());

        // The tile's own font, or the default one at 14 (as for the rows).
        newPlotter->setLabelFont (laf.font);
        newPlotter->setColour (3, laf.textColour);
        newPlotter->setColour (1, mpePanelHelpers::withAlphaTimes (laf.fillColour, 1.05f));
        newPlotter->setColour (2, laf.fillColour);
        newPlotter->setColour (256, laf.fillColour.withAlpha ((juce::uint8) 0x0d));
        // Moving the unique_ptr leaves the plot at its address, so the pointer given to the
        // modulator above stays valid.
        plotter = std::move (newPlotter);

        curveEditor.setColour (TableEditor::backgroundColourId, laf.fillColour.withAlpha ((juce::uint8) 0x0d));
    }

    repaint();
    resized();
}

void MPEPanel::showAddedModulator (MPEModulator* added)
{
    // Applied at once instead of at the next timer call, so the list is up to date. It also clears
    // the selection and therefore has to precede selectModulator.
    applyPendingUpdate();
    selectModulator (added);

    // The row number is the gesture's index in the MPE data.
    if (auto* data = getMPEData(); data != nullptr && added != nullptr)
        for (int i = 0; i < data->getNumGestures(); ++i)
            if (data->getGesture (i) == added)
                listbox.selectRow (i, true);

    // Scrolls to the end: content of 360 pixels in a view of 200 goes to 160, and content that
    // fits stays at 0.
    if (auto* viewport = listbox.getViewport())
        if (auto* content = viewport->getViewedComponent())
            viewport->setViewPosition (0, juce::jmax (0, content->getHeight() - viewport->getViewHeight()));
}

void MPEPanel::disconnect (MPEModulator& m)
{
    // The removal runs as a job on the sample loading thread and uses only the processor it is
    // handed, not the panel.
    m.getMainController()->getKillStateHandler().deferToThread (&m, [] (Processor* p)
    {
        // Tested when the job runs; a processor that does not pass is left alone and the job still
        // reports success.
        if (MidiControllerAutomationHandler::MPEData::isMPEModulator (p))
        {
            p->getMainController()->getMidiControllerAutomationHandler().getMPEData().removeConnection (p);
            // Sent after the removal, so that receivers find the connection already gone.
            p->getDispatcher().getOtherSender().sendChangeMessage (Processor::CustomContentChanged, dispatch::dispatchAsync);
        }

        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);
}

} // namespace kobu
