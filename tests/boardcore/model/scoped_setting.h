#pragma once

#include <atomic>
#include <type_traits>

namespace dova::test {

// Sets a process-wide setting for the life of the object, then puts the
// earlier value back.
template <class T>
class scoped_setting {
public:
    scoped_setting(std::atomic<T>& setting, std::type_identity_t<T> value)
        : setting_(setting), earlier_(setting.exchange(value)) {}
    ~scoped_setting() { setting_.store(earlier_); }
    scoped_setting(const scoped_setting&) = delete;
    scoped_setting& operator=(const scoped_setting&) = delete;

private:
    std::atomic<T>& setting_;
    T earlier_;
};

}  // namespace dova::test
