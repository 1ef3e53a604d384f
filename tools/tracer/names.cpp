#include "names.h"

namespace qel {

namespace {

std::uintptr_t key(const void *address) { return reinterpret_cast<std::uintptr_t>(address); }

}  // namespace

std::string Names::new_record(const void *address, std::size_t size) {
    Record &record = records_[key(address)];
    record = {"R" + std::to_string(++record_count_), size};
    return record.name;
}

std::string Names::new_array(const void *handle, std::size_t element_size, std::int32_t count) {
    Array &array = arrays_[key(handle)];
    array = {"A" + std::to_string(++array_count_), element_size, count, 0, false};
    return array.name;
}

std::string Names::array(const void *handle) {
    if (handle == nullptr) return "NULL";
    auto found = arrays_.find(key(handle));
    if (found != arrays_.end()) return found->second.name;
    return new_array(handle, 0, -1);
}

std::string Names::element(const void *handle, std::int32_t index, std::size_t element_size,
                           const void *address) {
    if (address == nullptr) return "NULL";
    auto found = arrays_.find(key(handle));
    if (found == arrays_.end()) return Names::address(address);
    Array &array = found->second;
    if (!array.located) {
        array.element_size = element_size;
        array.first_element = key(address) - static_cast<std::uintptr_t>(index) * element_size;
        array.located = true;
    }
    std::string name = array.name + "[" + std::to_string(index) + "]";
    others_[key(address)] = name;
    return name;
}

// The array whose elements, laid out from the first one seen, would include the address;
// of several, the one that starts closest below it.
const Names::Array *Names::array_holding(std::uintptr_t address, std::int32_t *index) const {
    const Array *best = nullptr;
    for (const auto &[handle, array] : arrays_) {
        if (!array.located || address < array.first_element) continue;
        std::uintptr_t offset = address - array.first_element;
        if (offset % array.element_size != 0) continue;
        std::uintptr_t position = offset / array.element_size;
        bool inside =
            array.count < 0 ? position <= INT32_MAX : position < static_cast<std::uintptr_t>(array.count);
        if (inside && (best == nullptr || array.first_element > best->first_element)) {
            *index = static_cast<std::int32_t>(position);
            best = &array;
        }
    }
    return best;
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
    if (auto array = arrays_.find(at); array != arrays_.end()) return array->second.name;
    std::int32_t index = 0;
    if (const Array *array = array_holding(at, &index))
        return array->name + "[" + std::to_string(index) + "]";
    return unknown(address);
}

std::string Names::unknown(const void *address) {
    std::string &name = others_[key(address)];
    if (name.empty()) name = "P" + std::to_string(++other_count_);
    return name;
}

}  // namespace qel
