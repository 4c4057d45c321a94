// SecretText: keeps the text exactly through any growth, and wipes its own
// buffer. SecretBytes: page-aligned, locked, guarded, copied into pages of
// its own. hardenProcess: a child that called it can no longer dump core.
#include "platform/secrets.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace vaultine::test {
namespace {

TEST(SecretText, KeepsTheTextThroughGrowthAndWipesItsBuffer) {
  platform::SecretText secret;
  const std::string texts[] = {"pw", std::string("with\0zero", 9), std::string(5000, 'x'),
                               "short again", ""};
  for (const auto& text : texts) {
    SCOPED_TRACE(text.size());
    secret.assign(text);
    EXPECT_EQ(secret.view(), text);
    EXPECT_EQ(secret.size(), text.size());
  }
  secret.assign("summer2024");
  const char* buffer = secret.data();
  const std::size_t capacity = secret.capacity();
  secret.wipe();
  EXPECT_TRUE(secret.empty());
  // The buffer is still the text's own: every byte of it is zero now.
  EXPECT_EQ(secret.data(), buffer);
  EXPECT_EQ(std::string(buffer, capacity), std::string(capacity, '\0'));
}

TEST(SecretBytes, LivesInLockedPagesOfItsOwnAndCopiesIntoNewOnes) {
  const long page = ::sysconf(_SC_PAGESIZE);
  for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{4096 + 28}}) {
    SCOPED_TRACE(size);
    platform::SecretBytes secret(size);
    ASSERT_EQ(secret.size(), size);
    EXPECT_TRUE(secret.locked());
    std::memset(secret.data(), 'k', size);
    // The bytes end where the upper guard page starts.
    const auto end = reinterpret_cast<std::uintptr_t>(secret.data()) + size;
    EXPECT_EQ(end % static_cast<std::uintptr_t>(page), 0u);
    const platform::SecretBytes copy(secret);
    EXPECT_NE(copy.data(), secret.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.data()), size),
              std::string(size, 'k'));
  }
}

TEST(SecretBytes, ARunPastTheEndFaults) {
  EXPECT_DEATH(
      {
        platform::SecretBytes secret(10);
        volatile uint8_t* past = secret.data() + secret.size();
        *past = 1;
      },
      "");
}

TEST(HardenProcess, LeavesNoWayToDumpCore) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::hardenProcess();
    rlimit limit{};
    const bool ok = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 &&
                    ::getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_cur == 0 &&
                    limit.rlim_max == 0;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace vaultine::test
