#pragma once

// Reading a large XML text one element at a time. The text is walked by
// the node rules of xml_shape; each element a reader takes whole is parsed
// by TinyXML on its own and freed when the reader is done with it, so a
// read holds the text and one such element, never a tree of the whole
// document. Parsed on its own, an element gives the same tree as inside
// the whole document: the parser reads an element without looking outside
// it, and the encoding is fixed (legacy, byte by byte).

#include <tinyxml.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "ipc_xml.h"
#include "xml_shape.h"

namespace dova::ipc {

// The bytes of one read, up to their first zero byte (where the parser
// stops). A piece is parsed where it stands: the byte after it is made a
// zero while the parser reads, and put back. Offsets are those of the whole
// text; once release_as_read is asked, the bytes before the elements read
// are let go as the walk moves on (a large file is not held whole while
// the host's board grows), and only offsets from base() on are read.
class xml_text {
public:
    explicit xml_text(std::string text);
    // The bytes held, from base() on.
    std::string_view view() const { return text_; }
    std::size_t base() const { return base_; }

    // From now on, bytes before an element whose content walk is done go.
    // Nothing may then ask for what stands before that element's end.
    void release_as_read() { releasing_ = true; }
    // The walk is past offset: with release_as_read, the bytes before it
    // go once they are at least half of those held.
    void passed(std::size_t offset);

    // The node rules of xml_shape at offsets of the whole text; a node
    // before base() is bad.
    xml_node_span next_content_node(std::size_t at) const;
    xml_node_span next_top_node(std::size_t at) const;
    xml_node_span element_span(std::size_t at) const;
    xml_start_tag scan_start_tag(std::size_t at) const;
    std::size_t end_tag_end(std::size_t at, std::string_view name) const;

    // [begin, end) as a document of its own, which must hold one element
    // and nothing else; null, and the read failed, otherwise.
    std::unique_ptr<TiXmlDocument> parse_element(std::size_t begin, std::size_t end);
    // The start tag [begin, end) of an element with content, parsed as an
    // element without it ("<name attributes/>").
    std::unique_ptr<TiXmlDocument> parse_start_tag(std::size_t begin, std::size_t end);

    // The line (from 1) that the byte at offset stands on. Counted on from
    // the last offset asked, so a walk in document order counts the text once.
    std::size_t line_of(std::size_t offset);

    // Set once a piece cannot be read; every walk stops there.
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }

private:
    // Whether [begin, end) lies in the bytes held.
    bool held(std::size_t begin, std::size_t end) const {
        return begin >= base_ && begin <= end && end - base_ <= text_.size();
    }
    xml_node_span shifted(xml_node_span n) const;

    std::string text_;
    std::size_t base_ = 0;  // the offset of text_[0] in the whole text
    bool releasing_ = false;
    bool failed_ = false;
    std::size_t counted_to_ = 0;  // line_of: the newlines before this offset are counted
    std::size_t lines_ = 1;       // the line at counted_to_
};

// One element of the text, read on demand: its attributes alone, the
// element whole (one tree, freed with this object), or child by child.
// Either whole or child by child, once.
class streamed_element {
public:
    // The element whose start tag is at begin; the read has failed when
    // there is none.
    streamed_element(xml_text& text, std::size_t begin);
    streamed_element(const streamed_element&) = delete;
    streamed_element& operator=(const streamed_element&) = delete;

    std::string_view name() const { return name_; }
    // The line of the file its start tag begins on.
    std::size_t line() { return text_.line_of(begin_); }
    // The start tag alone: the element's attributes, no children.
    const xml_element& head();
    // The whole element.
    const xml_element& whole();
    // f(streamed_element&) for every child element in document order, each
    // freed before the next; text, comments and the like are passed over.
    template <class F>
    void for_each_child(F&& f);
    // Just past the element's end tag, walked to when no one has; npos
    // when the read has failed.
    std::size_t end();

private:
    const xml_element& element_of(const std::unique_ptr<TiXmlDocument>& doc);
    void finish_at_end_tag(std::size_t at);

    xml_text& text_;
    std::size_t begin_;
    xml_start_tag tag_;
    std::string name_;  // kept: the bytes of the start tag may go before the element ends
    std::size_t end_ = std::string_view::npos;
    std::unique_ptr<TiXmlDocument> head_, whole_;
};

inline bool is(const streamed_element& e, std::string_view name) { return e.name() == name; }

// Calls f(root) for the first top-level element named root_name, as the
// parser reads the top level: nodes after white space, up to anything
// else. With check_all every other top-level element is parsed too, for
// its errors. False when the text cannot be read or holds no such element.
template <class F>
bool for_root_element(xml_text& text, std::size_t start, std::string_view root_name, bool check_all, F&& f) {
    bool found = false;
    std::size_t at = start;
    while (!text.failed()) {
        const xml_node_span n = text.next_top_node(at);
        if (n.kind == xml_node_kind::end_of_text) break;
        if (n.kind == xml_node_kind::bad) return false;
        if (n.kind == xml_node_kind::other) {
            at = n.end;
            continue;
        }
        streamed_element e(text, n.begin);
        if (!found && is(e, root_name)) {
            found = true;
            f(e);
            if (!check_all) break;
        } else if (check_all) {
            e.whole();
        }
        at = e.end();
    }
    return found && !text.failed();
}

template <class F>
void streamed_element::for_each_child(F&& f) {
    if (end_ != std::string_view::npos || text_.failed()) return;
    if (tag_.closed) {
        end_ = tag_.end;
        return;
    }
    std::size_t at = tag_.end;
    while (!text_.failed()) {
        const xml_node_span n = text_.next_content_node(at);
        if (n.kind == xml_node_kind::end_tag) return finish_at_end_tag(n.begin);
        if (n.kind == xml_node_kind::other) {
            at = n.end;
        } else if (n.kind == xml_node_kind::element) {
            streamed_element child(text_, n.begin);
            if (text_.failed()) return;
            f(child);
            at = child.end();
            text_.passed(at);
        } else {
            text_.fail();
        }
    }
}

}  // namespace dova::ipc
