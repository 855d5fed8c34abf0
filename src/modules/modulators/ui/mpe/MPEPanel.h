#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/widgets/Plotter.h"
#include "complexdata/ui/TableEditor.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "modules/modulators/ui/mpe/MPEPanelFactory.h"
#include "modules/modulators/ui/mpe/MPEPanelLookAndFeel.h"
#include "modules/modulators/ui/mpe/MPEPanelModel.h"
#include "ui/tiles/FloatingTileContent.h"

#include <atomic>
#include <memory>

namespace kobu
{

class MPEModulator;
class TextClipboard;

/** The panel "MPEPanel": the editor of the instrument's MPE set-up.

    At the top a switch ("Enable MPE Mode"); below it the list of the MPE modulators that are
    connected to the MPE data, one row each under a column header, with a last row that adds
    one of the remaining MPE modulators; in the lower half the curve of the selected
    modulator beside a live plot of its output. With MPE off only the switch and "MPE is
    disabled" show; with MPE on and no connection, "No Active Modulations".

    The panel holds no engine state: the mode and the connections live in the main
    controller's MPE data, the values in the MPEModulator modules. Changes go to the engine
    through the kill-state handler; the MPE data's notifications (from any thread) only set
    two flags, which a 50 ms timer applies on the message thread: the switch follows the
    mode, the selection is cleared and the list rebuilt.

    Colours: "bgColour" and "textColour" as named, "itemColour1" the outlines, "itemColour2"
    the fills (the constructor starts with the two the other way round until the properties
    are read). Menus are asynchronous; copy and paste go through a TextClipboard (the
    desktop's unless set). Message thread only.
*/
class MPEPanel : public FloatingTileContent,
                 public juce::Component,
                 public MidiControllerAutomationHandler::MPEData::Listener,
                 public juce::Button::Listener
{
public:
    using LookAndFeel = MPEPanelLookAndFeel;
    using Factory = MPEPanelFactory;
    using Model = MPEPanelModel;

    explicit MPEPanel (FloatingTile* parentTile);
    ~MPEPanel() override;

    static juce::Identifier getPanelId();

    /** Installs the panel's creator in the tile registry (once). */
    static void installCreator();

    juce::Identifier getTypeId() const override                     { return getPanelId(); }

    /** Reads the base properties, then takes the tile colours and the font into the look. */
    void fromDynamicObject (const juce::var& object) override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Escape (without modifiers) clears the selection. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** Sends the switch's new state to the MPE data through the kill-state handler. */
    void buttonClicked (juce::Button* b) override;

    //==============================================================================
    void onMpeEnabledChanged (bool isEnabled) override;
    void onGestureAssignmentChanged (Processor*, bool) override      { notifier.dirty.store (true); }
    void onMpeStateRestored() override                              { notifier.dirty.store (true); }
    void onGestureRefreshRequested() override                       { notifier.dirty.store (true); }

    //==============================================================================
    /** Shows the curve and the plot of the modulator (null: none). Selecting the selected
        modulator again keeps its plot.
    */
    void selectModulator (MPEModulator* m);

    /** Removes the plot and the selection and deselects every row. */
    void clearSelection();

    /** Applies the MPE data's notifications now (what the timer does when they arrived). */
    void applyPendingUpdate();

    /** After an add: shows the new list, selects the added modulator and its row and
        scrolls to the end of the list.
    */
    void showAddedModulator (MPEModulator* added);

    /** Disconnects the modulator from the MPE data through the kill-state handler. */
    void disconnect (MPEModulator& m);

    //==============================================================================
    /** The areas of the layout, in the panel's coordinates. */
    struct Areas
    {
        juce::Rectangle<int> button, columnHeader, list, editorHeader, editor;
        int contentWidth = 0;
    };

    Areas getAreas() const;

    MidiControllerAutomationHandler::MPEData* getMPEData() const;
    LookAndFeel& getPanelLookAndFeel() noexcept                     { return laf; }
    Model& getModel() noexcept                                      { return model; }
    juce::ListBox& getListBox() noexcept                            { return listbox; }
    juce::TextButton& getEnableButton() noexcept                    { return enableButton; }
    TableEditor& getCurveEditor() noexcept                          { return curveEditor; }
    juce::Component* getPlotter() const noexcept                    { return plotter.get(); }
    MPEModulator* getSelectedModulator() const;

    /** The clipboard of the row menus. */
    void setClipboard (TextClipboard& c) noexcept                   { clipboard = &c; }
    TextClipboard& getClipboard() const noexcept                    { return *clipboard; }

    /** The text drawn in place of the column header: "MPE is disabled" while the switch is
        off, "No Active Modulations" while no modulator is connected, else empty.
    */
    juce::String getStatusText() const;

    /** The texts the panel draws. */
    static const juce::String& getDisabledText();
    static const juce::String& getNoModulationsText();

private:
    /** Collects the MPE data's notifications for the message thread. */
    struct Notifier : public juce::Timer
    {
        explicit Notifier (MPEPanel& p) : panel (p) {}
        void timerCallback() override;

        std::atomic<bool> mpeEnabled { false };
        MPEPanel& panel;
        std::atomic<bool> dirty { false };
    };

    void applyCurveEditorColours();
    void removePlotter();

    LookAndFeel laf;
    juce::WeakReference<Processor> selectedModulator;
    Notifier notifier { *this };
    Model model { *this };
    juce::ListBox listbox;
    juce::TextButton enableButton { LookAndFeel::getSwitchName() };
    TableEditor curveEditor;
    std::unique_ptr<juce::Component> plotter;
    TextClipboard* clipboard;

    JUCE_DECLARE_NON_COPYABLE (MPEPanel)
};

} // namespace kobu
