#pragma once

#include "NetworkEditorLookAndFeel.h"

#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/DspNetworkToolbar.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "ui/widgets/QuasiModalDialogHandler.h"
#include "ui/widgets/ZoomableViewport.h"
#include "update/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantra { class DspNetwork; }

namespace quillmere::network
{

/** The content of the network editor's window: the toolbar of the graph's commands with a
    "Save" button, and below it the graph view (vantra::DspNetworkGraph) of the network in a
    zoomable viewport, fitted to the view when the editor first gets its size (a network that
    fits at its own size is shown at it).

    Keys: the graph's commands (DspNetworkGraph::Commands: copy, paste, delete, undo, redo,
    zoom, fold, N for the node browser ...) and Cmd+S, which saves. The node browser, opened
    by a click into a container box or by the toolbar, takes the keyboard focus; Escape
    closes it, and so does the insertion of a node. The mouse wheel scrolls the view, with Cmd
    it zooms.

    save() writes the network's tree to the target file, in the target's format (XML, or
    the binary value-tree form), through a temporary file that is moved into place once it is
    complete (kobu::tool::OutputFiles): a save that fails shows why and leaves the file as it
    was. A target that is a symbolic link stays one: the save writes the file that its links
    lead to. A network that the loader would refuse to read back (vantra::NetworkFile: more
    nodes than it takes, nodes nested deeper, a file larger than it reads) is not saved. The network has unsaved changes while its tree differs from what it was when the
    editor showed it or saved last; the undo history starts empty when the editor is made (what
    showing the graph writes, such as a knob's missing "DefaultValue", is no edit to undo).

    requestClose() closes at once without unsaved changes; with them it asks first
    (asynchronously, "Save", "Don't Save" or "Cancel") and calls onCloseConfirmed once the
    answer lets the window close. The editor shows the framework's message boxes
    (kobu::PresetHandler) over itself while it exists.

    The network must outlive the editor. Message thread only.
*/
class NetworkEditor : public juce::Component,
                      public kobu::ModalBaseWindow,
                      private juce::ValueTree::Listener,
                      private juce::ComponentListener,
                      private juce::AsyncUpdater
{
public:
    /** Where save() writes, and in which form. */
    struct SaveTarget
    {
        juce::File file;
        bool binary = false;
    };

    NetworkEditor (vantra::DspNetwork& network, SaveTarget target);
    ~NetworkEditor() override;

    /** Writes the network to the target (see the class comment). */
    juce::Result save();

    /** True while the network's tree differs from what was loaded or saved last. */
    bool hasUnsavedChanges() const;

    int getNumSaves() const noexcept                            { return numSaves; }
    const SaveTarget& getSaveTarget() const noexcept            { return target; }

    /** Closes (calls onCloseConfirmed) at once, or after the question (see the class comment). */
    void requestClose();

    /** Called when the window may close: no unsaved changes, "Don't Save", or a save that
        succeeded after "Save".
    */
    std::function<void()> onCloseConfirmed;

    /** Called when the title changes (a save, the first edit after one). */
    std::function<void()> onTitleChanged;

    /** The network's id and the target's file name, with " *" while there are unsaved changes. */
    juce::String getTitle() const;

    /** The answers of the close question, as its buttons return them. */
    enum CloseAnswer
    {
        cancelAnswer = 0,
        saveAnswer = 1,
        discardAnswer = 2
    };

    static constexpr const char* closeQuestionTitle = "Unsaved changes";
    static constexpr const char* saveFailedTitle = "Can't save";

    vantra::DspNetworkGraph& getGraph() noexcept                { return *graph; }
    kobu::ZoomableViewport& getViewport() noexcept              { return viewport; }
    vantra::DspNetworkToolbar& getToolbar() noexcept            { return *toolbar; }
    vantra::DspNetwork& getNetwork() noexcept                   { return network; }

    /** The node browser shown over the graph, or null. */
    juce::Component* getNodeBrowser() const;

    juce::Component* getModalParent() override                  { return this; }

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String getStoredText() const;
    void closeNodeBrowser();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override  { triggerAsyncUpdate(); }
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override         { triggerAsyncUpdate(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override                 { triggerAsyncUpdate(); }
    void componentChildrenChanged (juce::Component& c) override;
    void handleAsyncUpdate() override;

    vantra::DspNetwork& network;
    const SaveTarget target;

    NetworkEditorLookAndFeel lookAndFeel;
    juce::LookAndFeel* previousLookAndFeel = nullptr;

    kobu::PooledUIUpdater updater;
    kobu::ZoomableViewport viewport;
    vantra::DspNetworkGraph* graph = nullptr;
    std::unique_ptr<vantra::DspNetworkToolbar> toolbar;
    kobu::QuasiModalDialogHandler dialogs { *this };
    juce::TooltipWindow tooltips { this, 600 };

    juce::ValueTree networkTree;
    juce::String storedText;
    bool shownAsChanged = false;
    bool fitted = false;
    int numSaves = 0;

    JUCE_DECLARE_NON_COPYABLE (NetworkEditor)
};

} // namespace quillmere::network
