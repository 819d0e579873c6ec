#include "common/user_guide.h"

#include "tests/support/test_env.h"

#include <QDir>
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

// Installed or in the build folder, the program finds the guide from its own folder.
TEST(UserGuide, FoundBesideTheProgramOrInTheInstalledDocumentation) {
  const struct {
    const char* guide;   // where the guide lies ("" none)
    const char* program; // the program's folder
    const char* found;   // what GuidePath gives
  } layouts[] = {
      {"build/tavrin.pdf", "build/", "build/tavrin.pdf"},
      {"usr/share/doc/tavrin/tavrin.pdf", "usr/bin/", "usr/share/doc/tavrin/tavrin.pdf"},
      {"usr/local/share/doc/tavrin/tavrin.pdf", "usr/local/bin/", "usr/local/share/doc/tavrin/tavrin.pdf"},
      {"opt/tavrin/share/doc/tavrin/tavrin.pdf", "opt/tavrin/bin/", "opt/tavrin/share/doc/tavrin/tavrin.pdf"},
      {"opt/tavrin/share/doc/tavrin/tavrin.pdf", "usr/bin/", "usr/bin/tavrin.pdf"},  // another prefix's guide
      {"", "usr/bin/", "usr/bin/tavrin.pdf"},
  };
  for (const auto& l : layouts) {
    TestEnv env;
    if (*l.guide) env.writeFile(l.guide, "%PDF-1.4\n");
    QDir().mkpath(env.path(l.program));
    EXPECT_EQ(GuidePath(env.path(l.program)), env.path(l.found)) << l.guide << " from " << l.program;
  }

  // A guide beside the program comes first; the installed one is what the help opens otherwise.
  TestEnv env;
  env.writeFile("usr/share/doc/tavrin/tavrin.pdf", "%PDF-1.4\n");
  QDir().mkpath(env.path("usr/bin"));
  QList<QUrl> opened;
  const UrlOpener open = [&](const QUrl& u) {
    opened << u;
    return true;
  };
  EXPECT_EQ(ShowGuide(env.path("usr/bin/"), open), GuideOutcome::Opened);
  env.writeFile("usr/bin/tavrin.pdf", "%PDF-1.4\n");
  EXPECT_EQ(ShowGuide(env.path("usr/bin/"), open), GuideOutcome::Opened);
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(env.path("usr/share/doc/tavrin/tavrin.pdf")));
  EXPECT_EQ(opened[1], QUrl::fromLocalFile(env.path("usr/bin/tavrin.pdf")));
}
