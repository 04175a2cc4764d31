#pragma once

#include "common/polycalc_api.h"
#include "document/bindings/polycalc_binding.h"

namespace dova::boardcore {

// A polycalc list made with the worker count (raised to at least 1 and
// stored back) and deleted with its owner. The caller has checked that
// polycalc's create and delete entries are bound; get() is null when
// polycalc could not make the list.
class calc_list_handle {
public:
    explicit calc_list_handle(const polycalc_table& pc)
        : pc_(pc), list_(pc.create(0, worker_threads_for_polycalc())) {}
    ~calc_list_handle() {
        if (list_) pc_.destroy(list_);
    }
    calc_list_handle(const calc_list_handle&) = delete;
    calc_list_handle& operator=(const calc_list_handle&) = delete;
    polycalc_api::list get() const { return list_; }

private:
    const polycalc_table& pc_;
    polycalc_api::list list_;
};

}  // namespace dova::boardcore
