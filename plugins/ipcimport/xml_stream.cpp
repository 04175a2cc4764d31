#include "xml_stream.h"

#include <algorithm>

namespace dova::ipc {
namespace {

constexpr std::size_t none = std::string_view::npos;

// Makes text[at] a zero for as long as it lives.
class zero_at {
public:
    zero_at(std::string& text, std::size_t at) : byte_(text.data()[at]), kept_(byte_) { byte_ = '\0'; }
    ~zero_at() { byte_ = kept_; }
    zero_at(const zero_at&) = delete;
    zero_at& operator=(const zero_at&) = delete;

private:
    char& byte_;
    char kept_;
};

std::unique_ptr<TiXmlDocument> parse_text(const char* text) {
    auto doc = std::make_unique<TiXmlDocument>();
    doc->Parse(text, nullptr, TIXML_ENCODING_LEGACY);
    const TiXmlNode* first = doc->FirstChild();
    if (doc->Error() || !first || !first->ToElement() || first != doc->LastChild()) return nullptr;
    return doc;
}

}  // namespace

xml_text::xml_text(std::string text) : text_(std::move(text)) {
    const std::size_t zero = text_.find('\0');
    if (zero != none) text_.resize(zero);
}

void xml_text::passed(std::size_t offset) {
    // Small texts stay whole; a large one goes in halving steps, so the
    // bytes kept are copied about once in all.
    constexpr std::size_t least_released = std::size_t{1} << 20;
    if (!releasing_ || offset <= base_ || offset - base_ > text_.size()) return;
    const std::size_t n = offset - base_;
    if (n < least_released || n < text_.size() / 2) return;
    line_of(offset);  // the lines before the bytes that go
    std::string rest(text_, n);
    text_.swap(rest);
    base_ = offset;
}

xml_node_span xml_text::shifted(xml_node_span n) const {
    if (n.kind == xml_node_kind::bad) return n;
    n.begin += base_;
    n.end += base_;
    return n;
}

xml_node_span xml_text::next_content_node(std::size_t at) const {
    return held(at, at) ? shifted(dova::ipc::next_content_node(text_, at - base_)) : xml_node_span{};
}

xml_node_span xml_text::next_top_node(std::size_t at) const {
    return held(at, at) ? shifted(dova::ipc::next_top_node(text_, at - base_)) : xml_node_span{};
}

xml_node_span xml_text::element_span(std::size_t at) const {
    return held(at, at) ? shifted(dova::ipc::element_span(text_, at - base_)) : xml_node_span{};
}

xml_start_tag xml_text::scan_start_tag(std::size_t at) const {
    if (!held(at, at)) return {};
    xml_start_tag tag = dova::ipc::scan_start_tag(text_, at - base_);
    tag.end += base_;
    return tag;
}

std::size_t xml_text::end_tag_end(std::size_t at, std::string_view name) const {
    if (!held(at, at)) return none;
    const std::size_t end = dova::ipc::end_tag_end(text_, at - base_, name);
    return end == none ? none : end + base_;
}

std::size_t xml_text::line_of(std::size_t offset) {
    offset = std::min(offset, base_ + text_.size());
    if (offset < counted_to_) {
        // A walk from the start again; the bytes before base_ were
        // counted when they went, and nothing before them is asked.
        if (base_ > 0) return lines_;
        counted_to_ = 0;
        lines_ = 1;
    }
    if (counted_to_ < base_) return lines_;
    lines_ += static_cast<std::size_t>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(counted_to_ - base_),
                                                  text_.begin() + static_cast<std::ptrdiff_t>(offset - base_), '\n'));
    counted_to_ = offset;
    return lines_;
}

std::unique_ptr<TiXmlDocument> xml_text::parse_element(std::size_t begin, std::size_t end) {
    if (!held(begin, end)) {
        fail();
        return nullptr;
    }
    std::unique_ptr<TiXmlDocument> doc;
    {
        const zero_at stop(text_, end - base_);
        doc = parse_text(text_.c_str() + (begin - base_));
    }
    if (!doc) fail();
    return doc;
}

std::unique_ptr<TiXmlDocument> xml_text::parse_start_tag(std::size_t begin, std::size_t end) {
    if (!held(begin, end) || end == begin) {
        fail();
        return nullptr;
    }
    // The tag without its '>', closed as an empty element: the attributes
    // are read by the same rules either way.
    std::string tag = text_.substr(begin - base_, end - 1 - begin);
    tag += "/>";
    std::unique_ptr<TiXmlDocument> doc = parse_text(tag.c_str());
    if (!doc) fail();
    return doc;
}

streamed_element::streamed_element(xml_text& text, std::size_t begin)
    : text_(text), begin_(begin), tag_(text.scan_start_tag(begin)), name_(tag_.name) {
    if (!tag_.ok) text_.fail();
    tag_.name = {};
}

const xml_element& streamed_element::element_of(const std::unique_ptr<TiXmlDocument>& doc) {
    if (doc) return *doc->FirstChildElement();
    // A piece that failed leaves an element of the same name without
    // attributes or children; the read is given up after it anyway.
    if (!head_) {
        head_ = std::make_unique<TiXmlDocument>();
        head_->LinkEndChild(new TiXmlElement(std::string(name())));
    }
    return *head_->FirstChildElement();
}

const xml_element& streamed_element::head() {
    if (!head_ && tag_.ok && !text_.failed())
        head_ = tag_.closed ? text_.parse_element(begin_, tag_.end) : text_.parse_start_tag(begin_, tag_.end);
    return element_of(head_);
}

const xml_element& streamed_element::whole() {
    if (!whole_ && end() != none) whole_ = text_.parse_element(begin_, end_);
    return element_of(whole_);
}

std::size_t streamed_element::end() {
    if (end_ != none || text_.failed()) return end_;
    if (tag_.closed) {
        end_ = tag_.end;
    } else {
        const xml_node_span span = text_.element_span(begin_);
        if (span.kind == xml_node_kind::bad) text_.fail();
        else end_ = span.end;
    }
    return end_;
}

void streamed_element::finish_at_end_tag(std::size_t at) {
    end_ = text_.end_tag_end(at, name());
    if (end_ == none) text_.fail();
}

}  // namespace dova::ipc
