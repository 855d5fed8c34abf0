#include "Lv2StateCheck.h"

#include <juce_audio_processors/format_types/LV2_SDK/serd/serd/serd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmere::host
{

namespace
{
    const std::string rdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";
    const std::string presetClass = "http://lv2plug.in/ns/ext/presets#Preset";
    const std::string pluginClass = "http://lv2plug.in/ns/lv2core#Plugin";
    const std::string appliesTo = "http://lv2plug.in/ns/lv2core#appliesTo";
    const std::string lv2Port = "http://lv2plug.in/ns/lv2core#port";
    const std::string lv2Symbol = "http://lv2plug.in/ns/lv2core#symbol";
    const std::string presetValue = "http://lv2plug.in/ns/ext/presets#value";
    const std::string stateState = "http://lv2plug.in/ns/ext/state#state";

    /** The prefixes lilv declares before it reads a state, and uses when it writes one. */
    constexpr std::pair<const char*, const char*> lilvPrefixes[] = {
        { "atom", "http://lv2plug.in/ns/ext/atom#" },
        { "lv2", "http://lv2plug.in/ns/lv2core#" },
        { "pset", "http://lv2plug.in/ns/ext/presets#" },
        { "rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#" },
        { "rdfs", "http://www.w3.org/2000/01/rdf-schema#" },
        { "state", "http://lv2plug.in/ns/ext/state#" },
        { "xsd", "http://www.w3.org/2001/XMLSchema#" },
    };

    /** A position in the text: line and column, counted from 1. */
    struct Position
    {
        size_t line = 0, column = 0;
    };

    /** A node of a statement as lilv's model stores it: a URI expanded, a blank node by its
        name; literals keep their text.
    */
    struct Term
    {
        SerdType type = SERD_NOTHING;
        std::string text;

        bool operator== (const Term& other) const { return type == other.type && text == other.text; }
    };

    struct Statement
    {
        Term subject, predicate, object;
        size_t end = 0; ///< the bytes the parser had read when it gave the statement
    };

    /** What the parse found: every statement, and the first error with its place. */
    struct Parse
    {
        const std::vector<uint8_t>* text = nullptr; ///< up to the first zero byte, as lilv reads it
        size_t position = 0;                          ///< bytes handed to the parser so far
        SerdEnv* env = nullptr;
        std::vector<Statement> statements;

        std::optional<size_t> errorOffset;
        Position errorPosition;
        juce::String error;

        Position positionOf (size_t offset) const
        {
            Position p { 1, 1 };

            for (size_t i = 0; i < offset && i < text->size(); ++i)
            {
                if ((*text)[i] == '\n')
                {
                    ++p.line;
                    p.column = 1;
                }
                else
                {
                    ++p.column;
                }
            }

            return p;
        }

        void fail (Position where, const juce::String& message)
        {
            if (error.isNotEmpty())
                return;

            errorPosition = where;
            error = message;
        }

        /** The place of the last appearance of a term's text before the parser's position:
            the term that the parser has just read.
        */
        Position findBefore (const std::string& needle) const
        {
            const std::string_view read (reinterpret_cast<const char*> (text->data()), std::min (position, text->size()));
            const auto found = read.rfind (needle);
            return positionOf (found != std::string_view::npos ? found : position);
        }
    };

    size_t readSource (void* buffer, size_t, size_t count, void* stream)
    {
        auto& parse = *static_cast<Parse*> (stream);
        const auto available = parse.text->size() - std::min (parse.position, parse.text->size());
        const auto n = std::min (count, available);
        std::memcpy (buffer, parse.text->data() + parse.position, n);
        parse.position += n;
        return n;
    }

    int sourceError (void*) { return 0; }

    SerdStatus collectError (void* handle, const SerdError* error)
    {
        auto& parse = *static_cast<Parse*> (handle);
        char text[256] = {};
        va_list args;
        va_copy (args, *error->args);
        std::vsnprintf (text, sizeof (text), error->fmt, args);
        va_end (args);

        parse.fail ({ error->line, error->col }, juce::String (text).trim());
        return SERD_SUCCESS;
    }

    SerdStatus setBase (void* handle, const SerdNode* uri)
    {
        auto& parse = *static_cast<Parse*> (handle);

        if (serd_env_set_base_uri (parse.env, uri) != SERD_SUCCESS)
            parse.fail (parse.findBefore ("@base"), "the base URI <" + juce::String::fromUTF8 ((const char*) uri->buf, (int) uri->n_bytes) + "> can't be used");

        return SERD_SUCCESS;
    }

    SerdStatus setPrefix (void* handle, const SerdNode* name, const SerdNode* uri)
    {
        auto& parse = *static_cast<Parse*> (handle);

        if (serd_env_set_prefix (parse.env, name, uri) != SERD_SUCCESS)
            parse.fail (parse.findBefore (std::string ((const char*) name->buf, name->n_bytes) + ":"),
                        "the prefix \"" + juce::String::fromUTF8 ((const char*) name->buf, (int) name->n_bytes) + ":\" can't be declared");

        return SERD_SUCCESS;
    }

    /** The node as lilv's model stores it. A prefixed name whose prefix is not declared is the
        error lilv reports as "failed to expand CURIE".
    */
    Term readTerm (Parse& parse, const SerdNode* node)
    {
        if (node == nullptr || node->buf == nullptr)
            return {};

        const std::string text ((const char*) node->buf, node->n_bytes);

        // A URI is resolved against the base, as lilv's model stores it; one that is still
        // relative then (no base, or a base that is relative itself) is a statement that lilv
        // drops ("attempt to map invalid URI").
        if (node->type == SERD_URI)
        {
            auto resolved = serd_env_expand_node (parse.env, node);
            const std::string uri (resolved.buf != nullptr ? (const char*) resolved.buf : text.c_str());
            serd_node_free (&resolved);

            if (! serd_uri_string_has_scheme ((const uint8_t*) uri.c_str()))
                parse.fail (parse.findBefore ("<" + text + ">"), "the URI <" + juce::String::fromUTF8 (text.data(), (int) text.size())
                                                                 + "> is relative, and there is no base to resolve it against");

            return { SERD_URI, uri };
        }

        if (node->type != SERD_CURIE)
            return { node->type, text };

        SerdChunk prefix, suffix;

        if (serd_env_expand (parse.env, node, &prefix, &suffix) != SERD_SUCCESS)
        {
            const auto name = juce::String::fromUTF8 (text.data(), (int) text.size());
            parse.fail (parse.findBefore (text), "undefined prefix \"" + name.upToFirstOccurrenceOf (":", true, false)
                                                 + "\" in " + name);
            return { SERD_CURIE, text };
        }

        return { SERD_URI, std::string ((const char*) prefix.buf, prefix.len) + std::string ((const char*) suffix.buf, suffix.len) };
    }

    SerdStatus readStatement (void* handle, SerdStatementFlags, const SerdNode*, const SerdNode* subject,
                              const SerdNode* predicate, const SerdNode* object, const SerdNode* datatype, const SerdNode*)
    {
        auto& parse = *static_cast<Parse*> (handle);
        Statement statement { readTerm (parse, subject), readTerm (parse, predicate), readTerm (parse, object), parse.position };
        readTerm (parse, datatype);
        parse.statements.push_back (std::move (statement));
        return SERD_SUCCESS;
    }

    const Statement* findStatement (const Parse& parse, const Term& subject, const std::string& predicate)
    {
        for (const auto& s : parse.statements)
            if (s.subject == subject && s.predicate == Term { SERD_URI, predicate })
                return &s;

        return nullptr;
    }

    /** What lilv's state reading reports of a text that parsed: a preset without the plug-in
        it applies to, a port of it without a symbol.
    */
    void checkPresets (Parse& parse)
    {
        bool hasPreset = false;

        for (const auto& s : parse.statements)
        {
            if (! (s.predicate == Term { SERD_URI, rdfType } && s.object == Term { SERD_URI, presetClass }))
                continue;

            hasPreset = true;
            const auto where = parse.positionOf (s.end);
            const auto isPlugin = std::any_of (parse.statements.begin(), parse.statements.end(), [&s] (const Statement& other)
            {
                return other.subject == s.subject && other.predicate == Term { SERD_URI, rdfType }
                    && other.object == Term { SERD_URI, pluginClass };
            });

            if (findStatement (parse, s.subject, appliesTo) == nullptr && ! isPlugin)
                parse.fail (where, "the preset " + juce::String (s.subject.text) + " does not say which plug-in it applies to (lv2:appliesTo)");

            for (const auto& port : parse.statements)
                if (port.subject == s.subject && port.predicate == Term { SERD_URI, lv2Port }
                    && findStatement (parse, port.object, lv2Symbol) == nullptr)
                    parse.fail (parse.positionOf (port.end), "a port of the preset has no lv2:symbol");
        }

        // lilv builds the state from the subject that is a preset, and has no answer for a
        // text without one.
        if (! hasPreset)
            parse.fail ({}, "Not an LV2 state: nothing in it is a pset:Preset");
    }

    /** Parses the text as lilv reads a state: up to its first zero byte, with the prefixes
        lilv declares and the base given (none when it is empty). The parse holds the first
        of the errors lilv would meet, if any, with its place.
    */
    juce::Result parseState (const juce::MemoryBlock& stateText, const juce::String& baseUri, std::vector<uint8_t>& text, Parse& parse)
    {
        if (stateText.getSize() == 0)
            return juce::Result::fail ("The file is empty");

        // lilv reads the text as a C string: what follows a zero byte is never seen.
        const auto* bytes = static_cast<const uint8_t*> (stateText.getData());
        text.assign (bytes, std::find (bytes, bytes + stateText.getSize(), (uint8_t) 0));

        if (text.empty())
            return juce::Result::fail ("The file is empty up to its first zero byte, where an LV2 host stops reading");

        parse.text = &text;

        const auto base = baseUri.toStdString();
        SerdNode baseNode = SERD_NODE_NULL;

        if (! base.empty())
            baseNode = serd_node_from_string (SERD_URI, (const uint8_t*) base.c_str());

        parse.env = serd_env_new (&baseNode);

        for (const auto& [prefix, uri] : lilvPrefixes)
            serd_env_set_prefix_from_strings (parse.env, (const uint8_t*) prefix, (const uint8_t*) uri);

        auto* reader = serd_reader_new (SERD_TURTLE, &parse, nullptr, setBase, setPrefix, readStatement, nullptr);

        if (reader == nullptr)
        {
            serd_env_free (parse.env);
            parse.env = nullptr;
            return juce::Result::fail ("The Turtle parser could not be started");
        }

        // The text is handed to the parser a byte at a time, so that the place of a statement
        // is known when the parser gives it.
        serd_reader_set_error_sink (reader, collectError, &parse);
        const auto status = serd_reader_read_source (reader, readSource, sourceError, &parse, (const uint8_t*) "state", 1);
        serd_reader_free (reader);

        if (status != SERD_SUCCESS && parse.error.isEmpty())
            parse.fail (parse.positionOf (parse.position), "the Turtle parser stopped (" + juce::String ((const char*) serd_strerror (status)) + ")");

        serd_env_free (parse.env);
        parse.env = nullptr;
        return juce::Result::ok();
    }

    juce::Result getError (const Parse& parse)
    {
        if (parse.error.isEmpty())
            return juce::Result::ok();

        if (parse.errorPosition.line == 0)
            return juce::Result::fail (parse.error);

        return juce::Result::fail ("Not a readable LV2 state: line " + juce::String (parse.errorPosition.line) + ", column "
                                   + juce::String (parse.errorPosition.column) + ": " + parse.error);
    }

    juce::String toString (const Term& term)
    {
        return juce::String::fromUTF8 (term.text.data(), (int) term.text.size());
    }
}

juce::Result Lv2StateCheck::check (const juce::MemoryBlock& stateText, const juce::String& baseUri)
{
    std::vector<uint8_t> text;
    Parse parse;

    if (auto r = parseState (stateText, baseUri, text, parse); r.failed())
        return r;

    if (parse.error.isEmpty())
        checkPresets (parse);

    return getError (parse);
}

juce::Result Lv2StateCheck::readValues (const juce::MemoryBlock& stateText, const juce::String& baseUri, Values& values)
{
    values.clear();
    std::vector<uint8_t> text;
    Parse parse;

    if (auto r = parseState (stateText, baseUri, text, parse); r.failed())
        return r;

    if (parse.error.isEmpty())
        checkPresets (parse);

    if (auto r = getError (parse); r.failed())
        return r;

    const Term presetType { SERD_URI, presetClass };

    for (const auto& preset : parse.statements)
    {
        if (! (preset.predicate == Term { SERD_URI, rdfType } && preset.object == presetType))
            continue;

        for (const auto& s : parse.statements)
        {
            if (! (s.subject == preset.subject))
                continue;

            // Each port's value, by its symbol.
            if (s.predicate == Term { SERD_URI, lv2Port })
                if (const auto* symbol = findStatement (parse, s.object, lv2Symbol))
                    if (const auto* value = findStatement (parse, s.object, presetValue))
                        values["port " + toString (symbol->object)] = toString (value->object);

            // Each property of the plug-in's own state, by its key.
            if (s.predicate == Term { SERD_URI, stateState })
                for (const auto& property : parse.statements)
                    if (property.subject == s.object)
                        values["state " + toString (property.predicate)] = property.object.type == SERD_BLANK ? juce::String ("(a node)")
                                                                                                             : toString (property.object);
        }

        break;
    }

    return juce::Result::ok();
}

juce::String Lv2StateCheck::getFileUri (const juce::File& file)
{
    auto node = serd_node_new_file_uri ((const uint8_t*) file.getFullPathName().toRawUTF8(), nullptr, nullptr, true);
    const auto uri = juce::String::fromUTF8 ((const char*) node.buf, (int) node.n_bytes);
    serd_node_free (&node);
    return uri;
}

namespace
{
    SerdStatus collectPrefixName (void* handle, const SerdNode* name, const SerdNode*)
    {
        static_cast<std::vector<std::string>*> (handle)->emplace_back ((const char*) name->buf, name->n_bytes);
        return SERD_SUCCESS;
    }

    SerdStatus ignoreStatement (void*, SerdStatementFlags, const SerdNode*, const SerdNode*, const SerdNode*, const SerdNode*,
                                const SerdNode*, const SerdNode*)
    {
        return SERD_SUCCESS;
    }

    SerdStatus ignoreError (void*, const SerdError*)   { return SERD_SUCCESS; }
} // namespace

juce::MemoryBlock Lv2StateCheck::withPrefixes (const juce::MemoryBlock& stateText)
{
    // The prefixes the text declares itself (read up to its first zero byte, as lilv reads it).
    const auto* bytes = static_cast<const uint8_t*> (stateText.getData());
    const std::string text (bytes, std::find (bytes, bytes + stateText.getSize(), (uint8_t) 0));
    std::vector<std::string> declared;

    if (auto* reader = serd_reader_new (SERD_TURTLE, &declared, nullptr, nullptr, collectPrefixName, ignoreStatement, nullptr))
    {
        serd_reader_set_error_sink (reader, ignoreError, nullptr);
        serd_reader_read_string (reader, (const uint8_t*) text.c_str());
        serd_reader_free (reader);
    }

    juce::MemoryOutputStream out;

    for (const auto& [prefix, uri] : lilvPrefixes)
        if (std::find (declared.begin(), declared.end(), prefix) == declared.end())
            out << "@prefix " << prefix << ": <" << uri << "> .\n";

    if (out.getDataSize() > 0)
        out << "\n";

    out.write (stateText.getData(), stateText.getSize());
    return out.getMemoryBlock();
}

juce::MemoryBlock Lv2StateCheck::asStateFile (const juce::MemoryBlock& stateText, const juce::String& pluginUri)
{
    // The subject as JUCE's hosting names it, where the text begins (lilv writes the preset's
    // statements first); a text that names it otherwise keeps its subject.
    const auto* bytes = static_cast<const char*> (stateText.getData());
    const std::string text (bytes, std::find (bytes, bytes + stateText.getSize(), (char) 0));
    const auto subject = ("<" + pluginUri + "/savedState>").toStdString();
    auto relative = text;

    if (pluginUri.isNotEmpty() && relative.compare (0, subject.size(), subject) == 0)
        relative.replace (0, subject.size(), "<>");

    return withPrefixes (juce::MemoryBlock (relative.data(), relative.size()));
}

juce::MemoryBlock Lv2StateCheck::withBase (const juce::MemoryBlock& stateText, const juce::String& baseUri)
{
    if (baseUri.isEmpty())
        return stateText;

    // The directive ends its line; the text follows as it was, up to the zero byte that lilv
    // stops at.
    juce::MemoryOutputStream text;
    text << "@base <" << baseUri << "> .\n";
    text.write (stateText.getData(), stateText.getSize());
    return text.getMemoryBlock();
}

} // namespace quillmere::host
