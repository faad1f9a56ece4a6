/*
 * Wraps pugixml behind untyped pointers, so the header needs no pugixml type. An XmlNode pairs a
 * shared owner of the document with a raw node pointer, and N() turns that pointer back into a
 * pugixml handle for each call. Parse() builds a new document instead of reusing the old one, so
 * nodes taken earlier go on reading the tree they came from.
 */
#include "platform/net/xml.h"

#include <pugixml.hpp>

namespace pf {

namespace {
// The handle owns nothing; `p` must come from internal_object() of a node whose document is still
// alive.
pugi::xml_node N(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }
}  // namespace

std::string XmlNode::Name() const { return node_ ? N(node_).name() : ""; }

XmlNode XmlNode::Child(const std::string& name) const {
  if (!node_) return {};
  pugi::xml_node c = N(node_).child(name.c_str());
  return c ? XmlNode(doc_, c.internal_object()) : XmlNode();
}

bool XmlNode::HasAttribute(const std::string& name) const {
  return node_ && N(node_).attribute(name.c_str());
}

std::optional<std::string> XmlNode::Attribute(const std::string& name) const {
  if (!node_) return std::nullopt;
  pugi::xml_attribute a = N(node_).attribute(name.c_str());
  if (!a) return std::nullopt;
  // An attribute that is present but empty gives an empty string, not nullopt.
  return std::string(a.value());
}

bool XmlNode::SetAttribute(const std::string& name, const std::string& value) {
  if (!node_) return false;
  pugi::xml_node n = N(node_);
  pugi::xml_attribute a = n.attribute(name.c_str());
  // Appended only when the lookup failed, so setting a name twice changes one attribute and does
  // not add a second.
  if (!a) a = n.append_attribute(name.c_str());
  return a.set_value(value.c_str());
}

// Starts with an empty document, so Root() and Child() can use doc_ without a null check before
// any Parse().
XmlDocument::XmlDocument() : doc_(std::make_shared<pugi::xml_document>()) {}

bool XmlDocument::Parse(const std::string& text, std::string* error) {
  auto doc = std::make_shared<pugi::xml_document>();
  // Plain elements and attributes only: no DOCTYPE processing, no entities from outside.
  pugi::xml_parse_result r = doc->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  // Swapped in before the result is checked, which is how a failed parse still leaves its readable
  // part in Root().
  doc_ = doc;
  if (!r) {
    if (error) *error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
    return false;
  }
  return true;
}

XmlNode XmlDocument::Root() const {
  auto* d = static_cast<pugi::xml_document*>(doc_.get());
  pugi::xml_node e = d->document_element();
  return e ? XmlNode(doc_, e.internal_object()) : XmlNode();
}

XmlNode XmlDocument::Child(const std::string& name) const {
  auto* d = static_cast<pugi::xml_document*>(doc_.get());
  pugi::xml_node e = d->child(name.c_str());
  return e ? XmlNode(doc_, e.internal_object()) : XmlNode();
}

}  // namespace pf
