#include "NetworkEditor.h"

#include "../common/OutputFiles.h"

#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/NetworkFile.h"
#include "nodegraph/ui/DspNetworkGraphActions.h"
#include "nodegraph/ui/DspNetworkGraphCommands.h"
#include "nodegraph/ui/KeyboardPopup.h"
#include "update/PresetHandler.h"

namespace quillmere::network
{

namespace
{
    constexpr juce::uint32 backgroundColour = 0xff1d1d1d;

    /** How far one notch of the mouse wheel scrolls the view (of the scroll bars' range). */
    constexpr double wheelScrollStep = 0.1;

    /** How much one notch of the mouse wheel zooms, with Cmd. */
    constexpr float wheelZoomStep = 1.1f;

    vantra::KeyboardPopup* findPopup (const kobu::ZoomableViewport& viewport)
    {
        if (auto* holder = viewport.getCurrentModalWindow())
            return dynamic_cast<vantra::KeyboardPopup*> (holder->getContent());

        return nullptr;
    }
} // namespace

NetworkEditor::NetworkEditor (vantra::DspNetwork& n, SaveTarget t)
    : network (n),
      target (std::move (t)),
      networkTree (n.getValueTree())
{
    previousLookAndFeel = &juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    kobu::PresetHandler::addDialogHandler (&dialogs);

    updater.startTimer (kobu::PooledUIUpdater::defaultIntervalMilliseconds);

    auto g = std::make_unique<vantra::DspNetworkGraph> (network, &updater);
    graph = g.get();
    viewport.setContent (std::move (g));
    graph->resizeNodes();
    addAndMakeVisible (viewport);
    viewport.addComponentListener (this);

    toolbar = std::make_unique<vantra::DspNetworkToolbar> (*graph);
    toolbar->setSaveAction ([this]
    {
        save();
        graph->grabKeyboardFocus();
    });
    addAndMakeVisible (*toolbar);

    // What showing the graph wrote (a knob gives its parameter a "DefaultValue" when the file
    // has none) is no edit of the user's: the history starts empty, and so does undo.
    if (auto* um = network.getUndoManager())
        um->clearUndoHistory();

    storedText = getStoredText();
    networkTree.addListener (this);

    setWantsKeyboardFocus (true);
    setSize (juce::jmax (800, toolbar->getIdealWidth()), 600);
}

NetworkEditor::~NetworkEditor()
{
    cancelPendingUpdate();
    networkTree.removeListener (this);
    viewport.removeComponentListener (this);
    closeAllModalComponents();
    viewport.showModalComponent (nullptr, {});
    toolbar = nullptr;
    viewport.setContent (nullptr);
    graph = nullptr;
    kobu::PresetHandler::removeDialogHandler (&dialogs);
    juce::LookAndFeel::setDefaultLookAndFeel (previousLookAndFeel);
}

juce::String NetworkEditor::getStoredText() const
{
    return networkTree.toXmlString();
}

bool NetworkEditor::hasUnsavedChanges() const
{
    return getStoredText() != storedText;
}

juce::String NetworkEditor::getTitle() const
{
    return network.getId() + " - " + target.file.getFileName() + (hasUnsavedChanges() ? " *" : "");
}

juce::Result NetworkEditor::save()
{
    juce::MemoryOutputStream data;

    if (target.binary)
        networkTree.writeToStream (data);
    else
        data << networkTree.toXmlString();

    // What the loader would not read back is refused here, while the file still holds a
    // network that loads.
    auto r = juce::Result::ok();

    {
        juce::ValueTree readBack;

        if (auto check = vantra::NetworkFile::readData (data.getData(), data.getDataSize(), readBack); check.failed())
            r = juce::Result::fail ("can't save '" + target.file.getFullPathName() + "': the network would not load again ("
                                    + check.getErrorMessage() + "); the file keeps what it held");
    }

    // Through the file's symbolic links: a link stays a link. A FIFO is written only while a
    // program reads it: the window never waits for one.
    kobu::tool::OutputFiles outputs (kobu::tool::OutputFiles::FifoReader::requireOne);

    if (r.wasOk())
        r = outputs.write (target.file, data.getData(), data.getDataSize());

    if (r.wasOk())
        r = outputs.commit();

    if (r.failed())
    {
        kobu::PresetHandler::showMessageWindow (saveFailedTitle, r.getErrorMessage(), kobu::PresetHandler::Error);
        return r;
    }

    storedText = getStoredText();
    ++numSaves;
    handleAsyncUpdate();
    return r;
}

void NetworkEditor::requestClose()
{
    if (! hasUnsavedChanges())
    {
        if (onCloseConfirmed != nullptr)
            onCloseConfirmed();

        return;
    }

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle (closeQuestionTitle)
                             .withMessage ("Save the changes to " + target.file.getFileName() + " before closing?")
                             .withButton ("Save")
                             .withButton ("Don't Save")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);

    juce::AlertWindow::showAsync (options, [safeThis = juce::Component::SafePointer<NetworkEditor> (this)] (int answer)
    {
        auto* editor = safeThis.getComponent();

        if (editor == nullptr || answer == cancelAnswer)
            return;

        if (answer == saveAnswer && editor->save().failed())
            return;

        if (editor->onCloseConfirmed != nullptr)
            editor->onCloseConfirmed();
    });
}

juce::Component* NetworkEditor::getNodeBrowser() const
{
    return findPopup (viewport);
}

void NetworkEditor::closeNodeBrowser()
{
    viewport.showModalComponent (nullptr, {});

    if (graph != nullptr && graph->isShowing())
        graph->grabKeyboardFocus();
}

bool NetworkEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0))
    {
        save();
        return true;
    }

    // The node browser passes Escape on: the one who shows it closes it.
    if (key == juce::KeyPress::escapeKey && viewport.getCurrentModalWindow() != nullptr)
    {
        closeNodeBrowser();
        return true;
    }

    // Keys that no box took, while the graph has no focus (after a click on the toolbar).
    return graph != nullptr && graph->keyPressed (key);
}

void NetworkEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (graph == nullptr)
        return;

    if (e.mods.isCommandDown())
    {
        if (wheel.deltaY != 0.0f)
            vantra::DspNetworkGraph::Commands::zoomBy (*graph, wheel.deltaY > 0.0f ? wheelZoomStep : 1.0f / wheelZoomStep);

        return;
    }

    const auto scroll = [] (juce::ScrollBar& bar, float delta)
    {
        if (delta != 0.0f)
            bar.setCurrentRangeStart (bar.getCurrentRangeStart() - (double) delta * wheelScrollStep * 4.0);
    };

    // Shift turns the wheel's vertical motion into a horizontal one.
    if (e.mods.isShiftDown() && wheel.deltaX == 0.0f)
    {
        scroll (viewport.getHorizontalScrollBar(), wheel.deltaY);
        return;
    }

    scroll (viewport.getHorizontalScrollBar(), wheel.deltaX);
    scroll (viewport.getVerticalScrollBar(), wheel.deltaY);
}

void NetworkEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void NetworkEditor::resized()
{
    auto area = getLocalBounds();
    toolbar->setBounds (area.removeFromTop (vantra::DspNetworkToolbar::barHeight));
    viewport.setBounds (area);

    // The first layout fits the network into the view, a small one at its own size.
    if (! fitted && ! area.isEmpty() && graph != nullptr)
    {
        fitted = true;
        const juce::ScopedValueSetter<float> noEnlargement (viewport.maxZoomFactor, 1.0f);
        viewport.zoomToRectangle (vantra::DspNetworkGraph::Actions::getFitZoomArea (*graph));
    }
}

void NetworkEditor::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    triggerAsyncUpdate();

    // A node that the browser inserted: the browser has done its work.
    if (child.hasType ("Node") && findPopup (viewport) != nullptr)
    {
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<NetworkEditor> (this)]
        {
            if (safeThis != nullptr && findPopup (safeThis->viewport) != nullptr)
                safeThis->closeNodeBrowser();
        });
    }
}

void NetworkEditor::componentChildrenChanged (juce::Component&)
{
    // A node browser that the viewport shows takes the keys, so that typing searches.
    if (auto* popup = findPopup (viewport))
    {
        juce::MessageManager::callAsync ([safePopup = juce::Component::SafePointer<vantra::KeyboardPopup> (popup)]
        {
            if (safePopup != nullptr && safePopup->isShowing() && ! safePopup->getSearchField().hasKeyboardFocus (false))
                safePopup->getSearchField().grabKeyboardFocus();
        });
    }
}

void NetworkEditor::handleAsyncUpdate()
{
    const auto changed = hasUnsavedChanges();

    if (changed != shownAsChanged)
    {
        shownAsChanged = changed;

        if (onTitleChanged != nullptr)
            onTitleChanged();
    }
}

} // namespace quillmere::network
