#pragma once
// XML documents from bytes (over pugixml). Only the predefined entities and character references
// are expanded; a document type declaration is refused, so no outside definitions are ever read.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A document that is not well-formed: what is wrong, and the byte offset where it was found.
class XmlError : public std::runtime_error {
  public:
    XmlError(const std::string& message, size_t offset);
    size_t offset() const { return offset_; }

  private:
    size_t offset_;
};

// A view of one element; valid while its document lives.
class XmlElement {
  public:
    const char* name() const;
    // The name without its namespace prefix: "META" for "ns:META".
    std::string_view localName() const;
    // Every text and CDATA section below the element, in document order.
    std::string InnerText() const;
    // The element children only (not text, comments or processing instructions).
    std::vector<XmlElement> ChildElements() const;
    // Byte offset of the element in the document, for messages.
    size_t offset() const;

  private:
    friend class XmlDocument;
    explicit XmlElement(void* node) : node_(node) {}
    void* node_;
};

class XmlDocument {
  public:
    // Throws XmlError when `bytes` is not a well-formed document.
    static XmlDocument Parse(std::string_view bytes);

    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    // Every element of that exact name anywhere in the document, in document order.
    std::vector<XmlElement> ElementsByName(std::string_view name) const;

  private:
    struct Impl;
    XmlDocument();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
