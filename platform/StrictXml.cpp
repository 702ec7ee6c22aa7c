#include "platform/StrictXml.h"

#include "platform/Utf8Check.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform
{
namespace
{
// What the element tree will hold, in document order, with every name as an index into the
// document's own table of names. Reading into it checks every limit and makes no
// juce::Identifier: the framework keeps those in one process-wide pool that a refused document
// must not grow.
struct DocumentOutline
{
    enum class Kind
    {
        open,
        close,
        text
    };

    struct Attribute
    {
        int name;
        juce::String value;
    };

    struct Node
    {
        Kind kind;
        int name = -1;          // open
        int firstAttribute = 0; // open: its attributes, in document order
        int attributeCount = 0; // open
        juce::String text;      // text
    };

    std::vector<std::string> names;
    std::vector<Node> nodes;
    std::vector<Attribute> attributes;
};

class OutlineReader
{
public:
    OutlineReader (XML_Parser p, const XmlLimits& l, DocumentOutline& o) : parser (p), limits (l), outline (o) {}

    void install()
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &OutlineReader::startElement, &OutlineReader::endElement);
        XML_SetCharacterDataHandler (parser, &OutlineReader::characterData);
        XML_SetCdataSectionHandler (parser, &OutlineReader::startCdata, &OutlineReader::endCdata);
        XML_SetProcessingInstructionHandler (parser, &OutlineReader::processingInstruction);
        XML_SetStartDoctypeDeclHandler (parser, &OutlineReader::startDoctype);
        XML_SetEntityDeclHandler (parser, &OutlineReader::entityDeclaration);
        XML_SetSkippedEntityHandler (parser, &OutlineReader::skippedEntity);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    const juce::String& getRefusal() const noexcept { return refusal; }

private:
    static OutlineReader& of (void* userData) { return *static_cast<OutlineReader*> (userData); }

    void refuse (const juce::String& reason)
    {
        if (refusal.isEmpty())
            refusal = reason;

        XML_StopParser (parser, XML_FALSE);
    }

    bool refused() const noexcept { return refusal.isNotEmpty(); }

    bool countElement()
    {
        if (++elementCount <= limits.maximumElements)
            return true;

        refuse ("more than " + juce::String (limits.maximumElements) + " elements");
        return false;
    }

    // The name's index in the document's table, or -1 once the document holds too many.
    int nameIndex (const XML_Char* name)
    {
        const auto [entry, added] = indices.try_emplace (name, (int) outline.names.size());

        if (! added)
            return entry->second;

        if ((int) outline.names.size() >= limits.maximumNames)
        {
            refuse ("more than " + juce::String (limits.maximumNames)
                    + " names of elements and attributes in the document");
            return -1;
        }

        outline.names.push_back (entry->first);
        return entry->second;
    }

    void addText (juce::String content)
    {
        outline.nodes.push_back ({ DocumentOutline::Kind::text, -1, 0, 0, std::move (content) });
    }

    // Text read so far becomes a text element of the open element (JUCE skips runs of white
    // space only).
    void flushText()
    {
        if (text.empty())
            return;

        auto content = juce::String::fromUTF8 (text.data(), (int) text.size());
        text.clear();

        if (depth == 0 || ! content.containsNonWhitespaceChars() || ! countElement())
            return;

        addText (std::move (content));
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = of (userData);

        if (self.refused())
            return;

        self.flushText();

        if (self.depth >= self.limits.maximumDepth)
            return self.refuse ("elements nested more than " + juce::String (self.limits.maximumDepth) + " deep");

        if (! self.countElement())
            return;

        const int tag = self.nameIndex (name);

        if (tag < 0)
            return;

        DocumentOutline::Node node { DocumentOutline::Kind::open, tag, (int) self.outline.attributes.size(), 0, {} };

        for (auto** a = attributes; *a != nullptr; a += 2)
        {
            if (++node.attributeCount > self.limits.maximumAttributes)
                return self.refuse ("more than " + juce::String (self.limits.maximumAttributes)
                                    + " attributes on one element");

            if (++self.attributeTotal > self.limits.maximumTotalAttributes)
                return self.refuse ("more than " + juce::String (self.limits.maximumTotalAttributes)
                                    + " attributes in the document");

            const auto valueBytes = std::strlen (a[1]);

            if (valueBytes > self.limits.maximumValueBytes)
                return self.refuse ("an attribute value longer than " + juce::String (self.limits.maximumValueBytes)
                                    + " bytes");

            const int attributeName = self.nameIndex (a[0]);

            if (attributeName < 0)
                return;

            self.outline.attributes.push_back ({ attributeName, juce::String::fromUTF8 (a[1], (int) valueBytes) });
        }

        self.outline.nodes.push_back (std::move (node));
        ++self.depth;
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& self = of (userData);

        if (self.refused() || self.depth == 0)
            return;

        self.flushText();
        self.outline.nodes.push_back ({ DocumentOutline::Kind::close, -1, 0, 0, {} });
        --self.depth;
    }

    static void XMLCALL characterData (void* userData, const XML_Char* data, int length)
    {
        auto& self = of (userData);

        if (self.refused())
            return;

        if (self.text.size() + (std::size_t) length > self.limits.maximumValueBytes)
            return self.refuse ("a text longer than " + juce::String (self.limits.maximumValueBytes) + " bytes");

        self.text.insert (self.text.end(), data, data + length);
    }

    static void XMLCALL startCdata (void* userData)
    {
        auto& self = of (userData);

        if (! self.refused())
            self.flushText();
    }

    // A CDATA section is one text element, even when it holds white space only.
    static void XMLCALL endCdata (void* userData)
    {
        auto& self = of (userData);

        if (self.refused() || self.depth == 0 || ! self.countElement())
            return;

        self.addText (juce::String::fromUTF8 (self.text.data(), (int) self.text.size()));
        self.text.clear();
    }

    static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse ("a processing instruction");
    }

    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse ("a document type declaration");
    }

    static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                           const XML_Char*, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse ("an entity declaration");
    }

    static void XMLCALL skippedEntity (void* userData, const XML_Char*, int)
    {
        of (userData).refuse ("an undeclared entity");
    }

    XML_Parser parser;
    const XmlLimits& limits;
    DocumentOutline& outline;
    std::unordered_map<std::string, int> indices;
    std::vector<char> text;
    juce::String refusal;
    int depth = 0;
    int elementCount = 0;
    int attributeTotal = 0;
};

// One identifier per name of the document. The framework's pool is one sorted array that
// inserts by moving every name after the new one, so names go in in ascending order: each
// lands after the one before, near the end of what it holds, and a document costs it little
// whatever the order of its names.
std::vector<juce::Identifier> identifiersOf (const std::vector<std::string>& names)
{
    std::vector<int> order (names.size());
    std::iota (order.begin(), order.end(), 0);

    // Byte order is code point order for UTF-8, the pool's order.
    std::sort (order.begin(), order.end(), [&names] (int a, int b) { return names[(size_t) a] < names[(size_t) b]; });

    std::vector<juce::Identifier> identifiers (names.size());

    for (const auto index : order)
    {
        const auto& name = names[(size_t) index];
        identifiers[(size_t) index] = juce::Identifier (juce::String::fromUTF8 (name.data(), (int) name.size()));
    }

    return identifiers;
}

std::unique_ptr<juce::XmlElement> buildTree (const DocumentOutline& outline)
{
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children; // attached in one pass when it ends
    };

    const auto identifiers = identifiersOf (outline.names);
    std::vector<OpenElement> stack;
    std::unique_ptr<juce::XmlElement> root;

    for (const auto& node : outline.nodes)
    {
        switch (node.kind)
        {
            case DocumentOutline::Kind::open:
            {
                auto element = std::make_unique<juce::XmlElement> (identifiers[(size_t) node.name]);

                for (int i = node.firstAttribute; i < node.firstAttribute + node.attributeCount; ++i)
                {
                    const auto& attribute = outline.attributes[(size_t) i];
                    element->setAttribute (identifiers[(size_t) attribute.name], attribute.value);
                }

                stack.push_back ({ std::move (element), {} });
                break;
            }

            case DocumentOutline::Kind::text:
                stack.back().children.emplace_back (juce::XmlElement::createTextElement (node.text));
                break;

            case DocumentOutline::Kind::close:
            {
                auto open = std::move (stack.back());
                stack.pop_back();

                // Prepending from the last child keeps the order and takes constant time per
                // child; appending would walk the list each time.
                for (auto child = open.children.rbegin(); child != open.children.rend(); ++child)
                    open.element->prependChildElement (child->release());

                if (stack.empty())
                    root = std::move (open.element);
                else
                    stack.back().children.push_back (std::move (open.element));

                break;
            }
        }
    }

    return root;
}

XmlReadResult refused (const juce::String& error)
{
    XmlReadResult result;
    result.error = error;
    return result;
}
} // namespace

XmlReadResult readStrictXml (const void* data, std::size_t size, const XmlLimits& limits)
{
    if (size > limits.maximumBytes || size > (std::size_t) std::numeric_limits<int>::max())
        return refused ("the document is larger than " + juce::String ((juce::int64) limits.maximumBytes) + " bytes");

    if (! isValidUtf8 (data, size))
        return refused ("the document is not UTF-8");

    DocumentOutline outline;

    {
        // UTF-8 whatever the document declares: the bytes were checked as UTF-8 above.
        const std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"),
                                                                                    &XML_ParserFree);

        if (parser == nullptr)
            return refused ("out of memory");

        OutlineReader reader (parser.get(), limits, outline);
        reader.install();

        const auto status =
            XML_Parse (parser.get(), size > 0 ? static_cast<const char*> (data) : "", (int) size, XML_TRUE);

        if (reader.getRefusal().isNotEmpty())
            return refused (reader.getRefusal());

        if (status != XML_STATUS_OK)
            return refused (juce::String (XML_ErrorString (XML_GetErrorCode (parser.get()))) + " at line "
                            + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser.get())));
    }

    XmlReadResult result;
    result.root = buildTree (outline);

    if (result.root == nullptr)
        result.error = "no element found";

    return result;
}

XmlReadResult readStrictXml (const juce::String& text, const XmlLimits& limits)
{
    // A juce::String keeps the bytes it was made from and ends with a zero byte: counting to it
    // decodes nothing.
    const char* bytes = text.toRawUTF8();
    return readStrictXml (bytes, std::strlen (bytes), limits);
}
} // namespace platform
