#pragma once

// A board of parts for the part lists, over the recording boardcore: the
// part listing hands out a new array at every call and spoils and frees the
// one before, as boardcore's reuse of its buffer would, so a list that kept
// reading an old array shows garbage here and a use after free under the
// address sanitizer. Renames, mount types, rotations, batch names and the
// break apart change the board's parts; every call is also logged by the
// recording boardcore and kept decoded in `sent`.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/part_list_record.h"
#include "fake_boardcore.h"

namespace dova::test {

inline part_list_record make_part(const char* name, const char* package, int32_t group, double x = 0.0,
                                  double y = 0.0, double rotation = 0.0, int32_t mount = 0) {
    part_list_record r;
    std::strncpy(r.name, name, sizeof r.name - 1);
    std::strncpy(r.package, package, sizeof r.package - 1);
    r.group = group;
    r.x = x;
    r.y = y;
    r.display_angle = rotation;
    r.mount_kind = mount;
    return r;
}

class scripted_parts {
public:
    static scripted_parts& instance() {
        static scripted_parts s;
        return s;
    }

    std::vector<part_list_record> board;  // the parts, in part order
    std::vector<std::string> sent;        // decoded changes: "name 2 R5", "rotation 1 90", ...
    int listings = 0;

    void reset(std::vector<part_list_record> parts) {
        board = std::move(parts);
        sent.clear();
        listings = 0;
        spoil();
    }
    // The last array handed out, spoiled and freed now.
    void spoil() {
        if (handed_ && handed_count_ > 0) std::memset(static_cast<void*>(handed_.get()), 'Z', handed_count_ * sizeof(part_list_record));
        handed_.reset();
        handed_count_ = 0;
    }

    // The table entries: the recording boardcore's, with these in place.
    static void install(BoardcoreExportTable& core) {
        fill_boardcore_table(core);
        core._getPtocs = get_ptocs;
        core._givePsName_single = give_single;
        core._givePsName_auto_pstr = give_prefix;
        core._s_gbr_to_cad = to_cad;
    }

private:
    using X = boardcore_export;

    static part_list_record* get_ptocs(void* work, int32_t* count) {
        fake_boardcore::instance().call<X::_getPtocs>(work, count);
        scripted_parts& s = instance();
        ++s.listings;
        s.spoil();
        if (count) *count = static_cast<int32_t>(s.board.size());
        if (s.board.empty()) return nullptr;
        s.handed_count_ = s.board.size();
        s.handed_ = std::make_unique<part_list_record[]>(s.handed_count_);
        std::copy(s.board.begin(), s.board.end(), s.handed_.get());
        return s.handed_.get();
    }
    static part_list_record* part(int32_t number) {
        std::vector<part_list_record>& b = instance().board;
        return number >= 1 && number <= static_cast<int32_t>(b.size()) ? &b[static_cast<std::size_t>(number - 1)]
                                                                       : nullptr;
    }
    static void give_single(void* work, int32_t n, const double* values, int32_t op) {
        fake_boardcore::instance().call<X::_givePsName_single>(work, n, values, op);
        std::vector<std::string>& sent = instance().sent;
        std::string line;
        switch (op) {
        case 0: {
            const auto* text = reinterpret_cast<const char*>(values);
            line = "name " + std::to_string(n) + " " + text;
            if (part_list_record* p = part(n)) {
                std::memset(p->name, 0, sizeof p->name);
                std::strncpy(p->name, text, sizeof p->name - 1);
            }
            break;
        }
        case 1: line = "select " + std::to_string(n); break;
        case 2: {
            int32_t v = 0;
            std::memcpy(&v, values, sizeof v);
            line = "mount " + std::to_string(n) + " " + std::to_string(v);
            if (part_list_record* p = part(n)) p->mount_kind = v;
            break;
        }
        case 3: {
            char text[64];
            std::snprintf(text, sizeof text, "rotation %d %.17g", n, values[0]);
            line = text;
            if (part_list_record* p = part(n)) p->display_angle = values[0];
            break;
        }
        case 11: {
            std::vector<int32_t> list(static_cast<std::size_t>(std::max(n, 0)));
            std::memcpy(list.data(), values, list.size() * sizeof(int32_t));
            line = "tht";
            for (int32_t v : list) line += " " + std::to_string(v);
            // The test's layer holds shapes under every part listed.
            for (std::size_t i = 1; i < list.size(); ++i)
                if (part_list_record* p = part(list[i] + 1)) p->mount_kind = 1;
            break;
        }
        default: line = "op " + std::to_string(op) + " " + std::to_string(n); break;
        }
        sent.push_back(line);
    }
    static int32_t give_prefix(void* work, const char* prefix) {
        fake_boardcore::instance().call<X::_givePsName_auto_pstr>(work, prefix);
        instance().sent.push_back(std::string("prefix ") + prefix);
        int32_t k = 0;
        for (part_list_record& p : instance().board) {
            const std::string name = prefix + std::to_string(++k);
            std::memset(p.name, 0, sizeof p.name);
            std::strncpy(p.name, name.c_str(), sizeof p.name - 1);
        }
        return k;
    }
    static int32_t to_cad(void* work, int32_t op, void* list) {
        fake_boardcore::instance().call<X::_s_gbr_to_cad>(work, op, list);
        std::string line = "to_cad " + std::to_string(op);
        std::vector<int32_t> gone;
        if (op == 5009 && list != nullptr)
            for (const int32_t* p = static_cast<const int32_t*>(list); *p >= 0; ++p) gone.push_back(*p);
        for (int32_t g : gone) line += " " + std::to_string(g);
        if (op == 5009) line += " -1";
        instance().sent.push_back(line);
        std::vector<part_list_record>& b = instance().board;
        std::sort(gone.rbegin(), gone.rend());
        for (int32_t g : gone)
            if (g < static_cast<int32_t>(b.size())) b.erase(b.begin() + g);
        return 0;
    }

    std::unique_ptr<part_list_record[]> handed_;
    std::size_t handed_count_ = 0;
};

}  // namespace dova::test
