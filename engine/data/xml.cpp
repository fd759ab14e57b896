/*
 * Wraps pugixml so that its types stay out of the header. Parse builds the document, and the
 * element views hold bare node pointers into it, so the document must outlive them. Text
 * collection and name search share one walk that uses no recursion.
 */
#include "engine/data/xml.h"

#include <pugixml.hpp>

namespace engine {

namespace {

// The pointer must come from internal_object(), as it does wherever this file makes an XmlElement.
pugi::xml_node Node(void* node) {
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node));
}

// Visits every node below `root` in document order, without recursion: downloaded documents may
// nest deeper than the stack allows.
template <class F>
void Walk(const pugi::xml_node& root, F&& visit) {
    // Goes down to the first child if there is one, else climbs until a node has a next sibling.
    // In <r><a><b/></a><c/></r> a walk from r visits a and b, climbs from b to a, then visits c.
    pugi::xml_node node = root.first_child();
    while (node) {
        visit(node);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != root && !node.next_sibling()) node = node.parent();
        // Back at the root means the subtree is done; going on would visit the root's own
        // siblings.
        if (!node || node == root) break;
        node = node.next_sibling();
    }
}

}  // namespace

XmlError::XmlError(const std::string& message, size_t offset)
    : std::runtime_error(message + " at offset " + std::to_string(offset)), offset_(offset) {}

const char* XmlElement::name() const {
    return Node(node_).name();
}

// Cuts after the first colon. The view points into the document's storage, so it must not outlive
// the document.
std::string_view XmlElement::localName() const {
    const std::string_view full = name();
    const size_t colon = full.find(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

// "<a>x<b>y</b><![CDATA[z]]></a>" gives "xyz".
std::string XmlElement::InnerText() const {
    std::string text;
    Walk(Node(node_), [&](const pugi::xml_node& node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
    });
    return text;
}

std::vector<XmlElement> XmlElement::ChildElements() const {
    std::vector<XmlElement> children;
    for (const pugi::xml_node& child : Node(node_).children())
        if (child.type() == pugi::node_element) children.push_back(XmlElement(child.internal_object()));
    return children;
}

size_t XmlElement::offset() const {
    // pugixml answers -1 when it has no offset; that becomes 0.
    const ptrdiff_t offset = Node(node_).offset_debug();
    return offset < 0 ? 0 : static_cast<size_t>(offset);
}

struct XmlDocument::Impl {
    pugi::xml_document document;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs to delete it. A move hands over the
// pointer and leaves the pugixml document in place, so existing elements stay valid.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

XmlDocument XmlDocument::Parse(std::string_view bytes) {
    XmlDocument result;
    // The declaration is parsed only so that it can be refused below.
    const unsigned options = pugi::parse_default | pugi::parse_doctype;
    // load_buffer copies the bytes, so the caller may free them afterwards. The encoding is fixed
    // to UTF-8 rather than detected.
    const pugi::xml_parse_result parsed =
        result.impl_->document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
    if (!parsed) throw XmlError(parsed.description(), static_cast<size_t>(parsed.offset));
    for (const pugi::xml_node& node : result.impl_->document.children())
        if (node.type() == pugi::node_doctype)
            throw XmlError("document type declarations are not accepted",
                           static_cast<size_t>(node.offset_debug() < 0 ? 0 : node.offset_debug()));
    return result;
}

// Compares the full name, prefix included: "META" does not find "ns:META". The walk starts below
// the document node, so the top element can match too.
std::vector<XmlElement> XmlDocument::ElementsByName(std::string_view name) const {
    std::vector<XmlElement> elements;
    Walk(impl_->document, [&](const pugi::xml_node& node) {
        if (node.type() == pugi::node_element && name == node.name())
            elements.push_back(XmlElement(node.internal_object()));
    });
    return elements;
}

}  // namespace engine
