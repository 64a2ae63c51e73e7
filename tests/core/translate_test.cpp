#include <gtest/gtest.h>

#include "env/translate.h"

// Without a chosen language every text comes back as it was written.
TEST(Translate, EnglishIsUnchanged) {
  EXPECT_EQ(tlm::Tr("Error in calculation!"), "Error in calculation!");
  EXPECT_EQ(tlm::TrDomain("dialogs", "Cancel"), "Cancel");
  EXPECT_EQ(tlm::TrResource("fq-help-e.chm"), "fq-help-e.chm");
}
