#include <gtest/gtest.h>

#include "PageKit/SpeechVoiceLabel.hpp"

namespace tolvex {
namespace {

TEST(SpeechVoiceLabelTest, NamesTheVoiceThatIsHeard) {
    struct Row {
        std::string name;
        bool cloud;
        std::string label;
    };
    for (const Row& row : std::vector<Row>{
             {"F3", false, "Iris"},
             {"F3", true, "Noelle"},
             {"M5", false, "Theo"},
             {"F1", true, "Nadine"},
             {"X9", false, "X9"},     // unknown to the local voices: shown as it is
             {"X9", true, "Nadine"},  // unknown to the cloud: the cloud voice of F1
             {"f3", false, "f3"},     // names are case-sensitive
         })
        EXPECT_EQ(speechVoiceLabel({"supertonic:" + row.name, row.name}, row.cloud), row.label)
            << row.name << " " << row.cloud;
}

}  // namespace
}  // namespace tolvex
