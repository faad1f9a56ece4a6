#pragma once
// XML documents for the game: parse from text, select a child element by name,
// read and set attributes. Nodes keep their document alive, so a node held by
// game code never dangles. External entities are never loaded.
#include <memory>
#include <optional>
#include <string>

namespace pf {

class XmlDocument;

class XmlNode {
 public:
  XmlNode() = default;
  explicit operator bool() const { return node_ != nullptr; }
  std::string Name() const;
  // The first child element with this name; an empty node when there is none.
  XmlNode Child(const std::string& name) const;
  bool HasAttribute(const std::string& name) const;
  // The attribute's text, or nothing when it is absent.
  std::optional<std::string> Attribute(const std::string& name) const;
  // Sets (adding when absent) an attribute; false on an empty node.
  bool SetAttribute(const std::string& name, const std::string& value);

 private:
  friend class XmlDocument;
  XmlNode(std::shared_ptr<void> doc, void* node) : doc_(std::move(doc)), node_(node) {}
  std::shared_ptr<void> doc_;
  void* node_ = nullptr;  // a pugixml node inside doc_
};

class XmlDocument {
 public:
  XmlDocument();
  // Replaces the content with `text`. On failure the document holds what could be read
  // (possibly nothing) and `error` describes the fault with its offset.
  bool Parse(const std::string& text, std::string* error = nullptr);
  XmlNode Root() const;                          // the document element
  XmlNode Child(const std::string& name) const;  // a top-level element by name

 private:
  std::shared_ptr<void> doc_;  // pugi::xml_document
};

}  // namespace pf
