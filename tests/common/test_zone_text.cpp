#include "common/zone_text.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// The converter's command lines and convlog's NCSA lines take the same text.
TEST(ZoneText, SignAndFourDigits) {
  const struct {
    int minutesEast;
    const char* text;
  } cases[] = {
      {540, "+0900"}, {330, "+0530"}, {-300, "-0500"}, {765, "+1245"}, {-570, "-0930"},
      {0, "-0000"},  // UTC keeps the sign the converter has always passed
  };
  for (const auto& c : cases) EXPECT_EQ(ZoneOffsetText(c.minutesEast), c.text) << c.minutesEast;
  EXPECT_TRUE(QRegularExpression("^[+-][01]\\d[0-5]\\d$").match(MachineZoneText()).hasMatch()) << MachineZoneText().toStdString();
}
