// How many cases may run at once without the tool running out of file descriptors.
#pragma once

namespace qel {

// At most `asked`, and at least 1: as many as the descriptor limit leaves room for when
// each case holds `per_job` descriptors at a time (its pipes, its input, its
// directories) and the tool keeps a few of its own beside them.
unsigned jobs_the_descriptors_allow(unsigned asked, unsigned per_job);

}  // namespace qel
