/*
 * Moves MIDI files both ways between the player and the outside. Desktop drops, pool items and the
 * right-click chooser all end in the player's appendSequenceFromPool, while any other click writes
 * the current track to a temporary file and starts an external drag. The player's sequence
 * callbacks keep currentSequence up to date, and that pointer decides the cursor, the text and
 * whether a drag can start. Painting takes the first drawer it finds: the component's own
 * look-and-feel, the cached scripted one, then the default. The chooser and drag callbacks can
 * outlive the component, so they hold weak references.
 */
#include "ui/midi/MidiFileDragAndDropper.h"

#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolReference.h"
#include "ui/laf/ScriptedLookAndFeelFactory.h"

namespace kobu
{

MidiFileDragAndDropper::MidiFileDragAndDropper (MidiPlayer* p)
    : MidiPlayerBaseType (p)
{
    setColour (bgColourId, juce::Colour (0x11000000));
    setColour (itemColour3Id, juce::Colours::white);
    setColour (textColourId, juce::Colours::white);

    // Registering in the base constructor does not deliver the sequence the player already has, so
    // it is fetched here; without this the overlay would show the empty text until the next load.
    sequenceLoaded (p != nullptr ? p->getCurrentSequence() : nullptr);

    if (auto* mc = p != nullptr ? p->getMainController() : nullptr)
        mc->addScriptCompileListener (&compileWatcher);
}

MidiFileDragAndDropper::~MidiFileDragAndDropper()
{
    // The watcher is a member and dies with this object, so the controller has to drop its pointer
    // first. The base class still holds the player at this point, because its destructor runs
    // after this body.
    if (auto* p = getPlayer())
        if (auto* mc = p->getMainController())
            mc->removeScriptCompileListener (&compileWatcher);

    // From here on the chooser and drag callbacks get null from their weak references, before any
    // member they would touch is destroyed. The base class clears a separate master reference of
    // its own.
    masterReference.clear();
}

void MidiFileDragAndDropper::CompileWatcher::scriptWasCompiled (Processor*)
{
    // What the script drew with belongs to the compile before: the next paint asks again.
    owner.scriptedLaf.reset();
    // An empty pointer alone would not cause a rebuild, since null is also the valid cached answer
    // when the script made no look-and-feel. The flag forces one even if the script object's
    // address is unchanged.
    owner.scriptedLafMade = false;
    owner.repaint();
}

// Null is a valid argument and means there is nothing to drag: the constructor and
// sequencesCleared both rely on it.
void MidiFileDragAndDropper::sequenceLoaded (KobuMidiSequence::Ptr newSequence)
{
    currentSequence = newSequence;
    setMouseCursor (newSequence != nullptr ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void MidiFileDragAndDropper::sequencesCleared()
{
    sequenceLoaded (nullptr);
}

bool MidiFileDragAndDropper::isMidiFilePath (const juce::String& path)
{
    // Cutting off the folders first keeps their dots out of the test: "/a.mid/readme" leaves
    // "readme", which has no dot and is refused. "/loops/my.song.midi" leaves "my.song.midi",
    // whose last dot is at 7, so ".midi" is tested and accepted.
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    const auto dot = name.lastIndexOfChar ('.');
    return dot >= 0 && name.substring (dot).contains ("mid");
}

bool MidiFileDragAndDropper::loadFile (const juce::String& path)
{
    auto* p = getPlayer();
    auto* mc = p != nullptr ? p->getMainController() : nullptr;

    // The controller is needed to build a pool reference from a plain path, so without one nothing
    // is loaded. The extension is not tested here; callers filter beforehand.
    if (mc == nullptr)
        return false;

    return p->appendSequenceFromPool (PoolHelpers::Reference (mc, path, FileHandlerBase::MidiFiles));
}

juce::File MidiFileDragAndDropper::createDragFile() const
{
    auto* p = getPlayer();

    // The default File does not exist on disk, which mouseDown takes as "nothing to drag".
    if (p == nullptr || currentSequence == nullptr)
        return {};

    // A copy taken now: later edits of the sequence do not change a drag in progress.
    KobuMidiSequence::Ptr copy = new KobuMidiSequence();
    copy->restoreFromValueTree (currentSequence->exportAsValueTree());
    // The player's attribute counts tracks from 1 and the sequence from 0, so attribute 3 selects
    // index 2. This must come before removeAllTracksButCurrent, which keeps the track chosen here.
    copy->setCurrentTrackIndex ((int) p->getAttribute (MidiPlayer::CurrentTrack) - 1);
    copy->removeAllTracksButCurrent();
    return copy->writeTemporaryMidiFile();
}

juce::String MidiFileDragAndDropper::getText() const
{
    return currentSequence != nullptr ? "Drop MIDI file or Drag to external target" : "Drop MIDI file here";
}

void MidiFileDragAndDropper::setHover (bool shouldHover)
{
    hover = shouldHover;
    repaint();
}

//==============================================================================
bool MidiFileDragAndDropper::isInterestedInFileDrag (const juce::StringArray& files)
{
    // filesDropped reads just files[0], so a drag of several files is refused rather than partly
    // loaded.
    return files.size() == 1 && isMidiFilePath (files[0]);
}

void MidiFileDragAndDropper::fileDragEnter (const juce::StringArray&, int, int)  { setHover (true); }
void MidiFileDragAndDropper::fileDragExit (const juce::StringArray&)             { setHover (false); }

void MidiFileDragAndDropper::filesDropped (const juce::StringArray& files, int, int)
{
    loadFile (files[0]);
    // An exit callback may not follow a drop, so the highlight is also cleared here, whether or
    // not the load worked.
    setHover (false);
}

bool MidiFileDragAndDropper::isInterestedInDragSource (const SourceDetails& details)
{
    const PoolHelpers::Reference ref (details.description);

    if (ref.getMode() == PoolHelpers::Reference::Invalid)
        return false;

    // Only absolute references are checked on disk; other valid modes go straight to the type
    // test.
    if (ref.getMode() == PoolHelpers::Reference::AbsoluteFile && ! ref.getFile().existsAsFile())
        return false;

    return ref.getFileType() == FileHandlerBase::MidiFiles;
}

void MidiFileDragAndDropper::itemDragEnter (const SourceDetails&)   { setHover (true); }
void MidiFileDragAndDropper::itemDragExit (const SourceDetails&)    { setHover (false); }

void MidiFileDragAndDropper::itemDropped (const SourceDetails& details)
{
    if (auto* p = getPlayer())
        p->appendSequenceFromPool (PoolHelpers::Reference (details.description));

    setHover (false);
}

void MidiFileDragAndDropper::mouseDown (const juce::MouseEvent& e)
{
    auto* p = getPlayer();

    if (p == nullptr)
        return;

    if (e.mods.isRightButtonDown())
    {
        // Stays empty without a controller or project, in which case the chooser gets no start
        // folder.
        juce::File folder;

        if (auto* mc = p->getMainController())
            if (auto* project = mc->getSampleManager().getProjectHandler())
                folder = project->getSubDirectory (FileHandlerBase::MidiFiles);

        // Choosers run asynchronously inside a host.
        chooser = std::make_unique<juce::FileChooser> ("Open MIDI File", folder, "*.mid");
        juce::WeakReference<MidiFileDragAndDropper> safeThis (this);

        // The chooser is a member because it must live until this callback runs. Cancelling gives
        // an empty File, which the callback ignores.
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis] (const juce::FileChooser& fc)
        {
            if (auto* d = safeThis.get(); d != nullptr && fc.getResult() != juce::File())
                d->loadFile (fc.getResult().getFullPathName());
        });

        return;
    }

    const auto file = createDragFile();

    if (! file.existsAsFile())
        return;

    // Set before the drag starts because the completion callback clears it; setting it afterwards
    // could overwrite a callback that has already run.
    externalDragActive = true;
    repaint();

    juce::WeakReference<MidiFileDragAndDropper> safeThis (this);

    // The false argument forbids moving the file, so the target has to copy it and the deletion
    // below stays with this code.
    performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this, [safeThis, file]
    {
        if (auto* d = safeThis.get())
        {
            d->externalDragActive = false;
            d->repaint();
        }

        // Outside the weak check on purpose of cleanup: the file is captured by value and is
        // deleted even when the overlay is gone. The delay leaves the target time to read it.
        juce::Timer::callAfterDelay (2000, [file] { file.deleteFile(); });
    });
}

// Rebuilds on the first call, after a compile or when the script object's address changes. If the
// script made none, the first paint stores null and later paints find the flag set and null equal
// to null, so they skip the factory.
MidiFileDragAndDropper::LookAndFeelMethods* MidiFileDragAndDropper::getScriptedMethods()
{
    auto* p = getPlayer();
    auto* mc = p != nullptr ? p->getMainController() : nullptr;
    // Only compared, never used: the look-and-feel asks the controller under the drawing lock.
    const auto* object = mc != nullptr ? mc->getUncountedScriptLookAndFeelObject() : nullptr;

    // Kept from paint to paint: while a script compiles it shows what the script drew last.
    if (! scriptedLafMade || object != scriptedLafObject)
    {
        scriptedLaf = ScriptedLookAndFeelFactory::createIfTheScriptMadeOne (mc);
        scriptedLafObject = object;
        scriptedLafMade = true;
    }

    // Gives null both for an empty scriptedLaf and for one that does not implement
    // LookAndFeelMethods; paint then falls back to defaultMethods.
    return dynamic_cast<LookAndFeelMethods*> (scriptedLaf.get());
}

void MidiFileDragAndDropper::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
    {
        methods->drawMidiDropper (g, area, getText(), *this);
        return;
    }

    // Wherever it sits, the drop area follows the interface script's global look-and-feel.
    if (auto* methods = getScriptedMethods())
    {
        methods->drawMidiDropper (g, area, getText(), *this);
        return;
    }

    defaultMethods.drawMidiDropper (g, area, getText(), *this);
}

// Colours are looked up on the overlay itself, so values set on it with setColour apply here.
void MidiFileDragAndDropper::LookAndFeelMethods::drawMidiDropper (juce::Graphics& g, juce::Rectangle<float> area,
                                                                   const juce::String& text, MidiFileDragAndDropper& d)
{
    g.fillAll (d.findColour (bgColourId));

    if (d.isHovering())
    {
        g.setColour (d.findColour (itemColour3Id));
        g.drawRect (area, 3.0f);
    }

    g.setFont (d.getFont());
    g.setColour (d.findColour (textColourId));
    g.drawText (text, area, juce::Justification::centred, true);
}

} // namespace kobu
