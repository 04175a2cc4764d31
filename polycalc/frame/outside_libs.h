#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "common/gapraster_api.h"
#include "common/polyclip_api.h"
#include "dynlib/dynlib.h"

namespace polycalc {

struct polyclip_table {
    polyclip_api::create_fn create = nullptr;
    polyclip_api::destroy_fn destroy = nullptr;
    polyclip_api::destroy_result_fn destroy_ex = nullptr;
    polyclip_api::add_fn add = nullptr;
    polyclip_api::get_fn get = nullptr;
    polyclip_api::union_fn outpol = nullptr;
    polyclip_api::common_fn common = nullptr;
    polyclip_api::subtract_fn sub = nullptr;
    polyclip_api::offset_fn ofset = nullptr;
};

struct gapraster_table {
    gapraster_api::create_fn create = nullptr;
    gapraster_api::destroy_fn destroy = nullptr;
    gapraster_api::set_callback_fn set_callback = nullptr;
    gapraster_api::set_mode_fn set_mode = nullptr;
    gapraster_api::band_fn band_round = nullptr;
    gapraster_api::band_fn band_square = nullptr;
    gapraster_api::disc_fn disc = nullptr;
    gapraster_api::rect_fn rect = nullptr;
    gapraster_api::polygon_fn polygon = nullptr;
    gapraster_api::set_distance_fn set_distance = nullptr;
    gapraster_api::save_fn save = nullptr;
    gapraster_api::buffer_fn buffer = nullptr;
};

// Loads polyclip and gapraster once, by absolute path from one folder (the
// folder boardcore hands over, else the program folder), never from the
// working folder. A library that is missing or lacks an entry stays
// unavailable for the life of the binder; callers then take their own
// failure or fallback path and never call through an empty slot.
class outside_binder {
public:
    outside_binder() = default;
    outside_binder(const outside_binder&) = delete;
    outside_binder& operator=(const outside_binder&) = delete;

    // Copies the folder; it counts for libraries not loaded yet.
    void set_folder(const char* folder);

    // Null when polyclip cannot be used ("ERROR dlopen - polyclip.so  <path>"
    // is printed once when it does not load).
    const polyclip_table* polyclip();
    // 0 bound, 1 the library does not load ("ERROR dlopen -gapraster" printed
    // once), 2 an entry is missing.
    int32_t bind_gapraster();
    // The table when bind_gapraster() is 0, else null.
    const gapraster_table* gapraster();

private:
    std::string path_of(const char* file_name);

    std::mutex folder_mutex_;
    std::string folder_;
    std::once_flag polyclip_once_;
    std::once_flag gapraster_once_;
    dova::platform::dynamic_library polyclip_lib_;
    dova::platform::dynamic_library gapraster_lib_;
    polyclip_table polyclip_{};
    bool polyclip_ok_ = false;
    gapraster_table gapraster_{};
    int32_t gapraster_code_ = dova::platform::bind_library_missing;
};

// The binder of the process; its libraries stay loaded until polycalc itself
// is unloaded.
outside_binder& outside();

}  // namespace polycalc
