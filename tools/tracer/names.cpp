#include "names.h"

namespace qel {

namespace {

std::uintptr_t key(const void *address) { return reinterpret_cast<std::uintptr_t>(address); }

// "R1", "A2", "P3".  Built by appending: GCC 12 at -O3 warns falsely about a string
// literal plus a temporary string.
std::string numbered(char kind, int number) {
    std::string name(1, kind);
    name += std::to_string(number);
    return name;
}

}  // namespace

std::string Names::new_record(const void *address, std::size_t size) {
    Record &record = records_[key(address)];
    record = {numbered('R', ++record_count_), size};
    return record.name;
}

std::string Names::new_array(const void *handle) {
    std::string &name = arrays_[key(handle)];
    name = numbered('A', ++array_count_);
    return name;
}

// A handle the tracer did not see made (another runtime's, made where nothing traced
// it) is named as a new array.
std::string Names::array(const void *handle) {
    if (handle == nullptr) return "NULL";
    auto found = arrays_.find(key(handle));
    return found != arrays_.end() ? found->second : new_array(handle);
}

std::string Names::element(const void *handle, std::int32_t index, const void *address) {
    if (address == nullptr) return "NULL";
    auto array = arrays_.find(key(handle));
    if (array == arrays_.end()) return Names::address(address);
    std::string name = array->second + "[" + std::to_string(index) + "]";
    others_[key(address)] = name;
    return name;
}

std::string Names::address(const void *address) {
    if (address == nullptr) return "NULL";
    std::uintptr_t at = key(address);
    auto record = records_.upper_bound(at);
    if (record != records_.begin()) {
        --record;
        std::uintptr_t offset = at - record->first;
        if (offset == 0) return record->second.name;
        if (offset < record->second.size) return record->second.name + "+" + std::to_string(offset);
    }
    if (auto other = others_.find(at); other != others_.end()) return other->second;
    if (auto array = arrays_.find(at); array != arrays_.end()) return array->second;
    return unknown(address);
}

std::string Names::unknown(const void *address) {
    std::string &name = others_[key(address)];
    if (name.empty()) name = numbered('P', ++other_count_);
    return name;
}

}  // namespace qel
