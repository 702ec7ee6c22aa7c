#include "platform/StrictXml.h"

#include "platform/Utf8Check.h"

#include <expat.h>

#include <cstring>
#include <vector>

namespace platform
{
namespace
{
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser p, const XmlLimits& l) : parser (p), limits (l) {}

    ~TreeBuilder()
    {
        // Elements of a refused document that were not yet attached to a parent.
        for (auto& open : stack)
            for (auto* child : open.children)
                delete child;

        for (auto& open : stack)
            delete open.element;
    }

    void install()
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &TreeBuilder::startElement, &TreeBuilder::endElement);
        XML_SetCharacterDataHandler (parser, &TreeBuilder::characterData);
        XML_SetCdataSectionHandler (parser, &TreeBuilder::startCdata, &TreeBuilder::endCdata);
        XML_SetProcessingInstructionHandler (parser, &TreeBuilder::processingInstruction);
        XML_SetStartDoctypeDeclHandler (parser, &TreeBuilder::startDoctype);
        XML_SetEntityDeclHandler (parser, &TreeBuilder::entityDeclaration);
        XML_SetSkippedEntityHandler (parser, &TreeBuilder::skippedEntity);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    std::unique_ptr<juce::XmlElement> takeRoot() { return std::move (root); }
    const juce::String& getRefusal() const noexcept { return refusal; }

private:
    struct OpenElement
    {
        juce::XmlElement* element = nullptr;
        std::vector<juce::XmlElement*> children; // attached in one pass when the element ends
    };

    static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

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

    // Text read so far becomes a text element of the open element (JUCE skips runs of white
    // space only).
    void flushText()
    {
        if (text.empty())
            return;

        const auto content = juce::String::fromUTF8 (text.data(), (int) text.size());
        text.clear();

        if (stack.empty() || ! content.containsNonWhitespaceChars() || ! countElement())
            return;

        stack.back().children.push_back (juce::XmlElement::createTextElement (content));
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = of (userData);

        if (self.refused())
            return;

        self.flushText();

        if ((int) self.stack.size() >= self.limits.maximumDepth)
            return self.refuse ("elements nested more than " + juce::String (self.limits.maximumDepth) + " deep");

        if (! self.countElement())
            return;

        int count = 0;

        for (auto** a = attributes; *a != nullptr; a += 2)
        {
            if (++count > self.limits.maximumAttributes)
                return self.refuse ("more than " + juce::String (self.limits.maximumAttributes)
                                    + " attributes on one element");

            if (std::strlen (a[1]) > self.limits.maximumValueBytes)
                return self.refuse ("an attribute value longer than " + juce::String (self.limits.maximumValueBytes)
                                    + " bytes");
        }

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

        for (auto** a = attributes; *a != nullptr; a += 2)
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), juce::String::fromUTF8 (a[1]));

        self.stack.push_back ({ element.release(), {} });
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& self = of (userData);

        if (self.refused() || self.stack.empty())
            return;

        self.flushText();

        auto open = std::move (self.stack.back());
        self.stack.pop_back();

        // Prepending from the last child keeps the order and takes constant time per child;
        // appending would walk the list each time.
        for (auto child = open.children.rbegin(); child != open.children.rend(); ++child)
            open.element->prependChildElement (*child);

        if (self.stack.empty())
            self.root.reset (open.element);
        else
            self.stack.back().children.push_back (open.element);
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

        if (self.refused() || self.stack.empty() || ! self.countElement())
            return;

        self.stack.back().children.push_back (
            juce::XmlElement::createTextElement (juce::String::fromUTF8 (self.text.data(), (int) self.text.size())));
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
    std::vector<OpenElement> stack;
    std::vector<char> text;
    std::unique_ptr<juce::XmlElement> root;
    juce::String refusal;
    int elementCount = 0;
};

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

    // UTF-8 whatever the document declares: the bytes were checked as UTF-8 above.
    const std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"),
                                                                                &XML_ParserFree);

    if (parser == nullptr)
        return refused ("out of memory");

    TreeBuilder builder (parser.get(), limits);
    builder.install();

    const auto status = XML_Parse (parser.get(), size > 0 ? static_cast<const char*> (data) : "", (int) size, XML_TRUE);

    if (builder.getRefusal().isNotEmpty())
        return refused (builder.getRefusal());

    if (status != XML_STATUS_OK)
        return refused (juce::String (XML_ErrorString (XML_GetErrorCode (parser.get()))) + " at line "
                        + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser.get())));

    XmlReadResult result;
    result.root = builder.takeRoot();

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
