#include "plugin/ui/FrontendProcessorEditor.h"

#include "plugin/FrontendProcessor.h"
#include "frontend/OpenFileLimit.h"
#include "plugin/ui/DebugLoggerComponent.h"
#include "plugin/ui/DeactiveOverlay.h"
#include "frontend/ui/InterfaceErrorEditor.h"
#include "plugin/ui/ScriptErrorOverlay.h"
#include "complexdata/ui/ModPlotter.h"
#include "core/modulation/ui/WaveformComponent.h"
#include "modules/effects/ui/AudioAnalyserComponent.h"
#include "modules/modulators/ui/ModulatorPanels.h"
#include "modules/sampler/ModulatorSampler.h"
#include "core/presets/ModuleTreeWalk.h"
#include "networks/hosts/FrontendHostFactory.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/api/DebugInformation.h"
#include "scripting/objects/ScriptFFT.h"
#include "scripting/api/GlobalRoutingManagerReference.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/objects/ScriptBackgroundTask.h"
#include "scripting/objects/ScriptComplexDataReferenceBase.h"
#include "scripting/objects/fixobj/Stack.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "modules/modulators/ui/mpe/MPEPanel.h"
#include "ui/widgets/KoComboBox.h"
#include "modules/modulators/ui/mpe/ModulationMatrixBasePanel.h"
#include "plugin/ui/ProcessorPanels.h"

namespace kobu
{

namespace frontendEditorHelpers
{
    /** The user's scale factor from the global settings. */
    static float getScaleFactorSetting (FrontendProcessor& p)
    {
        return (float) p.getGlobalScaleFactor();
    }

    /** The user's OpenGL switch from the global settings. */
    static bool isOpenGLEnabled (FrontendProcessor& p)
    {
        return p.useOpenGL;
    }

    /** A sampler streams many files: the binary sets the limits of open files when it is
        loaded (see OpenFileLimit).
    */
    struct OpenFileLimitSetter
    {
        OpenFileLimitSetter()   { OpenFileLimit::setLimits(); }
    };

    static const OpenFileLimitSetter openFileLimitSetter;
}

//==============================================================================
FrontendProcessorEditor::FrontendProcessorEditor (FrontendProcessor& p)
    : juce::AudioProcessorEditor (&p),
      frontendProcessor (p),
      lookAndFeel (&p)
{
    // A part of the interface that throws while it is made (the host's thread may be one
    // that the engine refuses its locks) leaves nothing behind: what the editor took is
    // handed back before the exception goes on to createEditor(), which catches it.
    try
    {
        buildInterface();
    }
    catch (...)
    {
        tearDown();
        throw;
    }
}

void FrontendProcessorEditor::buildInterface()
{
    using namespace frontendEditorHelpers;
    auto& p = frontendProcessor;

    // The interface's combo boxes are placed in their panels, the panels in the interface and
    // that in its tile after the boxes are made: each box builds its text label once, at the end.
    const KoComboBox::LabelRebuildBatch labelRebuilds;

    if (isOpenGLEnabled (p))
    {
        contextHolder = std::make_unique<GlContextHolder> (*this);
        contextHolder->attach();
    }

    // The first editor resumes the interface timers.
    p.editorWasCreated();
    countedAsOpen = true;

    // The editors that compiled-network nodes show (installed by the first editor only).
    FrontendHostFactory::installEditorCreators();

    // The live table that the script watch table shows for a record stack.
    fixobj::Stack::installViewerCreator();

    // The spectrogram window that the script watch table shows for an FFT object.
    ScriptingObjects::ScriptFFT::installDebugComponentCreator();

    // The progress window with its "Cancel" button that it shows for a background task.
    ScriptingObjects::ScriptBackgroundTask::installViewerCreator();

    // The map of sources and targets that it shows for a broadcaster.
    ScriptingObjects::ScriptBroadcaster::installViewerCreator();

    // The list of cables and signal slots that it shows for the routing manager.
    ScriptingObjects::GlobalRoutingManagerReference::installViewerCreator();

    // The editor that the script watch table shows for a table, slider-pack, audio-file or
    // display-buffer reference.
    ScriptingObjects::ScriptComplexDataReferenceBase::installPopupCreator();

    // The graph and JSON popups of the script watch table.
    DebugInformation::installPopupCreators();

    // The editors of the sampler's multi-sample providers and its browser panel.
    SamplerSetup::installInterfaceCreators();

    // The analyser effect's panel.
    AudioAnalyserComponent::Panel::registerContentType();

    // The envelope panels of the built-in modulators.
    ModulatorPanels::installInterfaceCreators();

    // The panels bound to modules: data editors and MIDI player overlays.
    ProcessorPanels::installInterfaceCreators();

    // Panels and tiles of plain rings (recorded modulation) show the modulation plotter.
    ModPlotter::registerAsDefaultDisplay();

    // Rings that show a module's wave (an LFO's display buffer) show the waveform tile.
    WaveformComponent::registerAsRingDisplay();

    // The MPE panel and the modulation-matrix tiles.
    MPEPanel::installCreator();
    ModulationMatrixBasePanel::installCreators();

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    lookAndFeel.forgetFacesFoundElsewhere();

    holder = std::make_unique<FrontendEditorHolder>();
    addAndMakeVisible (*holder);

    // The root tile shows the interface panel, made through the tile's own registry.
    rootTile = std::make_unique<FloatingTile> (&p);
    holder->addAndMakeVisible (*rootTile);
    rootTile->setContentComponent (rootTile->getPanelFactory().createContent ("InterfacePanel", rootTile.get()));
    p.getEditorRootLink().set (this);

    // Over the interface while its script failed to compile, under the problems that block
    // the editor.
    scriptErrorOverlay = std::make_unique<ScriptErrorOverlay> (&p);
    holder->addChildComponent (*scriptErrorOverlay);

    // Over the interface; shown only while a problem is set (one found before the editor
    // opened is set at once).
    deactiveOverlay = std::make_unique<DeactiveOverlay> (&p);
    holder->addChildComponent (*deactiveOverlay);
    deactiveOverlay->setVisible (deactiveOverlay->hasAnyState());

    checkSamples();

    progressOverlay = std::make_unique<ThreadWithQuasiModalProgressWindow::Overlay> (&frontendProcessor);
    holder->addChildComponent (*progressOverlay);
    progressOverlay->showWindow (nullptr);
    progressWindows.setOverlay (progressOverlay.get());

    loggerStrip = std::make_unique<DebugLoggerComponent> (p.getDebugLogger());
    holder->addChildComponent (*loggerStrip);
    loggerStrip->setVisible (p.getDebugLogger().isLogging());

    const auto size = getCurrentInterfaceSize();
    setSize (juce::jmax (1, size.x), juce::jmax (1, size.y));

    scale = getScaleFactorSetting (p);

    followInterfaceSize();

    // Small screens: an editor that nearly fills the main display opens smaller.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        const auto userHeight = display->userArea.getHeight();

        if (display->scale == 1.0 && userHeight > 0 && userHeight - getHeight() <= smallScreenMargin)
            setScale (false, 0.85f);
    }

    if (FullInstrumentExpansion::isFullExpansionType())
        p.getLockFreeDispatcher().addPresetLoadListener (this);

    p.addScaleFactorListener (this);

    PresetHandler::addDialogHandler (&dialogHandler);
}

MainController* FrontendProcessorEditor::getWindowMainController() const
{
    return &frontendProcessor;
}

FrontendProcessorEditor::~FrontendProcessorEditor()
{
    tearDown();
}

void FrontendProcessorEditor::tearDown()
{
    // The combo boxes go with the interface: none builds a label for the parents it loses.
    const KoComboBox::LabelRebuildBatch labelRebuilds;

    PresetHandler::removeDialogHandler (&dialogHandler);

    // The dialogs go first, the shown one before those it covers (a question asked is answered
    // with Cancel).
    closeAllModalComponents();
    progressWindows.cancelAll();
    progressWindows.setOverlay (nullptr);

    frontendProcessor.removeScaleFactorListener (this);

    if (contextHolder != nullptr)
        contextHolder->detach();

    if (FullInstrumentExpansion::isFullExpansionType())
        frontendProcessor.getLockFreeDispatcher().removePresetLoadListener (this);

    // The last editor suspends the interface timers half a second later.
    if (std::exchange (countedAsOpen, false))
        frontendProcessor.editorWasDestroyed();

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    deactiveOverlay.reset();
    scriptErrorOverlay.reset();

    frontendProcessor.getEditorRootLink().clear (this);

    if (holder != nullptr)
        holder->removeChildComponent (rootTile.get());

    rootTile.reset();

    loggerStrip.reset();
    progressOverlay.reset();
    holder.reset();
    contextHolder.reset();

    // JUCE keeps the typefaces it found through this look-and-feel. Those of the instance's own
    // fonts are looked up again through the next one; without them the look-and-feel found only
    // the framework's typefaces, which every instance shares, and dropping them would only make
    // the next editor load them and render their glyphs again.
    if (! frontendProcessor.getCustomTypefaces().empty())
        juce::Typeface::clearTypefaceCache();
}

//==============================================================================
ScriptingApi::Content* FrontendProcessorEditor::getInterfaceContent() const
{
    auto* script = JavascriptMidiProcessor::findFirstInModuleTree (&frontendProcessor);
    return script != nullptr ? script->getScriptingContent() : nullptr;
}

juce::Point<int> FrontendProcessorEditor::getCurrentInterfaceSize() const
{
    if (auto* content = getInterfaceContent())
        return { content->getContentWidth(), content->getContentHeight() };

    const auto size = frontendProcessor.getInterfaceSizeBroadcaster().getLastValue();
    return { std::get<0> (size), std::get<1> (size) };
}

void FrontendProcessorEditor::followInterfaceSize()
{
    auto onSize = [] (juce::Component& c, int width, int height)
    {
        auto& editor = static_cast<FrontendProcessorEditor&> (c);
        editor.interfaceWidth = width;
        editor.interfaceHeight = height;
        editor.setScale (true, editor.scale);
    };

    // The interface script's content tells its size (Content.makeFrontInterface(),
    // setWidth(), setHeight()); without an interface script the processor's stand-in does.
    if (auto* content = getInterfaceContent())
    {
        auto& broadcaster = content->getInterfaceSizeBroadcaster();
        broadcaster.pruneInvalidListeners();
        broadcaster.removeListener (static_cast<juce::Component&> (*this));

        // The broadcaster holds no size until the script sends one: the content's own size
        // (600 x 50 until a script sets one) is the current one.
        broadcaster.addListener (static_cast<juce::Component&> (*this), onSize, false);
        onSize (*this, content->getContentWidth(), content->getContentHeight());
        return;
    }

    auto& broadcaster = frontendProcessor.getInterfaceSizeBroadcaster();
    broadcaster.pruneInvalidListeners();
    broadcaster.addListener (static_cast<juce::Component&> (*this), onSize);
}

void FrontendProcessorEditor::checkSamples()
{
    // Samples are needed by a tree that holds a sampler, and by a full-instrument product.
    const auto hasSampler = [this]
    {
        return ! ModuleTreeWalk::collect (frontendProcessor.getMainSynthChain(),
                                          &ProcessorHelpers::collectAllOfType<ModulatorSampler>).isEmpty();
    };

    if (! hasSampler() && ! FullInstrumentExpansion::isFullExpansionType())
        return;

    if (! FrontendHandler::getAppDataDirectory().getChildFile ("LinkOSX").existsAsFile())
        frontendProcessor.sendOverlayMessage (OverlayMessageBroadcaster::SamplesNotInstalled, {});

    if (! frontendProcessor.getSampleManager().getProjectHandler()->areSamplesFound())
        frontendProcessor.sendOverlayMessage (OverlayMessageBroadcaster::SamplesNotFound, {});
}

//==============================================================================
void FrontendProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void FrontendProcessorEditor::resized()
{
    const auto w = interfaceWidth;
    const auto h = interfaceHeight;

    if (holder == nullptr)
        return;

    holder->setBounds (0, 0, w, h);
    rootTile->setBounds (0, 0, w, h);
    scriptErrorOverlay->setBounds (0, 0, w, h);
    deactiveOverlay->setBounds (0, 0, w, h);
    progressOverlay->setBounds (0, 0, w, h);
    loggerStrip->setBounds (0, h - loggerStripHeight, w, loggerStripHeight);
}

void FrontendProcessorEditor::setScale (bool force, float newScale)
{
    if (newScale <= 0.2f)
        return;

    if (newScale == scale && ! force)
        return;

    scale = newScale;
    holder->setTransform (juce::AffineTransform::scale (scale));

    setSize ((int) ((float) interfaceWidth * scale), (int) ((float) interfaceHeight * scale));
    resized();
}

void FrontendProcessorEditor::scaleFactorChanged (float newScaleFactor)
{
    setScale (false, newScaleFactor);
}

void FrontendProcessorEditor::newKobuPresetLoaded()
{
    if (! FullInstrumentExpansion::isFullExpansionType())
        return;

    followInterfaceSize();
    setScale (true, scale);
}

//==============================================================================
int FrontendProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    const auto& index = component.getProperties()["AAXPluginParameterIndex"];

    if (index.isVoid())
        return -1;

    return juce::jlimit (0, frontendProcessor.getParameters().size(), (int) index);
}

void FrontendProcessorEditor::setControlHighlight (ParameterControlHighlightInfo info)
{
    juce::Component* found = nullptr;

    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (found != nullptr)
            return;

        if (getControlParameterIndex (c) == info.parameterIndex)
        {
            found = &c;
            return;
        }

        for (auto* child : c.getChildren())
            visit (*child);
    };

    visit (*this);

    if (found == nullptr)
        return;

    const auto colour = info.isHighlighted ? info.suggestedColour.getARGB() : (juce::uint32) 0;
    found->getProperties().set ("AAXPluginParameterColour", (juce::int64) colour);
    found->repaint();
}

//==============================================================================
// The processor's editor is made here, on the interface side, so that the processor itself
// includes no interface code. Nothing leaves the host's call: an interface that can't be made
// is reported, and the host gets an editor that says so (a host told that there is an editor
// expects one).
juce::AudioProcessorEditor* FrontendProcessor::createEditor()
{
    // The interface is made under the script lock (its components read the script's state),
    // which the lock order refuses a host thread that holds the message manager's lock without
    // being the message thread (where JUCE's VST3 wrapper asks on Linux). Made without it, the
    // interface would race with the script thread: the host gets an editor that names the
    // refusal instead.
    {
        const LockHelpers::ScopedLock scriptLock (getEngineLocks(), LockHelpers::Type::ScriptLock);

        if (scriptLock.isRefused())
        {
            const auto error = scriptLock.getRefusal().getErrorMessage();
            reportHostCallFailure ("Opening the interface", error);
            return new InterfaceErrorEditor (*this, error);
        }
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const auto error = runHostCallStep ("Opening the interface", [this, &editor] { editor = std::make_unique<FrontendProcessorEditor> (*this); });

    if (editor == nullptr)
        return new InterfaceErrorEditor (*this, error);

    return editor.release();
}

} // namespace kobu
