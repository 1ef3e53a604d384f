// Symbolic names for the pointers a program sees, so that a trace reads the same on
// every run: records R1, R2 (a field at byte 8: R1+8), arrays A1, A2 (the element
// address returned for index 3: A1[3]), any other address P1, P2, in the order they
// first appear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace qel {

class Names {
  public:
    std::string new_record(const void *address, std::size_t size);
    std::string new_array(const void *handle);
    std::string array(const void *handle);
    // The element address returned for (handle, index), remembered so that it keeps
    // its name when the program hands it back.
    std::string element(const void *handle, std::int32_t index, const void *address);
    std::string address(const void *address);

  private:
    struct Record {
        std::string name;
        std::size_t size;
    };

    std::string unknown(const void *address);

    std::map<std::uintptr_t, Record> records_;
    std::map<std::uintptr_t, std::string> arrays_;
    std::map<std::uintptr_t, std::string> others_;  // element addresses seen, and unknown ones
    int record_count_ = 0;
    int array_count_ = 0;
    int other_count_ = 0;
};

}  // namespace qel
