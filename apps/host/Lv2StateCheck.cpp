#include "Lv2StateCheck.h"

#include <juce_audio_processors/format_types/LV2_SDK/serd/serd/serd.h>

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace quillmere::host
{

namespace
{
    const char* const rdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";
    const char* const presetClass = "http://lv2plug.in/ns/ext/presets#Preset";

    /** What the parse found: its first error, and whether a subject is a preset. */
    struct ParseResult
    {
        SerdEnv* env = nullptr;
        juce::String firstError;
        bool hasPreset = false;
    };

    SerdStatus collectError (void* handle, const SerdError* error)
    {
        auto& result = *static_cast<ParseResult*> (handle);

        if (result.firstError.isEmpty())
        {
            char text[256] = {};
            va_list args;
            va_copy (args, *error->args);
            std::vsnprintf (text, sizeof (text), error->fmt, args);
            va_end (args);

            result.firstError = "line " + juce::String (error->line) + ", column " + juce::String (error->col)
                              + ": " + juce::String (text).trim();
        }

        return SERD_SUCCESS;
    }

    SerdStatus setBase (void* handle, const SerdNode* uri)
    {
        return serd_env_set_base_uri (static_cast<ParseResult*> (handle)->env, uri);
    }

    SerdStatus setPrefix (void* handle, const SerdNode* name, const SerdNode* uri)
    {
        return serd_env_set_prefix (static_cast<ParseResult*> (handle)->env, name, uri);
    }

    /** The full URI of a URI or prefixed-name node, as lilv's model stores it; empty when the
        prefix is unknown.
    */
    juce::String expand (SerdEnv* env, const SerdNode* node)
    {
        if (node == nullptr)
            return {};

        if (node->type == SERD_URI)
            return juce::String::fromUTF8 ((const char*) node->buf, (int) node->n_bytes);

        if (node->type != SERD_CURIE)
            return {};

        auto expanded = serd_env_expand_node (env, node);
        const auto uri = juce::String::fromUTF8 ((const char*) expanded.buf, (int) expanded.n_bytes);
        serd_node_free (&expanded);
        return uri;
    }

    SerdStatus readStatement (void* handle, SerdStatementFlags, const SerdNode*, const SerdNode*,
                              const SerdNode* predicate, const SerdNode* object, const SerdNode*, const SerdNode*)
    {
        auto& result = *static_cast<ParseResult*> (handle);

        if (expand (result.env, predicate) == rdfType && expand (result.env, object) == presetClass)
            result.hasPreset = true;

        return SERD_SUCCESS;
    }
}

juce::Result Lv2StateCheck::check (const juce::MemoryBlock& stateText)
{
    // lilv reads the text as a C string: what follows a zero byte is never seen.
    std::vector<uint8_t> text (static_cast<const uint8_t*> (stateText.getData()),
                               static_cast<const uint8_t*> (stateText.getData()) + stateText.getSize());
    text.push_back (0);

    // The prefixes lilv declares before it reads a state.
    const SerdNode noBase = SERD_NODE_NULL;
    ParseResult result;
    result.env = serd_env_new (&noBase);

    for (const auto& [prefix, uri] : { std::pair { "atom", "http://lv2plug.in/ns/ext/atom#" },
                                       std::pair { "lv2", "http://lv2plug.in/ns/lv2core#" },
                                       std::pair { "pset", "http://lv2plug.in/ns/ext/presets#" },
                                       std::pair { "rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#" },
                                       std::pair { "rdfs", "http://www.w3.org/2000/01/rdf-schema#" },
                                       std::pair { "state", "http://lv2plug.in/ns/ext/state#" },
                                       std::pair { "xsd", "http://www.w3.org/2001/XMLSchema#" } })
        serd_env_set_prefix_from_strings (result.env, (const uint8_t*) prefix, (const uint8_t*) uri);

    auto* reader = serd_reader_new (SERD_TURTLE, &result, nullptr, setBase, setPrefix, readStatement, nullptr);

    if (reader == nullptr)
    {
        serd_env_free (result.env);
        return juce::Result::fail ("The Turtle parser could not be started");
    }

    serd_reader_set_error_sink (reader, collectError, &result);
    const auto status = serd_reader_read_string (reader, text.data());
    serd_reader_free (reader);
    serd_env_free (result.env);

    if (status != SERD_SUCCESS || result.firstError.isNotEmpty())
        return juce::Result::fail ("Not a readable LV2 state (Turtle): "
                                   + (result.firstError.isNotEmpty() ? result.firstError : "status " + juce::String ((int) status)));

    // lilv builds the state from the subject that is a preset, and has no answer for a text
    // without one.
    if (! result.hasPreset)
        return juce::Result::fail ("Not an LV2 state: nothing in it is a pset:Preset");

    return juce::Result::ok();
}

} // namespace quillmere::host
