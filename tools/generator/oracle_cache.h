// Our runtime's runs of generated programs kept between runs of qelgen, in a directory
// of the user's choice (--cache DIR): an entry per program, its input and whether it was
// traced, under the identity of what made the run (qelgen-run, our libraries and the
// tracer, by size and modification time), so that rebuilding any of them leaves the
// entries of the old ones unused.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "generated_run.h"

namespace qel::generator {

class OracleCache {
  public:
    // `made_by`: the files whose identity an entry carries.
    OracleCache(std::filesystem::path directory, const std::vector<std::filesystem::path> &made_by);

    std::optional<GeneratedRun> find(const std::string &key) const;
    // Writes beside the entry and renames it into place; a failed write leaves no entry.
    void keep(const std::string &key, const GeneratedRun &run) const;

  private:
    std::filesystem::path entry_of(const std::string &key) const;

    std::filesystem::path directory_;
    std::string identity_;
};

}  // namespace qel::generator
