#pragma once

#include "frontend/controller/ControlledObject.h"
#include "resources/expansions/ExpansionHandler.h"
#include "scripting/api/PlaceholderApiObject.h"
#include "scripting/api/WeakCallbackHolder.h"

#include <memory>

namespace kobu
{

/** The script object "ExpansionHandler" ("Engine.createExpansionHandler()"): lists the loaded
    expansions, switches the current one and tells the script when that changes.

    - "getExpansionList" (): one "Expansion" reference per loaded expansion, in the handler's
      order; [] while expansions are disabled. "getExpansion" (name) and
      "getCurrentExpansion" () give one reference or void;
    - "setCurrentExpansion" (name or reference): makes it current ("" clears it); false when no
      expansion has that name, or for any other value;
    - "setExpansionCallback" (f): called, queued on the script thread, with the new current
      expansion (void when it was cleared) after it changed or the list changed;
    - "setErrorFunction" (f): called with (message, isCritical) for the expansion system's
      messages; "setErrorMessage" (text) sends one as a non-critical message;
    - "refreshExpansions" () looks for new expansion folders; "setAllowedExpansionTypes"
      (array of type numbers) limits the types that load (anything but an array changes
      nothing).

    A value that is no function leaves the callback or function that was set before. The
    callback and the error function are queued as high-priority tasks, the install callback as
    a low-priority one. The reports of bad arguments are silent.

    - "setInstallCallback" (f) and "installExpansionFromPackage" (package, sample folder):
      installs a package (the sample folder is a File, FileSystem.Expansions or
      FileSystem.Samples; false, with nothing started, when the package names no target folder
      or the sample folder is not an existing folder); while an install
      callback is set, the install reports to it with an object of "Status" (0 started, 1
      every 300 ms while it runs, 2 finished), "Progress", "TotalProgress", "SourceFile",
      "TargetFolder", "SampleFolder" and "Expansion" (the installed one, or void);
      "setInstallFullDynamics" (bool) is read by the next install;
      "getExpansionForInstallPackage" (file): the expansion that a package installs into, when
      it is one of the packed kinds (void for a file-based one).
*/
class ScriptExpansionHandler : public ScriptingApi::PlaceholderApiObject,
                               public ControlledObject,
                               public ExpansionHandler::Listener
{
public:
    explicit ScriptExpansionHandler (ProcessorWithScriptingContent* processor);
    ~ScriptExpansionHandler() override;

    juce::Identifier getObjectName() const override;

    /** The references of the loaded expansions (empty while expansions are disabled). */
    juce::var getExpansionList() const;
    juce::var getExpansion (const juce::String& name) const;
    juce::var getCurrentExpansion() const;
    bool setCurrentExpansion (const juce::var& nameOrReference);

    void setExpansionCallback (const juce::var& f);
    void setErrorFunction (const juce::var& f);
    void setErrorMessage (const juce::String& message);
    bool refreshExpansions();
    void setAllowedExpansionTypes (const juce::var& types);

    void setInstallCallback (const juce::var& f);
    bool installExpansionFromPackage (const juce::var& package, const juce::var& sampleDirectory);
    juce::var getExpansionForInstallPackage (const juce::var& package);
    void setInstallFullDynamics (bool shouldInstallFullDynamics);

    void expansionListChanged (Expansion* currentExpansion) override   { expansionPackLoaded (currentExpansion); }
    void expansionPackLoaded (Expansion* currentExpansion) override;
    void expansionMessage (const juce::String& message, bool isCritical) override;

private:
    class InstallState;

    ExpansionHandler* getHandler() const;
    juce::var referenceFor (Expansion* e) const;
    void reportError (const juce::String& text) const;

    WeakCallbackHolder errorFunction, expansionCallback, installCallback;
    std::unique_ptr<InstallState> installState;

    JUCE_DECLARE_NON_COPYABLE (ScriptExpansionHandler)
};

} // namespace kobu
