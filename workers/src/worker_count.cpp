/*
 * Counts the CPUs the calling thread may run on, and gives 1 if the query fails or reports none.
 */
#include <sched.h>

#include "quorvix/workers/in_order.hpp"

namespace quorvix::workers {

std::size_t worker_count() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return 1;
  const int count = CPU_COUNT(&allowed);
  return count > 0 ? static_cast<std::size_t>(count) : 1;
}

}  // namespace quorvix::workers
