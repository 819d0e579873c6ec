#include "convlog/file_pattern.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

// "*.*" names every file of the folder, also those without a dot, as the converter's
// "全ﾌｧｲﾙ (*.*)" list shows them.
TEST(FilePattern, StarDotStarTakesNamesWithoutADot) {
  TestEnv env;
  for (const char* name : {"logs/readme", "logs/ex051231.log", "logs/IN051231.LOG"}) env.writeFile(name, "x");
  const std::string dir = env.path("logs").toStdString() + "/";
  std::string error;
  EXPECT_EQ(convlog::expandLogFile(dir + "*.*", error),
            (std::vector<std::string>{dir + "IN051231.LOG", dir + "ex051231.log", dir + "readme"}));
  EXPECT_EQ(error, "");
  EXPECT_EQ(convlog::expandLogFile(dir + "*.txt", error), std::vector<std::string>{});
  EXPECT_EQ(error, dir + "*.txt: no file matches");
}

}  // namespace
