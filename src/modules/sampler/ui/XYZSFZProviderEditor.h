#pragma once

#include "modules/sampler/import/XYZSFZProvider.h"
#include "modules/sampler/ui/SimpleSampleMapDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kobu
{

/**
    The editor of the "SFZ" provider: the buffer's items above a drop target. Dropping one SFZ
    file on the target, or picking one in the file chooser that a click opens, loads
    "{XYZ::SFZ}" followed by the file's full path into the buffer that the display shows.

    Holds its provider weakly: once it is gone, clicks and drops do nothing. Message thread.
*/
class XYZSFZProvider::Editor : public juce::Component,
                               public ComplexDataUIBase::EditorBase
{
public:
    /** The strip that takes SFZ files. */
    class DropTarget : public juce::Component,
                       public juce::FileDragAndDropTarget
    {
    public:
        /** Asks the user for one SFZ file and hands the file picked (if any) to the function. */
        using FileBrowser = std::function<void (std::function<void (const juce::File&)> onPicked)>;

        DropTarget();
        ~DropTarget() override;

        void paint (juce::Graphics& g) override;

        /** Any button opens the file browser; a picked file loads as a dropped one does. */
        void mouseDown (const juce::MouseEvent& e) override;

        /** Replaces how a click asks for the file (null: the default, an asynchronous
            juce::FileChooser "Load SFZ file" for one "*.sfz" file).
        */
        void setFileBrowser (FileBrowser newBrowser)        { browser = std::move (newBrowser); }

        /** Exactly one file with the extension "sfz". */
        bool isInterestedInFileDrag (const juce::StringArray& files) override;
        void fileDragEnter (const juce::StringArray& files, int x, int y) override;
        void fileDragExit (const juce::StringArray& files) override;

        /** Loads the first file into the editor's buffer. */
        void filesDropped (const juce::StringArray& files, int x, int y) override;

        bool isHovered() const noexcept                     { return hover; }

        /** The alpha of the text: 0.8 while a file is dragged over the target, else 0.6, and
            0.1 more while the mouse is over it.
        */
        float getTextAlpha() const;

        /** The chooser of the last click while it is open (null otherwise). */
        juce::FileChooser* getFileChooser() const noexcept  { return chooser.get(); }

        static constexpr const char* text = "Drop SFZ file or right click to open browser";

    private:
        void loadFile (const juce::File& file);
        void launchFileChooser (std::function<void (const juce::File&)> onPicked);

        bool hover = false;
        FileBrowser browser;
        std::unique_ptr<juce::FileChooser> chooser;

        JUCE_DECLARE_WEAK_REFERENCEABLE (DropTarget)
        JUCE_DECLARE_NON_COPYABLE (DropTarget)
    };

    explicit Editor (XYZSFZProvider& provider);
    ~Editor() override;

    /** Passes the object on to the display. */
    void setComplexDataUIBase (ComplexDataUIBase* newData) override;

    void resized() override;

    /** Loads "{XYZ::SFZ}" + the file's full path into the displayed buffer, while the provider
        and the buffer exist.
    */
    void loadSfzFile (const juce::File& file);

    SimpleSampleMapDisplay& getDisplay() noexcept           { return display; }
    DropTarget& getDropTarget() noexcept                    { return dropTarget; }

private:
    SimpleSampleMapDisplay display;
    DropTarget dropTarget;
    juce::WeakReference<XYZSFZProvider> provider;

    JUCE_DECLARE_NON_COPYABLE (Editor)
};

} // namespace kobu
