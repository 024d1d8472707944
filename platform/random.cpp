/*
 * Fills a buffer from getrandom, which may deliver fewer bytes than asked, and takes the remainder
 * from std::random_device if that call fails.
 */
#include "platform/random.h"

#include <cerrno>
#include <random>
#include <sys/random.h>

namespace plat {

void fill_random(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno != EINTR)
      break;
  }
  if (done == out.size())
    return;
  std::random_device device;
  for (size_t i = done; i < out.size(); ++i)
    out[i] = static_cast<uint8_t>(device());
}

} // namespace plat
