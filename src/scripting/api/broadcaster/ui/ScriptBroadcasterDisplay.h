#pragma once

#include "scripting/api/ComponentForDebugInformation.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "ui/laf/KobuShapeButton.h"
#include "ui/laf/PathFactory.h"
#include "update/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::ScriptingObjects
{

/** The map of a broadcaster: the type of its first source, one row per target with a switch
    that turns the target on and off, the current values as editable text (what is typed is
    sent as a message) and buttons that send the default values and set the breakpoint flag.

    A click on the caption strip opens the map of every item with the bodies of its children
    (BroadcasterItemMap) in the popup of the enclosing floating tile.

    The display is 400 pixels wide and 28 pixels high per row plus 60. Each tick of the pooled
    updater rebuilds the rows when the number of targets changed and shows the last values
    (unless they are being edited). Message thread only.

    It watches the broadcaster as the other debugger windows watch their objects: once the
    script is compiled anew, the tick finds the new broadcaster of the same expression and
    shows it. Whatever reads or changes the broadcaster does so under the lock of the script's
    debug information, which a compile holds while it replaces the objects; a paint that meets
    a compile draws only the frames and the caption.
*/
class ScriptBroadcaster::Display : public juce::Component,
                                   public ComponentForDebugInformation,
                                   public PooledUIUpdater::SimpleTimer,
                                   public juce::Label::Listener,
                                   public PathFactory
{
public:
    static constexpr int width = 400;
    static constexpr int rowHeight = 28;
    static constexpr int extraHeight = 60;

    /** One target: its switch, its kind's icon (delayed targets) and its text. */
    class Row : public juce::Component
    {
    public:
        Row (TargetBase* target, Display& display);

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** "Dangling" for a target that is gone, a text target object as it is, an object as
            one line of JSON, a script object by its name, anything else nothing.
        */
        juce::String getText() const;

        Display& display;
        KobuShapeButton workspaceButton, enableButton;
        juce::WeakReference<TargetBase> target;
        juce::Path icon;
    };

    explicit Display (ScriptBroadcaster* broadcaster);
    ~Display() override;

    /** One row per target, then the size follows the rows. */
    void rebuildRows();

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** "[" text "]" as JSON becomes a message; a parse failure opens an error window. */
    void labelTextChanged (juce::Label* l) override;

    juce::Path createPath (const juce::String& id) const override;

    /** A press on the caption strip opens the item map. */
    void mouseDown (const juce::MouseEvent& e) override;

    /** Opens the map of the broadcaster's items in the enclosing floating tile's popup; false
        when the broadcaster is gone or no tile encloses the display.
    */
    bool showItemMap();

    /** The font of the rows and the editor ("Menlo", 14). */
    static juce::Font getMonospacedFont();

    /** The broadcaster that the last tick (or the construction) found. */
    ScriptBroadcaster* getBroadcaster() const                { return broadcaster.get(); }

    juce::OwnedArray<Row> rows;
    juce::WeakReference<ScriptBroadcaster> broadcaster;
    juce::Label valueEditor;
    KobuShapeButton resetButton, breakpointButton;
    juce::Rectangle<float> captionArea;

private:
    static PooledUIUpdater* getUpdaterOf (ScriptBroadcaster* b);

    /** Finds the watched broadcaster again (after a compile) and keeps it in broadcaster; the
        caller holds the debug lock.
    */
    ScriptBroadcaster* findBroadcaster();
};

} // namespace kobu::ScriptingObjects
