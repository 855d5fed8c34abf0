#pragma once

#include "frontend/controller/ControlledObject.h"
#include "markdown/ui/MarkdownDatabaseHolder.h"

namespace kobu
{

/** The documentation of the product: always read from the cache files "content.dat" and
    "images.dat" in the "Documentation" folder of the application data folder, never built from
    markdown sources, and refreshed from the documentation server that serverURL names.

    Each main controller has one, made and rebuilt on the first request with getFor(): the
    markdown preview shows it (and sets serverURL), and the help of the nodes in the graph
    editor resolves the links of node comments against it.
*/
class ProjectDocDatabaseHolder : public MarkdownDatabaseHolder,
                                 public ControlledObject
{
public:
    explicit ProjectDocDatabaseHolder (MainController* controller);
    ~ProjectDocDatabaseHolder() override;

    /** The documentation of a main controller, made (and rebuilt) on the first call and kept
        until the controller is gone or JUCE shuts down. Message thread only.
    */
    static ProjectDocDatabaseHolder& getFor (MainController& mc);

    /** The documentation server (empty until the preview sets it). */
    juce::URL getDocumentationBaseUrl() const override      { return serverURL; }

    /** A link resolver for web and anchor links, then the resolver and image provider of the
        cache files.
    */
    void setupContentProcessor (MarkdownContentProcessor& processor) override;

    /** None: the database always comes from the cache files. */
    void addItemGenerators() override                       {}

    /** The child "Documentation" of the application data folder. */
    juce::File getCacheFolder() const override;
    juce::File getSourceFolder() const override             { return getCacheFolder(); }

    bool useCachedDatabase() const override                 { return true; }

    juce::URL serverURL;

private:
    JUCE_DECLARE_NON_COPYABLE (ProjectDocDatabaseHolder)
};

} // namespace kobu
