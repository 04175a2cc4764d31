// Marks and origins: the two lists' edits and their exchange arrays.
#include "document/work/marks.h"

namespace dova::boardcore {

namespace {

template <class R>
void remove_at(std::vector<R>& list, int32_t index) {
    // The sign is tested before the cast, since -1 as size_t would be a huge number. With three
    // entries, 0 to 2 erase and 3 does nothing; entries behind the erased one move down by one
    // index.
    if (index >= 0 && static_cast<size_t>(index) < list.size()) list.erase(list.begin() + index);
}

template <class Out, class In, class Make>
const Out* rebuild(std::vector<Out>& array, const std::vector<In>& list, int32_t& count, Make make) {
    // Refilling overwrites or reallocates the array, so a pointer from the previous call must not
    // be used afterwards.
    array.clear();
    for (const In& r : list) array.push_back(make(r));
    count = static_cast<int32_t>(array.size());
    return array.empty() ? nullptr : array.data();
}

}  // namespace

void modify_marks(std::vector<mark_record>& marks, std::vector<origin_record>& origins, int32_t list,
                  int32_t action, int32_t index, const char* name, double x, double y, int32_t value1,
                  int32_t value2, double size) {
    // A std::string must not be built from a null pointer.
    const std::string text = name ? name : "";
    if (list == markorg_list_marks) {
        if (action == markorg_append) marks.push_back({text, x, y, value1, value2, size});
        if (action == markorg_delete) remove_at(marks, index);
    } else if (list == markorg_list_origins) {
        if (action == markorg_append) origins.push_back({text, x, y, value1});
        if (action == markorg_delete) remove_at(origins, index);
    }
}

const mark_exchange_record* exchange_marks(const std::vector<mark_record>& marks, int32_t& count) {
    // One array serves the whole process: a call for another document's marks replaces it too.
    static std::vector<mark_exchange_record> array;
    return rebuild(array, marks, count, [](const mark_record& m) {
        // The name pointer borrows the stored string. Appending or deleting marks can move or free
        // that string, so the records must be fetched again after such an edit.
        return mark_exchange_record{m.name.c_str(), m.x, m.y, m.value1, m.value2, m.size};
    });
}

const origin_exchange_record* exchange_origins(const std::vector<origin_record>& origins, int32_t& count) {
    static std::vector<origin_exchange_record> array;
    return rebuild(array, origins, count, [](const origin_record& o) {
        return origin_exchange_record{o.name.c_str(), o.x, o.y, o.value1};
    });
}

}  // namespace dova::boardcore
