#include "common/user_guide.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

TEST(UserGuide, OpensTheGuideOrOffersTheMakersPage) {
  TestEnv env;
  QList<QUrl> opened;
  bool opens = true;
  const UrlOpener open = [&](const QUrl& u) {
    opened << u;
    return opens;
  };

  env.prompter().expectMessage("ｴﾗｰ", ui::ButtonNo, 24);  // No: nothing opens
  EXPECT_EQ(ShowGuide(env.dir(), open), GuideOutcome::Missing);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(env.prompter().asked().last().text.startsWith("ﾍﾙﾌﾟﾌｧｲﾙ（tavrin.pdf）が見つかりません。\r\n\r\n"));

  env.prompter().expectMessage("ｴﾗｰ", ui::ButtonYes, 24);
  EXPECT_EQ(ShowGuide(env.dir(), open), GuideOutcome::Missing);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl(MakerUrl()));

  env.writeFile("tavrin.pdf", "%PDF-1.4\n");
  EXPECT_EQ(ShowGuide(env.dir(), open), GuideOutcome::Opened);
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[1], QUrl::fromLocalFile(env.path("tavrin.pdf")));

  opens = false;  // nothing on the desktop shows it: told apart, and nothing asked
  EXPECT_EQ(ShowGuide(env.dir(), open), GuideOutcome::Failed);
}
